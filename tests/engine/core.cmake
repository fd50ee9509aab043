tiles_test(test_engine_core LABEL engine
  SOURCES lifecycle_test.cpp scene_test.cpp routine_test.cpp transform_test.cpp system_test.cpp frame_stats_test.cpp
  DEPS engine)
