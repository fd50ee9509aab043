# What a player sees when the game cannot start or cannot do what its command line asks.
if(TARGET tiles)
  add_test(NAME app_player_failures
           COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/player_failures_test.py $<TARGET_FILE:tiles>)
  set_tests_properties(app_player_failures PROPERTIES LABELS app
    ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;TILES_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endif()
