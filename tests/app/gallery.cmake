# The content gallery as `tiles --gallery --screenshot` pictures it, with the game's own stages.
if(TARGET engine_sdl)
  tiles_test(test_app_gallery LABEL app SOURCES ${CMAKE_CURRENT_LIST_DIR}/gallery_pictures_test.cpp DEPS game engine_sdl)
endif()
