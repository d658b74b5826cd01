// A place in another zone than the computer's: every window that lists
// dates shows them on the place's own clock, never with the computer's
// summer time: with summer time switched off the configured offset alone,
// with it on the rules of the place's zone (the nearest zone of the zone
// data that keeps summer time at the configured offset). The computer's
// zone is set through TZ, as the program reads it.
//
// The computer: Europe/London (summer time from the last Sunday of March to
// the last Sunday of October). The place: Sydney, 33°51'54" S 151°12'34" E,
// 600 m, configured as UTC+10 (TimeZone 44) or as Greenwich (TimeZone 24).
//
// Reference instants and values, python3-ephem 4.1.4 (observer pressure 0,
// elevation 600 m, horizon -0:50 for the Sun):
//   June solstice 2026         ephem.next_solstice('2026/6/1')     21 Jun 08:24:31 UT
//   March equinox 2026         ephem.next_equinox('2026/3/1')      20 Mar 14:45:53 UT
//   eclipse of 16 July 2000    least separation of the Moon from the antisolar
//                              point (testdata/lunar_references.py)  13:55:34 UT
//   sunset, Sydney, 15 Jul 2026  next_setting(Sun())               17:05:40 UTC+10
//   Moon illuminated, 12 Aug 2024 14:00 UT                        49.567 %
//                                (13:00 UT, an hour off: 49.160 %)
//   sunrise, Sydney, 20 Jun 2026  06:58:17 UTC+10, 15 Mar 2026 06:52:47
//                                UTC+11, 16 Mar 2026 06:53:34 UTC+11 (Sun's
//                                centre at -0:50; testdata/
//                                summer_time_references.py sunrise)
//   eclipse of 4 April 2015      greatest 12:00:18 UT (testdata/
//                                lunar_references.py eclipses 2015 2015)
//   Sydney, 4 Apr 2015, UTC+11   moonrise 18:39:03, moonset 06:37:08 (upper
//                                limb at -0:34), sunrise 07:09:00, sunset
//                                18:47:11 (testdata/summer_time_references.py
//                                eclipseday)
// The places' clocks on those dates come from the zone data (QTimeZone), as
// the places keep them: Sydney and Auckland in summer time until 5 April
// 2026, Oslo, Tromsø and New York from 29 and 8 March.
#include "DateListWindows.h"
#include "orb_test_env.h"
#include "ToolWindows.h"
#include "fDateHandOver.h"
#include "fGlobals.h"
#include "fMainCommands.h"
#include "fEclipseDetails.h"
#include "fEclipseReport.h"
#include "fEquinox.h"
#include "fListWindow.h"
#include "fMeteors.h"
#include "fMonthlyPhases.h"
#include "fObservingAid.h"
#include "fWindowOpeners.h"
#include "orb_dates_fixture.h"
#include "orb_main_window_fixture.h"
#include "orb_qt_events.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QPointer>
#include <QTimeZone>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

using orbtest::Date;

// Minutes of an "hh:mm" text.
int Minutes(const QString& hhmm) { return hhmm.left(2).toInt() * 60 + hhmm.mid(3, 2).toInt(); }

class OtherZoneTest : public orbtest::MainWindowFixture {
protected:
    void SetUp() override {
        orbtest::MainWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        RegisterToolWindows();
    }
    // Sydney's place in the zone `timeZone` (the setting: 24 + half hours
    // east), summer time as given; the clock: 15 March 2026, 20:30 GMT.
    QPointer<TMain> StartAt(const char* timeZone, bool summer) {
        QString settings = orbtest::SecondRunSettings("South", timeZone, true);
        if (summer) settings.replace(QStringLiteral("DaylightSavings=False"), QStringLiteral("DaylightSavings=True"));
        WriteSettings(settings);
        QPointer<TMain> m = Start();
        EXPECT_TRUE(m && !m->Released());
        return m;
    }
    orbtest::ScopedComputerZone computer{"Europe/London"};
    ScopedWindowOpeners openers;
    // The present whose rules tell which zones keep summer time: the day of
    // the fixture's clock.
    ScopedServices present{[] {
        PlatformServices s;
        s.Now = [] { return QDateTime(QDate(2026, 3, 15), QTime(20, 30), Qt::UTC); };
        return s;
    }()};
};

