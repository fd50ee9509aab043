# The device mixer (no SDL needed: it is called directly).
tiles_test(test_engine_mixer LABEL engine SOURCES mixer_test.cpp DEPS engine)
