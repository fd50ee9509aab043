tiles_test(test_ui_anim LABEL ui
  SOURCES script_anim_test.cpp
  DEPS ui)
