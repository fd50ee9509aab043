tiles_test(test_app_flow LABEL app SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_flow_test.cpp DEPS game)
