tiles_test(test_app_play LABEL app SOURCES ${CMAKE_CURRENT_LIST_DIR}/play_command_test.cpp DEPS game)
tiles_test(test_app_practice LABEL app SOURCES ${CMAKE_CURRENT_LIST_DIR}/practice_play_test.cpp DEPS game)
# Replays written by battles, re-simulated, refused when edited or damaged, and kept to the newest.
tiles_test(test_app_replay LABEL app SOURCES ${CMAKE_CURRENT_LIST_DIR}/replay_test.cpp DEPS game)
# The hundred battles take about half a minute (two battles each, in a debug build): a label of their
# own, in the normal run.
tiles_test(test_app_replay_battles LABEL replay SOURCES ${CMAKE_CURRENT_LIST_DIR}/replay_battles_test.cpp DEPS game)
# Under the sanitizers each battle runs ten times slower: there the first twenty are played, which
# keeps the sanitizer stage of CI within its time (the ordinary builds play all hundred).
if(CMAKE_CXX_FLAGS MATCHES "sanitize")
  target_compile_definitions(test_app_replay_battles PRIVATE TILES_REPLAY_BATTLES=20)
endif()
