# The timing check through real SDL events in the offscreen SDL backend.
if(TARGET engine_sdl)
  tiles_test(test_app_calibration LABEL app SOURCES ${CMAKE_CURRENT_LIST_DIR}/calibration_flow_test.cpp DEPS game engine_sdl)
endif()
