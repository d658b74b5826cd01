// The main window's doors to the windows of the other folders: hidden while
// no opener is registered, shown once one is, and opened with the places and
// dates their windows need.
#include "fMain.h"
#include "fMainCommands.h"
#include "fWindowOpeners.h"

#include "orb_main_window_fixture.h"
#include "orb_qt_events.h"

#include <gtest/gtest.h>


namespace {

class MainDoorsTest : public orbtest::MainWindowFixture {
protected:
    // Records every opening of the kind instead of opening a window.
    void Fake(TWindowKind kind) {
        RegisterWindowOpener(kind, [this, kind](const WindowOpenArgs& a) {
            opened.push_back({kind, a});
            return static_cast<TSkinForm*>(nullptr);
        });
    }
    struct Opened {
        TWindowKind Kind;
        WindowOpenArgs Args;
    };
    std::vector<Opened> opened;
    ScopedWindowOpeners openers;
};

TEST_F(MainDoorsTest, DoorsWithoutWindowsAreHiddenNeverDead) {
    WriteSettings(orbtest::SecondRunSettings("North", "24", true));
    QPointer<TMain> m = Start();  // the clock's month, March 2026, has a lunar eclipse (3 March)
    ASSERT_TRUE(m && !m->Released());
    ASSERT_TRUE(m->Commands->LastView.EclipseIconVisible);
    for (TImage* icon : {m->icoReports, m->icoLinks, m->icoShop, m->icoExplore, m->icoEclipse})
        EXPECT_FALSE(icon->Visible()) << icon->objectName().toStdString();
    EXPECT_FALSE(m->lblLibrationDiagram->Visible());
    EXPECT_FALSE(m->lblSimilarIllumination->Visible());
    // A right click on a day has nothing to open, and the hint does not offer it.
    EXPECT_EQ(m->DateLabels[10]->Hint(), QStringLiteral("Click on this date to select it."));
    m->DayCellRightPress(10);
    EXPECT_TRUE(opened.empty());
    // The icons of the main window's own windows stay.
    EXPECT_TRUE(m->icoTable->Visible());
    EXPECT_TRUE(m->icoConfig->Visible());
}

TEST_F(MainDoorsTest, RegisteredDoorsShowAndOpenAtTheirPlaces) {
    for (TWindowKind k : {TWindowKind::ReportMenu, TWindowKind::WebMenu, TWindowKind::ShopMenu, TWindowKind::Explorer,
                          TWindowKind::EclipseDetails, TWindowKind::DateInformation, TWindowKind::LibrationDiagram,
                          TWindowKind::SimilarIllumination})
        Fake(k);
    WriteSettings(orbtest::SecondRunSettings("North", "24", true) + QStringLiteral("[HKEY_ORBEL_LINE]\nMain=100,50\n"));
    QPointer<TMain> m = Start();
    ASSERT_TRUE(m && !m->Released());
    ASSERT_EQ(m->pos(), QPoint(100, 50));
    for (TImage* icon : {m->icoReports, m->icoLinks, m->icoShop, m->icoExplore, m->icoEclipse})
        EXPECT_TRUE(icon->Visible()) << icon->objectName().toStdString();
    EXPECT_TRUE(m->lblLibrationDiagram->Visible());
    EXPECT_TRUE(m->lblSimilarIllumination->Visible());

    // Menus below their icons: the report and shop menus 48 pixels below the
    // window's top, the web menu 40.
    orbtest::Click(m->icoReports, Qt::LeftButton, QPoint(5, 5));
    orbtest::Click(m->icoLinks, Qt::LeftButton, QPoint(5, 5));
    orbtest::Click(m->icoShop, Qt::LeftButton, QPoint(5, 5));
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0].Kind, TWindowKind::ReportMenu);
    EXPECT_EQ(opened[0].Args.Caller, QStringLiteral("Main"));
    EXPECT_EQ(opened[0].Args.Position, QPoint(100 + 199, 50 + 48));
    EXPECT_EQ(opened[1].Kind, TWindowKind::WebMenu);
    EXPECT_EQ(opened[1].Args.Position, QPoint(100 + 129, 50 + 40));
    EXPECT_EQ(opened[2].Kind, TWindowKind::ShopMenu);
    EXPECT_EQ(opened[2].Args.Position, QPoint(100 + 526, 50 + 48));

    opened.clear();
    orbtest::Click(m->icoExplore, Qt::LeftButton, QPoint(5, 5));
    orbtest::Click(m->icoEclipse, Qt::LeftButton, QPoint(5, 5));
    orbtest::Click(m->lblLibrationDiagram, Qt::LeftButton, QPoint(2, 2));
    orbtest::Click(m->lblSimilarIllumination, Qt::LeftButton, QPoint(2, 2));
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[0].Kind, TWindowKind::Explorer);
    EXPECT_EQ(opened[1].Kind, TWindowKind::EclipseDetails);
    EXPECT_EQ(opened[2].Kind, TWindowKind::LibrationDiagram);
    EXPECT_EQ(opened[3].Kind, TWindowKind::SimilarIllumination);

    // A right press on a day: the date information of that day of the
    // selected month, with the clock's time of day; an empty cell opens
    // nothing.
    opened.clear();
    int cell = -1, blank = -1;
    for (int i = 0; i < m->DateLabels.size(); ++i) {
        if (m->DateLabels[i]->Caption() == QStringLiteral("9")) cell = i;
        if (m->DateLabels[i]->Caption().trimmed().isEmpty()) blank = i;
    }
    ASSERT_GE(cell, 0);
    ASSERT_GE(blank, 0);
    EXPECT_EQ(m->DateLabels[cell]->Hint(),
              QStringLiteral("Click on this date to select it. Right-click to get more information on this date."));
    orbtest::SendMouse(m->DateLabels[cell], QEvent::MouseButtonPress, Qt::RightButton, QPoint(3, 3));
    orbtest::SendMouse(m->DateLabels[blank], QEvent::MouseButtonPress, Qt::RightButton, QPoint(3, 3));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].Kind, TWindowKind::DateInformation);
    const DateTimeRec& d = opened[0].Args.Date;
    EXPECT_EQ(d.Day, 9);
    EXPECT_EQ(d.Month, 3);
    EXPECT_EQ(d.Year, 2026);
    EXPECT_EQ(d.Hour, 20);
    EXPECT_EQ(d.Minute, 30);
    EXPECT_DOUBLE_EQ(d.JD, JulianDayFromDate(d));
    // The right press selects nothing: the selected day stays the 15th.
    EXPECT_EQ(Observer.SelectedDate.Day, 15);

    // A month without an eclipse hides the eclipse icon, one with an eclipse
    // shows it again.
    DateTimeRec april = Observer.SelectedDate;
    april.Month = 4;
    m->ShowSelectedMonth(april);
    EXPECT_FALSE(m->icoEclipse->Visible());
    april.Month = 3;
    m->ShowSelectedMonth(april);
    EXPECT_TRUE(m->icoEclipse->Visible());
}

TEST_F(MainDoorsTest, DoorsFollowTheRegistryAtTheNextShowing) {
    WriteSettings(orbtest::SecondRunSettings("North", "24", true));
    QPointer<TMain> m = Start();
    ASSERT_TRUE(m && !m->Released());
    EXPECT_FALSE(m->icoLinks->Visible());
    Fake(TWindowKind::WebMenu);
    m->UpdateWindowDoors();
    EXPECT_TRUE(m->icoLinks->Visible());
    UnregisterWindowOpener(TWindowKind::WebMenu);
    m->UpdateWindowDoors();
    EXPECT_FALSE(m->icoLinks->Visible());
}

}  // namespace
