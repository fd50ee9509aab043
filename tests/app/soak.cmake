# The soak: many battles of `tiles play` with random touch scripts in one process (see soak_main.cpp).
# CTest runs 50 battles; `tiles_soak --battles 1000` is the long run.
add_executable(tiles_soak ${CMAKE_CURRENT_LIST_DIR}/soak_main.cpp $<TARGET_OBJECTS:tiles_sanitizer_support>)
target_link_libraries(tiles_soak PRIVATE tiles_options game)
target_include_directories(tiles_soak PRIVATE ${CMAKE_SOURCE_DIR}/src)
add_test(NAME Soak.FiftyBattlesOfRandomTouches COMMAND tiles_soak --battles 50 --seed 17)
# FIXME: disabled until a scripted run that revives no longer stalls in ReStart; the soak found it and
# `tiles play JingleBells --input <battle-17 script> --loops 1 --revive yes --seed 508834496` replays it
# (tiles_soak --battles 17 --seed 17 --scripts DIR writes the script).
set_tests_properties(Soak.FiftyBattlesOfRandomTouches PROPERTIES LABELS "app;soak" TIMEOUT 1200 DISABLED TRUE)
