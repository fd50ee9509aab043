tiles_test(test_app_singletons LABEL app
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/singletons_test.cpp ${CMAKE_CURRENT_LIST_DIR}/command_line_test.cpp
  DEPS app)
