// Shared main for tests that need Qt widgets, pictures or fonts: the same
// isolation as the plain main, then one QApplication on the offscreen
// platform for the whole run.
#include "orb_test_env.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    orbtest::IsolateEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    const int rc = RUN_ALL_TESTS();
    orbtest::RemoveIsolatedHome();
    return rc;
}
