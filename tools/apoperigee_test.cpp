// The apogee and perigee lists: every apsis of a few years exactly once,
// against an independent ephemeris; summer time of each date; sorting.
#include "fApoPerigee.h"
#include "fEclipseReport.h"
#include "orb_dates_fixture.h"
#include "orb_default_locale.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

// Every perigee (P) and apogee (A) of 2023-2025: the extremes of the
// geocentric Earth-Moon centre distance from python3-ephem 4.1.4: found in
// hourly steps, then the extreme of a quartic fitted by least squares to
// the distances every 15 minutes over +/- 18 hours (ephem keeps distances
// in single precision, too coarse for a search on a flat extreme;
// testdata/lunar_references.py apsides 2023 2025). JD in UT, distance in km. Seven months of these
// years hold two apsides of one kind (March and August 2023, January, June
// and October 2024, March and August 2025).
struct ApsisRef {
    char kind;
    double jdUT;
    double km;
};
constexpr ApsisRef kApsides2023To2025[] = {
    {'A', 2459952.88840, 406458.4},  // 2023-01-08 09:19 UT
    {'P', 2459966.37299, 356568.9},  // 2023-01-21 20:57 UT
    {'A', 2459979.87130, 406476.2},  // 2023-02-04 08:54 UT
    {'P', 2459994.87894, 358267.1},  // 2023-02-19 09:05 UT
    {'A', 2460007.25022, 405888.5},  // 2023-03-03 18:00 UT
    {'P', 2460023.13363, 362696.6},  // 2023-03-19 15:12 UT
    {'A', 2460034.97026, 404918.9},  // 2023-03-31 11:17 UT
    {'P', 2460050.59991, 367968.2},  // 2023-04-16 02:23 UT
    {'A', 2460062.77991, 404299.1},  // 2023-04-28 06:43 UT
    {'P', 2460075.71187, 369343.1},  // 2023-05-11 05:05 UT
    {'A', 2460090.56869, 404508.9},  // 2023-05-26 01:38 UT
    {'P', 2460102.46255, 364861.3},  // 2023-06-06 23:06 UT
    {'A', 2460118.27114, 405385.1},  // 2023-06-22 18:30 UT
    {'P', 2460130.43413, 360148.9},  // 2023-07-04 22:25 UT
    {'A', 2460145.78936, 406288.9},  // 2023-07-20 06:56 UT
    {'P', 2460158.74451, 357310.6},  // 2023-08-02 05:52 UT
    {'A', 2460172.99600, 406634.6},  // 2023-08-16 11:54 UT
    {'P', 2460187.16269, 357180.7},  // 2023-08-30 15:54 UT
    {'A', 2460200.15467, 406290.7},  // 2023-09-12 15:42 UT
    {'P', 2460215.54084, 359911.3},  // 2023-09-28 00:58 UT
    {'A', 2460227.65384, 405425.4},  // 2023-10-10 03:41 UT
    {'P', 2460243.62634, 364872.0},  // 2023-10-26 03:01 UT
    {'A', 2460255.40896, 404569.0},  // 2023-11-06 21:48 UT
    {'P', 2460270.37593, 369818.4},  // 2023-11-21 21:01 UT
    {'A', 2460283.27927, 404346.2},  // 2023-12-04 18:42 UT
    {'P', 2460295.28648, 367901.2},  // 2023-12-16 18:52 UT
    {'A', 2460311.14465, 404909.4},  // 2024-01-01 15:28 UT
    {'P', 2460322.94133, 362266.6},  // 2024-01-13 10:35 UT
    {'A', 2460338.84315, 405777.3},  // 2024-01-29 08:14 UT
    {'P', 2460351.28676, 358088.0},  // 2024-02-10 18:52 UT
    {'A', 2460366.12430, 406311.6},  // 2024-02-25 14:58 UT
    {'P', 2460379.79463, 356895.1},  // 2024-03-10 07:04 UT
    {'A', 2460393.15622, 406294.1},  // 2024-03-23 15:44 UT
    {'P', 2460408.24394, 358849.8},  // 2024-04-07 17:51 UT
    {'A', 2460420.59052, 405623.4},  // 2024-04-20 02:10 UT
    {'P', 2460436.41959, 363163.2},  // 2024-05-05 22:04 UT
    {'A', 2460448.29091, 404639.8},  // 2024-05-17 18:58 UT
    {'P', 2460463.80294, 368102.0},  // 2024-06-02 07:16 UT
    {'A', 2460476.06601, 404076.7},  // 2024-06-14 13:35 UT
    {'P', 2460488.97928, 369286.3},  // 2024-06-27 11:30 UT
    {'A', 2460503.84093, 404362.1},  // 2024-07-12 08:10 UT
    {'P', 2460515.73658, 364917.4},  // 2024-07-24 05:40 UT
    {'A', 2460531.56349, 405297.2},  // 2024-08-09 01:31 UT
    {'P', 2460543.70960, 360195.6},  // 2024-08-21 05:01 UT
    {'A', 2460559.12073, 406211.2},  // 2024-09-05 14:53 UT
    {'P', 2460572.05717, 357285.8},  // 2024-09-18 13:22 UT
    {'A', 2460586.31879, 406515.6},  // 2024-10-02 19:39 UT
    {'P', 2460600.53538, 357174.5},  // 2024-10-17 00:50 UT
    {'A', 2460613.45154, 406161.3},  // 2024-10-29 22:50 UT
    {'P', 2460628.96921, 360109.2},  // 2024-11-14 11:15 UT
    {'A', 2460640.99712, 405313.9},  // 2024-11-26 11:55 UT
    {'P', 2460657.05557, 365360.8},  // 2024-12-12 13:20 UT
    {'A', 2460668.80885, 404484.8},  // 2024-12-24 07:24 UT
    {'P', 2460683.50075, 370170.8},  // 2025-01-08 00:01 UT
    {'A', 2460696.70423, 404298.0},  // 2025-01-21 04:54 UT
    {'P', 2460708.61586, 367456.8},  // 2025-02-02 02:46 UT
    {'A', 2460724.54871, 404882.4},  // 2025-02-18 01:10 UT
    {'P', 2460736.38991, 361963.6},  // 2025-03-01 21:21 UT
    {'A', 2460752.19210, 405753.9},  // 2025-03-17 16:36 UT
    {'P', 2460764.72584, 358127.8},  // 2025-03-30 05:25 UT
    {'A', 2460779.45010, 406295.1},  // 2025-04-13 22:48 UT
    {'P', 2460793.17904, 357118.6},  // 2025-04-27 16:17 UT
    {'A', 2460806.53268, 406243.8},  // 2025-05-11 00:47 UT
    {'P', 2460821.56507, 359022.3},  // 2025-05-26 01:33 UT
    {'A', 2460833.94705, 405553.4},  // 2025-06-07 10:43 UT
    {'P', 2460849.69732, 363178.1},  // 2025-06-23 04:44 UT
    {'A', 2460861.60328, 404626.5},  // 2025-07-05 02:28 UT
    {'P', 2460877.07969, 368041.4},  // 2025-07-20 13:54 UT
    {'A', 2460889.35861, 404161.3},  // 2025-08-01 20:36 UT
    {'P', 2460902.24932, 369288.4},  // 2025-08-14 17:59 UT
    {'A', 2460917.14828, 404547.7},  // 2025-08-29 15:33 UT
    {'P', 2460929.00671, 364777.5},  // 2025-09-10 12:09 UT
    {'A', 2460944.90694, 405547.6},  // 2025-09-26 09:45 UT
    {'P', 2460957.02666, 359819.1},  // 2025-10-08 12:38 UT
    {'A', 2460972.47944, 406444.5},  // 2025-10-23 23:30 UT
    {'P', 2460985.43557, 356832.7},  // 2025-11-05 22:27 UT
    {'A', 2460999.61693, 406691.2},  // 2025-11-20 02:48 UT
    {'P', 2461013.96347, 356962.5},  // 2025-12-04 11:07 UT
    {'A', 2461026.75630, 406322.2},  // 2025-12-17 06:09 UT
};

