tiles_test(test_ui_anim LABEL ui
  SOURCES script_anim_test.cpp
  DEPS ui)
tiles_test(test_ui_sound LABEL ui
  SOURCES sound_effect_test.cpp
  DEPS ui)
tiles_test(test_ui_tweens LABEL ui
  SOURCES tween_targets_test.cpp
  DEPS ui)
tiles_test(test_ui_screen LABEL ui
  SOURCES screen_adaption_test.cpp
  DEPS ui)
tiles_test(test_ui_frame_alloc LABEL ui
  SOURCES frame_alloc_test.cpp
  DEPS ui)
tiles_test(test_ui_banner LABEL ui
  SOURCES banner_test.cpp
  DEPS ui)
if(TARGET engine_sdl)
  tiles_test(test_ui_idle_settle_sdl LABEL ui
    SOURCES idle_settle_sdl_test.cpp
    DEPS ui engine_sdl)
endif()
