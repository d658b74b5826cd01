// The application controller driven by a fixed clock and a hand-fired timer.
#include "CalendarFormat.h"
#include "TestFakes.h"
#include "orb_test_env.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

using namespace tidepost;
using namespace tidepost::testing;

namespace {
// The trailing Z makes Qt read the text as UTC. A literal without it would be read in the zone of
// the machine running the tests, and toUTC() would then shift it, so keep the Z on new dates.
QDateTime Utc(const char* iso) { return QDateTime::fromString(iso, Qt::ISODate).toUTC(); }
}  // namespace

// Formats one instant in several zones, so each expected text differs only by its zone's offset
// and the directives used. 09:04 UTC becomes 14:34 in Kolkata, which also covers an offset that is
// not a whole hour. Note that %e gives "6" with no padding, unlike C's strftime, which puts a
// space before a one-digit day.
TEST(CalendarFormat, DirectivesInEnglishInAnyZone) {
    const QDateTime t = Utc("2005-07-06T09:04:05Z");
    struct Case { const char* zone; const char* format; const char* expected; };
    const Case cases[] = {
        {"UTC", "%A %a %B %b %e %d %m %H:%M:%S %Y %Z %z %%", "Wednesday Wed July Jul 6 06 07 09:04:05 2005 UTC +0000 %"},
        {"Europe/Berlin", "%H:%M %Z (%z)", "11:04 CEST (+0200)"},
        {"America/New_York", "%a, %b %e, %Y, %H:%M (%z)", "Wed, Jul 6, 2005, 05:04 (-0400)"},
        {"Asia/Kolkata", "%H:%M (%z)", "14:34 (+0530)"},
        {"Pacific/Auckland", "%A %e %B %Y %H:%M", "Wednesday 6 July 2005 21:04"},
    };
    for (const Case& c : cases) {
        const QTimeZone zone(c.zone);
        // Stops here if the machine's time zone data lacks the zone, because the text comparison
        // below would then fail for a reason that has nothing to do with the formatter.
        ASSERT_TRUE(zone.isValid()) << c.zone;
        EXPECT_EQ(FormatCalendarDate(t, zone, c.format).toStdString(), c.expected) << c.zone;
    }
    // A day and a year boundary crossed by the zone offset.
    EXPECT_EQ(FormatCalendarDate(Utc("2004-12-31T23:30:00Z"), QTimeZone("Europe/Berlin"), "%Y-%m-%d %H:%M")
                  .toStdString(),
              "2005-01-01 00:30");
}

// The constructor alone must leave a usable value behind each key. An absent or unrecognised text
// is replaced by the default and written back to the store, while a recognised one stays as it
// was. The matching getter is then checked against the same final value, so store and object
// cannot drift apart.
TEST(MainAppController, DefaultsCompletedAtStart) {
    struct Case {
        const char* key;
        const char* stored;  // nullptr: absent
        const char* after;   // value in the file after start
    };
    const Case cases[] = {
        {"viewingLocation", nullptr, "northernHemisphere"},
        {"viewingLocation", "southernHemisphere", "southernHemisphere"},
        {"viewingLocation", "somewhere", "northernHemisphere"},
        {"displayTimes", nullptr, "localTime"},
        {"displayTimes", "universalTime", "universalTime"},
        {"infoWindowOnDockClick", nullptr, "Show"},
        {"infoWindowOnDockClick", "DoNotShow", "DoNotShow"},
        {"infoWindowOnDesktopClick", "maybe", "Show"},
        {"infoWindowOnDesktopClick", "DoNotShow", "DoNotShow"},
    };
    for (const Case& c : cases) {
        AppFixture f;
        // Has to come before make(), since the constructor is what reads and completes these keys.
        // A null entry leaves the key absent, which is a different case from an unknown text.
        if (c.stored) f.settings.setValue(c.key, c.stored);
        MainAppController& app = f.make();
        EXPECT_EQ(f.settings.value(c.key).toString().toStdString(), c.after) << c.key;
        // Only the two infoWindow keys use this; for the other keys it comes out true and is not
        // looked at.
        const bool on = QString(c.after) != "DoNotShow";
        if (QString(c.key) == "viewingLocation")
            EXPECT_EQ(app.userMoonViewNamePreferences(),
                      QString(c.after) == "southernHemisphere" ? "southernmoon" : "northernmoon");
        if (QString(c.key) == "displayTimes")
            EXPECT_EQ(app.userTimeFormatPreferences(),
                      QString(c.after) == "universalTime" ? QTimeZone::utc() : f.systemZone);
        if (QString(c.key) == "infoWindowOnDockClick") EXPECT_EQ(app.infoWindowOnDockClick(), on);
        if (QString(c.key) == "infoWindowOnDesktopClick") EXPECT_EQ(app.infoWindowOnDesktopClick(), on);
    }
}

