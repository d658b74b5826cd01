// The state guard of the test mains, seen from outside: a program whose
// tests leave state behind fails each of them, naming what it left, and
// puts the state back so that the tests after them find it as it was, in
// the written order and shuffled.
#include "orb_test_env.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <string>

namespace {

struct ProbeRun {
    int ExitCode = -1;
    QString Output;
};

ProbeRun RunProbe(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(ORB_STATE_GUARD_PROBE), args);
    ProbeRun r;
    if (!p.waitForFinished(orbtest::kLongWaitMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.Output = QString::fromLocal8Bit(p.readAll());
    r.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

// The probe's order: as written (0), or shuffled with this seed.
class StateGuard : public ::testing::TestWithParam<int> {};

TEST_P(StateGuard, FailsEachLeakNamingItAndPutsTheStateBack) {
    QStringList args;
    if (GetParam() != 0) args << QStringLiteral("--gtest_shuffle") << QStringLiteral("--gtest_random_seed=%1").arg(GetParam());
    const ProbeRun run = RunProbe(args);
    const std::string out = run.Output.toStdString();
    EXPECT_EQ(run.ExitCode, 1) << out;
    const struct {
        const char* test;
        const char* message;
    } leaks[] = {
        {"Leaks.AnEnvironmentVariable", "left the environment changed: ORB_PROBE_LEFT=\"1\" set"},
        {"Leaks.AWindowOpener", "left the window openers changed: ReportMenu"},
        {"Leaks.AWindow", "left the open windows changed: QWidget (shown)"},
        {"Leaks.TheDefaultLocale", "left the default QLocale changed: was C, is de_DE"},
        {"Leaks.TheSettingsRecord", "left ConfigData changed"},
        {"Leaks.TheObserver", "left Observer changed"},
        {"Leaks.AFileInTheHome", "left the files of the temporary home changed: ~/probe.txt made"},
    };
    for (const auto& l : leaks) {
        EXPECT_TRUE(run.Output.contains(QStringLiteral("[  FAILED  ] %1 (").arg(QLatin1String(l.test))))
            << l.test << "\n" << out;
        EXPECT_TRUE(run.Output.contains(QLatin1String(l.message))) << l.message << "\n" << out;
    }
    for (const char* test : {"AfterTheLeaks.EverythingIsAsBefore", "AfterTheLeaks.ScopedChangesAreNoLeaks"})
        EXPECT_TRUE(run.Output.contains(QStringLiteral("[       OK ] %1 (").arg(QLatin1String(test)))) << test << "\n"
                                                                                                       << out;
    EXPECT_TRUE(run.Output.contains(QStringLiteral("[  FAILED  ] 7 tests, listed below"))) << out;
}

INSTANTIATE_TEST_SUITE_P(Orders, StateGuard, ::testing::Values(0, 7, 19),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return i.param == 0 ? std::string("AsWritten") : "Seed" + std::to_string(i.param);
                         });

}  // namespace
