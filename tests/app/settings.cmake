# The settings window, lane keys and gamepads through real SDL events in the offscreen SDL backend.
if(TARGET engine_sdl)
  tiles_test(test_app_settings LABEL app SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_flow_test.cpp DEPS game engine_sdl)
endif()