// Settings of an earlier run at a place (degrees and minutes), in the zone
// `timeZone` (24 + half hours east), summer time as given.
QString PlaceSettings(int latDeg, int latMin, const char* latDir, int longDeg, int longMin, const char* longDir,
                      int timeZone, bool summer) {
    return QStringLiteral("[HKEY_ORBEL_LINE]\nVersion=V3.00\nLatDeg=%1\nLatMin=%2\nLatSec=0\nLatDir=%3\nLongDeg=%4\n"
                          "LongMin=%5\nLongSec=0\nLongDir=%6\nTimeZone=%7\nDaylightSavings=%8\nDisableFactinos=True\n"
                          "OpticalSetup=2\nLocation=Home Location\n"
                          "[Software\\Hollowmere\\User\\Home Location]\nLatitude=000000 North\n")
        .arg(latDeg)
        .arg(latMin)
        .arg(QString::fromLatin1(latDir))
        .arg(longDeg)
        .arg(longMin)
        .arg(QString::fromLatin1(longDir))
        .arg(timeZone)
        .arg(summer ? QStringLiteral("True") : QStringLiteral("False"));
}

// The seasons window: Sydney without summer time gives 18:24 for the June
// solstice, not the computer's summer 19:24; Greenwich with summer time off
// 08:24; with it on, the computer's rules for each date.
TEST_F(OtherZoneTest, SeasonsOnTheConfiguredClock) {
    const struct {
        const char* zone;
        bool summer;
        const char* march;  // the March equinox's label (the autumn one in the south)
        const char* june;   // the June solstice's (winter)
    } cases[] = {
        {"44", false, "00:46   21 Mar", "18:24   21 Jun"},
        {"44", true, "01:46   21 Mar", "18:24   21 Jun"},  // Sydney's rules: none in June
        {"24", false, "14:46   20 Mar", "08:24   21 Jun"},
        {"24", true, "14:46   20 Mar", "09:24   21 Jun"},  // the computer's own zone: London's rules
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + (c.summer ? " with summer time" : " without summer time"));
        QPointer<TMain> m = StartAt(c.zone, c.summer);
        ASSERT_TRUE(m);
        WindowOpenArgs a;
        a.Date = Date(2026, 6, 1, 12, 0);
        auto* w = dynamic_cast<TEquinox*>(OpenWindow(TWindowKind::Equinoxes, a));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->lblAutumn->Caption().toStdString(), c.march);
        EXPECT_EQ(w->lblWinter->Caption().toStdString(), c.june);
        DestroyAllForms();
        QCoreApplication::processEvents();
    }
}

