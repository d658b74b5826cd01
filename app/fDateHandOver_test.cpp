// Handing a date to the main window: the summer time of any date from the
// zone's rules, the state change, and the live main window moved to a
// winter date while it shows summer and to a summer date while it shows
// winter.
//
// Reference transitions: the published summer-time rules of the zones
// (European Union: last Sunday of March 01:00 UT to last Sunday of October
// 01:00 UT; New South Wales: first Sunday of October 02:00 local standard
// time to first Sunday of April 03:00 local summer time), the same dates the
// zone data give.
#include "fDateHandOver.h"

#include "fCalendar.h"
#include "fMainCommands.h"
#include "fConfigData.h"
#include "fObserver.h"
#include "orb_dates_fixture.h"
#include "orb_main_window_fixture.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

namespace {

using orbtest::Date;

// The computer's zone for the test's lifetime, and the present (the year
// whose rules tell which zones keep summer time).
struct ScopedZone {
    explicit ScopedZone(const char* id) : services([id] {
        PlatformServices s;
        const QByteArray zone(id);
        s.TimeZone = [zone] { return QTimeZone(zone); };
        s.Now = [] { return QDateTime(QDate(2026, 3, 15), QTime(20, 30), Qt::UTC); };
        return s;
    }()) {}
    ScopedServices services;
};

// The summer-time setting for the test's lifetime.
struct ScopedSummerSetting {
    explicit ScopedSummerSetting(bool on) { ConfigData.DaylightSavings = on; }
    ~ScopedSummerSetting() { ConfigData.DaylightSavings = saved; }
    bool saved = ConfigData.DaylightSavings;
};

// The configured zone is the computer's and summer time is switched on: the
// computer's rules decide each date.
TEST(ObserverSummerTime, LocalTimesAroundTheChanges) {
    const ScopedSummerSetting on(true);
    orbtest::SavedObserver keep;
    Observer.ObserverLatitude = 51.48 * std::numbers::pi / 180;  // Greenwich
    Observer.ObserverLongitude = 0.0;
    const struct {
        const char* zone;
        int tz;           // TZMinutes
        DateTimeRec local;
        int dst;
        const char* why;
    } cases[] = {
        {"Europe/London", 0, Date(2024, 1, 15, 12, 0), 0, "winter"},
        {"Europe/London", 0, Date(2024, 7, 1, 12, 0), 60, "summer"},
        {"Europe/London", 0, Date(2024, 3, 31, 0, 59), 0, "a minute before the spring change"},
        {"Europe/London", 0, Date(2024, 3, 31, 1, 30), 0, "the hour skipped in spring: standard time"},
        {"Europe/London", 0, Date(2024, 3, 31, 2, 0), 60, "the first summer minute"},
        {"Europe/London", 0, Date(2024, 10, 27, 0, 30), 60, "the last hour before the autumn change"},
        {"Europe/London", 0, Date(2024, 10, 27, 1, 30), 60, "the hour read twice: the summer reading"},
        {"Europe/London", 0, Date(2024, 10, 27, 2, 0), 0, "after the autumn change"},
        {"Europe/London", 0, Date(1975, 8, 1, 12, 0), 60, "another year's rules"},
        {"Australia/Sydney", 600, Date(2024, 1, 15, 12, 0), 60, "southern summer"},
        {"Australia/Sydney", 600, Date(2024, 7, 1, 12, 0), 0, "southern winter"},
        {"Australia/Sydney", 600, Date(2024, 10, 6, 1, 59), 0, "before the southern spring change"},
        {"Australia/Sydney", 600, Date(2024, 10, 6, 3, 0), 60, "after the southern spring change"},
        {"Australia/Sydney", 600, Date(2024, 12, 31, 23, 30), 60, "summer across New Year"},
        {"UTC", 0, Date(2024, 7, 1, 12, 0), 60, "a computer zone without summer time: London's rules"},
        {"UTC", 0, Date(2024, 1, 15, 12, 0), 0, "a computer zone without summer time: London's rules"},
        {"Asia/Tokyo", 540, Date(2024, 7, 1, 12, 0), 0, "a zone that keeps no summer time now: none"},
        {"Asia/Tokyo", 540, Date(1950, 7, 1, 12, 0), 60, "and its rules of 1948-51"},
    };
    for (const auto& c : cases) {
        ScopedZone zone(c.zone);
        EXPECT_EQ(ObserverDSTMinutesForLocal(c.local, c.tz), c.dst) << c.zone << ": " << c.why;
    }
}

TEST(ObserverSummerTime, InstantsAtTheChangeAndOutsideTheCalendar) {
    orbtest::SavedObserver keep;
    const ScopedSummerSetting on(true);
    Observer.TZMinutes = 0;
    ScopedZone zone("Europe/London");
    const double change = JulianDayFromDate(Date(2024, 3, 31, 1, 0));  // 01:00 UT
    EXPECT_TRUE(ObserverSummerTimeAt(change));
    EXPECT_FALSE(ObserverSummerTimeAt(change - 1.0 / 86400));
    // No rules for these: the setting, as the main window shows it.
    EXPECT_TRUE(ObserverSummerTimeAt(std::nan("")));
    EXPECT_TRUE(ObserverSummerTimeAt(0.0));  // 4713 BC
    ConfigData.DaylightSavings = false;
    EXPECT_FALSE(ObserverSummerTimeAt(std::nan("")));
    EXPECT_FALSE(ObserverSummerTimeAt(0.0));
    ConfigData.DaylightSavings = true;
    int dst = -1;
    const DateTimeRec summer = LocalDateOfInstant(JulianDayFromDate(Date(2024, 7, 1, 20, 5, 30)), 0, dst);
    EXPECT_EQ(dst, 60);
    EXPECT_EQ(summer.Hour, 21);
    EXPECT_EQ(summer.Minute, 5);
    EXPECT_EQ(summer.Second, 30);
    const DateTimeRec winter = LocalDateOfInstant(JulianDayFromDate(Date(2024, 12, 31, 23, 30)), 0, dst);
    EXPECT_EQ(dst, 0);
    EXPECT_EQ(winter.Day, 31);
    EXPECT_EQ(winter.Hour, 23);
}

// The configured zone not the computer's: the rules of the place's own zone
// (the nearest that keeps summer time at the configured offset); summer time
// switched off: none. Published rules: the computer (Europe/London) keeps
// summer time from the last Sunday of March to the last Sunday of October,
// as Paris does; Sydney (UTC+10) from the first Sunday of October to the
// first Sunday of April; Tokyo (UTC+9) none, nor any zone of UTC+9 now: on
// another computer the setting's hour. Japan kept summer time in 1948-51
// only (zdump Asia/Tokyo: JDT, gmtoff=36000, from 1 May 1948 15:00 UT to
// 11 September; JST, gmtoff=32400, since 8 September 1951): on a computer
// there, its rules.
TEST(ObserverSummerTime, EachPlaceTakesItsOwnZonesRules) {
    const ScopedSummerSetting keep(false);
    orbtest::SavedObserver keepObserver;
    const double july = JulianDayFromDate(Date(2026, 7, 1, 12, 0));
    const double january = JulianDayFromDate(Date(2026, 1, 15, 12, 0));
    const struct {
        const char* computer;
        int tz;     // configured TZMinutes
        bool on;    // configured summer time
        double lat, lon;    // the place, degrees north and east
        int july, january;  // DSTMinutes shown
        const char* why;
    } cases[] = {
        {"Europe/London", 0, true, 51.48, 0.0, 60, 0, "the computer's zone: its rules"},
        {"Europe/London", 0, false, 51.48, 0.0, 0, 0, "switched off: never summer time"},
        {"Europe/London", 600, false, -33.87, 151.21, 0, 0, "Sydney without summer time on a London computer"},
        {"Europe/London", 600, true, -33.87, 151.21, 0, 60, "Sydney with summer time: Sydney's rules, not London's"},
        {"Europe/London", 60, true, 48.86, 2.35, 60, 0, "Paris, the zone east of the computer's: its own rules"},
        {"Australia/Sydney", 600, true, -33.87, 151.21, 0, 60, "the computer's southern zone: its rules"},
        {"Australia/Sydney", 0, true, 51.48, 0.0, 60, 0, "Greenwich on a Sydney computer: London's rules"},
        {"Asia/Tokyo", 540, true, 35.68, 139.69, 0, 0, "the computer's zone, which keeps no summer time now"},
        {"Asia/Tokyo", 540, false, 35.68, 139.69, 0, 0, "a zone without summer time, switched off"},
        {"Europe/London", 540, true, 35.68, 139.69, 60, 60, "no zone of UTC+9 keeps summer time: the setting"},
    };
    for (const auto& c : cases) {
        ScopedZone zone(c.computer);
        Observer.ObserverLatitude = c.lat * std::numbers::pi / 180;
        Observer.ObserverLongitude = -c.lon * std::numbers::pi / 180;
        EXPECT_EQ(ZoneDSTMinutesAt(july, c.tz, c.on), c.july) << c.computer << " " << c.tz << ": " << c.why;
        EXPECT_EQ(ZoneDSTMinutesAt(january, c.tz, c.on), c.january) << c.computer << " " << c.tz << ": " << c.why;
        ConfigData.DaylightSavings = c.on;
        DateTimeRec noon = Date(2026, 7, 1, 12, 0);
        EXPECT_EQ(ObserverDSTMinutesForLocal(noon, c.tz), c.july) << c.computer << " " << c.tz << ": " << c.why;
        int dst = -1;
        const DateTimeRec local = LocalDateOfInstant(july, c.tz, dst);
        EXPECT_EQ(dst, c.july) << c.why;
        EXPECT_EQ(local.Hour, (12 * 60 + c.tz + c.july) / 60 % 24) << c.why;
    }
}

TEST(DateHandOverState, DayOffsetAndSummerTimeOfTheEvent) {
    orbtest::SavedObserver keep;
    const ConfigDataRec savedConfig = ConfigData;
    MainStateRec state;
    state.MonthChanged = false;
    Observer.SelectedDate = Date(2024, 3, 10, 14, 23, 45);  // the clock's time of day
    Observer.DSTMinutes = 0;
    ConfigData.DaylightSavings = false;

    ASSERT_TRUE(HandDateToState(state, Date(2024, 7, 1, 21, 5, 30), 60));
    const DateTimeRec& sd = Observer.SelectedDate;
    EXPECT_EQ(sd.Day, 1);
    EXPECT_EQ(sd.Month, 7);
    EXPECT_EQ(sd.Year, 2024);
    EXPECT_EQ(sd.Hour, 14);  // still the clock's
    EXPECT_DOUBLE_EQ(sd.JD, JulianDayFromDate(Date(2024, 7, 1, 14, 23, 45)));
    const double offsetSeconds = (21 * 3600 + 5 * 60 + 30) - (14 * 3600 + 23 * 60 + 45);
    EXPECT_DOUBLE_EQ(state.TimeOffset, offsetSeconds / 86400.0);
    // The shown instant is the event's, to the second.
    EXPECT_NEAR((ShownLocalJD(state) - JulianDayFromDate(Date(2024, 7, 1, 21, 5, 30))) * 86400.0, 0.0, 1e-3);
    EXPECT_EQ(Observer.DSTMinutes, 60);
    EXPECT_FALSE(ConfigData.DaylightSavings) << "the user's switch is not the event's summer time";
    EXPECT_TRUE(state.MonthChanged);

    // Back to winter, earlier in the day than the clock: a negative offset.
    state.MonthChanged = false;
    ASSERT_TRUE(HandDateToState(state, Date(2024, 7, 20, 6, 0, 0), 0));
    EXPECT_FALSE(state.MonthChanged);  // same month
    EXPECT_LT(state.TimeOffset, 0.0);
    EXPECT_EQ(Observer.DSTMinutes, 0);

    // A date the calendar cannot show changes nothing.
    const DateTimeRec before = Observer.SelectedDate;
    const double offsetBefore = state.TimeOffset;
    DateTimeRec bad = Date(2024, 2, 28, 12, 0);
    bad.Day = 30;
    EXPECT_FALSE(HandDateToState(state, bad, 60));
    bad = Date(2024, 2, 28, 24 - 1, 0);
    bad.Month = 13;
    EXPECT_FALSE(HandDateToState(state, bad, 60));
    EXPECT_EQ(Observer.SelectedDate.Day, before.Day);
    EXPECT_EQ(Observer.SelectedDate.Month, before.Month);
    EXPECT_EQ(state.TimeOffset, offsetBefore);
    EXPECT_EQ(Observer.DSTMinutes, 0);
    ConfigData = savedConfig;
}

// ---- the live main window -------------------------------------------------

class DateHandOverTest : public orbtest::MainWindowFixture {
protected:
    void SetUp() override {
        orbtest::MainWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        zone = std::make_unique<ScopedZone>("Europe/London");
    }
    void TearDown() override {
        zone.reset();
        orbtest::MainWindowFixture::TearDown();
    }
    // Greenwich on GMT, with or without summer time in the settings.
    QPointer<TMain> StartAtGreenwich(bool summer) {
        QString settings = orbtest::SecondRunSettings("North", "24", true);
        if (summer) settings.replace(QStringLiteral("DaylightSavings=False"), QStringLiteral("DaylightSavings=True"));
        WriteSettings(settings);
        return Start();
    }
    std::unique_ptr<ScopedZone> zone;
};

TEST_F(DateHandOverTest, WinterDateWhileTheWindowShowsSummer) {
    clockJD = JulianDayFromDate(Date(2026, 7, 10, 11, 0));  // a July morning
    QPointer<TMain> m = StartAtGreenwich(true);
    ASSERT_TRUE(m && !m->Released());
    ASSERT_EQ(Observer.DSTMinutes, 60);
    ASSERT_TRUE(HandDateToMain(Date(2026, 1, 20, 18, 45)));
    EXPECT_EQ(Observer.DSTMinutes, 0);
    EXPECT_TRUE(ConfigData.DaylightSavings) << "summer time stays switched on";
    EXPECT_EQ(Observer.SelectedDate.Day, 20);
    EXPECT_EQ(Observer.SelectedDate.Month, 1);
    EXPECT_EQ(Observer.SelectedDate.Year, 2026);
    // The month is redrawn at once, the day highlighted.
    EXPECT_EQ(m->lblSelectedmonth->Caption(), QStringLiteral("January"));
    EXPECT_EQ(m->DateLabels[m->Commands->LastView.SelectedCell]->Caption(), QStringLiteral("20"));
    // The next tick shows the handed time.
    m->Timer1Timer();
    EXPECT_EQ(m->LastReadout.ClockText.substr(0, 27), "18:45:00  20 January 2026 -");
}

TEST_F(DateHandOverTest, SummerDateWhileTheWindowShowsWinter) {
    QPointer<TMain> m = StartAtGreenwich(true);  // the clock: 15 March 2026, winter
    ASSERT_TRUE(m && !m->Released());
    ASSERT_TRUE(HandDateToMain(Date(2026, 3, 15, 20, 30)));
    ASSERT_EQ(Observer.DSTMinutes, 0);
    // An instant in UT: 21:10 UT is 22:10 summer time in July.
    ASSERT_TRUE(HandInstantToMain(JulianDayFromDate(Date(2026, 7, 14, 21, 10))));
    EXPECT_EQ(Observer.DSTMinutes, 60);
    EXPECT_TRUE(ConfigData.DaylightSavings);
    EXPECT_EQ(m->lblSelectedmonth->Caption(), QStringLiteral("July"));
    m->Timer1Timer();
    EXPECT_EQ(m->LastReadout.ClockText.substr(0, 24), "22:10:00  14 July 2026 -");
    // The same through a local date and time.
    ASSERT_TRUE(HandDateToMain(Date(2026, 8, 16, 5, 30)));
    EXPECT_EQ(Observer.DSTMinutes, 60);
    m->Timer1Timer();
    EXPECT_EQ(m->LastReadout.ClockText.substr(0, 26), "05:30:00  16 August 2026 -");
}

// The window's own dates keep their summer time: the clock's winter day
// at the start, a July day chosen in the calendar, a winter day again.
TEST_F(DateHandOverTest, TheWindowsOwnDatesKeepTheirSummerTime) {
    QPointer<TMain> m = StartAtGreenwich(true);  // the clock: 15 March 2026 20:30 GMT
    ASSERT_TRUE(m && !m->Released());
    EXPECT_EQ(Observer.DSTMinutes, 0) << "15 March: London's winter";
    m->Timer1Timer();
    EXPECT_EQ(m->LastReadout.ClockText.substr(0, 25), "20:30:00  15 March 2026 -");
    m->ShowSelectedMonth(Date(2026, 7, 15));
    EXPECT_EQ(Observer.DSTMinutes, 60) << "15 July: summer time";
    EXPECT_EQ(m->lblSelectedmonth->Caption(), QStringLiteral("July"));
    m->Commands->SelectDay(m->Commands->LastView.SelectedCell + 16);  // 31 July
    EXPECT_EQ(Observer.SelectedDate.Day, 31);
    EXPECT_EQ(Observer.DSTMinutes, 60);
    m->ShowSelectedMonth(Date(2026, 12, 1));
    EXPECT_EQ(Observer.DSTMinutes, 0);
}

// Summer time switched off, or another zone configured: a summer date is
// handed over on the configured place's clock (Sydney with summer time: New
// South Wales keeps none in July, so UTC+10).
TEST_F(DateHandOverTest, SummerDateWithSummerTimeOffOrAnotherZone) {
    const struct {
        const char* zone;   // the TimeZone setting: 24 + half hours east
        bool summer;
        int dst;            // DSTMinutes after the hand-over
        const char* shown;  // the clock line for 21:10 UT on 14 July 2026
    } cases[] = {
        {"24", false, 0, "21:10:00  14 July 2026 -"},
        {"44", false, 0, "07:10:00  15 July 2026 -"},  // Sydney, UTC+10
        {"44", true, 0, "07:10:00  15 July 2026 -"},   // Sydney with summer time set: its winter
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        QString settings = orbtest::SecondRunSettings("North", c.zone, true);
        if (c.summer) settings.replace(QStringLiteral("DaylightSavings=False"), QStringLiteral("DaylightSavings=True"));
        WriteSettings(settings);
        QPointer<TMain> m = Start();
        ASSERT_TRUE(m && !m->Released());
        ASSERT_TRUE(HandInstantToMain(JulianDayFromDate(Date(2026, 7, 14, 21, 10))));
        EXPECT_EQ(Observer.DSTMinutes, c.dst);
        EXPECT_EQ(ConfigData.DaylightSavings, c.summer);
        m->Timer1Timer();
        EXPECT_EQ(m->LastReadout.ClockText.substr(0, std::strlen(c.shown)), c.shown);
        DestroyAllForms();
        QCoreApplication::processEvents();
    }
}

TEST_F(DateHandOverTest, PhaseTextRouteTakesMonthYearDayAndTime) {
    QPointer<TMain> m = StartAtGreenwich(false);
    ASSERT_TRUE(m && !m->Released());
    Observer.SelectedDate.Day = 31;  // a day that August has, but not the target month
    ASSERT_TRUE(SelectPhaseDateOnMain(9, 2026, QStringLiteral("03:15  28 September 2026")));
    EXPECT_EQ(Observer.SelectedDate.Day, 28);
    EXPECT_EQ(Observer.SelectedDate.Month, 9);
    EXPECT_EQ(Observer.SelectedDate.Year, 2026);
    EXPECT_EQ(m->lblSelectedmonth->Caption(), QStringLiteral("September"));
    m->Timer1Timer();
    EXPECT_EQ(m->LastReadout.ClockText.substr(0, 5), "03:15");
    // Not a phase text, or a day the month lacks: nothing moves.
    EXPECT_FALSE(SelectPhaseDateOnMain(2, 2026, QStringLiteral("03:15  30 February 2026")));
    EXPECT_FALSE(SelectPhaseDateOnMain(2, 2026, QStringLiteral("no phase text")));
    EXPECT_FALSE(SelectPhaseDateOnMain(13, 2026, QStringLiteral("03:15  28 September 2026")));
    EXPECT_EQ(Observer.SelectedDate.Month, 9);
    EXPECT_EQ(Observer.SelectedDate.Day, 28);
}

TEST(DateHandOverWithoutMainWindow, RefusesQuietly) {
    TMain* saved = Main;
    Main = nullptr;
    EXPECT_FALSE(HandDateToMain(Date(2026, 1, 1, 0, 0)));
    EXPECT_FALSE(HandInstantToMain(2461000.5));
    EXPECT_FALSE(SelectPhaseDateOnMain(1, 2026, QStringLiteral("03:15  28 January 2026")));
    Main = saved;
}

}  // namespace
