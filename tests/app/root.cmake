tiles_test(test_app_root LABEL app
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_main_test.cpp
  DEPS game)
