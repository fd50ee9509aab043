# The song list in the window: tapping a card plays that song's preview.
if(TARGET engine_sdl)
  tiles_test(test_app_song_list LABEL app SOURCES ${CMAKE_CURRENT_LIST_DIR}/song_list_flow_test.cpp DEPS game engine_sdl)
endif()
