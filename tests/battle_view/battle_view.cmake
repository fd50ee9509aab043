# The battle presentation: tile effects, accompaniment tiles, background phases, quality steps, play
# modes, and a whole battle built with the game's services on a generated song.
tiles_test(test_battle_view LABEL battle_view
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/effects_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/battle_scene_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/accompany_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/background_quality_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/playmode_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/practice_mode_test.cpp
  DEPS battle_view)

# The battle drawn offscreen by the SDL backend.
if(TARGET engine_sdl)
  tiles_test(test_battle_view_picture LABEL battle_view
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/battle_picture_test.cpp
    DEPS battle_view engine_sdl)
  # Both looks measured under simulated colour blindness.
  tiles_test(test_battle_view_colour_look LABEL battle_view
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/colour_look_picture_test.cpp
    DEPS battle_view engine_sdl)
endif()

# Whole battles on charts the event tracks do not give (accompaniment tiles, the start tile alone).
tiles_test(test_battle_view_charts LABEL battle_view
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/battle_charts_test.cpp
  DEPS battle_view)
