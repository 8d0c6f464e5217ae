/*
 * Start-up tables are initialised once, before GoogleTest runs any test.
 */
#include <gtest/gtest.h>

#include "core/startup.h"

int main(int argc, char** argv) {
    initFoundationTables();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
