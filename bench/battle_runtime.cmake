# Battle runtime: a run frame with 64 loaded tiles, a 3-minute song with auto play, a touch among 16 tiles.
tiles_bench(bench_battle_runtime SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/battle_runtime_bench.cpp DEPS battle)