// The two launch settings have opposite defaults: with neither stored, the information window
// opens and the desktop moon does not. The missing information window setting is also written back
// as "Show", while "DoNotShow" survives the launch unchanged.
TEST(MainAppController, LaunchInRangeShowsWindowsPerDefaults) {
    struct Case { const char* infoOnLaunch; const char* moonOnLaunch; int info, moon; const char* infoAfter; };
    const Case cases[] = {
        {nullptr, nullptr, 1, 0, "Show"},
        {"DoNotShow", nullptr, 0, 0, "DoNotShow"},
        {"Show", "Show", 1, 1, "Show"},
        {nullptr, "DoNotShow", 1, 0, "Show"},
    };
    for (const Case& c : cases) {
        AppFixture f;
        if (c.infoOnLaunch) f.settings.setValue("infoWindowOnLaunch", c.infoOnLaunch);
        if (c.moonOnLaunch) f.settings.setValue("desktopMoonOnLaunch", c.moonOnLaunch);
        MainAppController& app = f.make();
        app.applicationDidFinishLaunching();
        EXPECT_EQ(f.platform.informationShown, c.info);
        EXPECT_EQ(f.platform.desktopMoonShown, c.moon);
        EXPECT_EQ(f.settings.value("infoWindowOnLaunch").toString().toStdString(), c.infoAfter);
        // The controller exists only when its window was opened, so callers must expect a null
        // pointer after a launch with "DoNotShow".
        EXPECT_EQ(app.informationController() != nullptr, c.info == 1);
        EXPECT_TRUE(f.platform.alerts.empty());
        // A fatal check, because the next line indexes the list. Exactly one entry also shows that
        // opening windows does not arm the timer a second time.
        ASSERT_EQ(f.timer.intervals.size(), 1u);
        EXPECT_EQ(f.timer.intervals[0], 2000);  // the quick first refresh
        ASSERT_FALSE(f.platform.dockImages.empty());
        EXPECT_EQ(f.platform.dockImages.back(), "northernmoon12");
    }
}

TEST(MainAppController, TimerRearmsAtEachMinuteBoundary) {
    struct Case { const char* clock; int ms; };
    const Case cases[] = {
        {"2005-06-15T12:34:00.000Z", 60000},
        {"2005-06-15T12:34:00.999Z", 60000},
        {"2005-06-15T12:34:30.500Z", 30000},
        {"2005-06-15T12:34:59.000Z", 1000},
        {"2005-06-15T23:59:59.900Z", 1000},
    };
    for (const Case& c : cases) {
        AppFixture f;
        MainAppController& app = f.make();
        app.applicationDidFinishLaunching();
        // The clock moves after the launch and before the timer fires, because the new delay is
        // worked out from the clock at the moment of the minute event.
        f.clock.set(c.clock);
        f.timer.fire();  // the 2-second start-up refresh
        // Entry 0 is the 2000 ms armed by the launch and entry 1 the delay chosen by the event
        // just fired.
        ASSERT_EQ(f.timer.intervals.size(), 2u) << c.clock;
        EXPECT_EQ(f.timer.intervals[1], c.ms) << c.clock;
        EXPECT_TRUE(f.timer.running);
    }
}

