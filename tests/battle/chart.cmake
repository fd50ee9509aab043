# Chart generation, timing files, commands, judging and scoring of the battle core.
tiles_test(test_battle_chart LABEL battle
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/music_timing_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chart_loader_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chart_command_test.cpp
  DEPS battle)

tiles_test(test_battle_cmd LABEL battle
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/battle_cmd_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/judge_score_test.cpp
  DEPS battle)
