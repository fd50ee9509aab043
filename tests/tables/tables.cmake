tiles_test(test_tables_loader LABEL tables
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/table_loader_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/typed_table_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/text_decode_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ordered_dictionary_test.cpp
  DEPS tables)
tiles_test(test_tables_registry LABEL tables
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/table_mgr_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/table_check_test.cpp
  DEPS tables)