TEST(MainAppController, DisplayTextsAtAKnownDate) {
    AppFixture f;  // 2005-06-15 12:34:56 UT, system zone Europe/Berlin (CEST)
    MainAppController& app = f.make();
    app.displayInformationWindow();
    const InformationController& w = *app.informationController();
    EXPECT_EQ(w.northSouthTab, 0);
    EXPECT_EQ(w.mainTitle, "Todays Moon Information");
    EXPECT_EQ(w.universalTime, "Universal Time: Wednesday June 15, 12:34 UTC (+0000) 2005");
    EXPECT_EQ(w.localTime, "Local: Wednesday June 15, 14:34 CEST (+0200) 2005");
    EXPECT_EQ(w.phaseName, "Phase: Waxing Gibbous");
    EXPECT_EQ(w.lunation, "Lunation: 28.21% through lunation 1020");
    EXPECT_EQ(w.percentOfPhase, "Age: 8 days, 14 hours, 39 minutes");
    EXPECT_EQ(w.percentOfFull, "Surface Visibility : 60% (estimated)");
    // The full moon is 6 days and almost 16 hours away, and the text says 7, so the count of days
    // is not cut down to whole days elapsed. The new moon below, 20 days 23.5 hours away, likewise
    // reads 21.
    EXPECT_EQ(w.nextFull, "Next Full Moon: Wed, Jun 22, 2005, 06:15 (+0200) in 7 days");
    EXPECT_EQ(w.nextNew, "Next New Moon: Wed, Jul 6, 2005, 14:04 (+0200) in 21 days");
    // Julian days begin at noon UT, so 12:34:56 is only 0.024 of a day into day 2453537.
    EXPECT_EQ(w.julian, "Julian Date: 2453537.02 (astronomical)");
    EXPECT_EQ(w.selenographic, QString::fromUtf8("Selenographic Terminator Longitude: 11.6\u02DAwest (Sunrise)"));
    EXPECT_EQ(w.customYear, "2005");
    EXPECT_EQ(w.customMonth, "06");
    EXPECT_EQ(w.customDay, "15");
    // The custom fields are filled in the system zone, so the hour is 14 here and not the 12 of
    // the UTC clock.
    EXPECT_EQ(w.customHour, "14");
    EXPECT_EQ(w.customMinute, "34");
    EXPECT_EQ(w.moonImage.text("name"), "northernmoon12");
}

// The texts are English in every locale: a decimal comma in the user's
// numeric locale must not reach them.
TEST(MainAppController, NumbersKeepTheDecimalPointInAnyLocale) {
    // Declared outside the inner block, like the pointer below, so that the controller and its
    // window outlive the locale and their stored texts can be compared afterwards.
    AppFixture f;  // 2005-06-15 12:34:56 UT
    MainAppController* app = nullptr;
    const char* comma = nullptr;
    {
        std::optional<orbtest::ScopedCLocale> numeric;
        // Installed locales and their spelling differ between machines, so several names are
        // tried. Each emplace() destroys the previous attempt before making the next, and the
        // break keeps the first one that worked in place until the block ends. The controller must
        // therefore be made and the window opened inside this block.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
            if (numeric.emplace(LC_NUMERIC, name); numeric->Ok()) {
                comma = name;
                break;
            }
        // Fails and returns from the test, so the null app pointer is not used further down.
        // Without a decimal comma in force the comparisons would pass and prove nothing.
        if (!comma) GTEST_FAIL() << "no locale with a decimal comma installed (de_DE.UTF-8: package locales-all)";
        app = &f.make();
        app->displayInformationWindow();
    }
    const InformationController& w = *app->informationController();
    EXPECT_EQ(w.lunation, "Lunation: 28.21% through lunation 1020") << comma;
    EXPECT_EQ(w.julian, "Julian Date: 2453537.02 (astronomical)") << comma;
    EXPECT_EQ(w.selenographic, QString::fromUtf8("Selenographic Terminator Longitude: 11.6\u02DAwest (Sunrise)"))
        << comma;
}

