tiles_bench(bench_tables SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tables_bench.cpp DEPS tables)
