# tiles_sanitizer_support: one object that every test program and fuzzer links (see
# SanitizerSupport.cpp). It is empty unless the build runs under AddressSanitizer.
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/lsan.supp)
file(READ ${CMAKE_CURRENT_LIST_DIR}/lsan.supp TILES_LSAN_SUPPRESSIONS)
file(WRITE ${CMAKE_BINARY_DIR}/generated/lsan_suppressions.inc "R\"SUPPRESSIONS(${TILES_LSAN_SUPPRESSIONS})SUPPRESSIONS\"\n")
find_file(TILES_SWRAST_DRIVER_PATH swrast_dri.so
  PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri /usr/lib64/dri /usr/lib/dri NO_DEFAULT_PATH)
if(NOT TILES_SWRAST_DRIVER_PATH)
  set(TILES_SWRAST_DRIVER_PATH "")
endif()
add_library(tiles_sanitizer_support OBJECT ${CMAKE_CURRENT_LIST_DIR}/SanitizerSupport.cpp)
target_include_directories(tiles_sanitizer_support PRIVATE ${CMAKE_BINARY_DIR}/generated)
target_compile_definitions(tiles_sanitizer_support PRIVATE TILES_SWRAST_DRIVER="${TILES_SWRAST_DRIVER_PATH}")
target_link_libraries(tiles_sanitizer_support PRIVATE tiles_options)
