tiles_bench(bench_download SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/download_bench.cpp DEPS resources app engine)
