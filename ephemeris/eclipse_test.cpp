// Lunar eclipses at the full moons of a month.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ctime>
#include <cstdlib>
#include <string>
#include <vector>

#include "fDates.h"
#include "orb_test_env.h"
#include "fEclipse.h"
#include "fObserver.h"
#include "fPhases.h"

namespace {

class EclipseInZone : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = Observer;
        Observer.TZMinutes = 0;
        Observer.DSTMinutes = 0;
        Observer.ObserverLongitude = 0;
        Observer.ObserverLatitude = 51.5 * kDeg;
    }
    void TearDown() override { Observer = saved_; }
    static constexpr double kDeg = 3.14159265358979323846 / 180;
private:
    ObserverStateRec saved_;
};

PhaseItemRec FullMoon(double k)
{
    PhaseItemRec p;
    p.K = k;
    p.Code = kPhaseFullMoon;
    return p;
}

double HoursOfDay(double jd) { return (jd + 0.5 - std::floor(jd + 0.5)) * 24.0; }

// The eclipse of 21 January 2000 (k = 0.5), with the values of Meeus's
// method to the digits quoted for it: greatest eclipse 4.732 h UT,
// gamma -0.2961, umbral magnitude 1.324, penumbral magnitude 2.305.
TEST_F(EclipseInZone, TotalEclipseOf21January2000)
{
    EclipseDataRec e;
    EclipseCalcs(FullMoon(0.5), 2000, e);
    ASSERT_EQ(e.EclipseType, kEclipseTotal);
    const double tolHours = 0.0005, tolGamma = 0.00005, tolMagnitude = 0.0005;
    EXPECT_NEAR(HoursOfDay(e.MaxUT), 4.732, tolHours);
    EXPECT_NEAR(e.Gamma, -0.2961, tolGamma);
    EXPECT_NEAR(e.UmbralMagnitude, 1.324, tolMagnitude);
    EXPECT_NEAR(e.PenumbralMagnitude, 2.305, tolMagnitude);
    EXPECT_EQ(e.MaxTime.view(), "04:43");
    EXPECT_EQ(e.MaxDateText.view(), "21 January 2000");
    EXPECT_EQ(e.MaxDate.Day, 21);
    EXPECT_EQ(e.MaxDate.Month, 1);
    EXPECT_EQ(e.MaxDate.Year, 2000);
    EXPECT_FALSE(e.CloseDetails);

    // Every contact of a total eclipse, in order, as local texts.
    for (int i = 1; i < 7; ++i) EXPECT_LT(e.ContactJD[i - 1], e.ContactJD[i]) << "contact " << i;
    EXPECT_EQ(e.ContactJD[kContactMax], e.MaxUT);
    const std::pair<int, const ShortString<5>*> texts[] = {
        {kContactP1, &e.P1Time}, {kContactU1, &e.U1Time}, {kContactU2, &e.U2Time},
        {kContactU3, &e.U3Time}, {kContactU4, &e.U4Time}, {kContactP4, &e.P4Time}};
    for (const auto& [index, text] : texts) {
        const DateTimeRec d = DateFromJulianDay(e.ContactJD[index]);
        EXPECT_EQ(EclipseTimeMinutes(text->view()), d.Hour * 60 + d.Minute) << "contact " << index;
    }
    // The last contact formed is U3.
    EXPECT_EQ(std::string(e.WorkText.view()), FormatDateTimeText(DateFromJulianDay(e.ContactJD[kContactU3])));

    // Local times move with the zone; the UT instant does not.
    Observer.TZMinutes = 60;
    Observer.DSTMinutes = 60;
    EclipseDataRec east;
    EclipseCalcs(FullMoon(0.5), 2000, east);
    EXPECT_EQ(east.MaxTime.view(), "06:43");
    EXPECT_DOUBLE_EQ(east.MaxUT, e.MaxUT);
    EXPECT_NEAR(east.ContactJD[kContactP1] - e.ContactJD[kContactP1], 120.0 / 1440, 1e-9);
}

