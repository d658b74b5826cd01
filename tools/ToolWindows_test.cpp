// The doors of the main window to this folder's windows: the right click on
// a day, the report menu's rows of the date, season, news and data windows.
#include "ToolWindows.h"

#include "fDateInfo.h"
#include "fEaster.h"
#include "fEquinox.h"
#include "fMoonData.h"
#include "fNASANews.h"
#include "fRSSNews.h"
#include "fReportMenu.h"
#include "orb_main_window_fixture.h"
#include "orb_qt_events.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace {

// Starts the real main window with the real openers, so a simulated click runs the whole way from
// a label, icon or menu row to the tool window. The tests then look the window up by its form name
// and read its captions.
class ToolDoorsTest : public orbtest::MainWindowFixture {
protected:
    void SetUp() override {
        orbtest::MainWindowFixture::SetUp();
        // A fatal assertion in the base SetUp() only leaves that function, so it has to be tested
        // for here before going on.
        if (HasFatalFailure()) return;
        RegisterToolWindows();
        // The settings must be in place before Start() makes the main window.
        WriteSettings(orbtest::SecondRunSettings("North", "24", true) +
                      QStringLiteral("[HKEY_ORBEL_LINE]\nMain=100,50\n"));
        main = Start();
        ASSERT_TRUE(main && !main->Released());
    }
    int CellOfDay(int day) const {
        // Gives the index of the cell, which differs from the day number because a month may start
        // on any weekday; -1 when no label carries that day.
        for (int i = 0; i < main->DateLabels.size(); ++i)
            if (main->DateLabels[i]->Caption().trimmed() == QString::number(day)) return i;
        return -1;
    }
    int Count(const char* name) const {
        int n = 0;
        // Adds 1 for each match. A released form still waiting for deletion is not counted as
        // open.
        for (TSkinForm* f : OpenForms()) n += f->Name() == QLatin1String(name) && !f->Released();
        return n;
    }
    // Being a member, it exists before SetUp() registers the openers and lasts until after
    // TearDown().
    ScopedWindowOpeners openers;
    QPointer<TMain> main;
};

TEST_F(ToolDoorsTest, RightClickOnADayShowsItsDateInformationAndOpensAgainAfterClosing)
{
    // The clock stands at 15 March 2026, 20:30 UT (GMT observer).
    const int cell = CellOfDay(13);
    ASSERT_GE(cell, 0);
    orbtest::SendMouse(main->DateLabels[cell], QEvent::MouseButtonPress, Qt::RightButton, QPoint(5, 5));
    // The cast gives null both for a missing form and for one of another class, so the assertion
    // below covers both.
    auto* info = dynamic_cast<TDateInfo*>(FindForm(QStringLiteral("DateInfo")));
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(info->lblSelectedDate->Caption().toStdString(), "13 March 2026");
    // 13 March 2026 20:30 = JD 2461113.354166...; day 72, week 11 (a Friday).
    EXPECT_TRUE(info->Label1->Caption().startsWith(QStringLiteral("2461113.354166")));
    // 31 days of January, 28 of February and 13 of March make 72.
    EXPECT_EQ(info->Label2->Caption().toStdString(), "72");
    // ISO week 1 of 2026 starts on Monday 29 December 2025, so week 11 starts on 9 March and
    // Friday the 13th is its day 5.
    EXPECT_EQ(info->Label3->Caption().toStdString(), "11  (2026-W11-5)");
    EXPECT_EQ(info->Label4->Caption().toStdString(), "287");
    EXPECT_EQ(info->Label10->Caption().toStdString(), "24 Ramadan of A.H. 1447");
    // Centred in a width of 350 with integer division: a label 121 wide would stand at 114.
    EXPECT_EQ(info->lblSelectedDate->Left(), (350 - info->lblSelectedDate->Width()) / 2);

    info->lblExit->OnClick();
    // Once the pending deletions have run, `info` must not be used until it is looked up again.
    orbtest::FlushDeletes();
    EXPECT_EQ(Count("DateInfo"), 0);
    orbtest::SendMouse(main->DateLabels[CellOfDay(14)], QEvent::MouseButtonPress, Qt::RightButton, QPoint(5, 5));
    info = dynamic_cast<TDateInfo*>(FindForm(QStringLiteral("DateInfo")));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->lblSelectedDate->Caption().toStdString(), "14 March 2026");
    // An empty cell opens nothing new.
    info->Close();
    orbtest::FlushDeletes();
    for (int i = 0; i < main->DateLabels.size(); ++i)
        if (main->DateLabels[i]->Caption().trimmed().isEmpty()) main->DayCellRightPress(i);
    EXPECT_EQ(Count("DateInfo"), 0);
}

