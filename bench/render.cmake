if(TARGET engine_sdl)
  tiles_bench(bench_render SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render_bench.cpp ${CMAKE_CURRENT_SOURCE_DIR}/render_game_bench.cpp
    DEPS engine_sdl game)
  target_compile_definitions(bench_render PRIVATE TILES_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
