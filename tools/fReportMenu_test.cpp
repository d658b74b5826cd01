// The report menu: the rows of each caller, hidden rows of windows that do
// not exist, heights, the arrow, the rows' clicks, the map sub-menu, and the
// menu opened from the main window's reports icon.
#include "fReportMenu.h"

#include "ToolWindows.h"
#include "fConfigData.h"
#include "fGlobals.h"
#include "fObserver.h"
#include "orb_dates_fixture.h"
#include "orb_main_window_fixture.h"
#include "orb_qt_events.h"

#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

using orbtest::WaitFor;

struct Opened {
    TWindowKind Kind;
    WindowOpenArgs Args;
};

// Registers a recording opener for every row's window; the map sub-menu is
// a real pop-up menu, offered except in the explorer's pole view.
class ReportMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedAppDir = AppDir;
        AppDir = QString::fromStdString(orbtest::RuntimeDir());
        for (const ReportMenuRowRec& r : kReportMenuRows) {
            if (r.Kind == TWindowKind::MapMenu) continue;
            Fake(r.Kind);
        }
        RegisterWindowOpener(
            TWindowKind::MapMenu,
            [this](const WindowOpenArgs& a) -> TSkinForm* {
                mapMenu = CreateForm<TPopupMenu>(QStringLiteral("MapMenu"), 180);
                for (int i = 0; i < 6; ++i) mapMenu->AddRow(QStringLiteral("map%1").arg(i), QImage());
                mapMenu->Popup(a.Position.x(), a.Position.y());
                return mapMenu;
            },
            [this](const WindowOpenArgs&) { return !poleView; });
    }
    void TearDown() override {
        DestroyAllForms();
        orbtest::FlushDeletes();
        AppDir = savedAppDir;
    }
    void Fake(TWindowKind kind) {
        RegisterWindowOpener(kind, [this, kind](const WindowOpenArgs& a) {
            opened.push_back({kind, a});
            return static_cast<TSkinForm*>(nullptr);
        });
    }
    static QStringList Names(const std::vector<int>& rows) {
        QStringList n;
        for (int i : rows) n << QString::fromLatin1(kReportMenuRows[static_cast<std::size_t>(i)].Control);
        return n;
    }

    ScopedWindowOpeners openers;
    QString savedAppDir;
    std::vector<Opened> opened;
    QPointer<TPopupMenu> mapMenu;
    bool poleView = false;
};

TEST_F(ReportMenuTest, RowsOfEachCaller) {
    EXPECT_EQ(ReportMenuVisibleRows(QStringLiteral("Main")).size(), 18u);
    EXPECT_EQ(ReportMenuHeight(QStringLiteral("Main")), 360);
    EXPECT_EQ(Names(ReportMenuVisibleRows(QStringLiteral("LunarExplorer"))),
              (QStringList{"imgSimilarIllum", "imgLibration", "imgRSSNews", "imgNASANews", "imgEyepieces",
                           "imgFeatureSearch", "imgMoonMaps", "imgLunarProperty"}));
    EXPECT_EQ(ReportMenuHeight(QStringLiteral("LunarExplorer")), 160);
    // The explorer in a pole view has no Moon maps row.
    poleView = true;
    EXPECT_EQ(ReportMenuHeight(QStringLiteral("LunarExplorer")), 140);
    EXPECT_FALSE(Names(ReportMenuVisibleRows(QStringLiteral("LunarExplorer"))).contains(QStringLiteral("imgMoonMaps")));
    // Any other caller: no rows.
    EXPECT_TRUE(ReportMenuVisibleRows(QStringLiteral("Configuration")).empty());
    EXPECT_TRUE(ReportMenuVisibleRows(QString()).empty());
    // The caller's name is kept to 80 characters.
    EXPECT_EQ(ReportMenuCaller(QString(100, QLatin1Char('x'))).size(), 80);
    EXPECT_TRUE(ReportMenuVisibleRows(QStringLiteral("Main") + QString(90, QLatin1Char(' '))).empty());
}

TEST_F(ReportMenuTest, RowsOfWindowsNotBuiltAreHidden) {
    ScopedWindowOpeners only;
    for (const ReportMenuRowRec& r : kReportMenuRows) UnregisterWindowOpener(r.Kind);
    EXPECT_TRUE(ReportMenuVisibleRows(QStringLiteral("Main")).empty());
    Fake(TWindowKind::Easter);
    Fake(TWindowKind::LunarVisibility);
    Fake(TWindowKind::Eyepieces);  // an explorer row only
    EXPECT_EQ(Names(ReportMenuVisibleRows(QStringLiteral("Main"))), (QStringList{"imgLunarVisibility", "imgEaster"}));
    auto* menu = CreateForm<TReportMenu>();
    menu->Display(40, 30, QStringLiteral("Main"));
    EXPECT_EQ(menu->Height(), 40);
    ASSERT_EQ(menu->VisibleRows().size(), 2);
    EXPECT_EQ(menu->VisibleRows()[0]->objectName(), QStringLiteral("imgLunarVisibility"));
    EXPECT_EQ(menu->VisibleRows()[0]->Top(), 0);
    EXPECT_EQ(menu->VisibleRows()[1]->objectName(), QStringLiteral("imgEaster"));
    EXPECT_EQ(menu->VisibleRows()[1]->Top(), 20);
}