TEST_F(ToolDoorsTest, ReportMenuOffersTheBuiltWindowsAndOpensEachOnce)
{
    ASSERT_TRUE(main->icoReports->Visible());
    orbtest::Click(main->icoReports, Qt::LeftButton, QPoint(5, 5));
    auto* menu = dynamic_cast<TReportMenu*>(FindForm(QStringLiteral("ReportMenu")));
    ASSERT_NE(menu, nullptr);
    QStringList rows;
    for (TImage* r : menu->VisibleRows()) rows << r->objectName();
    // Checks that these rows are present, not that they are the only ones, so a new row in the
    // menu does not break the test.
    for (const char* mine : {"imgEaster", "imgEquinoxInfo", "imgRSSNews", "imgNASANews", "imgLunarData"})
        EXPECT_TRUE(rows.contains(QLatin1String(mine))) << mine;

    // The same `menu` pointer serves the later clicks too, so the menu has to survive the opening
    // of each window.
    orbtest::Click(menu->Row(QStringLiteral("imgEquinoxInfo")), Qt::LeftButton, QPoint(40, 10));
    auto* equinox = dynamic_cast<TEquinox*>(FindForm(QStringLiteral("Equinox")));
    ASSERT_NE(equinox, nullptr);
    // 2026 at Greenwich, no summer time in the test's zone: 20 Mar 14:46 UT
    // (python3-ephem: 2026/3/20 14:45:53).
    EXPECT_EQ(equinox->lblSpring->Caption().toStdString(), "14:46   20 Mar");
    EXPECT_TRUE(equinox->lblWinterDur->Caption().endsWith(QStringLiteral(" days")));

    orbtest::Click(menu->Row(QStringLiteral("imgEaster")), Qt::LeftButton, QPoint(40, 10));
    auto* easter = dynamic_cast<TEaster*>(FindForm(QStringLiteral("Easter")));
    ASSERT_NE(easter, nullptr);
    // The Easter opener passes no date on, so the year shown does not come from the click.
    EXPECT_EQ(easter->lblEaster->Caption().toStdString(), "5 April 2026");

    // The second click must find the window already open instead of making another.
    for (int i = 0; i < 2; ++i) orbtest::Click(menu->Row(QStringLiteral("imgLunarData")), Qt::LeftButton, QPoint(40, 10));
    EXPECT_EQ(Count("MoonData"), 1);
    auto* data = dynamic_cast<TMoonData*>(FindForm(QStringLiteral("MoonData")));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Values[2]->Caption().toStdString(), "1738.1 km (1080 miles)");

    for (int i = 0; i < 2; ++i) orbtest::Click(menu->Row(QStringLiteral("imgRSSNews")), Qt::LeftButton, QPoint(40, 10));
    EXPECT_EQ(Count("RSSNews"), 1);
    orbtest::Click(menu->Row(QStringLiteral("imgNASANews")), Qt::LeftButton, QPoint(40, 10));
    // Also shows that the window did not refuse to open, as Count() leaves out a released form.
    EXPECT_EQ(Count("NASANews"), 1);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
