// The information window's modes and custom-date steppers.
#include "TestFakes.h"

#include <gtest/gtest.h>

using namespace tidepost;
using namespace tidepost::testing;

namespace {

// fromString reads the digits in the machine's own zone; setTimeZone keeps the digits and changes
// the zone, so "2005-06-15 12:30" means 12:30 in Berlin (10:30 UT) wherever the test runs.
QDateTime AtBerlin(const char* local) {
    QDateTime t = QDateTime::fromString(local, "yyyy-MM-dd HH:mm");
    t.setTimeZone(QTimeZone("Europe/Berlin"));
    return t;
}

// Joins the field texts as they stand, unpadded and unchecked, so an expectation also catches a
// missing leading zero.
QString Fields(const InformationController& w) {
    return w.customYear + "-" + w.customMonth + "-" + w.customDay + " " + w.customHour + ":" +
           w.customMinute;
}

}  // namespace

// One call has to switch the mode and make the step. The step counts from the stored custom date,
// which the constructor of MainAppController sets to the launch time.
TEST(InformationController, StepperInCurrentModeSwitchesToCustomAndSteps) {
    AppFixture f;  // launched at 2005-06-15 12:34:56 UT
    MainAppController& app = f.make();
    app.applicationDidFinishLaunching();
    // The clock moves on after launch so that the two possible starting points differ: a step
    // counted from now would give 12:50:00 on the 16th instead of 12:34:56.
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
    // 12:34 UT is 14:34 in Berlin, where summer time (UT + 2 h) applies in June; the seconds have
    // no field.
    EXPECT_EQ(Fields(w), "2005-06-16 14:34");
    EXPECT_EQ(w.mainTitle, "Custom Date Moon Information");
    for (int v : w.stepperValues) EXPECT_EQ(v, 0);
}

// Steps work on the local calendar. Minutes, hours and days carry into the neighbouring month and
// year, while a month or year step onto a day that the month lacks stops at its last day: 31
// January plus one month is 28 February in 2005 and 29 February in 2004.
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
        // A fresh application for each row keeps the date and mode of one case out of the next.
        // The window is opened because that creates the controller under test.
        AppFixture f;
        MainAppController& app = f.make();
        app.displayInformationWindow();
        app.setCustomDate(AtBerlin(c.from));
        InformationController& w = *app.informationController();
        w.customStepperAction(c.years, c.months, c.days, c.hours, c.minutes);
        EXPECT_EQ(Fields(w).toStdString(), c.fields) << "from " << c.from;
    }
}

// A step that would reach or pass an end is refused whole: the date keeps its old value and is not
// moved to the nearest allowed one. The first two rows lie on either side of that edge, one minute
// apart.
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
    // 1 June 2101 lies beyond the last new moon in December 2100, so the step is dropped although
    // the starting date is months away from the end.
    app.informationController()->customStepperAction(1, 0, 0, 0, 0);
    EXPECT_EQ(app.customDate(), AtBerlin("2100-06-01 12:00"));
}

// Goes to custom mode and back, since the timer has to follow both ways: a custom date needs no
// minute updates, but without a restart on return the current-time display would stand still.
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

// Unlike a step, customToNow takes the clock's present time, here months after launch. The date
// keeps the seconds, while the fields show 05:05 because Berlin is at UT + 1 h in February.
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
    // Set before make(), because the constructor of MainAppController reads the hemisphere from
    // the settings.
    f.settings.setValue("viewingLocation", "southernHemisphere");
    MainAppController& app = f.make();
    // The mode changes while no window exists, so the new one has to pick up the state itself; its
    // members start out as current-time mode with tab 0.
    app.setCurrentDateAndTimeMode(false);
    app.displayInformationWindow();
    const InformationController& w = *app.informationController();
    EXPECT_TRUE(w.customButtonOn);
    EXPECT_TRUE(w.customFieldsEnabled);
    EXPECT_EQ(w.northSouthTab, 1);
    EXPECT_EQ(w.mainTitle, "Custom Date Moon Information");
}

// ---- typed dates ------------------------------------------------------------------------

namespace {

// The range's ends in Berlin time, as "yyyy-MM-dd HH:mm", and a minute
// inside or outside them: the checks follow the tables' ends, whatever
// years the tables cover.
QString BerlinText(const QDateTime& t) {
    return t.toTimeZone(QTimeZone("Europe/Berlin")).toString("yyyy-MM-dd HH:mm");
}
QStringList BerlinFields(const QDateTime& t) {
    const QDateTime b = t.toTimeZone(QTimeZone("Europe/Berlin"));
    return {b.toString("yyyy"), b.toString("MM"), b.toString("dd"), b.toString("HH"), b.toString("mm")};
}

}  // namespace