// The lunar eclipses of 2000-2003 with their types and greatest-eclipse
// times, as published (NASA lunar eclipse tables, to the minute). Every
// month of the four years is listed and checked, so an eclipse missed or
// one too many shows too. The series takes Delta T from the program's
// model, within a few seconds of the true value in these years.
struct RefEclipse { int year, month, day; int type; int hour, minute; };
constexpr RefEclipse kPublishedEclipses[] = {
    {2000, 1, 21, kEclipseTotal, 4, 44},      {2000, 7, 16, kEclipseTotal, 13, 56},
    {2001, 1, 9, kEclipseTotal, 20, 21},      {2001, 7, 5, kEclipsePartial, 14, 55},
    {2001, 12, 30, kEclipsePenumbral, 10, 29}, {2002, 5, 26, kEclipsePenumbral, 12, 3},
    {2002, 6, 24, kEclipsePenumbral, 21, 27}, {2002, 11, 20, kEclipsePenumbral, 1, 46},
    {2003, 5, 16, kEclipseTotal, 3, 40},      {2003, 11, 9, kEclipseTotal, 1, 18},
};

TEST_F(EclipseInZone, EclipsesOf2000To2003AgreeWithPublishedList)
{
    std::vector<EclipseDataRec> found;
    for (int y = 2000; y <= 2003; ++y) {
        for (int m = 1; m <= 12; ++m) {
            DateTimeRec d{};
            d.Year = static_cast<std::uint16_t>(y);
            d.Month = static_cast<std::uint16_t>(m);
            d.Day = 1;
            std::array<PhaseItemRec, kMaxPhasesPerMonth> items{};
            const int n = PhasesOfMonth(d, items);
            const EclipseDataRec e = CheckForEclipse(items, n, y);
            if (e.EclipseType != kEclipseNone) found.push_back(e);
        }
    }
    ASSERT_EQ(found.size(), std::size(kPublishedEclipses));
    const double tolMinutes = 2.0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const RefEclipse& ref = kPublishedEclipses[i];
        const EclipseDataRec& e = found[i];
        DateTimeRec r{};
        r.Year = static_cast<std::uint16_t>(ref.year);
        r.Month = static_cast<std::uint16_t>(ref.month);
        r.Day = static_cast<std::uint16_t>(ref.day);
        r.Hour = static_cast<std::uint16_t>(ref.hour);
        r.Minute = static_cast<std::uint16_t>(ref.minute);
        const double err = (e.MaxUT - JulianDayFromDate(r)) * 1440.0;
        EXPECT_EQ(e.EclipseType, ref.type) << ref.year << "-" << ref.month << "-" << ref.day;
        EXPECT_LE(std::fabs(err), tolMinutes)
            << ref.year << "-" << ref.month << "-" << ref.day << ": expected " << ref.hour << ":"
            << ref.minute << " UT, got " << e.MaxTime.view() << ", error " << err << " min";
        if (e.EclipseType == kEclipsePenumbral) {
            EXPECT_EQ(e.ContactJD[kContactU1], 0.0);
            EXPECT_EQ(e.ContactJD[kContactU2], 0.0);
            EXPECT_TRUE(e.U1Time.empty() && e.U4Time.empty() && e.U2Time.empty());
            EXPECT_GT(e.PenumbralMagnitude, 0.0);
            EXPECT_LE(e.UmbralMagnitude, 0.0);
        }
        if (e.EclipseType == kEclipsePartial) {
            EXPECT_GT(e.ContactJD[kContactU1], e.ContactJD[kContactP1]);
            EXPECT_EQ(e.ContactJD[kContactU2], 0.0);
            EXPECT_TRUE(e.U2Time.empty() && e.U3Time.empty());
        }
    }
}

// Over the 21st century (2001-2100) the published canon counts 228 lunar
// eclipses: 86 penumbral, 57 partial, 85 total. Meeus's series decides the
// marginal cases (penumbral magnitudes of a few hundredths, a partial
// eclipse at the edge of totality) less finely, so each count may differ
// by a few.
TEST_F(EclipseInZone, EclipseCountsOfTheCenturyAgreeWithTheCanon)
{
    int counts[4] = {};
    for (int y = 2001; y <= 2100; ++y) {
        for (int m = 1; m <= 12; ++m) {
            DateTimeRec d{};
            d.Year = static_cast<std::uint16_t>(y);
            d.Month = static_cast<std::uint16_t>(m);
            d.Day = 1;
            std::array<PhaseItemRec, kMaxPhasesPerMonth> items{};
            const int n = PhasesOfMonth(d, items);
            ++counts[CheckForEclipse(items, n, y).EclipseType];
        }
    }
    const int tolCount = 3;
    EXPECT_NEAR(counts[kEclipsePenumbral], 86, tolCount);
    EXPECT_NEAR(counts[kEclipsePartial], 57, tolCount);
    EXPECT_NEAR(counts[kEclipseTotal], 85, tolCount);
}

