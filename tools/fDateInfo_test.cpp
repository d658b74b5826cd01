// Date information: Julian Day, day number, ISO week, days to Christmas and
// the tabular Islamic date, against Qt's own calendars (an independent
// implementation) and the published examples.
#include "fDateInfo.h"

#include "orb_dates_fixture.h"

#include <QCalendar>
#include <QDate>
#include <gtest/gtest.h>

namespace {

using orbtest::Date;

TEST(DateInformation, WorkedExamples)
{
    struct Case {
        DateTimeRec date;
        const char* selected;
        const char* jd;
        const char* dayNumber;
        const char* week;
        const char* xmas;
        const char* moslem;
    };
    const Case cases[] = {
        // 1 January 2007, a Monday: week 1.
        {Date(2007, 1, 1), "01 January 2007", "2454101.5", "1", "1  (2007-W1-1)", "358", "11 Dhu l-Hijja of A.H. 1427"},
        // 31 December 2007, a Monday: week 1 of 2008; Christmas of 2008 (leap) is 360 days on.
        {Date(2007, 12, 31), "31 December 2007", "2454465.5", "365", "1  (2008-W1-1)", "360", "21 Dhu l-Hijja of A.H. 1428"},
        // 1 January 2010, a Friday: week 53 of 2009.
        {Date(2010, 1, 1), "01 January 2010", "2455197.5", "1", "53  (2009-W53-5)", "358", "15 Muharram of A.H. 1431"},
        // Meeus ch. 7: 2000 January 1.5 = JD 2451545.0.
        {Date(2000, 1, 1, 12), "01 January 2000", "2451545", "1", "52  (1999-W52-6)", "359", "24 Ramadan of A.H. 1420"},
        // The Islamic worked example: 13 November 1990 = 24 Rabi'ath-Thani 1411.
        {Date(1990, 11, 13, 18), "13 November 1990", "2448209.25", "317", "46  (1990-W46-2)", "42", "24 Rabi'ath-Thani of A.H. 1411"},
        // Christmas Day and the day after, before a common and before a leap year's Christmas.
        {Date(2006, 12, 25), "25 December 2006", "2454094.5", "359", "52  (2006-W52-1)", "0", "4 Dhu l-Hijja of A.H. 1427"},
        {Date(2006, 12, 26), "26 December 2006", "2454095.5", "360", "52  (2006-W52-2)", "364", "5 Dhu l-Hijja of A.H. 1427"},
        {Date(2007, 12, 26), "26 December 2007", "2454460.5", "360", "52  (2007-W52-3)", "365", "16 Dhu l-Hijja of A.H. 1428"},
        // Meeus ch. 7: 333 January 27, 12h (Julian calendar) = JD 1842713.0.
        {Date(333, 1, 27, 12), "27 January 333", "1842713", "27", "4  (333-W4-6)", "332", "before A.H. 1"},
    };
    for (const Case& c : cases) {
        const DateInfoRec d = DateInformation(c.date);
        SCOPED_TRACE(c.selected);
        EXPECT_EQ(d.SelectedDate.toStdString(), c.selected);
        EXPECT_EQ(d.JulianDayText.toStdString(), c.jd);
        EXPECT_EQ(d.DayNumberText.toStdString(), c.dayNumber);
        EXPECT_EQ(d.WeekText.toStdString(), c.week);
        EXPECT_EQ(d.DaysTillXmasText.toStdString(), c.xmas);
        EXPECT_EQ(d.MoslemText.toStdString(), c.moslem);
    }
}

TEST(DateInformation, TimeOfDayNeverShiftsTheDayCounts)
{
    // Day counts over whole dates: a minute before midnight or just after it
    // gives the same counts as noon.
    for (int h : {0, 12, 23}) {
        const DateTimeRec r = Date(2023, 12, 24, h, h == 23 ? 59 : 0, h == 0 ? 1 : 59);
        const DateInfoRec d = DateInformation(r);
        EXPECT_EQ(d.DaysTillXmas, 1) << h;
        EXPECT_EQ(d.DayNumber, 358) << h;
    }
}

TEST(DateInformation, GregorianDaysAgreeWithQtsCalendarOnASweep)
{
    // Every day from the first ISO week of 1583 to 2500: JDN, day of year, ISO
    // week and its year, weekday and days to Christmas against QDate. (The
    // last days of 1582's short reform year are counted in that year's own
    // weeks, which Qt's proleptic calendar cannot know.)
    int checked = 0;
    for (QDate q(1583, 1, 3); q <= QDate(2500, 12, 31); q = q.addDays(1)) {
        const DateInfoRec d = DateInformation(Date(q.year(), q.month(), q.day(), 9, 30));
        int isoYear = 0;
        const int week = q.weekNumber(&isoYear);
        QDate xmas(q.year(), 12, 25);
        if (xmas < q) xmas = QDate(q.year() + 1, 12, 25);
        const bool ok = d.JDN == q.toJulianDay() && d.DayNumber == q.dayOfYear() && d.IsoWeek == week &&
                        d.IsoYear == isoYear && d.IsoWeekday == q.dayOfWeek() && d.DaysTillXmas == q.daysTo(xmas);
        ASSERT_TRUE(ok) << q.toString(Qt::ISODate).toStdString() << " JDN " << d.JDN << " day " << d.DayNumber
                        << " week " << d.IsoWeek << "/" << d.IsoYear << " wd " << d.IsoWeekday << " xmas "
                        << d.DaysTillXmas;
        ++checked;
    }
    EXPECT_GT(checked, 330000);
}

TEST(DateInformation, JulianCalendarDaysAgreeWithQtsJulianCalendar)
{
    // Before the reform the program's calendar is the Julian one.
    const QCalendar julian(QCalendar::System::Julian);
    for (int y : {1, 4, 100, 622, 1000, 1300, 1581}) {
        for (QDate q = julian.dateFromParts(y, 1, 1); julian.partsFromDate(q).year == y; q = q.addDays(1)) {
            const QCalendar::YearMonthDay p = julian.partsFromDate(q);
            const DateInfoRec d = DateInformation(Date(p.year, p.month, p.day));
            ASSERT_EQ(d.JDN, q.toJulianDay()) << y << "-" << p.month << "-" << p.day;
            ASSERT_EQ(d.DayNumber, q.dayOfYear(julian)) << y << "-" << p.month << "-" << p.day;
            ASSERT_EQ(d.IsoWeekday, q.dayOfWeek()) << y << "-" << p.month << "-" << p.day;
        }
    }
}

TEST(DateInformation, IslamicDatesAgreeWithQtsTabularCalendarOnASweep)
{
    // Every day from 1 Muharram A.H. 1 (JDN 1948440) to A.H. 1600 and a
    // stretch far ahead against the tabular civil calendar of Qt; this takes
    // in every Julian New Year where the book's chapter-9 steps gave a day
    // number <= 0 or a thirteenth month.
    const QCalendar islamic(QCalendar::System::IslamicCivil);
    ASSERT_TRUE(islamic.isValid());
    auto check = [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t jdn = from; jdn <= to; ++jdn) {
            const QCalendar::YearMonthDay p = islamic.partsFromDate(QDate::fromJulianDay(jdn));
            const IslamicDateRec d = IslamicDateFromJDN(jdn);
            ASSERT_TRUE(d.Year == p.year && d.Month == p.month && d.Day == p.day)
                << "JDN " << jdn << " expected " << p.day << "/" << p.month << "/" << p.year << " got " << d.Day << "/"
                << d.Month << "/" << d.Year;
            ASSERT_LE(d.Month, 12);
            ASSERT_GE(d.Day, 1);
        }
    };
    check(kIslamicEpochJDN, 2500000);
    check(5000000, 5100000);
    // Before the epoch there is no Islamic date.
    EXPECT_EQ(IslamicDateFromJDN(kIslamicEpochJDN - 1).Year, 0);
    EXPECT_EQ(IslamicDateText(IslamicDateFromJDN(0)).toStdString(), "before A.H. 1");
}

}  // namespace