// The same instants as in the Berlin case, now told in UTC: 06:15 (+0200) becomes 04:15 (+0000).
// The count of days must not change with the zone. The southern setting selects both the other tab
// and the other picture prefix, while the picture number stays 12.
TEST(MainAppController, UniversalTimePreferenceAndSouthernView) {
    AppFixture f;
    f.settings.setValue("displayTimes", "universalTime");
    f.settings.setValue("viewingLocation", "southernHemisphere");
    MainAppController& app = f.make();
    app.displayInformationWindow();
    const InformationController& w = *app.informationController();
    EXPECT_EQ(w.nextFull, "Next Full Moon: Wed, Jun 22, 2005, 04:15 (+0000) in 7 days");
    EXPECT_EQ(w.nextNew, "Next New Moon: Wed, Jul 6, 2005, 12:04 (+0000) in 21 days");
    EXPECT_EQ(w.northSouthTab, 1);
    EXPECT_EQ(app.lastImageFileName(), "southernmoon12");
}

// 15 hours before the full moon of 2005-06-22 04:14 UT (a table row;
// python3-ephem 4.1.4's next_full_moon from 2005-06-21 13:14 UT gives
// 04:13:49 UT): the time to it is told in hours, not as "1 days".
TEST(MainAppController, AFullMoonHoursAwayIsToldInHours) {
    // The time shown is 04:15, a minute after the table row, so 15 hours and 1 minute remain and
    // the text gives whole hours.
    AppFixture f("2005-06-21T13:14:00.000Z");
    f.settings.setValue("displayTimes", "universalTime");
    MainAppController& app = f.make();
    app.displayInformationWindow();
    const InformationController& w = *app.informationController();
    EXPECT_EQ(w.nextFull, "Next Full Moon: Wed, Jun 22, 2005, 04:15 (+0000) in 15 hours");
}

TEST(MainAppController, TerminatorEastAndSunsetTexts) {
    // At exactly half the lunation the angle is 180 degrees, 90 past the quarter, and the text
    // must already have turned from west and sunrise to east and sunset. This pins which side the
    // boundary instant itself belongs to.
    AppFixture f("2005-06-22T04:14:00.000Z");  // a table full moon
    MainAppController& app = f.make();
    app.displayInformationWindow();
    const InformationController& w = *app.informationController();
    EXPECT_EQ(w.phaseName, "Phase: Full Moon");
    EXPECT_EQ(w.lunation, "Lunation: 50.00% through lunation 1020");
    EXPECT_EQ(w.percentOfFull, "Surface Visibility : 100% (estimated)");
    EXPECT_EQ(w.selenographic, QString::fromUtf8("Selenographic Terminator Longitude: 90.0\u02DAeast (Sunset)"));
    EXPECT_EQ(app.lastImageFileName(), "northernmoon20");
}

// In custom mode the two time lines name the custom date whose phase the
// window shows, not the clock's.
TEST(MainAppController, CustomModeLinesNameTheCustomDate) {
    AppFixture f;
    MainAppController& app = f.make();
    app.displayInformationWindow();
    // Only stores the date. The window's customDateAndTime() on the next line is what turns to
    // custom mode, stops the timer and refreshes the texts, so the order of these two calls
    // matters.
    app.setCustomDate(Utc("2010-03-01T00:00:00Z"));
    app.informationController()->customDateAndTime();
    const InformationController& w = *app.informationController();
    EXPECT_EQ(w.mainTitle, "Custom Date Moon Information");
    EXPECT_EQ(w.universalTime, "Universal Time: Monday March 1, 00:00 UTC (+0000) 2010");
    EXPECT_EQ(w.localTime, "Local: Monday March 1, 01:00 CET (+0100) 2010");
    EXPECT_EQ(w.customYear, "2010");
    EXPECT_EQ(w.customHour, "01");  // shown in the system zone
    EXPECT_FALSE(f.timer.running);
    // The minute event does not re-arm the timer in custom mode.
    const std::size_t armed = f.timer.intervals.size();
    app.mainMoonEvent();
    EXPECT_EQ(f.timer.intervals.size(), armed);
}

