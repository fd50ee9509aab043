# A damaged install met by a player: the start-up check, its window, the song list, the repair.
tiles_test(test_app_install LABEL app SOURCES ${CMAKE_CURRENT_LIST_DIR}/install_flow_test.cpp DEPS app_root)
