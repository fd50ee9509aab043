# The scene's look settings: fog over world sprites and the sky box behind everything.
tiles_test(test_engine_render_settings LABEL engine
  SOURCES render_settings_test.cpp
  DEPS engine)
