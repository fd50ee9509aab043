# Downloads over time and space: silence limits, streaming to disk, on-demand songs across launches,
# song requests ahead of icons, and start-up hashing of changed files only. Local server on 127.0.0.1.
tiles_test(test_resources_download_rules LABEL resources
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/download_rules_test.cpp
  DEPS battle resources progress tables app engine)
