# The battle runtime: tile nodes, the run controller's timeline and touches, the battle state machine,
# audio, and headless battles played on the stand-in collaborators.
tiles_test(test_battle_runtime LABEL battle
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/runtime_nodes_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/runtime_timeline_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/runtime_touch_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/runtime_battle_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/runtime_play_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/runtime_audio_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/runtime_timing_test.cpp
  DEPS battle)
