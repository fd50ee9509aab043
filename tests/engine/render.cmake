# The drawing and user-interface components on the headless engine.
tiles_test(test_engine_render LABEL engine
  SOURCES render_test.cpp events_test.cpp animator_test.cpp
  DEPS engine)
tiles_test(test_engine_draw_alloc LABEL engine
  SOURCES draw_alloc_test.cpp
  DEPS engine)
