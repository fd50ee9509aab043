# The device mixer (no SDL needed: it is called directly).
tiles_test(test_engine_mixer LABEL engine SOURCES mixer_test.cpp DEPS engine)
# The SDL backend offscreen (SDL_VIDEODRIVER=offscreen, SDL_AUDIODRIVER=dummy).
if(TARGET engine_sdl)
  tiles_test(test_engine_sdl LABEL engine SOURCES sdl_render_test.cpp sdl_input_test.cpp DEPS engine_sdl)
endif()
if(TARGET engine_sdl)
  tiles_test(test_engine_sdl_present LABEL engine SOURCES sdl_present_test.cpp DEPS engine_sdl)
endif()
