// The meteor showers: records from the database with bound filter values,
// the rows of a range of years, the maximum's day and the Moon's
// interference against an independent ephemeris, and the web addresses
// the list opens.
#include "fMeteors.h"
#include "orb_dates_fixture.h"

#include "Database.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct ShowerRow {
    int mth;
    const char* name;
    int start, end, maxStart, maxEnd, activity;
    const char* url;
};
// The showers of the test database: the usual annual ones, a one-day
// maximum, a maximum across New Year, and damaged records.
const ShowerRow kShowers[] = {
    {1, "Quadrantids", 2812, 1201, 301, 401, 2, "https://example.org/quadrantids"},
    {4, "Lyrids", 1404, 3004, 2204, 2304, 1, "https://example.org/lyrids"},
    {5, "Eta Aquariids", 1904, 2805, 505, 605, 2, "http://example.org/eta"},
    {7, "Southern Delta Aquariids", 1207, 2308, 2907, 3007, 1, ""},
    {7, "Alpha Capricornids", 307, 1508, 3007, 3107, 0, ""},
    {8, "Perseids", 1707, 2408, 1208, 1308, 2, ""},
    {10, "Draconids", 610, 1010, 810, 910, 0, ""},
    {10, "Orionids", 210, 711, 2110, 2210, 1, ""},
    {10, "Southern Taurids", 1009, 2011, 1010, 1110, 0, ""},
    {11, "Northern Taurids", 2010, 1012, 1211, 1311, 0, ""},
    {11, "Leonids", 611, 3011, 1711, 1811, 1, ""},
    {12, "Geminids", 412, 2012, 1312, 1412, 2, ""},
    {12, "Ursids", 1712, 2612, 2212, 2312, 1, ""},
    {6, "One Night Shower", 506, 1506, 1006, 1006, 0, ""},
    {12, "New Year Shower", 2012, 501, 3112, 101, 0, ""},
    {13, "Bad Month", 101, 201, 101, 101, 0, ""},
    {0, "No Month", 101, 201, 101, 101, 0, ""},
    {3, "Bad Maximum", 101, 201, 3202, 3302, 0, ""},
};
constexpr int kGoodShowers = 15;

// The Moon's illuminated percentage at 0h UT of each maximum's day in
// 2024, from python3-ephem 4.1.4 (Moon.moon_phase x 100;
// testdata/lunar_references.py illumination). The day taken is the
// second of a two-day maximum, the day itself of a one-day maximum and,
// for the maximum from 31 December to 1 January, 1 January 2025.
struct IllumRef {
    const char* name;
    int year, month, day;
    double percent;
};
constexpr IllumRef kIllumination2024[] = {
    {"Quadrantids", 2024, 1, 4, 51.54},       {"Lyrids", 2024, 4, 23, 99.09},
    {"Eta Aquariids", 2024, 5, 6, 6.33},      {"One Night Shower", 2024, 6, 10, 13.56},
    {"Alpha Capricornids", 2024, 7, 31, 20.36}, {"Southern Delta Aquariids", 2024, 7, 30, 29.71},
    {"Perseids", 2024, 8, 13, 53.65},         {"Draconids", 2024, 10, 9, 32.16},
    {"Orionids", 2024, 10, 22, 73.80},        {"Southern Taurids", 2024, 10, 11, 52.46},
    {"Leonids", 2024, 11, 18, 93.76},         {"Northern Taurids", 2024, 11, 13, 88.28},
    {"Geminids", 2024, 12, 14, 97.35},        {"New Year Shower", 2025, 1, 1, 1.48},
    {"Ursids", 2024, 12, 23, 49.43},
};

class MeteorShowers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(conn_.isOpen());
        ASSERT_TRUE(CreateFeaturesSchema(conn_));
        for (const ShowerRow& s : kShowers)
            ASSERT_TRUE(conn_.Exec(QStringLiteral("INSERT INTO meteorshowers (mth, description, startdate, enddate,"
                                                  " maxstartdate, maxenddate, activity, url) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                   {s.mth, QString::fromLatin1(s.name), s.start, s.end, s.maxStart, s.maxEnd, s.activity,
                                    QString::fromLatin1(s.url)}));
        Observer.TZMinutes = 0;
        Observer.DSTMinutes = 60;  // today's summer time must not matter
    }
    FeaturesConnection conn_{QStringLiteral(":memory:")};
    orbtest::SavedObserver keep_;
};

TEST_F(MeteorShowers, InterferenceAgainstIndependentIllumination) {
    const auto showers = LoadMeteorShowers(conn_, true, true, true);
    ASSERT_TRUE(showers);
    ASSERT_EQ(showers->size(), std::size(kShowers));
    const auto rows = MeteorRows(*showers, 2024, 2024, 50, [](double) { return 0; });
    ASSERT_EQ(static_cast<int>(rows.size()), kGoodShowers);
    const double tolPercent = 0.3;
    for (const IllumRef& ref : kIllumination2024) {
        const auto it = std::find_if(rows.begin(), rows.end(),
                                     [&](const MeteorRowRec& r) { return r.Shower.Description == ref.name; });
        ASSERT_NE(it, rows.end()) << ref.name;
        EXPECT_DOUBLE_EQ(it->MaximumJD, orbtest::Date(ref.year, ref.month, ref.day).JD) << ref.name;
        EXPECT_NEAR(it->Illumination, ref.percent, tolPercent) << ref.name;
        const QString want = ref.percent >= 50
                                 ? QString::number(std::lround(ref.percent)) + QStringLiteral("% Moon interferes")
                                 : QString();
        EXPECT_EQ(it->Interference, want) << ref.name;
    }
}

