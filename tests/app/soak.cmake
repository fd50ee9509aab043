# The soak: many battles of `tiles play` with random touch scripts in one process (see soak_main.cpp).
# CTest runs 50 battles; `tiles_soak --battles 1000` is the long run.
add_executable(tiles_soak ${CMAKE_CURRENT_LIST_DIR}/soak_main.cpp $<TARGET_OBJECTS:tiles_sanitizer_support>)
target_link_libraries(tiles_soak PRIVATE tiles_options game)
target_include_directories(tiles_soak PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
add_test(NAME Soak.FiftyBattlesOfRandomTouches COMMAND tiles_soak --battles 50 --seed 17)
# The soak checks resident memory, which the sanitizers' quarantine and shadow memory distort, so it
# runs in the ordinary builds only.
set_tests_properties(Soak.FiftyBattlesOfRandomTouches PROPERTIES LABELS "app;soak" TIMEOUT 1200)
if(CMAKE_CXX_FLAGS MATCHES "sanitize")
  set_tests_properties(Soak.FiftyBattlesOfRandomTouches PROPERTIES DISABLED TRUE)
endif()
