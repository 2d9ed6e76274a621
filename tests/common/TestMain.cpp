#include <gtest/gtest.h>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
    // Tests read the log through LogCapture; only problems need to reach the terminal.
    td::Log::SetStderrLevel(td::LogLevel::Warning);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