// Meeus's series (ch. 50) against the full theory: perigee times within
// about half an hour, apogee times within a few minutes; distances within
// the series' parallax error (0.124" at perigee, 0.051" at apogee, some
// 12 and 7 km).
constexpr double tolPerigeeMinutes = 32.0, tolApogeeMinutes = 4.0;
constexpr double tolPerigeeKm = 15.0, tolApogeeKm = 8.0;

TEST(ApsisLists, EveryApsisOnceAgainstIndependentEphemeris) {
    orbtest::SavedObserver keep;
    Observer.TZMinutes = 0;
    Observer.DSTMinutes = 60;  // the main window's summer time of today must not matter
    const ApsisListsRec lists = ApsidesBetween(2023, 2025, [](double) { return 0; });

    std::vector<ApsisRef> perigees, apogees;
    for (const ApsisRef& r : kApsides2023To2025) (r.kind == 'P' ? perigees : apogees).push_back(r);
    ASSERT_EQ(lists.Perigees.size(), perigees.size());
    ASSERT_EQ(lists.Apogees.size(), apogees.size());

    const auto check = [](const std::vector<ApsisRowRec>& rows, const std::vector<ApsisRef>& refs, double tolMinutes,
                          double tolKm, const char* what) {
        double worstMinutes = 0, worstKm = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const double ut = rows[i].JD - 1.0 / 2880.0;
            const double errMinutes = (ut - refs[i].jdUT) * 1440.0;
            const double errKm = rows[i].DistanceKm - refs[i].km;
            worstMinutes = std::max(worstMinutes, std::fabs(errMinutes));
            worstKm = std::max(worstKm, std::fabs(errKm));
            EXPECT_LE(std::fabs(errMinutes), tolMinutes) << what << " " << i << " JD " << refs[i].jdUT;
            EXPECT_LE(std::fabs(errKm), tolKm) << what << " " << i << " JD " << refs[i].jdUT;
            // The texts say the same: rounded kilometres, the minute of the JD.
            EXPECT_EQ(rows[i].DistanceText,
                      QString::number(static_cast<long long>(std::nearbyint(rows[i].DistanceKm))) + " km  ");
            const DateTimeRec d = DateFromJulianDay(rows[i].JD);
            char hhmm[16];
            std::snprintf(hhmm, sizeof hhmm, "%02d:%02d", d.Hour, d.Minute);
            EXPECT_TRUE(rows[i].DateText.startsWith(QLatin1String(hhmm))) << rows[i].DateText.toStdString();
            if (i > 0) {
                EXPECT_LT(rows[i - 1].JD, rows[i].JD);
            }
        }
        std::printf("%s: worst %.1f min, %.1f km\n", what, worstMinutes, worstKm);
    };
    check(lists.Perigees, perigees, tolPerigeeMinutes, tolPerigeeKm, "perigee");
    check(lists.Apogees, apogees, tolApogeeMinutes, tolApogeeKm, "apogee");
    EXPECT_EQ(Observer.DSTMinutes, 60);
}

