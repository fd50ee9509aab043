# Timing against the music: presses exactly on the music graded at many frame rates, stalls, revive, pause.
tiles_bench(bench_sync SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sync_bench.cpp DEPS game)
