# The shipped packages must be exactly what the package tool makes of the current sources.
add_test(NAME tools_shipped_packages COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/tools/shipped_packages_test.py)
set_tests_properties(tools_shipped_packages PROPERTIES LABELS tools ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