TEST_F(ReportMenuTest, DisplayShowsTheCallersRowsWithTheirPictures) {
    auto* menu = CreateForm<TReportMenu>();
    menu->Display(120, 90, QStringLiteral("Main"));
    EXPECT_EQ(menu->pos(), QPoint(120, 90));
    EXPECT_EQ(menu->Width(), 265);
    EXPECT_EQ(menu->Height(), 18 * 20);
    EXPECT_EQ(menu->CallerName, QStringLiteral("Main"));
    const QList<TImage*> rows = menu->VisibleRows();
    ASSERT_EQ(rows.size(), 18);
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->Top(), 20 * i);
        EXPECT_FALSE(rows[i]->PictureEmpty()) << rows[i]->objectName().toStdString() << " has no picture";
    }
    EXPECT_EQ(rows[0]->objectName(), QStringLiteral("imgLunarVisibility"));
    EXPECT_EQ(rows[17]->objectName(), QStringLiteral("imgLunarData"));
    EXPECT_FALSE(menu->imgArrow->PictureEmpty());
    EXPECT_FALSE(menu->imgArrow->Visible());
    // The explorer's rows in the same window: every one has its picture too.
    menu->Display(10, 10, QStringLiteral("LunarExplorer"));
    ASSERT_EQ(menu->VisibleRows().size(), 8);
    for (TImage* r : menu->VisibleRows()) EXPECT_FALSE(r->PictureEmpty()) << r->objectName().toStdString();

    // The first row hovered is the apogee and perigee row: the arrow beside it.
    menu->Display(120, 90, QStringLiteral("Main"));
    TImage* apo = menu->Row(QStringLiteral("imgApoPerigee"));
    orbtest::MoveMouse(apo, QPoint(100, 10));
    EXPECT_TRUE(menu->imgArrow->Visible());
    EXPECT_EQ(menu->imgArrow->Top(), apo->Top());
    EXPECT_EQ(menu->imgArrow->Left(), 7);
    EXPECT_EQ(apo->Cursor(), crHandPoint);
}

TEST_F(ReportMenuTest, RowsOpenTheirWindowsWithTheSelectedDateAndFeatureType) {
    orbtest::SavedObserver keepObserver;
    const int savedIdx = ConfigData.FeatureIdx;
    Observer.SelectedDate = orbtest::Date(2025, 11, 5, 9, 30);
    ConfigData.FeatureIdx = 3;
    auto* menu = CreateForm<TReportMenu>();
    menu->Display(0, 0, QStringLiteral("Main"));
    orbtest::Click(menu->Row(QStringLiteral("imgSunPos")), Qt::LeftButton, QPoint(50, 10));
    orbtest::Click(menu->Row(QStringLiteral("imgFeaturesDB")), Qt::LeftButton, QPoint(50, 10));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].Kind, TWindowKind::SunPositions);
    EXPECT_EQ(opened[0].Args.Caller, QStringLiteral("Main"));
    EXPECT_EQ(opened[0].Args.Date.Day, 5);
    EXPECT_EQ(opened[0].Args.Date.Month, 11);
    EXPECT_EQ(opened[0].Args.Date.Year, 2025);
    EXPECT_EQ(opened[0].Args.From, menu);
    EXPECT_EQ(opened[1].Kind, TWindowKind::FeaturesList);
    EXPECT_EQ(opened[1].Args.Index, 3);
    EXPECT_EQ(ScreenCursor(), crDefault);  // the hourglass is gone again
    // Every row of both sets opens its own kind of window.
    opened.clear();
    for (int i = 0; i < static_cast<int>(kReportMenuRows.size()); ++i) menu->RowClick(i);
    ASSERT_EQ(opened.size(), 21u);  // all but the Moon maps row, which has no click
    for (const Opened& o : opened) EXPECT_NE(o.Kind, TWindowKind::MapMenu);
    ConfigData.FeatureIdx = savedIdx;
}

