// The eclipse windows under the offscreen platform: what the details
// window draws from its record.
#include "fEclipseDetails.h"
#include "orb_dates_fixture.h"
#include "orb_test_env.h"

#include "fGlobals.h"
#include "fPhases.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <array>

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

EclipseDataRec EclipseOfMonth(int year, int month) {
    std::array<PhaseItemRec, kMaxPhasesPerMonth> items{};
    const int n = PhasesOfMonth(orbtest::Date(year, month, 1), items);
    return CheckForEclipse(items, n, year);
}

class EclipseWindows : public ::testing::Test {
protected:
    void SetUp() override {
        AppDir = QString::fromStdString(orbtest::RuntimeDir());
        Observer.TZMinutes = 0;
        Observer.DSTMinutes = 0;
        Observer.ObserverLatitude = 51.5 * kDeg;
        Observer.ObserverLongitude = 0.1 * kDeg;
    }
    void TearDown() override { AppDir = savedAppDir_; }
    orbtest::SavedObserver keep_;
    QString savedAppDir_ = AppDir;
};

TEST_F(EclipseWindows, DetailsDrawTheirRecordAndFollowItsChanges) {
    EclipseDataRec record = EclipseOfMonth(2000, 1);
    auto* w = CreateForm<TEclipse>(&record);
    w->Show();
    QApplication::processEvents();
    EXPECT_EQ(w->lblEclipseType->Caption(), "Total Eclipse (Visible)");
    EXPECT_EQ(w->lblMaximum->Caption(), "04:43  21 January 2000");
    EXPECT_LT(w->MaxLatitude, 0.0);  // the Moon south of the ecliptic (gamma < 0)
    w->grab().save(QStringLiteral("/tmp/ecl15_details.png"));

    // Another record in the same place: drawn anew at the next paint.
    record = EclipseOfMonth(2002, 11);
    w->update();
    QApplication::processEvents();
    w->repaint();
    EXPECT_EQ(w->lblEclipseType->Caption(), "Penumbral Eclipse (Visible)");
    w->Close();
    EXPECT_FALSE(w->Released());  // hidden, kept for the next showing
    EXPECT_TRUE(w->isHidden());
    delete w;
}

}  // namespace
