tiles_bench(bench_songimport SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/songimport_bench.cpp DEPS songimport)
