# scripts/install-deps without root and without sudo tells the command to run instead of failing later.
add_test(NAME tools_install_deps COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/tools/install_deps_test.py)
set_tests_properties(tools_install_deps PROPERTIES LABELS tools ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
