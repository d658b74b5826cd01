// The eclipse list: the eclipses of a range of years, their types, times of
// greatest eclipse and visibility, checked against an independent
// computation, and the local times of dates in summer time.
#include "fEclipseReport.h"
#include "orb_dates_fixture.h"
#include "searches_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {


// Every lunar eclipse of 2000-2012, computed once with python3-ephem 4.1.4:
// geocentric apparent places of the Sun and the Moon, greatest eclipse at
// the least distance of the Moon's centre from the antisolar point, the
// Earth's shadow radii after Danjon (1.01 pi_moon + pi_sun +/- s_sun). Type from the
// umbral and penumbral magnitudes. Visibility from the Moon's topocentric
// altitude (no refraction, less 0.125 deg for the rise and set) sampled from
// the first to the last penumbral contact: V above the horizon throughout,
// N below it throughout, P one crossing, for London (51.5 N, 0.1 W) and
// Sydney (33.87 S, 151.21 E); '?' where the Moon rises or sets within 15
// minutes of a penumbral contact (the methods' contacts differ by minutes
// there), left unchecked. testdata/lunar_references.py eclipses 2000 2012. The same years in the published NASA
// catalogue list the same 30 eclipses with the same types.
struct EclipseRef {
    int year, month, day;  // UT date of greatest eclipse
    int type;
    double maxUTMinutes;   // UT of greatest eclipse, minutes after 0h
    char london, sydney;
};
constexpr EclipseRef kEclipses2000To2012[] = {
    {2000, 1, 21, 3, 283.5, 'V', 'N'},    {2000, 7, 16, 3, 835.6, 'N', 'V'},
    {2001, 1, 9, 3, 1220.6, 'V', 'P'},    {2001, 7, 5, 2, 895.3, 'N', 'V'},
    {2001, 12, 30, 1, 629.3, 'N', 'P'},   {2002, 5, 26, 1, 723.4, 'N', 'V'},
    {2002, 6, 24, 1, 1287.1, '?', 'P'},   {2002, 11, 20, 1, 106.6, 'V', 'N'},
    {2003, 5, 16, 3, 220.1, 'P', 'N'},    {2003, 11, 9, 3, 78.6, 'V', 'N'},
    {2004, 5, 4, 3, 1230.2, 'P', 'P'},    {2004, 10, 28, 3, 184.1, 'V', 'N'},
    {2005, 4, 24, 1, 594.8, 'N', 'V'},    {2005, 10, 17, 2, 723.4, 'N', 'V'},
    {2006, 3, 14, 1, 1427.5, 'V', 'N'},   {2006, 9, 7, 2, 1131.3, 'P', 'P'},
    {2007, 3, 3, 3, 1400.9, 'V', 'N'},    {2007, 8, 28, 3, 637.4, 'N', 'V'},
    {2008, 2, 21, 3, 206.1, 'V', 'N'},    {2008, 8, 16, 2, 1270.1, 'P', 'P'},
    {2009, 2, 9, 1, 878.3, 'N', 'V'},     {2009, 7, 7, 1, 578.6, 'N', 'V'},
    {2009, 8, 6, 1, 39.2, 'V', 'N'},      {2009, 12, 31, 2, 1162.7, 'V', 'P'},
    {2010, 6, 26, 2, 698.5, 'N', 'V'},    {2010, 12, 21, 3, 497.0, 'P', 'P'},
    {2011, 6, 15, 3, 1212.6, 'P', 'P'},   {2011, 12, 10, 3, 871.8, 'P', 'V'},
    {2012, 6, 4, 2, 663.2, 'N', 'V'},     {2012, 11, 28, 1, 873.0, 'P', 'V'},
};

QString VisibilityName(char v) {
    return v == 'V' ? QStringLiteral("Visible") : v == 'P' ? QStringLiteral("Partially Visible") : QStringLiteral("Not Visible");
}

struct Place {
    const char* name;
    double latDeg, longWestDeg;
    int tzMinutes;
    char EclipseRef::*visibility;
};

class EclipseListAgainstReference : public ::testing::TestWithParam<Place> {};

