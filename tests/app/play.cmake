tiles_test(test_app_play LABEL app SOURCES ${CMAKE_CURRENT_LIST_DIR}/play_command_test.cpp DEPS game)
tiles_test(test_app_practice LABEL app SOURCES ${CMAKE_CURRENT_LIST_DIR}/practice_play_test.cpp DEPS game)
