if(TARGET engine_sdl)
  tiles_bench(bench_render SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render_bench.cpp DEPS engine_sdl)
endif()
