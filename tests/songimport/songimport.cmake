# The importer: MIDI files the tests write (one tempo, two tracks, ties and chords) planned, refused
# with their line and nothing written, imported into a data folder, replaced and removed.
tiles_test(test_songimport LABEL songimport
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/import_test.cpp
  DEPS songimport)

# An imported song through the game's own road and three passes of headless auto play.
tiles_test(test_songimport_play LABEL songimport
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/import_play_test.cpp
  DEPS songimport game)

# The drop onto the window, the list, its picture and the removal, through the SDL backend offscreen.
if(TARGET engine_sdl)
  tiles_test(test_songimport_sdl LABEL songimport
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/import_sdl_test.cpp
    DEPS songimport game engine_sdl)
endif()
