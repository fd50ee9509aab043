# The run's accuracy figures and the play history file.
tiles_test(test_battle_results LABEL battle
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/results_test.cpp
  DEPS battle)
