# A damaged install met by a player: the start-up check, its window, the song list, the repair.
tiles_test(test_app_install LABEL app SOURCES ${CMAKE_CURRENT_LIST_DIR}/install_flow_test.cpp DEPS game)
# What ships is intact: `tiles --check` on the repository's content.
add_test(NAME InstallCheck.ShippedContentPassesTilesCheck
  COMMAND tiles --check --content-dir ${CMAKE_SOURCE_DIR}/content --data-dir ${CMAKE_CURRENT_BINARY_DIR}/check-data)
set_tests_properties(InstallCheck.ShippedContentPassesTilesCheck PROPERTIES LABELS app PASS_REGULAR_EXPRESSION "the install is intact")