TEST_F(EclipseInZone, FullMoonsOfAMonthList)
{
    const PhaseItemRec eclipsed = FullMoon(0.5);   // 21 Jan 2000, total
    const PhaseItemRec plain = FullMoon(1.5);      // 19 Feb 2000, far from a node
    PhaseItemRec newMoon = FullMoon(1.0);
    newMoon.Code = kPhaseNewMoon;

    // The first eclipsed, the second not: the record describes the first and
    // keeps an open details window.
    const PhaseItemRec both[] = {eclipsed, plain};
    EclipseDataRec e = CheckForEclipse(both, 2, 2000);
    EXPECT_EQ(e.EclipseType, kEclipseTotal);
    EXPECT_EQ(e.MaxTime.view(), "04:43");
    EXPECT_FALSE(e.CloseDetails);

    // A later eclipse replaces an earlier full moon without one.
    const PhaseItemRec reversed[] = {plain, eclipsed};
    e = CheckForEclipse(reversed, 2, 2000);
    EXPECT_EQ(e.EclipseType, kEclipseTotal);

    // Only a full moon far from a node: no eclipse, and the details window
    // is to be closed.
    const PhaseItemRec alone[] = {plain};
    e = CheckForEclipse(alone, 1, 2000);
    EXPECT_EQ(e.EclipseType, kEclipseNone);
    EXPECT_TRUE(e.CloseDetails);

    // No full moon in the list: nothing examined, nothing closed.
    const PhaseItemRec none[] = {newMoon};
    e = CheckForEclipse(none, 1, 2000);
    EXPECT_EQ(e.EclipseType, kEclipseNone);
    EXPECT_FALSE(e.CloseDetails);

    // A count beyond the list is cut to it; a negative count examines nothing.
    e = CheckForEclipse(std::span<const PhaseItemRec>(both, 1), 5, 2000);
    EXPECT_EQ(e.EclipseType, kEclipseTotal);
    e = CheckForEclipse(both, -1, 2000);
    EXPECT_EQ(e.EclipseType, kEclipseNone);
    e = CheckForEclipse(std::span<const PhaseItemRec>(), 3, 2000);
    EXPECT_EQ(e.EclipseType, kEclipseNone);

    // A non-finite lunation number ends without an eclipse.
    EclipseDataRec bad;
    EclipseCalcs(FullMoon(std::nan("")), 2000, bad);
    EXPECT_EQ(bad.EclipseType, kEclipseNone);
    EclipseCalcs(FullMoon(INFINITY), 2000, bad);
    EXPECT_EQ(bad.EclipseType, kEclipseNone);
    // Years outside 1..9999 and zones beyond +/-14 h give no eclipse.
    for (int year : {0, -5, 10000}) {
        EclipseCalcs(eclipsed, year, bad);
        EXPECT_EQ(bad.EclipseType, kEclipseNone) << year;
    }
    Observer.TZMinutes = 14 * 60;
    Observer.DSTMinutes = 60;
    EclipseCalcs(eclipsed, 2000, bad);
    EXPECT_EQ(bad.EclipseType, kEclipseNone);
    Observer.TZMinutes = -12 * 60;
    Observer.DSTMinutes = 0;
    EclipseCalcs(eclipsed, 2000, bad);
    EXPECT_EQ(bad.EclipseType, kEclipseTotal);
    EXPECT_EQ(bad.MaxTime.view(), "16:43");
    EXPECT_EQ(bad.MaxDateText.view(), "20 January 2000");
}

