include(GoogleTest)

# tiles_test(NAME LABEL label SOURCES ... DEPS ...)
# One GoogleTest program per subsystem behaviour, labelled with the subsystem so `ctest -L battle` works.
function(tiles_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  # While several people add tests at once a list can name a file that is still being written; a local
  # build skips such a program with a warning, CI (warnings as errors) refuses it.
  foreach(src IN LISTS ARG_SOURCES)
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT EXISTS ${abs})
      if(TILES_WERROR)
        message(FATAL_ERROR "${name}: missing source ${src}")
      endif()
      message(WARNING "${name}: skipped, missing source ${src}")
      return()
    endif()
  endforeach()
  add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:tiles_sanitizer_support>)
  target_link_libraries(${name} PRIVATE tiles_options ${ARG_DEPS} tiles_testsupport GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${ARG_LABEL}
               ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;TILES_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()

add_library(tiles_testsupport STATIC ${CMAKE_SOURCE_DIR}/tests/support/test_main.cpp)
target_include_directories(tiles_testsupport PUBLIC ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tiles_testsupport PUBLIC tiles_options engine GTest::gtest)