TEST(MainAppController, RangeIncludesTheLastNewMoonInstant) {
    // The tables' last new moon: 2100-12-30 23:56 UT.
    AppFixture f("2100-12-30T23:56:00.000Z");
    MainAppController& app = f.make();
    // Both ends of the range are inclusive: the last new moon is accepted and one second later is
    // refused. The first instant, 13:07:00.000, is accepted below and one millisecond earlier is
    // refused. In current-time mode the check reads the clock, so moving the clock is enough to
    // try each limit.
    EXPECT_TRUE(app.testDateIsInRange());
    app.applicationDidFinishLaunching();
    EXPECT_TRUE(f.platform.alerts.empty());
    EXPECT_EQ(app.informationController()->phaseName, "Phase: New Moon");
    f.clock.set("2100-12-30T23:56:01.000Z");
    EXPECT_FALSE(app.testDateIsInRange());
    // The range is checked again on a minute event, not only at launch, so a program left running
    // past the end of the tables raises the alert by itself.
    f.timer.fire();
    ASSERT_EQ(f.platform.alerts.size(), 1u);
    EXPECT_EQ(f.platform.alerts[0].title, "Alert");
    // With the information window open the alert is attached to it as a sheet.
    EXPECT_EQ(f.platform.alertSheets[0], app.informationController());
    f.clock.set("2001-01-24T13:07:00.000Z");
    EXPECT_TRUE(app.testDateIsInRange());
    f.clock.set("2001-01-24T13:06:59.999Z");
    EXPECT_FALSE(app.testDateIsInRange());
}

TEST(MainAppController, PictureLoadedOnlyWhenItsNameChanges) {
    AppFixture f("2005-06-15T12:34:56.000Z");
    MainAppController& app = f.make();
    // Keeps the window closed at launch, since handing it the picture would add to the loads
    // counted below. It must be set before the launch.
    f.settings.setValue("infoWindowOnLaunch", "DoNotShow");
    app.applicationDidFinishLaunching();
    ASSERT_EQ(f.platform.loads.size(), 1u);
    // The start-up refresh after 2 seconds loads once more.
    f.clock.set("2005-06-15T12:34:58.000Z");
    f.timer.fire();
    EXPECT_EQ(f.platform.loads.size(), 2u);
    EXPECT_EQ(f.platform.dockImages.size(), 2u);
    // Then not again while the picture number stays.
    f.clock.set("2005-06-15T12:36:00.000Z");
    f.timer.fire();
    app.setMoonDisplay();
    // Neither a minute event nor a direct refresh loads again while the name is the same, and the
    // icon is not set again either.
    EXPECT_EQ(f.platform.loads.size(), 2u);
    EXPECT_EQ(f.platform.dockImages.size(), 2u);
    // Opening the information window hands it the picture: one load.
    app.displayInformationWindow();
    EXPECT_EQ(f.platform.loads.size(), 3u);
    EXPECT_EQ(app.informationController()->moonImage.text("name"), "northernmoon12");
    // A day later the picture number has changed.
    f.clock.set("2005-06-16T12:36:00.000Z");
    f.timer.fire();
    EXPECT_EQ(f.platform.loads.size(), 4u);
    EXPECT_EQ(f.platform.dockImages.back(), app.lastImageFileName());
    EXPECT_NE(app.lastImageFileName(), "northernmoon12");
}

