# Web requests, the version check and on-demand downloads, against a file server on 127.0.0.1 that
# each test starts on a free port and that stops by itself.
tiles_test(test_resources_download LABEL resources
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/download_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/version_check_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/web_request_test.cpp
  DEPS battle resources progress tables app engine)