TEST(InformationController, TypedFieldsAreReadWithTheSteppersRange) {
    const QTimeZone berlin("Europe/Berlin");
    // The year is typed in the user's zone, so its limits are taken in Berlin time; an end close
    // to New Year could fall in a different year there than in Universal Time.
    const int firstYear = RangeStart().toTimeZone(berlin).date().year();
    const int lastYear = RangeEnd().toTimeZone(berlin).date().year();
    const QString yearMessage = QString("Year must be a whole number from %1 to %2.").arg(firstYear).arg(lastYear);
    const QString rangeMessage =
        QString("Tidepost can only display Moon phase information for dates after %1 and before %2.")
            .arg(BerlinText(RangeStart()), BerlinText(RangeEnd()));
    // The fields carry no seconds, so a minute is the smallest distance that can be typed. The
    // minute of each end is expected to be refused and its neighbour inside to be taken.
    const QStringList lastInside = BerlinFields(RangeEnd().addSecs(-60));
    const QStringList end = BerlinFields(RangeEnd());
    const QStringList firstInside = BerlinFields(RangeStart().addSecs(60));
    const QStringList start = BerlinFields(RangeStart());
    // A row with a message has an empty taken. Field checks come before the range check: the year
    // after the last one gets the year message, not the one about the tables.
    struct Case {
        QStringList fields;  // year, month, day, hour, minute
        QString taken;       // Berlin time, or "" when refused
        QString message;
    } const cases[] = {
        {{"2005", "06", "15", "12", "30"}, "2005-06-15 12:30", ""},
        {{" 2005", "6", "1", "0", "0"}, "2005-06-01 00:00", ""},
        {{"2004", "02", "29", "23", "59"}, "2004-02-29 23:59", ""},
        {{"", "06", "15", "12", "30"}, "", yearMessage},
        {{QString::number(lastYear + 1), "01", "01", "00", "00"}, "", yearMessage},
        {{"2005", "13", "15", "12", "30"}, "", "Month must be a whole number from 1 to 12."},
        {{"2005", "0", "15", "12", "30"}, "", "Month must be a whole number from 1 to 12."},
        {{"2005", "02", "29", "12", "30"}, "", "Day must be a whole number from 1 to 28."},
        {{"2005", "04", "31", "12", "30"}, "", "Day must be a whole number from 1 to 30."},
        {{"2005", "06", "15", "24", "00"}, "", "Hour must be a whole number from 0 to 23."},
        {{"2005", "06", "15", "12", "60"}, "", "Minute must be a whole number from 0 to 59."},
        {{"2005", "06", "15", "12", "3x"}, "", "Minute must be a whole number from 0 to 59."},
        // The hour the clocks skip on 27 March 2005 in Berlin; the hour
        // repeated on 30 October is taken (its first pass).
        {{"2005", "03", "27", "02", "30"}, "",
         "2005-03-27 02:30 does not exist in your time zone: the clocks are put forward over it."},
        {{"2005", "10", "30", "02", "30"}, "2005-10-30 02:30", ""},
        // The steppers' ends: strictly inside the tables.
        {lastInside, lastInside[0] + "-" + lastInside[1] + "-" + lastInside[2] + " " + lastInside[3] + ":" + lastInside[4], ""},
        {end, "", rangeMessage},
        {firstInside, firstInside[0] + "-" + firstInside[1] + "-" + firstInside[2] + " " + firstInside[3] + ":" + firstInside[4], ""},
        {start, "", rangeMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields.join(' ').toStdString());
        const TypedCustomDate r = ReadCustomFields(c.fields[0], c.fields[1], c.fields[2], c.fields[3], c.fields[4], berlin);
        EXPECT_EQ(r.message, c.message);
        // The date is valid exactly when the message is empty, so a caller may test either one.
        EXPECT_EQ(r.date.isValid(), c.message.isEmpty());
        if (r.date.isValid()) EXPECT_EQ(BerlinText(r.date), c.taken);
        if (r.date.isValid()) EXPECT_EQ(r.date.time().second(), 0);
    }
}

TEST(InformationController, TypedDateIsTakenOrRefusedWithTheFieldsKept) {
    AppFixture f;  // 2005-06-15 12:34:56 UT, Berlin
    MainAppController& app = f.make();
    app.applicationDidFinishLaunching();
    InformationController& w = *app.informationController();
    w.customDateAndTime();
    // Typed without leading zeros; the fields come back as "02", "03", "04" and "05" because
    // taking the date redraws them from it.
    w.customFieldsTyped("2006", "2", "3", "4", "5");
    EXPECT_EQ(app.customDate(), AtBerlin("2006-02-03 04:05"));
    EXPECT_EQ(Fields(w), "2006-02-03 04:05");
    EXPECT_EQ(w.mainTitle, "Custom Date Moon Information");
    EXPECT_TRUE(f.platform.messages.empty());

    // Month 20 fails its check, so the texts stay as typed, ready to be corrected, while the
    // custom date remains the last one taken.
    w.customFieldsTyped("2006", "20", "03", "04", "05");
    ASSERT_EQ(f.platform.messages.size(), 1u);
    EXPECT_EQ(f.platform.messages[0], "Month must be a whole number from 1 to 12.");
    EXPECT_EQ(f.platform.messageSheets[0], &w);
    EXPECT_EQ(Fields(w), "2006-20-03 04:05") << "the fields keep what was typed";
    EXPECT_EQ(app.customDate(), AtBerlin("2006-02-03 04:05"));

    // These fields are all well formed, so the refusal comes from the range check, the last one
    // made.
    const QStringList end = BerlinFields(RangeEnd());
    w.customFieldsTyped(end[0], end[1], end[2], end[3], end[4]);
    ASSERT_EQ(f.platform.messages.size(), 2u);
    EXPECT_TRUE(f.platform.messages[1].startsWith("Tidepost can only display Moon phase information"));
    EXPECT_EQ(app.customDate(), AtBerlin("2006-02-03 04:05"));
    EXPECT_TRUE(f.platform.alerts.empty()) << "a typed date is not the clock leaving the tables";
}
