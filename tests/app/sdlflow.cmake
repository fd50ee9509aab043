# Whole player flows through real SDL events in the offscreen SDL backend.
if(TARGET engine_sdl)
  tiles_test(test_app_sdl_flow LABEL app SOURCES ${CMAKE_CURRENT_LIST_DIR}/sdl_flow_test.cpp DEPS game engine_sdl)
endif()
if(TARGET engine_sdl)
  tiles_test(test_app_practice_flow LABEL app SOURCES ${CMAKE_CURRENT_LIST_DIR}/practice_flow_test.cpp DEPS game engine_sdl)
endif()
# Watching a run's replay from the result window.
if(TARGET engine_sdl)
  tiles_test(test_app_watch_flow LABEL app SOURCES ${CMAKE_CURRENT_LIST_DIR}/watch_flow_test.cpp DEPS game engine_sdl)
endif()