// A name that failed to load counts as dealt with, so a refresh each minute does not fill the log
// with the same warning. The icon is left alone and the master image stays null, so users of
// masterImage() must allow for a null picture.
TEST(MainAppController, MissingPictureWarnsOnceUntilTheNameChanges) {
    AppFixture f;
    f.platform.missing = {"northernmoon12"};
    MainAppController& app = f.make();
    app.setMoonDisplay();
    app.setMoonDisplay();
    ASSERT_EQ(f.platform.logs.size(), 1u);
    EXPECT_EQ(f.platform.logs[0], "Warning: failed to load moon image: northernmoon12");
    EXPECT_TRUE(f.platform.dockImages.empty());
    EXPECT_TRUE(app.masterImage().isNull());
    // A new information window is given the picture again: one more try.
    app.displayInformationWindow();
    EXPECT_EQ(f.platform.logs.size(), 2u);
    app.displayInformationWindow();  // already open: no reload
    EXPECT_EQ(f.platform.logs.size(), 2u);
}

// The setting decides only whether the window opens; the return value is true either way. No
// launch has run here, so the count comes from the click alone.
TEST(MainAppController, DockClick) {
    for (const bool on : {true, false}) {
        AppFixture f;
        f.settings.setValue("infoWindowOnDockClick", on ? "Show" : "DoNotShow");
        MainAppController& app = f.make();
        EXPECT_TRUE(app.applicationShouldHandleReopen());
        EXPECT_EQ(f.platform.informationShown, on ? 1 : 0);
    }
}

TEST(MainAppController, WindowControllersDroppedWhenClosed) {
    AppFixture f;
    MainAppController& app = f.make();
    app.displayInformationWindow();
    app.displayPreferenceWindow();
    app.displayDesktopMoon();
    // Fatal, because the information and preference pointers are dereferenced just below.
    ASSERT_TRUE(app.informationController() && app.preferenceController() && app.desktopMoonController());
    // These two windows report their own closing, while the desktop moon is closed through the
    // application object. All three routes must end with the pointer set back to null.
    app.informationController()->windowWillClose();
    app.preferenceController()->windowWillClose();
    app.closeDesktopMoon();
    EXPECT_EQ(app.informationController(), nullptr);
    EXPECT_EQ(app.preferenceController(), nullptr);
    EXPECT_EQ(app.desktopMoonController(), nullptr);
    // The pointers are null before this. Running the pending deletions now means that the two
    // calls below would meet a destroyed object if the application still held on to one.
    AppFixture::flushDeletes();
    app.closeDesktopMoon();  // nothing to close: no effect
    app.setDesktopMoonImage();
}

// Today lies inside the tables. Reference: python3-ephem 4.1.4 gives the
// new moon before 17 December 2026 03:30 UT at 9 December 00:51:47, the next
// full moon at 24 December 01:28:09 and the next new moon at 7 January 2027
// 20:24:19 UT (the window shows each a minute on, in CET); the first quarter
// falls two hours after the date. Lunation 1 began on 1923 January 17: the
// new moon of 9 December 2026, 1285 lunations of 29.530589 days later,
// begins lunation 1286.
TEST(MainAppController, TodayLiesInsideTheTables) {
    // The age runs from 9 December 00:52 to 17 December 03:30, which gives 8 days, 2 hours and 38
    // minutes. The phase is already called First Quarter two hours ahead of its instant, so the
    // name covers a span around the quarter and does not start at it.
    AppFixture f("2026-12-17T03:30:00.000Z");
    MainAppController& app = f.make();
    app.applicationDidFinishLaunching();
    EXPECT_TRUE(f.platform.alerts.empty());
    ASSERT_NE(app.informationController(), nullptr);
    const InformationController& w = *app.informationController();
    EXPECT_EQ(w.mainTitle, "Todays Moon Information");
    EXPECT_EQ(w.universalTime, "Universal Time: Thursday December 17, 03:30 UTC (+0000) 2026");
    EXPECT_EQ(w.phaseName, "Phase: First Quarter");
    // Checks only the lunation number and leaves the percentage in front of it open.
    EXPECT_TRUE(w.lunation.endsWith(" through lunation 1286")) << w.lunation.toStdString();
    EXPECT_EQ(w.percentOfPhase, "Age: 8 days, 2 hours, 38 minutes");
    EXPECT_EQ(w.nextFull, "Next Full Moon: Thu, Dec 24, 2026, 02:29 (+0100) in 7 days");
    EXPECT_EQ(w.nextNew, "Next New Moon: Thu, Jan 7, 2027, 21:25 (+0100) in 22 days");
    EXPECT_TRUE(f.timer.running);
}

