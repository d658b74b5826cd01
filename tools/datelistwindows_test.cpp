// The date-range windows under the offscreen platform with a live main
// window: what the eclipse details draw from their record, and double
// clicks in the eclipse list, the apogee and perigee lists and the meteor
// showers moving the main window to the event's date, time and the summer
// time of that date.
#include "DateListWindows.h"
#include "fApoPerigee.h"
#include "fEclipseDetails.h"
#include "fEclipseReport.h"
#include "fMeteors.h"

#include "fDateHandOver.h"
#include "fListWindow.h"
#include "fMainCommands.h"
#include "fPhases.h"
#include "orb_dates_fixture.h"
#include "orb_main_window_fixture.h"
#include "orb_qt_events.h"

#include <QApplication>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

using orbtest::Date;

// The middle of a list entry's row, in the list picture's coordinates.
QPoint RowPoint(const TListView* list, int entry) {
    return QPoint(60, (entry - list->ScrollPosition()) * list->RowHeight + list->RowHeight / 2);
}

class DateListWindows : public orbtest::MainWindowFixture {
protected:
    void SetUp() override {
        orbtest::MainWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        PlatformServices s;
        s.TimeZone = [] { return QTimeZone("Europe/London"); };
        zone = std::make_unique<ScopedServices>(s);
        RegisterDateListWindows();
    }
    void TearDown() override {
        zone.reset();
        orbtest::MainWindowFixture::TearDown();
    }
    // Greenwich mean time (zone 24), the computer's own zone, summer time
    // switched on in the settings, so the computer's rules decide each date;
    // the clock: 15 March 2026, winter, handed to the main window so that it
    // shows winter time.
    QPointer<TMain> StartMain() {
        QString settings = orbtest::SecondRunSettings("North", "24", true);
        settings.replace(QStringLiteral("DaylightSavings=False"), QStringLiteral("DaylightSavings=True"));
        WriteSettings(settings);
        QPointer<TMain> m = Start();
        EXPECT_TRUE(m && !m->Released());
        EXPECT_TRUE(HandDateToMain(Date(2026, 3, 15, 20, 30)));
        EXPECT_EQ(Observer.TZMinutes, 0);
        EXPECT_EQ(Observer.DSTMinutes, 0);
        return m;
    }
    std::string ShownTime(TMain* m) {
        m->Timer1Timer();
        return m->LastReadout.ClockText;
    }
    ScopedWindowOpeners openers;
    std::unique_ptr<ScopedServices> zone;
};

