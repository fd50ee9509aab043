# `cmake --install` into a throw-away prefix, then the installed game runs from there (and after the
# whole prefix is moved) with its own content.
if(TARGET tiles)
  add_test(NAME app_installed_game
           COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/installed_game_test.py ${CMAKE_BINARY_DIR})
  set_tests_properties(app_installed_game PROPERTIES LABELS app ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
endif()
