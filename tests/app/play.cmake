tiles_test(test_app_play LABEL app SOURCES ${CMAKE_CURRENT_LIST_DIR}/play_command_test.cpp DEPS game)
