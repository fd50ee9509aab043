tiles_test(test_app_datamonitor LABEL app SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/DataMonitorCenter_test.cpp DEPS app)
tiles_test(test_app_util LABEL app
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/VexaUtil_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ExtensionClass_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/number_locale_test.cpp
  DEPS app)
tiles_test(test_app_engine_util LABEL app SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EngineUtil_test.cpp DEPS app)