TEST_P(EclipseListAgainstReference, TypesTimesAndVisibility) {
    const Place p = GetParam();
    orbtest::SavedObserver keep;
    searchtest::PlaceObserver(p.latDeg, p.longWestDeg, p.tzMinutes, 0);

    const auto rows = EclipsesBetween(2000, 2012, [](double) { return 0; });
    ASSERT_EQ(rows.size(), std::size(kEclipses2000To2012));
    const double tolMinutes = 2.0;
    double worst = 0.0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const EclipseRef& r = kEclipses2000To2012[i];
        const auto& row = rows[i];
        const double refUT = orbtest::Date(r.year, r.month, r.day).JD + r.maxUTMinutes / 1440.0;
        const double errMinutes = (row.MaxUT - refUT) * 1440.0;
        worst = std::max(worst, std::fabs(errMinutes));
        EXPECT_LE(std::fabs(errMinutes), tolMinutes) << r.year << "-" << r.month << "-" << r.day;
        EXPECT_EQ(row.EclipseType, r.type) << r.year << "-" << r.month << "-" << r.day;
        if (r.*p.visibility != '?') {
            EXPECT_EQ(row.Visibility, VisibilityName(r.*p.visibility))
                << p.name << " " << r.year << "-" << r.month << "-" << r.day;
        }
        // The local date and time shown are those of the UT instant in the zone.
        const DateTimeRec local = DateFromJulianDay(row.MaxUT + p.tzMinutes / 1440.0);
        EXPECT_EQ(row.Date.Day, local.Day);
        EXPECT_EQ(row.Date.Month, local.Month);
        char hhmm[16];
        std::snprintf(hhmm, sizeof hhmm, "%02d:%02d", local.Hour, local.Minute);
        EXPECT_TRUE(row.Text.startsWith(QLatin1String(hhmm))) << row.Text.toStdString();
        EXPECT_LE(row.Text.size(), 27);
    }
    std::printf("worst greatest-eclipse error %.2f min\n", worst);
}

INSTANTIATE_TEST_SUITE_P(Places, EclipseListAgainstReference,
                         ::testing::Values(Place{"London", 51.5, 0.1, 0, &EclipseRef::london},
                                           Place{"Sydney", -33.87, -151.21, 600, &EclipseRef::sydney}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EclipseList, RangeEdges) {
    orbtest::SavedObserver keep;
    Observer.TZMinutes = 0;
    Observer.DSTMinutes = 0;
    const auto none = [](double) { return 0; };
    // One year: the 2001 eclipses only; To before From: nothing.
    const auto y2001 = EclipsesBetween(2001, 2001, none);
    ASSERT_EQ(y2001.size(), 3u);
    for (const auto& row : y2001) EXPECT_EQ(row.Date.Year, 2001);
    EXPECT_TRUE(EclipsesBetween(2001, 2000, none).empty());
    // Years the engine does not cover give no rows rather than nonsense.
    EXPECT_TRUE(EclipsesBetween(-5, 0, none).empty());
    EXPECT_TRUE(EclipsesBetween(10000, 10005, none).empty());
    for (const auto& row : EclipsesBetween(9998, 12000, none)) EXPECT_LE(row.Date.Year, 9999);
    // Rows stay in time order over a long sweep.
    const auto century = EclipsesBetween(1901, 2000, none);
    for (std::size_t i = 1; i < century.size(); ++i) EXPECT_LT(century[i - 1].MaxUT, century[i].MaxUT);
    EXPECT_EQ(EclipseTypeName(1), "Penumbral Eclipse");
    EXPECT_EQ(EclipseTypeName(3), "Total Eclipse");
    EXPECT_TRUE(EclipseTypeName(0).isEmpty());
}

// Each date is shown in its own local time: an eclipse in summer time one
// hour later than in winter time, whatever the summer time of today.
TEST(EclipseList, SummerTimeOfEachDate) {
    orbtest::SavedObserver keep;
    searchtest::PlaceObserver(50, -10, 60, 0);  // DST 0: the main window's setting must not matter
    // Summer time from 1 April to 1 October of every year (UT), 60 minutes.
    const auto summer = [](double ut) {
        const DateTimeRec d = DateFromJulianDay(ut);
        return d.Month >= 4 && d.Month < 10 ? 60 : 0;
    };
    const auto rows = EclipsesBetween(2000, 2001, summer);
    ASSERT_EQ(rows.size(), 5u);
    for (const auto& row : rows) {
        const DateTimeRec ut = DateFromJulianDay(row.MaxUT);
        const int dst = ut.Month >= 4 && ut.Month < 10 ? 60 : 0;
        EXPECT_EQ(row.DSTMinutes, dst) << row.Text.toStdString();
        const DateTimeRec local = DateFromJulianDay(row.MaxUT + (60 + dst) / 1440.0);
        char hhmm[16];
        std::snprintf(hhmm, sizeof hhmm, "%02d:%02d", local.Hour, local.Minute);
        EXPECT_TRUE(row.Text.startsWith(QLatin1String(hhmm))) << row.Text.toStdString();
        EXPECT_NEAR(row.Date.JD, row.MaxUT + (60 + dst) / 1440.0, 1e-9);
    }
    EXPECT_EQ(Observer.DSTMinutes, 0);  // put back after the sweep
}

}  // namespace
