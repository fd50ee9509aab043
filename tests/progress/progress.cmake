tiles_test(test_progress_models LABEL progress
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/records_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/models_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/models_faults_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/kill_restart_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/save_writer_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/save_limits_test.cpp
  DEPS progress)
tiles_test(test_progress_player_mgr LABEL progress
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/player_data_mgr_test.cpp
  DEPS progress)
