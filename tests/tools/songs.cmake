# The song tool and the songs it produced. The Python tests need only python3; the C++ program
# decodes the shipped OGG files with libsndfile as the game does and builds their charts with the
# battle's own loader.
add_test(NAME tools_songs_tool COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/tools/songs_tool_test.py)
add_test(NAME tools_songs_content COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/tools/songs_content_test.py)
set_tests_properties(tools_songs_tool tools_songs_content PROPERTIES LABELS tools
  ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")

tiles_test(test_tools_songs LABEL tools
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/song_audio_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/song_chart_test.cpp
  DEPS battle PkgConfig::SNDFILE nlohmann_json::nlohmann_json)
