tiles_test(test_app_datamonitor LABEL app SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/DataMonitorCenter_test.cpp DEPS app)