// Summer time switched on, the computer in London, UTC or Tokyo: the
// seasons window shows the March equinox and the June solstice of 2026 on
// each place's own clock (the zone data's offset at the instant).
TEST_F(OtherZoneTest, SeasonsOnEachPlacesOwnClock) {
    const struct {
        const char* name;
        int latDeg, latMin;
        const char* latDir;
        int longDeg, longMin;
        const char* longDir;
        int timeZone;
        const char* zone;
    } places[] = {
        {"Sydney", 33, 52, "South", 151, 13, "East", 44, "Australia/Sydney"},
        {"Auckland", 36, 51, "South", 174, 46, "East", 48, "Pacific/Auckland"},
        {"Tromsø", 69, 39, "North", 18, 57, "East", 26, "Europe/Oslo"},
        {"Oslo", 59, 55, "North", 10, 45, "East", 26, "Europe/Oslo"},
        {"New York", 40, 43, "North", 74, 0, "West", 14, "America/New_York"},
    };
    // The minutes the window shows at Greenwich without summer time
    // (SeasonsOnTheConfiguredClock; ephem 14:45:53 and 08:24:31 UT).
    const QDateTime march(QDate(2026, 3, 20), QTime(14, 46), Qt::UTC);
    const QDateTime june(QDate(2026, 6, 21), QTime(8, 24), Qt::UTC);
    // The label text of that minute on a zone's clock.
    const auto label = [](const QDateTime& utc, const char* zone) {
        return utc.toTimeZone(QTimeZone(zone)).toString(QStringLiteral("HH:mm   dd MMM")).toStdString();
    };
    for (const char* computer : {"Europe/London", "UTC", "Asia/Tokyo"}) {
        const orbtest::ScopedComputerZone zone(computer);
        for (const auto& p : places) {
            SCOPED_TRACE(std::string(p.name) + " on a computer in " + computer);
            WriteSettings(PlaceSettings(p.latDeg, p.latMin, p.latDir, p.longDeg, p.longMin, p.longDir, p.timeZone, true));
            QPointer<TMain> m = Start();
            ASSERT_TRUE(m && !m->Released());
            WindowOpenArgs a;
            a.Date = Date(2026, 6, 1, 12, 0);
            auto* w = dynamic_cast<TEquinox*>(OpenWindow(TWindowKind::Equinoxes, a));
            ASSERT_NE(w, nullptr);
            const bool south = std::string(p.latDir) == "South";
            EXPECT_EQ((south ? w->lblAutumn : w->lblSpring)->Caption().toStdString(), label(march, p.zone));
            EXPECT_EQ((south ? w->lblWinter : w->lblSummer)->Caption().toStdString(), label(june, p.zone));
            DestroyAllForms();
            QCoreApplication::processEvents();
        }
    }
}

// Sydney with summer time switched on: the main window shows the clock's
// instant on Sydney's clock, 07:30 of 16 March 2026 in summer time, and a
// June day in standard time, its sunrise and the month charts' on Sydney's
// clock.
TEST_F(OtherZoneTest, SydneyDaysOnItsOwnClock) {
    QPointer<TMain> m = StartAt("44", true);
    ASSERT_TRUE(m);
    EXPECT_EQ(Observer.SelectedDate.Day, 16) << "20:30 GMT on 15 March is 07:30 AEDT on 16 March";
    EXPECT_EQ(Observer.DSTMinutes, 60) << "16 March: Sydney's summer time";
    const double tolMinutes = 2.0;
    const QString marchRise = QText(m->Commands->LastView.Times.Sun.Rise);
    EXPECT_LE(std::abs(Minutes(marchRise) - (6 * 60 + 53.6)), tolMinutes) << marchRise.toStdString();
    ASSERT_TRUE(HandDateToMain(Date(2026, 6, 20, 12, 0)));
    EXPECT_EQ(Observer.DSTMinutes, 0);
    const QString rise = QText(m->Commands->LastView.Times.Sun.Rise);
    EXPECT_LE(std::abs(Minutes(rise) - (6 * 60 + 58.3)), tolMinutes) << rise.toStdString();
    // Another day of the calendar keeps its own summer time.
    m->Commands->SelectDay(m->Commands->LastView.SelectedCell - 19 + 4);  // 5 June
    EXPECT_EQ(Observer.SelectedDate.Day, 5);
    EXPECT_EQ(Observer.DSTMinutes, 0);
    // The lunar visibility chart's days, each in its own summer time.
    const std::vector<VisibilityDayRec> days = VisibilityMonthDays(6, 2026, ObserverDaySummerTime());
    ASSERT_EQ(days.size(), 30u);
    const QString chartRise = QString::fromLatin1(days[19].Sun[3].Rise.c_str());
    EXPECT_LE(std::abs(Minutes(chartRise) - (6 * 60 + 58.3)), tolMinutes) << chartRise.toStdString();
    const std::vector<VisibilityDayRec> march = VisibilityMonthDays(3, 2026, ObserverDaySummerTime());
    ASSERT_EQ(march.size(), 31u);
    const QString summerRise = QString::fromLatin1(march[14].Sun[3].Rise.c_str());
    EXPECT_LE(std::abs(Minutes(summerRise) - (6 * 60 + 52.8)), tolMinutes) << summerRise.toStdString();
}

