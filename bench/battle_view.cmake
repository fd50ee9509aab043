# Battle presentation: moving 64 tiles, a tap tile borrowing and returning its pooled decorations.
tiles_bench(bench_battle_view SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/battle_view_bench.cpp DEPS battle_view)
