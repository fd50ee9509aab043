# Every shipped song through the game's own road: the shipped packages and Music table, the battle
# preloader, the chart checked against the song's onsets, and three passes of headless auto play on
# the song's real clip.
tiles_test(test_tools_song_play LABEL tools
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/song_play_test.cpp
  DEPS game)
