// Test runner: the game's log stays out of the test output unless WHEELIE_TEST_LOG is set.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("WHEELIE_TEST_LOG"))
        engine::Log::SetQuiet(true);
    return RUN_ALL_TESTS();
}