TEST_F(MeteorShowers, RowsOfSeveralYearsAndTheirTexts) {
    const auto showers = LoadMeteorShowers(conn_, true, true, true);
    ASSERT_TRUE(showers);
    const auto rows = MeteorRows(*showers, 2023, 2025, 0, {});
    ASSERT_EQ(static_cast<int>(rows.size()), 3 * kGoodShowers);
    // Grouped by year, each group by month and name.
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < kGoodShowers; ++i) {
            const MeteorRowRec& r = rows[static_cast<std::size_t>(g * kGoodShowers + i)];
            EXPECT_EQ(r.Year, 2023 + g);
            if (i > 0) {
                const MeteorRowRec& p = rows[static_cast<std::size_t>(g * kGoodShowers + i - 1)];
                EXPECT_TRUE(p.Shower.Month < r.Shower.Month ||
                            (p.Shower.Month == r.Shower.Month && p.Shower.Description < r.Shower.Description));
            }
            EXPECT_FALSE(r.Interference.isEmpty());  // a minimum of 0 marks every row
        }
    const MeteorRowRec& q = rows[0];
    EXPECT_EQ(q.Shower.Description, "Quadrantids");
    EXPECT_EQ(q.MonthText, "January 2023");
    EXPECT_EQ(q.StartText, "Dec. 28");
    EXPECT_EQ(q.EndText, "Jan. 12");
    EXPECT_EQ(q.MaxStartText, "Jan. 3");
    EXPECT_EQ(q.MaxEndText, "Jan. 4");
    EXPECT_EQ(MeteorActivityName(q.Shower.Activity), "Major");
    // A minimum above 100 marks none; To before From shows the From year.
    for (const auto& r : MeteorRows(*showers, 2024, 2020, 101, {})) {
        EXPECT_EQ(r.Year, 2024);
        EXPECT_TRUE(r.Interference.isEmpty());
    }
}

TEST_F(MeteorShowers, ActivityFilterAndSummerTime) {
    const struct { bool minor, moderate, major; int count; } filters[] = {
        {true, true, true, 18}, {false, false, true, 4}, {true, false, false, 9}, {false, true, true, 9}, {false, false, false, 0},
    };
    for (const auto& f : filters) {
        const auto s = LoadMeteorShowers(conn_, f.minor, f.moderate, f.major);
        ASSERT_TRUE(s);
        EXPECT_EQ(static_cast<int>(s->size()), f.count) << f.minor << f.moderate << f.major;
        for (const auto& r : *s)
            EXPECT_TRUE((r.Activity == 0 && f.minor) || (r.Activity == 1 && f.moderate) || (r.Activity == 2 && f.major));
    }
    // A name with quotes is a value like any other.
    ASSERT_TRUE(conn_.Exec(QStringLiteral("INSERT INTO meteorshowers (mth, description, startdate, enddate, maxstartdate,"
                                          " maxenddate, activity, url) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                           {2, QStringLiteral("O'Brien\"; DROP TABLE meteorshowers; --"), 101, 201, 1502, 1502, 1, QString()}));
    const auto all = LoadMeteorShowers(conn_, true, true, true);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), std::size(kShowers) + 1);

    // The Moon is taken at 0:00 of the day's own clock: an hour earlier in UT
    // under summer time.
    const auto showers = LoadMeteorShowers(conn_, false, false, true);
    const auto winter = MeteorRows(*showers, 2024, 2024, 0, [](double) { return 0; });
    const auto summer = MeteorRows(*showers, 2024, 2024, 0, [](double) { return 60; });
    ASSERT_EQ(winter.size(), summer.size());
    for (std::size_t i = 0; i < winter.size(); ++i) {
        EXPECT_EQ(summer[i].MaximumJD, winter[i].MaximumJD);
        EXPECT_EQ(summer[i].DSTMinutes, 60);
        EXPECT_NE(summer[i].Illumination, winter[i].Illumination);
    }
}

TEST(MeteorUrls, OnlyWebAddressesOpen) {
    const struct { const char* url; bool ok; } cases[] = {
        {"https://www.imo.net/resources/calendar/", true},
        {"http://example.org/a?b=c", true},
        {"HTTPS://EXAMPLE.ORG/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/", false},
        {"/usr/bin/xterm", false},
        {"", false},
        {"https://", false},
        {"mailto:someone@example.org", false},
    };
    for (const auto& c : cases) EXPECT_EQ(MeteorUrlAllowed(QString::fromLatin1(c.url)), c.ok) << c.url;
}

}  // namespace
