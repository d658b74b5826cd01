// Tests that each leave one piece of process-wide state changed, and tests
// that find it put back (run by state_guard_test.cpp, never on their own).
#include "fConfigData.h"
#include "fObserver.h"
#include "fWindowOpeners.h"
#include "orb_program_state.h"
#include "orb_test_env.h"

#include <QApplication>
#include <QLocale>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::filesystem::path LeftFile() { return std::filesystem::path(std::getenv("HOME")) / "probe.txt"; }

TSkinForm* NoWindow(const WindowOpenArgs&) { return nullptr; }

TEST(Leaks, AnEnvironmentVariable) { setenv("ORB_PROBE_LEFT", "1", 1); }
TEST(Leaks, AWindowOpener) { RegisterWindowOpener(TWindowKind::ReportMenu, NoWindow); }
TEST(Leaks, AWindow) { (new QWidget)->show(); }
TEST(Leaks, TheDefaultLocale) { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
TEST(Leaks, TheSettingsRecord) { ConfigData.LatDeg = QStringLiteral("12"); }
TEST(Leaks, TheObserver) { Observer.TZMinutes = 60; }
TEST(Leaks, AFileInTheHome) { std::ofstream(LeftFile()) << "left"; }

// Whenever it runs, before or after the leaks.
TEST(AfterTheLeaks, EverythingIsAsBefore) {
    EXPECT_EQ(std::getenv("ORB_PROBE_LEFT"), nullptr);
    EXPECT_FALSE(CanOpenWindow(TWindowKind::ReportMenu));
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    EXPECT_NE(QLocale().language(), QLocale::German);
    EXPECT_TRUE(ConfigData.LatDeg.isEmpty());
    EXPECT_EQ(Observer.TZMinutes, 0);
    EXPECT_FALSE(std::filesystem::exists(LeftFile()));
}

// What a scope puts back is no leak.
TEST(AfterTheLeaks, ScopedChangesAreNoLeaks) {
    const orbtest::ScopedProgramState state;
    const orbtest::ScopedEnv env("ORB_PROBE_LEFT", "2");
    const orbtest::ScopedHome home;
    RegisterWindowOpener(TWindowKind::ReportMenu, NoWindow);
    ConfigData.LatDeg = QStringLiteral("13");
    Observer.TZMinutes = 120;
    std::ofstream(LeftFile()) << "in the scope's own home";
}

}  // namespace
