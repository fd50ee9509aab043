tiles_test(test_ui_windows LABEL ui
  SOURCES window_manager_test.cpp song_list_test.cpp battle_windows_test.cpp gold_economy_test.cpp
  DEPS ui)
if(TARGET engine_sdl)
  tiles_test(test_ui_window_pictures LABEL ui
    SOURCES window_pictures_test.cpp
    DEPS ui engine_sdl)
endif()
if(TARGET engine_sdl)
  tiles_test(test_ui_gold_window_sdl LABEL ui
    SOURCES gold_window_sdl_test.cpp
    DEPS ui engine_sdl)
endif()