TEST(ApsisLists, RangesAndYearsOutsideTheEngine) {
    orbtest::SavedObserver keep;
    Observer.TZMinutes = 120;
    const auto none = [](double) { return 0; };
    // Adjoining ranges together hold the events of the whole range, once each.
    const ApsisListsRec a = ApsidesBetween(2023, 2023, none), b = ApsidesBetween(2024, 2025, none);
    const ApsisListsRec all = ApsidesBetween(2023, 2025, none);
    EXPECT_EQ(a.Perigees.size() + b.Perigees.size(), all.Perigees.size());
    EXPECT_EQ(a.Apogees.size() + b.Apogees.size(), all.Apogees.size());
    for (const auto& r : a.Perigees) EXPECT_EQ(DateFromJulianDay(r.JD).Year, 2023);
    for (const auto& r : b.Apogees) EXPECT_GE(DateFromJulianDay(r.JD).Year, 2024);
    // To before From: nothing. Years the engine does not cover: no rows,
    // never rows of NaN.
    EXPECT_TRUE(ApsidesBetween(2025, 2024, none).Perigees.empty());
    for (const auto& range : {std::pair{0, 0}, std::pair{-40, -3}, std::pair{10000, 10002}}) {
        const ApsisListsRec l = ApsidesBetween(range.first, range.second, none);
        EXPECT_TRUE(l.Perigees.empty() && l.Apogees.empty()) << range.first;
    }
    for (const auto& range : {std::pair{1, 1}, std::pair{9999, 10500}}) {
        const ApsisListsRec l = ApsidesBetween(range.first, range.second, none);
        EXPECT_GE(l.Perigees.size(), 12u) << range.first;
        for (const auto* rows : {&l.Perigees, &l.Apogees})
            for (const auto& r : *rows) {
                EXPECT_TRUE(std::isfinite(r.JD) && std::isfinite(r.DistanceKm)) << range.first;
                EXPECT_FALSE(r.DistanceText.contains(QLatin1String("nan"), Qt::CaseInsensitive));
            }
    }
}

