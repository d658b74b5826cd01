// The information window's modes and custom-date steppers.
#include "TestFakes.h"

#include <gtest/gtest.h>

using namespace tidepost;
using namespace tidepost::testing;

namespace {

QDateTime AtBerlin(const char* local) {
    QDateTime t = QDateTime::fromString(local, "yyyy-MM-dd HH:mm");
    t.setTimeZone(QTimeZone("Europe/Berlin"));
    return t;
}

QString Fields(const InformationController& w) {
    return w.customYear + "-" + w.customMonth + "-" + w.customDay + " " + w.customHour + ":" +
           w.customMinute;
}

}  // namespace

TEST(InformationController, StepperInCurrentModeSwitchesToCustomAndSteps) {
    AppFixture f;  // launched at 2005-06-15 12:34:56 UT
    MainAppController& app = f.make();
    app.applicationDidFinishLaunching();
    f.clock.set("2005-06-15T12:50:00.000Z");
    InformationController& w = *app.informationController();
    ASSERT_TRUE(app.currentDateAndTimeMode());
    w.customStepperAction(0, 0, 1, 0, 0);
    EXPECT_FALSE(app.currentDateAndTimeMode());
    EXPECT_TRUE(w.customButtonOn);
    EXPECT_FALSE(w.currentButtonOn);
    EXPECT_TRUE(w.customFieldsEnabled);
    EXPECT_FALSE(f.timer.running);
    // The stored custom date is the launch time, one day on.
    EXPECT_EQ(app.customDate().toUTC(), QDateTime::fromString("2005-06-16T12:34:56Z", Qt::ISODate));
    EXPECT_EQ(Fields(w), "2005-06-16 14:34");
    EXPECT_EQ(w.mainTitle, "Custom Date Moon Information");
    for (int v : w.stepperValues) EXPECT_EQ(v, 0);
}

TEST(InformationController, SteppersAcrossMonthAndYearEnds) {
    struct Case {
        const char* from;  // local time, Europe/Berlin
        int years, months, days, hours, minutes;
        const char* fields;
    };
    const Case cases[] = {
        {"2005-01-31 23:59", 0, 0, 0, 0, 1, "2005-02-01 00:00"},
        {"2005-12-31 23:59", 0, 0, 0, 0, 1, "2006-01-01 00:00"},
        {"2006-01-01 00:00", 0, 0, 0, 0, -1, "2005-12-31 23:59"},
        {"2005-12-31 23:00", 0, 0, 0, 1, 0, "2006-01-01 00:00"},
        {"2005-12-31 12:00", 0, 0, 1, 0, 0, "2006-01-01 12:00"},
        {"2005-03-01 12:00", 0, 0, -1, 0, 0, "2005-02-28 12:00"},
        {"2004-03-01 12:00", 0, 0, -1, 0, 0, "2004-02-29 12:00"},
        {"2005-01-31 12:00", 0, 1, 0, 0, 0, "2005-02-28 12:00"},
        {"2004-01-31 12:00", 0, 1, 0, 0, 0, "2004-02-29 12:00"},
        {"2005-12-15 12:00", 0, 1, 0, 0, 0, "2006-01-15 12:00"},
        {"2005-01-15 12:00", 0, -1, 0, 0, 0, "2004-12-15 12:00"},
        {"2004-02-29 12:00", 1, 0, 0, 0, 0, "2005-02-28 12:00"},
        {"2005-06-15 12:00", -1, 0, 0, 0, 0, "2004-06-15 12:00"},
    };
    for (const Case& c : cases) {
        AppFixture f;
        MainAppController& app = f.make();
        app.displayInformationWindow();
        app.setCustomDate(AtBerlin(c.from));
        InformationController& w = *app.informationController();
        w.customStepperAction(c.years, c.months, c.days, c.hours, c.minutes);
        EXPECT_EQ(Fields(w).toStdString(), c.fields) << "from " << c.from;
    }
}

TEST(InformationController, StepsMustStayStrictlyInsideTheTables) {
    struct Case {
        const char* from;  // local time, Europe/Berlin (UT + 1 h in winter)
        int minutes;
        bool moves;
    };
    const Case cases[] = {
        {"2100-12-31 00:54", 1, true},    // 23:54 UT on the 30th
        {"2100-12-31 00:55", 1, false},   // would reach the last new moon, 23:56 UT
        {"2100-12-31 00:55", -1, true},
        {"2001-01-24 14:09", -1, true},   // 13:08 UT
        {"2001-01-24 14:08", -1, false},  // would reach 13:07 UT
    };
    for (const Case& c : cases) {
        AppFixture f;
        MainAppController& app = f.make();
        app.displayInformationWindow();
        const QDateTime from = AtBerlin(c.from);
        app.setCustomDate(from);
        InformationController& w = *app.informationController();
        w.customStepperAction(0, 0, 0, 0, c.minutes);
        EXPECT_EQ(app.customDate() != from, c.moves) << c.from << " " << c.minutes;
        for (int v : w.stepperValues) EXPECT_EQ(v, 0);
    }
    // A year step from far inside may not jump out either.
    AppFixture f;
    MainAppController& app = f.make();
    app.displayInformationWindow();
    app.setCustomDate(AtBerlin("2100-06-01 12:00"));
    app.informationController()->customStepperAction(1, 0, 0, 0, 0);
    EXPECT_EQ(app.customDate(), AtBerlin("2100-06-01 12:00"));
}

TEST(InformationController, ModeButtons) {
    AppFixture f;
    MainAppController& app = f.make();
    app.applicationDidFinishLaunching();
    InformationController& w = *app.informationController();
    w.customDateAndTime();
    EXPECT_FALSE(app.currentDateAndTimeMode());
    EXPECT_FALSE(f.timer.running);
    w.currentDateAndTime();
    EXPECT_TRUE(app.currentDateAndTimeMode());
    EXPECT_TRUE(w.currentButtonOn);
    EXPECT_FALSE(w.customButtonOn);
    EXPECT_FALSE(w.customFieldsEnabled);
    EXPECT_TRUE(f.timer.running);
    EXPECT_EQ(w.mainTitle, "Todays Moon Information");
}

TEST(InformationController, CustomToNow) {
    AppFixture f;
    MainAppController& app = f.make();
    app.applicationDidFinishLaunching();
    f.clock.set("2006-02-03T04:05:06.000Z");
    app.informationController()->customToNow();
    EXPECT_FALSE(app.currentDateAndTimeMode());
    EXPECT_EQ(app.customDate().toUTC(), QDateTime::fromString("2006-02-03T04:05:06Z", Qt::ISODate));
    EXPECT_EQ(Fields(*app.informationController()), "2006-02-03 05:05");
}

TEST(InformationController, NewWindowFollowsModeAndHemisphere) {
    AppFixture f;
    f.settings.setValue("viewingLocation", "southernHemisphere");
    MainAppController& app = f.make();
    app.setCurrentDateAndTimeMode(false);
    app.displayInformationWindow();
    const InformationController& w = *app.informationController();
    EXPECT_TRUE(w.customButtonOn);
    EXPECT_TRUE(w.customFieldsEnabled);
    EXPECT_EQ(w.northSouthTab, 1);
    EXPECT_EQ(w.mainTitle, "Custom Date Moon Information");
}
