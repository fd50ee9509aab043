# The SDL backend's clock: input stamped while it waits, pacing, the audio position heard.
if(TARGET engine_sdl)
  tiles_test(test_engine_sdl_timing LABEL engine SOURCES sdl_timing_test.cpp DEPS engine_sdl)
endif()
