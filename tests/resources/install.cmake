# The install check: shipped and downloaded package files against their hash names.
tiles_test(test_resources_install LABEL resources
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/install_check_test.cpp
  DEPS resources)
