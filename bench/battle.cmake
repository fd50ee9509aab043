# Battle benchmarks: chart generation (more cases join as the battle runtime lands).
tiles_bench(bench_battle SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/battle_bench.cpp DEPS battle)
