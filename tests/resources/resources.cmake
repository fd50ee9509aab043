# Built-in resources, templates, pools, the resource cache and sets, packages and the manifest, the
# package tool and the battle preloader.
tiles_test(test_resources LABEL resources
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/assets_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/resload_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bundle_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/preload_test.cpp
  DEPS battle resources tables app engine)