TEST_F(DateListWindows, EclipseListDoubleClickMovesMainWindowAndShowsDetails) {
    QPointer<TMain> m = StartMain();
    ASSERT_TRUE(m);
    auto* list = dynamic_cast<TEclipseReport*>(OpenWindow(TWindowKind::EclipseList));
    ASSERT_NE(list, nullptr);
    list->txtFromYear->SetText(QStringLiteral("2000"));
    list->txtToYear->SetText(QStringLiteral("2000"));
    list->lblCalculateClick();
    ASSERT_EQ(list->List->EntryCount(), 2);
    // 16 July 2000, greatest eclipse 13:56 UT: 14:56 on the summer clock,
    // although the main window shows winter time.
    EXPECT_EQ(list->List->Grid.Cell(0, 1), "Total Eclipse");
    // 21 January 2000, greatest eclipse 04:43 UT: winter time.
    EXPECT_TRUE(list->List->Grid.Cell(1, 0).startsWith(QLatin1String("04:4"))) << list->List->Grid.Cell(1, 0).toStdString();
    EXPECT_TRUE(list->List->Grid.Cell(1, 1).startsWith(QLatin1String("14:5"))) << list->List->Grid.Cell(1, 1).toStdString();
    const QString rowTime = list->List->Grid.Cell(1, 1).left(5);

    orbtest::DoubleClick(list->List->Picture, RowPoint(list->List, 1));
    EXPECT_EQ(Observer.SelectedDate.Day, 16);
    EXPECT_EQ(Observer.SelectedDate.Month, 7);
    EXPECT_EQ(Observer.SelectedDate.Year, 2000);
    EXPECT_EQ(Observer.DSTMinutes, 60);
    EXPECT_EQ(ShownTime(m).substr(0, 24), rowTime.toStdString() + ":00  16 July 2000 -");
    auto* details = dynamic_cast<TEclipse*>(FindForm(QStringLiteral("Eclipse")));
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(details->isVisible());
    EXPECT_TRUE(details->lblEclipseType->Caption().startsWith(QLatin1String("Total Eclipse (")));
    EXPECT_EQ(details->lblMaximum->Caption(), rowTime + QStringLiteral("  16 July 2000"));
    EXPECT_EQ(list->Top(), m->Top());

    // The list's own sweep passes many months without eclipse: the user's
    // details window stays open.
    list->txtFromYear->SetText(QStringLiteral("2001"));
    list->txtToYear->SetText(QStringLiteral("2003"));
    list->lblCalculateClick();
    EXPECT_EQ(list->List->EntryCount(), 8);
    EXPECT_TRUE(details->isVisible());

    // Enter in a year box does not start the search.
    const int before = list->List->EntryCount();
    list->txtFromYear->SetText(QStringLiteral("2000"));
    orbtest::Key(list->txtFromYear, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(list->List->EntryCount(), before);
    // To before From: the message, the list stays.
    list->txtFromYear->SetText(QStringLiteral("2001"));
    list->txtToYear->SetText(QStringLiteral("2000"));
    list->lblCalculateClick();
    EXPECT_TRUE(BoxShown(QStringLiteral("The \"From\" date must be less than the \"To\" date.")));
    EXPECT_EQ(list->List->EntryCount(), before);
}

// The main window's months: the details window follows them.
TEST_F(DateListWindows, DetailsFollowTheMainWindowsMonth) {
    QPointer<TMain> m = StartMain();
    ASSERT_TRUE(m);
    // December 2009 has two full moons; the second (31 December) is eclipsed.
    ASSERT_TRUE(HandDateToMain(Date(2009, 12, 5, 20, 0)));
    ASSERT_TRUE(m->icoEclipse->Visible());
    orbtest::Click(m->icoEclipse, Qt::LeftButton, QPoint(5, 5));
    auto* details = dynamic_cast<TEclipse*>(FindForm(QStringLiteral("Eclipse")));
    ASSERT_NE(details, nullptr);
    ASSERT_TRUE(details->isVisible());
    EXPECT_EQ(details->lblDate->Caption(), "31 December 2009");
    // Another day of that month keeps it open.
    ASSERT_TRUE(HandDateToMain(Date(2009, 12, 2, 20, 0)));
    EXPECT_TRUE(details->isVisible());
    // A month with an eclipse of its own: drawn from the new record.
    ASSERT_TRUE(HandDateToMain(Date(2010, 6, 10, 12, 0)));
    ASSERT_EQ(m->State.EclipseData.EclipseType, kEclipsePartial);
    EXPECT_TRUE(details->isVisible());
    EXPECT_EQ(details->lblDate->Caption(), "26 June 2010");
    EXPECT_TRUE(details->lblEclipseType->Caption().startsWith(QLatin1String("Partial Eclipse (")));
    // A month without eclipse: hidden, not released, back with the icon.
    ASSERT_TRUE(HandDateToMain(Date(2010, 8, 10, 12, 0)));
    EXPECT_TRUE(details->isHidden());
    EXPECT_FALSE(details->Released());
    EXPECT_FALSE(m->icoEclipse->Visible());
    // Double click on its date: the main window goes to greatest eclipse.
    ASSERT_TRUE(HandDateToMain(Date(2000, 1, 3, 12, 0)));
    orbtest::Click(m->icoEclipse, Qt::LeftButton, QPoint(5, 5));
    ASSERT_TRUE(details->isVisible());
    orbtest::DoubleClick(details->lblDate, QPoint(3, 3));
    EXPECT_EQ(Observer.SelectedDate.Day, 21);
    EXPECT_EQ(ShownTime(m).substr(0, 27), "04:43:00  21 January 2000 -");
}

TEST_F(DateListWindows, ApsisDoubleClickMovesMainWindowWithSummerTime) {
    QPointer<TMain> m = StartMain();
    ASSERT_TRUE(m);
    QPointer<TApoPerigee> w = dynamic_cast<TApoPerigee*>(OpenWindow(TWindowKind::ApoPerigee));
    ASSERT_TRUE(w);
    w->txtYearFrom->SetText(QStringLiteral("2024"));
    w->txtYearTo->SetText(QStringLiteral("2024"));
    orbtest::Key(w->txtYearTo, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // As the independent ephemeris finds them (apoperigee_test.cpp): two
    // perigees in June, two apogees in January and in October.
    ASSERT_EQ(w->Perigees->EntryCount(), 13);
    ASSERT_EQ(w->Apogees->EntryCount(), 14);

    // Sorting by distance, then back by date.
    orbtest::Click(w->lblPerigeeDist, Qt::LeftButton, QPoint(3, 3));
    for (int i = 1; i < w->Perigees->EntryCount(); ++i)
        EXPECT_LE(w->Perigees->Row(i - 1).Keys[1], w->Perigees->Row(i).Keys[1]);
    orbtest::Click(w->lblPerigeeDate, Qt::LeftButton, QPoint(3, 3));
    for (int i = 1; i < w->Perigees->EntryCount(); ++i)
        EXPECT_LT(w->Perigees->Row(i - 1).Keys[0], w->Perigees->Row(i).Keys[0]);
    // The grid keeps the Julian Day with a point.
    EXPECT_TRUE(w->Perigees->Grid.Cell(2, 0).contains(QLatin1Char('.')));

    // From after To: the message of the box, the lists stay.
    w->txtYearFrom->SetText(QStringLiteral("2025"));
    orbtest::Key(w->txtYearFrom, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_TRUE(BoxShown(QStringLiteral("Error: The \"From\" year must be less than or equal to the \"To\" year.")));
    EXPECT_EQ(w->Perigees->EntryCount(), 13);

    // A July perigee: its day, minute and summer time go to the main window.
    int july = -1;
    for (int i = 0; i < w->Perigees->EntryCount(); ++i)
        if (w->Perigees->Grid.Cell(0, i).contains(QLatin1String(" Jul "))) july = i;
    ASSERT_GE(july, 0);
    const QString text = w->Perigees->Grid.Cell(0, july);
    const int day = text.mid(7, 2).toInt();
    orbtest::DoubleClick(w->Perigees->Picture, RowPoint(w->Perigees, july));
    EXPECT_EQ(Observer.SelectedDate.Day, day);
    EXPECT_EQ(Observer.SelectedDate.Month, 7);
    EXPECT_EQ(Observer.DSTMinutes, 60);
    EXPECT_EQ(ShownTime(m).substr(0, 8), text.left(5).toStdString() + ":00");
    EXPECT_TRUE(orbtest::WaitFor([&] { return !w; }));  // the window closed and was released
}

TEST_F(DateListWindows, MeteorDoubleClickAndWebLink) {
    QPointer<TMain> m = StartMain();
    ASSERT_TRUE(m);
    ASSERT_TRUE(HandDateToMain(Date(2024, 3, 1, 12, 0)));
    QPointer<TMeteors> w = dynamic_cast<TMeteors*>(OpenWindow(TWindowKind::MeteorShowers));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->txtYearFrom->Text(), "2024");  // the main window's year
    ASSERT_GE(w->List->EntryCount(), 10);
    int perseids = -1;
    for (int i = 0; i < w->List->EntryCount(); ++i)
        if (w->List->Grid.Cell(1, i) == QLatin1String("Perseids")) perseids = i;
    ASSERT_GE(perseids, 0);
    // The Moon at the start of 13 August 2024 on the summer clock, 23:00 UT:
    // 53.2% lit (python3-ephem 4.1.4, moon_phase; testdata/lunar_references.py
    // illumination), noted.
    EXPECT_EQ(w->List->Grid.Cell(7, perseids), "53% Moon interferes");

    // The maximum's first second, with the summer time of that date.
    orbtest::DoubleClick(w->List->Picture, RowPoint(w->List, perseids));
    EXPECT_EQ(Observer.SelectedDate.Day, 13);
    EXPECT_EQ(Observer.SelectedDate.Month, 8);
    EXPECT_EQ(Observer.DSTMinutes, 60);
    EXPECT_EQ(ShownTime(m).substr(0, 26), "00:00:01  13 August 2024 -");
    // The new moons round the shown instant (a record with its Julian Day).
    const double shown = ShownLocalJD(m->State);
    EXPECT_LE(m->State.NewMoons.Previous, shown);
    EXPECT_GT(m->State.NewMoons.Next, shown);
    EXPECT_LT(m->State.NewMoons.Next - m->State.NewMoons.Previous, 30.0);
    EXPECT_TRUE(w && w->isVisible());  // the list stays open

    // A right click on a row offers its web page; a click opens it.
    orbtest::SendMouse(w->List->Picture, QEvent::MouseButtonPress, Qt::RightButton, RowPoint(w->List, perseids));
    orbtest::SendMouse(w->List->Picture, QEvent::MouseButtonRelease, Qt::RightButton, RowPoint(w->List, perseids));
    ASSERT_TRUE(w->imgJump->Visible());
    EXPECT_EQ(w->List->Selected, perseids);
    orbtest::Click(w->imgJump, Qt::LeftButton, QPoint(20, 10));
    ASSERT_EQ(urls.size(), 1);
    EXPECT_TRUE(urls[0].startsWith(QLatin1String("https://")));
    EXPECT_FALSE(w->imgJump->Visible());

    // Only the major showers.
    const int all = w->List->EntryCount();
    w->chkMinor->SetChecked(false);
    w->chkModerate->SetChecked(false);
    EXPECT_LT(w->List->EntryCount(), all);
    for (int i = 0; i < w->List->EntryCount(); ++i) EXPECT_EQ(w->List->Grid.Cell(6, i), "Major");
}

TEST_F(DateListWindows, MeteorWindowClosesWhenTheDatabaseFails) {
    QPointer<TMain> m = StartMain();
    ASSERT_TRUE(m);
    const QString saved = FeaturesConnectionString;
    FeaturesConnectionString = tmp.filePath(QStringLiteral("no such folder/FeaturesData.dat"));
    QPointer<TSkinForm> w = OpenWindow(TWindowKind::MeteorShowers);
    FeaturesConnectionString = saved;
    EXPECT_TRUE(BoxShown(QStringLiteral("*** The Meteor Showers screen will not be opened. ***")));
    EXPECT_EQ(boxes.back().Caption, "Orbelline Pro Database Error");
    EXPECT_TRUE(orbtest::WaitFor([&] { return !w; }));
}

// A sweep over thousands of years shows the hourglass and keeps the
// windows painted: timers and paints run meanwhile.
TEST_F(DateListWindows, LongEclipseSweepShowsTheHourglassAndStaysResponsive) {
    QPointer<TMain> m = StartMain();
    ASSERT_TRUE(m);
    auto* list = dynamic_cast<TEclipseReport*>(OpenWindow(TWindowKind::EclipseList));
    ASSERT_NE(list, nullptr);
    list->txtFromYear->SetText(QStringLiteral("1001"));
    list->txtToYear->SetText(QStringLiteral("3000"));
    int cursorDuringSweep = crDefault;
    bool ranDuringSweep = false;
    QTimer::singleShot(0, [&] {
        ranDuringSweep = list->List->EntryCount() == 0;
        cursorDuringSweep = ScreenCursor();
    });
    list->lblCalculateClick();
    EXPECT_TRUE(ranDuringSweep);
    EXPECT_EQ(cursorDuringSweep, crHourGlass);
    EXPECT_EQ(ScreenCursor(), crDefault);
    EXPECT_GT(list->List->EntryCount(), 4500);
}

}  // namespace