// Each event takes the summer time of its own date: the text and the JD
// are an hour later in summer, whatever the summer time of today.
TEST(ApsisLists, SummerTimeOfEachDate) {
    orbtest::SavedObserver keep;
    Observer.TZMinutes = 60;
    Observer.DSTMinutes = 0;
    const auto none = [](double) { return 0; };
    const auto summer = [](double ut) {
        const int m = DateFromJulianDay(ut).Month;
        return m >= 4 && m < 10 ? 60 : 0;
    };
    const ApsisListsRec winter = ApsidesBetween(2024, 2024, none), local = ApsidesBetween(2024, 2024, summer);
    ASSERT_EQ(winter.Perigees.size(), local.Perigees.size());
    int shifted = 0;
    for (std::size_t i = 0; i < local.Perigees.size(); ++i) {
        const auto& w = winter.Perigees[i];
        const auto& s = local.Perigees[i];
        EXPECT_NEAR(s.JD - w.JD, s.DSTMinutes / 1440.0, 1e-9);
        EXPECT_EQ(s.DateText == w.DateText, s.DSTMinutes == 0) << s.DateText.toStdString();
        shifted += s.DSTMinutes == 60;
    }
    EXPECT_GE(shifted, 5);
}

TEST(ApsisLists, StableNumericSort) {
    const auto row = [](double jd, double km) {
        ApsisRowRec r;
        r.JD = jd;
        r.DistanceKm = km;
        r.DistanceText = QString::number(km);
        return r;
    };
    // The rows as the window's lists hold them, sorted as a heading click
    // sorts them: distances of different digit counts as numbers, equal
    // ones in their order; then back by date.
    const std::vector<ApsisRowRec> rows = {row(5, 405000), row(1, 99999.5), row(3, 357000), row(2, 405000),
                                           row(4, 1000000)};
    std::vector<ListRowRec> list = ApsisListRows(rows);
    ASSERT_EQ(list.size(), rows.size());
    SortListRows(list, 1);
    const double wantJD[] = {1, 3, 5, 2, 4};
    for (std::size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(rows[static_cast<std::size_t>(list[i].Tag)].JD, wantJD[i]) << i;
    SortListRows(list, 0);
    for (std::size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(rows[static_cast<std::size_t>(list[i].Tag)].JD, double(i + 1)) << i;
    // Julian Days in the grid: a point, never the locale's comma.
    const orbtest::ScopedDefaultLocale german(QLocale(QLocale::German));
    EXPECT_EQ(ApsisJulianDayText(2460310.5123456), "2460310.512346");
    EXPECT_EQ(ApsisListRows({row(2460310.5123456, 1)})[0].Texts[2], "2460310.512346");
}

// The year boxes of the two lists: the apsis boxes keep Enter (it starts
// the computation), the eclipse boxes swallow it.
TEST(YearBoxes, KeyFilters) {
    const struct { QChar key; bool apsis, eclipse; } keys[] = {
        {QLatin1Char('0'), true, true}, {QLatin1Char('9'), true, true}, {QChar(8), true, true},
        {QChar(13), true, false},       {QLatin1Char('a'), false, false}, {QLatin1Char('-'), false, false},
        {QLatin1Char(' '), false, false}, {QChar(0x0663), false, false},  // an Arabic-Indic three
    };
    for (const auto& k : keys) {
        QChar a = k.key, e = k.key;
        FilterApsisYearKey(a);
        FilterEclipseYearKey(e);
        EXPECT_EQ(!a.isNull(), k.apsis) << int(k.key.unicode());
        EXPECT_EQ(!e.isNull(), k.eclipse) << int(k.key.unicode());
    }
}

}  // namespace