TEST_F(ReportMenuTest, MoonMapsRowOpensTheMapSubMenuBesideIt) {
    QPointer<TReportMenu> menu = CreateForm<TReportMenu>();
    menu->Display(200, 100, QStringLiteral("LunarExplorer"));
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == menu; }));
    TImage* maps = menu->Row(QStringLiteral("imgMoonMaps"));
    ASSERT_TRUE(maps->Visible());
    orbtest::MoveMouse(maps, QPoint(100, 10));
    ASSERT_TRUE(mapMenu);
    EXPECT_EQ(menu->SubMenu(), mapMenu.data());
    EXPECT_TRUE(menu->SubMenuOpen);
    // At the menu's right edge, level with the Moon maps row.
    EXPECT_EQ(mapMenu->pos(), QPoint(200 + 265, 100 + maps->Top()));
    // The sub-menu takes the focus; both stay open.
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == mapMenu; }));
    EXPECT_FALSE(menu->Released());
    // More moves over the row open no second sub-menu.
    TPopupMenu* first = mapMenu;
    orbtest::MoveMouse(maps, QPoint(120, 12));
    EXPECT_EQ(mapMenu.data(), first);
    // The pointer on another row closes the sub-menu; the report menu stays.
    orbtest::MoveMouse(menu->Row(QStringLiteral("imgSimilarIllum")), QPoint(100, 10));
    EXPECT_TRUE(WaitFor([&] { return !mapMenu; }));
    EXPECT_TRUE(menu && !menu->Released());
    // Open again, then a click elsewhere: both close.
    orbtest::MoveMouse(maps, QPoint(100, 10));
    ASSERT_TRUE(WaitFor([&] { return mapMenu && QApplication::activeWindow() == mapMenu; }));
    auto* elsewhere = CreateForm<TSkinForm>(QStringLiteral("Elsewhere"), 100, 100);
    elsewhere->move(600, 500);
    elsewhere->Show();
    EXPECT_TRUE(WaitFor([&] { return !mapMenu && !menu; }));
}

// The explorer's menu of other functions closes on Escape; with the map
// sub-menu open, Escape closes the sub-menu first.
TEST_F(ReportMenuTest, EscapeClosesTheMenuWithTheFocus) {
    const auto escape = [] {
        QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_NE(w, nullptr);
        orbtest::Key(w, Qt::Key_Escape);
    };
    QPointer<TReportMenu> menu = CreateForm<TReportMenu>();
    menu->Display(200, 100, QStringLiteral("LunarExplorer"));
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == menu; }));
    orbtest::MoveMouse(menu->Row(QStringLiteral("imgMoonMaps")), QPoint(100, 10));
    ASSERT_TRUE(WaitFor([&] { return mapMenu && QApplication::activeWindow() == mapMenu; }));
    escape();
    EXPECT_TRUE(WaitFor([&] { return !mapMenu; }));
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == menu; }));
    escape();
    EXPECT_TRUE(WaitFor([&] { return !menu; }));
    EXPECT_TRUE(opened.empty()) << "Escape opens nothing";
}

// The reports icon of the main window opens the registered report menu.
class ReportMenuFromMainTest : public orbtest::MainWindowFixture {
protected:
    ScopedWindowOpeners openers;
};

TEST_F(ReportMenuFromMainTest, ReportsIconOpensOneMenuBelowIt) {
    RegisterToolWindows();
    // The report menu alone, without the windows of its rows.
    for (const ReportMenuRowRec& r : kReportMenuRows) UnregisterWindowOpener(r.Kind);
    WriteSettings(orbtest::SecondRunSettings("North", "24", true) + QStringLiteral("[HKEY_ORBEL_LINE]\nMain=100,50\n"));
    QPointer<TMain> m = Start();
    ASSERT_TRUE(m && !m->Released());
    // No tool window: the icon stays hidden.
    EXPECT_FALSE(m->icoReports->Visible());
    int easter = 0;
    RegisterWindowOpener(TWindowKind::Easter, [&](const WindowOpenArgs&) {
        ++easter;
        return static_cast<TSkinForm*>(nullptr);
    });
    m->UpdateWindowDoors();
    ASSERT_TRUE(m->icoReports->Visible());
    orbtest::Click(m->icoReports, Qt::LeftButton, QPoint(5, 5));
    auto* menu = dynamic_cast<TReportMenu*>(FindForm(QStringLiteral("ReportMenu")));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->pos(), QPoint(100 + 199, 50 + 48));
    EXPECT_EQ(menu->Height(), 20);
    EXPECT_EQ(menu->CallerName, QStringLiteral("Main"));
    // Clicking the icon again while the menu is open makes no second one.
    orbtest::Click(m->icoReports, Qt::LeftButton, QPoint(5, 5));
    int menus = 0;
    for (TSkinForm* f : OpenForms()) menus += f->Name() == QStringLiteral("ReportMenu");
    EXPECT_EQ(menus, 1);
    orbtest::Click(menu->Row(QStringLiteral("imgEaster")), Qt::LeftButton, QPoint(40, 10));
    EXPECT_EQ(easter, 1);
}

}  // namespace
