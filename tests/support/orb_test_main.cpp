// Shared main for every test executable.
//
// Before any test runs, the process gets a private, empty home and config
// folder, UTC and the C.UTF-8 locale, so no test can read or damage the
// user's real settings or depend on the machine's zone or language. The
// state guard fails any test that leaves the process changed
// (orb_state_guard.h).
#include "orb_state_guard.h"
#include "orb_test_env.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    orbtest::IsolateEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    orbtest::InstallStateGuard();
    const int rc = RUN_ALL_TESTS();
    orbtest::RemoveIsolatedHome();
    return rc;
}