// With the clock past the tables the program says so, and then lets the user
// go on with a custom date inside them instead of asking again and again; the
// window then names that date, not the clock's, over its phase.
TEST(MainAppController, ClockPastTheTablesOffersACustomDate) {
    AppFixture f("2101-03-01T03:30:00.000Z");
    MainAppController& app = f.make();
    app.applicationDidFinishLaunching();
    ASSERT_EQ(f.platform.alerts.size(), 1u);
    EXPECT_EQ(f.platform.alerts[0].text.toStdString(),
              "Tidepost can only display Moon phase information for dates between 2001-01-24 and "
              "2100-12-30, your system date and time settings are currently outside of this "
              "calculation range.");
    EXPECT_EQ(f.platform.alerts[0].defaultButton, "Quit");
    EXPECT_EQ(f.platform.alerts[0].alternateButton, "Retry");
    EXPECT_TRUE(app.dateErrorSheetOpen());
    // While the alert waits for an answer the launch goes no further: no picture is loaded and the
    // timer is not armed, so minute events cannot pile up behind the sheet.
    EXPECT_TRUE(f.platform.loads.empty());
    EXPECT_TRUE(f.timer.intervals.empty());
    app.dateOutOfRangeSheet();  // already showing
    EXPECT_EQ(f.platform.alerts.size(), 1u);

    // The clock is still outside the tables, so Retry turns to custom mode and picks the date
    // nearest to the clock that can be shown: the last new moon, 23:56, less one minute.
    app.dateOutOfRangeSheetHandler(AlertAnswer::Retry);
    EXPECT_FALSE(app.dateErrorSheetOpen());
    EXPECT_FALSE(app.currentDateAndTimeMode());
    EXPECT_EQ(app.customDate(), Utc("2100-12-30T23:55:00Z"));
    ASSERT_NE(app.informationController(), nullptr);
    const InformationController& w = *app.informationController();
    EXPECT_TRUE(w.customButtonOn);
    EXPECT_TRUE(w.customFieldsEnabled);
    EXPECT_EQ(w.mainTitle, "Custom Date Moon Information");
    EXPECT_EQ(w.universalTime, "Universal Time: Thursday December 30, 23:55 UTC (+0000) 2100");
    // The local day is already 31 December, past the last date named in the alert. That is fine,
    // because the range is a matter of instants and not of local calendar days.
    EXPECT_EQ(w.localTime, "Local: Friday December 31, 00:55 CET (+0100) 2100");
    EXPECT_EQ(w.phaseName, "Phase: New Moon");
    EXPECT_FALSE(f.platform.loads.empty());
    // Coming back to the window does not raise the alert again, and the
    // steppers move the date inside the range.
    app.informationController()->windowDidBecomeMain();
    EXPECT_EQ(f.platform.alerts.size(), 1u);
    // The first argument steps the year; the zeros leave the rest of the date and time as they
    // were.
    app.informationController()->customStepperAction(-1, 0, 0, 0, 0);
    EXPECT_EQ(app.customDate(), Utc("2099-12-30T23:55:00Z"));
    EXPECT_EQ(app.informationController()->customYear, "2099");
    EXPECT_EQ(app.informationController()->universalTime,
              "Universal Time: Wednesday December 30, 23:55 UTC (+0000) 2099");
    EXPECT_EQ(f.platform.alerts.size(), 1u);

    // Back to the current time: the clock is still out of range, so the
    // minute event says so again.
    app.informationController()->currentDateAndTime();
    // Returning to the current time must arm the timer again, otherwise the event fired next would
    // not come by itself.
    ASSERT_TRUE(f.timer.running);
    f.timer.fire();
    EXPECT_EQ(f.platform.alerts.size(), 2u);
}