// Visibility of the eclipse of 21 January 2000 (P1 02:05, P4 07:21 UT)
// from places whose moonrise and moonset on the local date of greatest
// eclipse were computed once with Debian's python3-ephem 4.1.4 (geometric
// horizon, no refraction):
//   London   21 Jan: set 07:59, rise 17:06 (UTC)     -> up through the eclipse
//   Tokyo    21 Jan: set 06:31, rise 17:05 (UTC+9)   -> eclipse 11:05-16:21, Moon down
//   Moscow   21 Jan: set 08:43, rise 17:08 (UTC+3)   -> sets during it (05:05-10:21)
//   New York 20 Jan: set 06:35, rise 16:39 (UTC-5)   -> up all night, eclipse 21:05-02:21
// At 75 deg N the full Moon (declination +20 deg) never sets, at 75 deg S it
// never rises.
TEST_F(EclipseInZone, VisibilityFromPlaces)
{
    struct Case { const char* place; double lat, lonEast; int tz; const char* expected; };
    const Case cases[] = {
        {"London", 51.5, 0.0, 0, "Visible"},
        {"Tokyo", 35.68, 139.69, 540, "Not Visible"},
        {"Moscow", 55.75, 37.62, 180, "Partially Visible"},
        {"New York", 40.71, -74.0, -300, "Visible"},
        {"75 N", 75.0, 0.0, 0, "Visible"},
        {"75 S", -75.0, 0.0, 0, "Not Visible"},
    };
    for (const Case& c : cases) {
        Observer.ObserverLatitude = c.lat * kDeg;
        Observer.ObserverLongitude = -c.lonEast * kDeg;  // positive west
        Observer.TZMinutes = c.tz;
        EclipseDataRec e;
        EclipseCalcs(FullMoon(0.5), 2000, e);
        ASSERT_EQ(e.EclipseType, kEclipseTotal);
        EXPECT_EQ(e.Visibility.view(), c.expected)
            << c.place << ": P1 " << e.P1Time.view() << " P4 " << e.P4Time.view() << " max "
            << e.MaxTime.view() << " " << e.MaxDateText.view();
    }
}

// Visibility where the Moon skims the horizon or the eclipse spans local
// midnight, from python3-ephem 4.1.4 (Debian) by
// tools/testdata/horizon_references.py eclipses: the contacts P1 and P4
// from the shadow's geometry (Danjon's enlargement), the Moon's topocentric
// altitude without refraction through them, its upper limb at -0:34 as at
// moonrise; none of these rises or sets within 3 minutes of P1 or P4.
//   Reykjavik 1903-04-12, 1996-04-04: 6..18 deg up from P1 to P4
//   Reykjavik 1909-06-04, 1964-06-25: rises to 3.8 and 2.2 deg, sets again
//   Reykjavik 1919-05-15: 2.0..6.2 deg up, across midnight
//   Reykjavik 2048-06-26: sets at 03:36 before P4 04:24 UT
//   Reykjavik 2095-06-17: rises at 00:10 before P4 00:29 UT, the next day
//   Tromso 1909-11-27, 2077-11-29: 0.6..10 and 35..43 deg up throughout
//   Tromso 2018-07-27: up to 1.5 deg during it; 2020-06-05: 3.3 deg below at best
//   Cairo 1964-06-25: sets at 03:03 before P4 04:12 UT
// and where the Moon rises or sets in the same minute as a contact, which
// the list shows to the minute (the rule decides at that resolution):
//   Honolulu 1973-12-09, 2043-09-18: rises 13 s and 31 s after P4
//   Honolulu 2032-10-18, Tokyo 2050-05-07: sets 32 s and 39 s after P1
TEST_F(EclipseInZone, VisibilityWhereTheMoonSkimsTheHorizon)
{
    orbtest::ScopedComputerZone computer("Australia/Sydney");
    struct Case {
        const char* place;
        double lat, lonEast;
        int tz;
        int y, m, d;  // local date of greatest eclipse
        const char* expected;
    };
    const Case cases[] = {
        {"Reykjavik", 64.15, -21.94, 0, 1903, 4, 12, "Visible"},
        {"Reykjavik", 64.15, -21.94, 0, 1996, 4, 4, "Visible"},
        {"Reykjavik", 64.15, -21.94, 0, 1909, 6, 4, "Partially Visible"},
        {"Reykjavik", 64.15, -21.94, 0, 1964, 6, 25, "Partially Visible"},
        {"Reykjavik", 64.15, -21.94, 0, 1919, 5, 15, "Visible"},
        {"Reykjavik", 64.15, -21.94, 0, 2048, 6, 26, "Partially Visible"},
        {"Reykjavik", 64.15, -21.94, 0, 2095, 6, 17, "Partially Visible"},
        {"Tromso", 69.65, 18.96, 60, 1909, 11, 27, "Visible"},
        {"Tromso", 69.65, 18.96, 60, 2077, 11, 29, "Visible"},
        {"Tromso", 69.65, 18.96, 60, 2018, 7, 27, "Partially Visible"},
        {"Tromso", 69.65, 18.96, 60, 2020, 6, 5, "Not Visible"},
        {"Cairo", 30.0, 31.2, 120, 1964, 6, 25, "Partially Visible"},
        {"Honolulu", 21.31, -157.86, -600, 1973, 12, 9, "Not Visible"},
        {"Honolulu", 21.31, -157.86, -600, 2043, 9, 18, "Not Visible"},
        {"Honolulu", 21.31, -157.86, -600, 2032, 10, 18, "Partially Visible"},
        {"Tokyo", 35.68, 139.69, 540, 2050, 5, 7, "Partially Visible"},
    };
    for (const Case& c : cases) {
        Observer.ObserverLatitude = c.lat * kDeg;
        Observer.ObserverLongitude = -c.lonEast * kDeg;  // positive west
        Observer.TZMinutes = c.tz;
        DateTimeRec month{};
        month.Year = static_cast<std::uint16_t>(c.y);
        month.Month = static_cast<std::uint16_t>(c.m);
        month.Day = 1;
        std::array<PhaseItemRec, kMaxPhasesPerMonth> items{};
        const int n = PhasesOfMonth(month, items);
        const EclipseDataRec e = CheckForEclipse(items, n, c.y);
        ASSERT_NE(e.EclipseType, kEclipseNone) << c.place << " " << c.y << "-" << c.m;
        EXPECT_EQ(e.MaxDate.Day, c.d) << c.place << " " << c.y << "-" << c.m;
        EXPECT_EQ(e.Visibility.view(), c.expected)
            << c.place << " " << c.y << "-" << c.m << "-" << c.d << ": P1 " << e.P1Time.view() << " P4 "
            << e.P4Time.view();
    }
}