// The eclipse list: greatest eclipse of 16 July 2000 at 23:55 on 16 July in
// Sydney, not 00:55 on the 17th; a double click hands that clock to the
// main window.
TEST_F(OtherZoneTest, EclipseListOnTheConfiguredClock) {
    QPointer<TMain> m = StartAt("44", false);
    ASSERT_TRUE(m);
    auto* list = dynamic_cast<TEclipseReport*>(OpenWindow(TWindowKind::EclipseList));
    ASSERT_NE(list, nullptr);
    list->txtFromYear->SetText(QStringLiteral("2000"));
    list->txtToYear->SetText(QStringLiteral("2000"));
    list->lblCalculateClick();
    ASSERT_EQ(list->Items.size(), 2u);
    const EclipseListItemRec& july = list->Items[1];
    const QString text = july.Text;
    EXPECT_TRUE(text.endsWith(QLatin1String("16 July 2000"))) << text.toStdString();
    const double tolMinutes = 1.0;
    EXPECT_LE(std::abs(Minutes(text) - (23 * 60 + 55.6)), tolMinutes) << text.toStdString();
    EXPECT_EQ(july.DSTMinutes, 0);

    list->SelectEclipse(1);
    EXPECT_EQ(Observer.DSTMinutes, 0);
    EXPECT_EQ(Observer.SelectedDate.Day, 16);
    m->Timer1Timer();
    EXPECT_EQ(m->LastReadout.ClockText.substr(0, 5), text.left(5).toStdString());
}

// The eclipse icon of a month whose shown date lies after Sydney's summer
// time ended (5 April 2015): the details window shows the eclipse of
// 4 April, its contacts and that day's rise and set on the summer clock of
// its date, and its date's double click hands that clock to the main window.
TEST_F(OtherZoneTest, EclipseDetailsOnTheClockOfTheEclipsesDate) {
    QPointer<TMain> m = StartAt("44", true);
    ASSERT_TRUE(m);
    ASSERT_TRUE(HandDateToMain(Date(2015, 4, 20, 12, 0)));
    EXPECT_EQ(Observer.DSTMinutes, 0);
    ASSERT_TRUE(m->icoEclipse->Visible());
    orbtest::Click(m->icoEclipse, Qt::LeftButton, QPoint(5, 5));
    auto* details = dynamic_cast<TEclipse*>(FindForm(QStringLiteral("Eclipse")));
    ASSERT_NE(details, nullptr);
    ASSERT_TRUE(details->isVisible());
    const EclipseDataRec& e = details->Record();
    EXPECT_EQ(EclipseSummerMinutes(e), 60);
    EXPECT_NEAR(ContactUT(e, kContactMax), e.MaxUT, 1e-9);

    const double tolMinutes = 2.0;
    EXPECT_EQ(details->lblDate->Caption(), "04 April 2015");
    const QString maximum = details->lblMaximum->Caption();
    EXPECT_LE(std::abs(Minutes(maximum) - (23 * 60 + 0.3)), tolMinutes) << maximum.toStdString();
    const struct {
        const char* caption;
        double minutes;
    } riseSet[] = {{"Moonrise:", 18 * 60 + 39.1}, {"Moonset:", 6 * 60 + 37.1}, {"Sunrise:", 7 * 60 + 9.0},
                   {"Sunset:", 18 * 60 + 47.2}};
    const std::vector<EclipseDetailRowRec> rows = EclipseRiseSetRows(e);
    ASSERT_EQ(rows.size(), std::size(riseSet));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].Caption, QLatin1String(riseSet[i].caption));
        EXPECT_LE(std::abs(Minutes(rows[i].Value) - riseSet[i].minutes), tolMinutes)
            << riseSet[i].caption << " " << rows[i].Value.toStdString();
    }
    EXPECT_EQ(Observer.DSTMinutes, 0) << "the main window's clock left as it was";

    orbtest::DoubleClick(details->lblDate, QPoint(3, 3));
    EXPECT_EQ(Observer.SelectedDate.Day, 4);
    EXPECT_EQ(Observer.SelectedDate.Month, 4);
    EXPECT_EQ(Observer.DSTMinutes, 60);
    m->Timer1Timer();
    EXPECT_EQ(m->LastReadout.ClockText.substr(0, 5), maximum.left(5).toStdString());
}

