// Easter Sunday on both sides of the 1583 change of computus.
#include "fEaster.h"

#include "fDates.h"

#include <gtest/gtest.h>

namespace {

struct EasterCase {
    int year, day, month;
};

// Julian-calendar Easter (the program's calendar up to 1582): Meeus,
// Astronomical Algorithms, ch. 8 (179, 711 and 1243: 12 April), the rest
// from python-dateutil 2.9's easter(year, EASTER_JULIAN), produced once.
constexpr EasterCase kJulian[] = {
    {30, 9, 4},    {179, 12, 4},  {325, 18, 4},  {711, 12, 4},  {1000, 31, 3},
    {1243, 12, 4}, {1492, 22, 4}, {1500, 19, 4}, {1582, 15, 4},
};

// Gregorian Easter: Meeus ch. 8 (1991 31 March, 1992 19 April, 1993 11
// April, 1954 18 April, 2000 23 April, 1818 22 March), the rest from
// python-dateutil 2.9's easter(year, EASTER_WESTERN), produced once.
constexpr EasterCase kGregorian[] = {
    {1583, 10, 4}, {1600, 2, 4},  {1700, 11, 4}, {1818, 22, 3}, {1900, 15, 4}, {1913, 23, 3}, {1943, 25, 4},
    {1954, 18, 4}, {1991, 31, 3}, {1992, 19, 4}, {1993, 11, 4}, {2000, 23, 4}, {2008, 23, 3}, {2011, 24, 4},
    {2019, 21, 4}, {2024, 31, 3}, {2038, 25, 4}, {2285, 22, 3}, {3000, 13, 4}, {4099, 19, 4},
};

TEST(Easter, JulianComputusUpTo1582AndGregorianFrom1583)
{
    for (const EasterCase& c : kJulian) {
        const EasterDateRec e = EasterSundayDate(c.year);
        EXPECT_TRUE(e.Julian) << c.year;
        EXPECT_EQ(e.Day, c.day) << c.year;
        EXPECT_EQ(e.Month, c.month) << c.year;
    }
    for (const EasterCase& c : kGregorian) {
        const EasterDateRec e = EasterSundayDate(c.year);
        EXPECT_FALSE(e.Julian) << c.year;
        EXPECT_EQ(e.Day, c.day) << c.year;
        EXPECT_EQ(e.Month, c.month) << c.year;
    }
}

TEST(Easter, EveryEasterIsASundayBetween22MarchAnd25April)
{
    // In the program's own calendar (Julian to 1582), each date falls on a
    // Sunday (JDN mod 7 = 6) inside the computus' window.
    for (int y = 1; y <= 9999; ++y) {
        const EasterDateRec e = EasterSundayDate(y);
        DateTimeRec r;
        r.Year = static_cast<std::uint16_t>(y);
        r.Month = static_cast<std::uint16_t>(e.Month);
        r.Day = static_cast<std::uint16_t>(e.Day);
        const long long jdn = static_cast<long long>(JulianDayFromDate(r) + 0.5);
        ASSERT_EQ(jdn % 7, 6) << y;
        ASSERT_TRUE((e.Month == 3 && e.Day >= 22) || (e.Month == 4 && e.Day <= 25)) << y;
    }
}

TEST(Easter, SundayTextUsesTheLongMonthName)
{
    EXPECT_EQ(TEaster::Sunday(2000).toStdString(), "23 April 2000");
    EXPECT_EQ(TEaster::Sunday(2008).toStdString(), "23 March 2008");
    EXPECT_EQ(TEaster::Sunday(711).toStdString(), "12 April 711");
}

}  // namespace
