#include <gtest/gtest.h>

#include "engine/core/Log.h"

// Tests assert log texts through LogCapture; the console only shows errors so failures stay readable.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    return RUN_ALL_TESTS();
}