TEST(MainAppController, ClockBeforeTheTablesOffersTheirFirstDates) {
    AppFixture f("1999-05-01T00:00:00.000Z");
    MainAppController& app = f.make();
    app.applicationDidFinishLaunching();
    ASSERT_EQ(f.platform.alerts.size(), 1u);
    app.dateOutOfRangeSheetHandler(AlertAnswer::Retry);
    // Mirrors the upper end: the first new moon, 13:07, plus one minute, so the offered date lies
    // just inside the range and still reads as New Moon.
    EXPECT_EQ(app.customDate(), Utc("2001-01-24T13:08:00Z"));
    EXPECT_EQ(app.informationController()->phaseName, "Phase: New Moon");
}

TEST(MainAppController, RetryWithTheClockBackInRangeResumes) {
    AppFixture f("2101-03-01T03:30:00.000Z");
    MainAppController& app = f.make();
    app.applicationDidFinishLaunching();
    ASSERT_EQ(f.platform.alerts.size(), 1u);
    // Corrects the clock while the sheet is still open. Retry looks at the clock afresh, so it
    // stays in current-time mode and does not offer a custom date.
    f.clock.set("2007-01-01T00:00:30.000Z");
    app.dateOutOfRangeSheetHandler(AlertAnswer::Retry);
    EXPECT_TRUE(app.currentDateAndTimeMode());
    // The custom date is set to the present as well, so a later switch to custom mode starts from
    // now.
    EXPECT_EQ(app.customDate(), Utc("2007-01-01T00:00:30Z"));
    EXPECT_EQ(app.informationController()->mainTitle, "Todays Moon Information");
    ASSERT_TRUE(f.timer.running);
    // The interrupted start is taken up again with the same quick refresh that a normal launch
    // arms.
    EXPECT_EQ(f.timer.intervals.back(), 2000);
}

TEST(MainAppController, QuitEndsTheProgram) {
    AppFixture f("2101-03-01T03:30:00.000Z");
    MainAppController& app = f.make();
    app.applicationDidFinishLaunching();
    // Quit goes through the platform interface, where the fake only records the request, so the
    // test process carries on.
    app.dateOutOfRangeSheetHandler(AlertAnswer::Quit);
    EXPECT_TRUE(f.platform.terminated);
}

TEST(MainAppController, CustomDateInsideTheTablesShowsWhateverTheClock) {
    AppFixture f("2101-03-01T03:30:00.000Z");
    // Nothing is launched here, so the range check at start-up does not run and the custom date
    // can be set first.
    MainAppController& app = f.make();
    app.setCustomDate(Utc("2008-07-03T02:19:00Z"));
    app.setCurrentDateAndTimeMode(false);
    // In custom mode the range check looks at the custom date and ignores the clock. Opening the
    // window therefore raises no alert, even though the clock itself is past the tables.
    EXPECT_TRUE(app.testDateIsInRange());
    app.displayInformationWindow();
    EXPECT_EQ(app.informationController()->phaseName, "Phase: New Moon");
    EXPECT_TRUE(f.platform.alerts.empty());
    // "Now" with the clock out of range: the alert explains it.
    app.informationController()->customToNow();
    // Asking for the present brings the clock back into play. The single alert comes from this
    // call, as the line above the step found none.
    EXPECT_EQ(f.platform.alerts.size(), 1u);
}
