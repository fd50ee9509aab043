# Shared compile settings. The battle steps its field in 32-bit floats and must give the same result on
# every machine, so floating-point contraction is off everywhere and no fast-math or -march=native.
add_library(tiles_options INTERFACE)
target_compile_options(tiles_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wno-unused-parameter
  -ffp-contract=off
  # GCC 12 reports false overlaps inside std::string at -O2 (GCC bug 105329).
  $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
if(TILES_WERROR)
  target_compile_options(tiles_options INTERFACE -Werror)
endif()
target_compile_definitions(tiles_options INTERFACE TILES_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

# Adds a library made of every source file below the current folder.
function(tiles_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    # A subsystem whose first files are still being written: keep the target so dependants configure.
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC tiles_options ${ARG_DEPS})
endfunction()