// The monthly phases and the lunar visibility chart take each day's summer
// time from the same rule: Sydney's July days stay on UTC+10.
TEST_F(OtherZoneTest, MonthChartsOnTheConfiguredClock) {
    QPointer<TMain> m = StartAt("44", false);
    ASSERT_TRUE(m);
    const SummerTimeSource summer = ObserverDaySummerTime();
    const int dst = summer(Date(2026, 7, 21));
    EXPECT_EQ(dst, 0);
    // The day's Moon at its noon: 02:00 UT.
    const MonthlyPhaseDayRec day = MonthlyPhaseDay(21, 7, 2026, dst);
    EXPECT_DOUBLE_EQ(day.UtJD, JulianDayFromDate(Date(2026, 7, 21, 2, 0)));

    const std::vector<VisibilityDayRec> days = VisibilityMonthDays(7, 2026, summer);
    ASSERT_EQ(days.size(), 31u);
    const QString sunset = QString::fromLatin1(days[14].Sun[3].Set.c_str());
    const double tolMinutes = 2.0;
    EXPECT_LE(std::abs(Minutes(sunset) - (17 * 60 + 5.7)), tolMinutes) << sunset.toStdString();

    // The open windows draw with it.
    auto* phases = dynamic_cast<TMonthlyPhases*>(OpenWindow(TWindowKind::MonthlyPhases));
    ASSERT_NE(phases, nullptr);
    phases->FormActivate();
    EXPECT_FALSE(phases->imgPhases->PictureEmpty());
}

// The meteor showers: the Moon at the start of the Perseids' maximum, 13
// August 2024 00:00 in Sydney (14:00 UT on the 12th), and the hand-over of
// that minute.
TEST_F(OtherZoneTest, MeteorShowersOnTheConfiguredClock) {
    QPointer<TMain> m = StartAt("44", false);
    ASSERT_TRUE(m);
    ASSERT_TRUE(HandDateToMain(Date(2024, 3, 1, 12, 0)));
    QPointer<TMeteors> w = dynamic_cast<TMeteors*>(OpenWindow(TWindowKind::MeteorShowers));
    ASSERT_TRUE(w);
    int perseids = -1;
    for (int i = 0; i < w->List->EntryCount(); ++i)
        if (w->List->Grid.Cell(1, i) == QLatin1String("Perseids")) perseids = i;
    ASSERT_GE(perseids, 0);
    const MeteorRowRec& row = w->Rows[static_cast<std::size_t>(w->List->Row(perseids).Tag)];
    EXPECT_EQ(row.DSTMinutes, 0);
    const double tolPercent = 0.15;
    EXPECT_NEAR(row.Illumination, 49.567, tolPercent);

    w->SelectShower(perseids);
    EXPECT_EQ(Observer.DSTMinutes, 0);
    m->Timer1Timer();
    EXPECT_EQ(m->LastReadout.ClockText.substr(0, 26), "00:00:01  13 August 2024 -");
}

}  // namespace
