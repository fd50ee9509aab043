tiles_test(test_ui_windows LABEL ui
  SOURCES window_manager_test.cpp song_list_test.cpp battle_windows_test.cpp
  DEPS ui)
if(TARGET engine_sdl)
  tiles_test(test_ui_window_pictures LABEL ui
    SOURCES window_pictures_test.cpp
    DEPS ui engine_sdl)
endif()
