tiles_test(test_services_ads LABEL services
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ads_test.cpp ${CMAKE_CURRENT_LIST_DIR}/rewarded_card_test.cpp
  DEPS services)
tiles_test(test_services_stats LABEL services
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/stats_test.cpp ${CMAKE_CURRENT_LIST_DIR}/analytics_settings_test.cpp
  DEPS services)
tiles_test(test_services_player_info LABEL services
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_info_test.cpp
  DEPS services progress)
