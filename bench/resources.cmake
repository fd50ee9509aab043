tiles_bench(bench_resources SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/resources_bench.cpp DEPS resources app engine)