TEST(EclipseVisibility, RiseSetAgainstFirstAndLastContact)
{
    struct Case { const char *rise, *set, *p1, *p4, *expected; };
    const Case cases[] = {
        {"None", "None", "02:00", "05:00", "Not Visible"},   // the Moon never rises that day
        {"18:00", "07:00", "23:30", "03:40", "Visible"},     // up all night, eclipse over midnight
        {"17:00", "23:00", "18:00", "21:00", "Visible"},     // wholly while up
        {"19:00", "22:00", "18:00", "23:00", "Visible"},     // rises after P1, sets before P4
        {"17:00", "20:00", "19:00", "22:00", "Partially Visible"},  // sets during it
        {"20:00", "23:30", "19:00", "22:00", "Partially Visible"},  // rises during it
        {"08:00", "16:00", "18:00", "22:00", "Not Visible"}, // set before P1
        {"23:00", "10:00", "19:00", "22:00", "Not Visible"}, // rises after P4
        {"10:00", "12:00", "2x:00", "22:00", "Not Visible"}, // not an hh:mm text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckEclipseVisibility(c.rise, c.set, c.p1, c.p4), c.expected)
            << "rise " << c.rise << " set " << c.set << " P1 " << c.p1 << " P4 " << c.p4;
    }
    EXPECT_EQ(EclipseVisibilityOf("17:00", "20:00", "19:00", "22:00"), EclipseVisibilityKind::PartiallyVisible);
}

TEST(EclipseVisibility, TimeTextInMinutes)
{
    struct Case { const char* text; int minutes; };
    const Case cases[] = {{"00:00", 0}, {"07:05", 425}, {"23:59", 1439}, {"None", -1}, {"*****", -1},
                          {"7:05", -1}, {"", -1}};
    for (const Case& c : cases) EXPECT_EQ(EclipseTimeMinutes(c.text), c.minutes) << "'" << c.text << "'";
}

}  // namespace
