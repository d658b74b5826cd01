// The summer time of a place in another zone than the computer's: the rules
// of the zone that keeps summer time with the configured standard offset and
// lies nearest the place, checked on every date of three years against the
// clock the zone data themselves give for the place (QTimeZone's offset at
// the instant, read independently of the program's rules).
//
// Places (latitude, longitude east, the zone whose clock the place keeps):
//   Sydney    -33.865 151.209  Australia/Sydney     UTC+10
//   Auckland  -36.848 174.763  Pacific/Auckland     UTC+12
//   Tromsø     69.649  18.956  Europe/Oslo          UTC+1
//   Oslo       59.913  10.752  Europe/Oslo          UTC+1
//   New York   40.713 -74.006  America/New_York     UTC-5
//   Dublin     53.349  -6.260  Europe/Dublin        GMT (summer UTC+1)
//   Adelaide  -34.929 138.601  Australia/Adelaide   UTC+9:30
//
// The principal phases of October 2026: python3-ephem 4.1.4
// (tools/testdata/summer_time_references.py phases), in UT:
//   last quarter 3 Oct 13:24:58, new 10 Oct 15:50:01, first quarter
//   18 Oct 16:12:36, full 26 Oct 04:11:45; London keeps BST until
//   25 October 01:00 UT.
// Sunrise at Greenwich (51 28 48 N, sea level, the Sun's centre at -0:50),
// the same script's "london": 28 March 2026 05:42:56 UT (GMT), 30 March
// 05:38:23 UT (06:38 BST).
// The new moons round London's autumn change of 2026, the same script's
// "newmoons": 10 October 15:50:01 UT (BST), 9 November 07:02:03 UT (GMT).
// Perigees and apogees of 2026 (least and greatest geocentric distance of
// the Moon): tools/testdata/lunar_references.py apsides 2026 2026. Greatest
// eclipse of 14 March 2025 and of 4 April 2015: the same script's eclipses
// 2025 2025 and 2015 2015.
#include "fSummerTime.h"

#include "Services.h"
#include "ZonePlaces.h"
#include "fConfigData.h"
#include "fMainState.h"
#include "fObserver.h"
#include "fPrint.h"
#include "fTimesList.h"
#include "orb_dates_fixture.h"
#include "orb_test_env.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cmath>
#include <numbers>
#include <string>

namespace {

using orbtest::Date;

constexpr double kRad = std::numbers::pi / 180.0;
constexpr double kUnixEpochJD = 2440587.5;

// The present year the zone is judged by, and the zone table, for a scope.
class ScopedPresent {
public:
    explicit ScopedPresent(int year, const QString& table = QString::fromLatin1(kSystemZoneTable))
        : services_([&] {
              PlatformServices s;
              s.Now = [year] { return QDateTime(QDate(year, 3, 15), QTime(12, 0)); };
              s.ZoneTable = [table] { return table; };
              return s;
          }()) {}

private:
    ScopedServices services_;
};

struct PlaceCase {
    const char* name;
    double lat, lon;  // degrees, north and east positive
    int tz;           // configured TZMinutes
    const char* zone; // the zone whose clock the place keeps
};

constexpr PlaceCase kPlaces[] = {
    {"Sydney", -33.865, 151.209, 600, "Australia/Sydney"},
    {"Auckland", -36.848, 174.763, 720, "Pacific/Auckland"},
    {"Tromsø", 69.649, 18.956, 60, "Europe/Oslo"},
    {"Oslo", 59.913, 10.752, 60, "Europe/Oslo"},
    {"New York", 40.713, -74.006, -300, "America/New_York"},
    {"Dublin", 53.349, -6.260, 0, "Europe/Dublin"},
    {"Adelaide", -34.929, 138.601, 570, "Australia/Adelaide"},
};

ObserverZoneRec ZoneOf(const PlaceCase& p, bool on = true) { return {p.tz, on, p.lat * kRad, -p.lon * kRad}; }

// The zone data's clock at the instant, as minutes ahead of the configured
// standard offset.
int ZoneDataMinutes(const QTimeZone& zone, double utJD, int tz) {
    const auto ms = static_cast<qint64>(std::llround((utJD - kUnixEpochJD) * 86400000.0));
    return zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)) / 60 - tz;
}

// The instants of a check: each date's local noon, and a second either
// side of every change of the zone's clock in the years.
std::vector<double> InstantsOf(const QTimeZone& zone, int tz, int fromYear, int toYear) {
    std::vector<double> t;
    for (double jd = JulianDayFromDate(Date(fromYear, 1, 1, 12)); jd < JulianDayFromDate(Date(toYear + 1, 1, 1)); jd += 1.0)
        t.push_back(jd - tz / 1440.0);
    const QDateTime from(QDate(fromYear, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(toYear + 1, 1, 1), QTime(0, 0), Qt::UTC);
    for (const QTimeZone::OffsetData& c : zone.transitions(from, to)) {
        const double jd = c.atUtc.toMSecsSinceEpoch() / 86400000.0 + kUnixEpochJD;
        t.push_back(jd - 1.0 / 86400.0);
        t.push_back(jd + 1.0 / 86400.0);
    }
    return t;
}

// Summer time on, the computer in another zone: every date of 2024-2026 on
// the place's own clock, for every way the program asks (one instant, a
// list's kept rules, a local time).
TEST(SummerTimeOfAPlace, EveryDateOfThreeYearsOnTheZonesOwnClock) {
    orbtest::SavedObserver keep;
    const ScopedPresent present(2026);
    for (const char* computer : {"Europe/London", "UTC", "Asia/Tokyo"}) {
        const orbtest::ScopedComputerZone zone(computer);
        ASSERT_EQ(Services().TimeZone().id(), QByteArray(computer));
        for (const PlaceCase& p : kPlaces) {
            SCOPED_TRACE(std::string(p.name) + " on a computer in " + computer);
            const QTimeZone reference(p.zone);
            ASSERT_TRUE(reference.isValid());
            const ObserverZoneRec z = ZoneOf(p);
            TObserverSummerTime list(z);
            Observer.TZMinutes = p.tz;
            Observer.ObserverLatitude = z.Latitude;
            Observer.ObserverLongitude = z.Longitude;
            int wrong = 0, checked = 0;
            for (const double ut : InstantsOf(reference, p.tz, 2024, 2026)) {
                const int expected = ZoneDataMinutes(reference, ut, p.tz);
                ASSERT_TRUE(expected == 0 || expected == 60) << expected;
                const int got = ZoneDSTMinutesAt(ut, z);
                ++checked;
                if (got != expected || list.MinutesAt(ut) != expected || ZoneDSTMinutesAt(ut, p.tz, true) != expected) {
                    if (++wrong <= 5) ADD_FAILURE() << DateFromJulianDay(ut).Year << "-" << DateFromJulianDay(ut).Month
                                                    << "-" << DateFromJulianDay(ut).Day << " " << ut << ": expected "
                                                    << expected << " got " << got;
                }
            }
            EXPECT_EQ(wrong, 0) << "of " << checked;
            // The same through the local noon of a summer and a winter day.
            for (const int month : {1, 7}) {
                const DateTimeRec noon = Date(2025, month, 15, 12);
                const bool saved = ConfigData.DaylightSavings;
                ConfigData.DaylightSavings = true;
                EXPECT_EQ(ObserverDSTMinutesForLocal(noon, p.tz), ZoneDataMinutes(reference, noon.JD - p.tz / 1440.0, p.tz));
                ConfigData.DaylightSavings = saved;
            }
        }
    }
}

TEST(SummerTimeOfAPlace, SwitchedOffNeverAndNoZoneFittingTheFixedHour) {
    const ScopedPresent present(2026);
    const orbtest::ScopedComputerZone zone("Europe/London");
    const PlaceCase tokyo{"Tokyo", 35.68, 139.69, 540, "Asia/Tokyo"};
    const PlaceCase mumbai{"Mumbai", 19.08, 72.88, 330, "Asia/Kolkata"};
    for (const PlaceCase& p : {kPlaces[0], kPlaces[4], tokyo, mumbai}) {
        TObserverSummerTime off(ZoneOf(p, false));
        TObserverSummerTime on(ZoneOf(p, true));
        const bool fits = p.tz != 540 && p.tz != 330;
        for (double jd = JulianDayFromDate(Date(2024, 1, 1)); jd < JulianDayFromDate(Date(2027, 1, 1)); jd += 7.0) {
            EXPECT_EQ(ZoneDSTMinutesAt(jd, ZoneOf(p, false)), 0) << p.name;
            EXPECT_EQ(off.MinutesAt(jd), 0) << p.name;
            if (!fits) EXPECT_EQ(on.MinutesAt(jd), 60) << p.name << ": no zone of the offset keeps summer time";
        }
    }
    EXPECT_EQ(SummerRulesOf(ZoneOf(tokyo)).Kind, SummerRulesKind::FixedHour);
    EXPECT_EQ(SummerRulesOf(ZoneOf(kPlaces[0], false)).Kind, SummerRulesKind::Off);
}

// Which zone decides, and the hint that names it.
TEST(SummerTimeOfAPlace, TheDecidingZoneAndItsHint) {
    const ScopedPresent present(2026);
    const orbtest::ScopedComputerZone zone("Europe/London");
    const PlaceCase greenwich{"Greenwich", 51.48, 0.0, 0, "Europe/London"};
    const PlaceCase lisbon{"Lisbon", 38.72, -9.14, 0, "Europe/Lisbon"};
    const struct {
        PlaceCase place;
        bool on;
        SummerRulesKind kind;
        const char* hint;
    } cases[] = {
        {greenwich, true, SummerRulesKind::ComputersZone,
         "Summer time by the rules of this computer's zone, Europe/London"},
        {lisbon, true, SummerRulesKind::ComputersZone,
         "Summer time by the rules of this computer's zone, Europe/London"},  // the computer's offset
        {kPlaces[0], true, SummerRulesKind::NearestZone, "Summer time by the rules of Australia/Sydney"},
        {kPlaces[1], true, SummerRulesKind::NearestZone, "Summer time by the rules of Pacific/Auckland"},
        // The installed table lists Norway under Europe/Berlin: the clocks
        // have agreed since 1980 (EveryDateOfThreeYears... checks Oslo's).
        {kPlaces[2], true, SummerRulesKind::NearestZone, "Summer time by the rules of Europe/Berlin"},
        {kPlaces[4], true, SummerRulesKind::NearestZone, "Summer time by the rules of America/New_York"},
        {kPlaces[6], true, SummerRulesKind::NearestZone, "Summer time by the rules of Australia/Adelaide"},
        {{"Kabul", 34.53, 69.17, 270, ""}, true, SummerRulesKind::FixedHour,
         "Summer time: one hour on every date (no zone's rules found for this offset)"},
        // No zone of UTC+9 keeps summer time now; some have in other years
        // (TheHintNamesTheZonesOfOtherYears).
        {{"Tokyo", 35.68, 139.69, 540, ""}, true, SummerRulesKind::FixedHour,
         "Summer time: one hour on every date (no zone keeps summer time with this offset now), but\n"
         "in 1981-1986, 1989-1990 and 1993-2010 by the rules of Asia/Chita;\n"
         "in 1987-1988 by the rules of Asia/Seoul;\n"
         "in 1948-1951 by the rules of Asia/Tokyo;\n"
         "in some other years by the rules of other zones"},
        {kPlaces[0], false, SummerRulesKind::Off, "No summer time on any date"},
    };
    for (const auto& c : cases) {
        const SummerRulesRec r = SummerRulesOf(ZoneOf(c.place, c.on));
        EXPECT_EQ(r.Kind, c.kind) << c.place.name;
        EXPECT_EQ(SummerRulesText(r).toStdString(), c.hint) << c.place.name;
    }
}

// No table, or one that cannot be read as a table: a place in another zone
// gets the fixed hour; a place in the computer's own zone its rules still.
TEST(SummerTimeOfAPlace, MissingOrGarbledTableGivesTheFixedHour) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString garbled = dir.filePath(QStringLiteral("zone1970.tab"));
    {
        QFile f(garbled);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const char bytes[] = "AU -3352+15113 Australia/Sydney\n\x00\xff\tAU\t-33xx+15113\tAustralia/Sydney\n#\t\t\n";
        f.write(bytes, sizeof bytes - 1);
    }
    const orbtest::ScopedComputerZone zone("Europe/London");
    const PlaceCase greenwich{"Greenwich", 51.48, 0.0, 0, "Europe/London"};
    const double july = JulianDayFromDate(Date(2026, 7, 1, 12));
    const double january = JulianDayFromDate(Date(2026, 1, 15, 12));
    for (const QString& table : {dir.filePath(QStringLiteral("missing.tab")), garbled}) {
        SCOPED_TRACE(table.toStdString());
        const ScopedPresent present(2026, table);
        EXPECT_EQ(SummerRulesOf(ZoneOf(kPlaces[0])).Kind, SummerRulesKind::FixedHour);
        EXPECT_EQ(ZoneDSTMinutesAt(july, ZoneOf(kPlaces[0])), 60);
        EXPECT_EQ(ZoneDSTMinutesAt(january, ZoneOf(kPlaces[0])), 60);
        EXPECT_EQ(SummerRulesOf(ZoneOf(greenwich)).Kind, SummerRulesKind::ComputersZone);
        EXPECT_EQ(ZoneDSTMinutesAt(july, ZoneOf(greenwich)), 60);
        EXPECT_EQ(ZoneDSTMinutesAt(january, ZoneOf(greenwich)), 0);
    }
}

// A zone that keeps summer time in the present year stands for the place in
// every year (with those that keep it in the year): Sydney's dates before
// New South Wales kept summer time (and its war-time summers), Brazil's
// after it stopped, the present being 2018.
TEST(SummerTimeOfAPlace, DatesBeforeAndAfterTheZonesSummerTimes) {
    const orbtest::ScopedComputerZone zone("UTC");
    const struct {
        PlaceCase place;
        int present, from, to;
    } cases[] = {
        {kPlaces[0], 2026, 1940, 1975},
        {{"São Paulo", -23.55, -46.63, -180, "America/Sao_Paulo"}, 2018, 2012, 2025},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place.name);
        const ScopedPresent present(c.present);
        const SummerRulesRec r = SummerRulesOf(ZoneOf(c.place));
        ASSERT_EQ(r.Zone.id(), QByteArray(c.place.zone));
        const QTimeZone reference(c.place.zone);
        for (int year = c.from; year <= c.to; ++year)
            for (const int month : {1, 7}) {
                const double ut = JulianDayFromDate(Date(year, month, 15, 12)) - c.place.tz / 1440.0;
                EXPECT_EQ(SummerMinutesUnder(r, ut), ZoneDataMinutes(reference, ut, c.place.tz)) << year << "-" << month;
            }
    }
    // In 2026 Brazil keeps no summer time: its zone is not the present one.
    const ScopedPresent now(2026);
    EXPECT_NE(SummerRulesOf(ZoneOf(cases[1].place)).Zone.id(), QByteArray("America/Sao_Paulo"));
}

// ---- each date by its own year's rules ------------------------------------

// Places of the years named below (latitude, longitude east; the zone whose
// clock the place keeps):
//   Casablanca  33.573  -7.590  Africa/Casablanca    UTC+0 (summer time paused
//                                                    for Ramadan 2012-2018)
//   Cairo       30.044  31.236  Africa/Cairo         UTC+2 (two summer periods
//                                                    in 2010 and 2014)
//   Sao Paulo  -23.551 -46.633  America/Sao_Paulo    UTC-3 (none since 2019)
//   Tehran      35.689  51.389  Asia/Tehran          UTC+3:30 (none since 2023)
//   Mexico City 19.433 -99.133  America/Mexico_City  UTC-6 (none since 2023)
//   Kingston   -29.057 167.962  Pacific/Norfolk      UTC+11 (first summer time
//                                                    from 6 October 2019)
//   Brisbane   -27.470 153.025  Australia/Brisbane   UTC+10 (summer time
//                                                    1971-72 and 1989-92 only)
//   Lord Howe  -31.555 159.082  Australia/Lord_Howe  UTC+10:30 (half an hour)
// Each instant is checked against the clock the zone data give for it
// (QTimeZone's offset at the instant); the changes of the named years are
// zdump's (platform/TimeZoneRules_test.cpp), and python's zoneinfo gives
// Norfolk Island UTC+12 throughout 31 December 2019 11:30-23:30 UT.
constexpr PlaceCase kCasablanca{"Casablanca", 33.573, -7.590, 0, "Africa/Casablanca"};
constexpr PlaceCase kCairo{"Cairo", 30.044, 31.236, 120, "Africa/Cairo"};
constexpr PlaceCase kSaoPaulo{"São Paulo", -23.551, -46.633, -180, "America/Sao_Paulo"};
constexpr PlaceCase kTehran{"Tehran", 35.689, 51.389, 210, "Asia/Tehran"};
constexpr PlaceCase kMexicoCity{"Mexico City", 19.433, -99.133, -360, "America/Mexico_City"};
constexpr PlaceCase kNorfolk{"Kingston", -29.057, 167.962, 660, "Pacific/Norfolk"};
constexpr PlaceCase kBrisbane{"Brisbane", -27.470, 153.025, 600, "Australia/Brisbane"};

// Every way the program asks, for one place and instant: one instant, a
// list's kept rules, the Observer's place, and a local time (away from the
// changes, where the local time names one instant).
struct AskedEveryWay {
    explicit AskedEveryWay(const PlaceCase& p) : place(p), zone(ZoneOf(p)), list(zone) {
        Observer.TZMinutes = p.tz;
        Observer.ObserverLatitude = zone.Latitude;
        Observer.ObserverLongitude = zone.Longitude;
    }
    // The answers that differ from `expected` ("" when none).
    std::string Wrong(double ut, int expected, bool local) {
        std::string wrong;
        const auto check = [&](const char* how, int got) {
            if (got != expected) wrong += std::string(" ") + how + " " + std::to_string(got);
        };
        check("instant", ZoneDSTMinutesAt(ut, zone));
        check("list", list.MinutesAt(ut));
        check("observer", ZoneDSTMinutesAt(ut, place.tz, true));
        if (local) {
            const bool saved = ConfigData.DaylightSavings;
            ConfigData.DaylightSavings = true;
            DateTimeRec at = DateFromJulianDay(ut + place.tz / 1440.0);
            check("local", ObserverDSTMinutesForLocal(at, place.tz));
            ConfigData.DaylightSavings = saved;
        }
        return wrong;
    }
    PlaceCase place;
    ObserverZoneRec zone;
    TObserverSummerTime list;
};

// Every day of the years (local noon), a second either side of each change
// of the zone's clock and the `extra` instants: the program's summer time is
// the zone data's clock over the configured offset.
void ExpectTheZonesClockEveryDay(const PlaceCase& p, int fromYear, int toYear, const std::vector<double>& extra = {}) {
    const QTimeZone reference(p.zone);
    ASSERT_TRUE(reference.isValid()) << p.zone;
    AskedEveryWay ask(p);
    std::vector<double> instants = InstantsOf(reference, p.tz, fromYear, toYear);
    const std::size_t noons = static_cast<std::size_t>(JulianDayFromDate(Date(toYear + 1, 1, 1)) - JulianDayFromDate(Date(fromYear, 1, 1)));
    instants.insert(instants.end(), extra.begin(), extra.end());
    int wrong = 0;
    for (std::size_t i = 0; i < instants.size(); ++i) {
        const double ut = instants[i];
        const int expected = ZoneDataMinutes(reference, ut, p.tz);
        ASSERT_TRUE(expected == 0 || expected == 60) << p.name << " " << ut << ": " << expected;
        const std::string w = ask.Wrong(ut, expected, i < noons);
        if (!w.empty() && ++wrong <= 5) {
            const DateTimeRec d = DateFromJulianDay(ut);
            ADD_FAILURE() << p.name << " " << d.Year << "-" << d.Month << "-" << d.Day << " " << d.Hour << ":" << d.Minute
                          << " UT: expected " << expected << ", got" << w;
        }
    }
    EXPECT_EQ(wrong, 0) << p.name << " " << fromYear << "-" << toYear << " of " << instants.size();
}

// The hours of 31 December 2019 12-24 UT, already 1 January 2020 at
// Kingston, in Norfolk Island's first summer time.
std::vector<double> NorfolksNewYear() {
    std::vector<double> t;
    for (int minutes = 11 * 60; minutes <= 24 * 60; minutes += 10)
        t.push_back(JulianDayFromDate(Date(2019, 12, 31)) + minutes / 1440.0);
    return t;
}

// The years with two summer periods, those after a zone dropped summer time
// and Norfolk Island's first, each date by its own year's rules: on a
// computer in the place's own zone (every date by its rules, also after it
// dropped summer time), and on one elsewhere (the zone that keeps summer
// time in the date's own year).
TEST(SummerTimeByEachDatesOwnRules, EveryDayOfTheNamedYears) {
    orbtest::SavedObserver keep;
    const ScopedPresent present(2026);
    const struct {
        PlaceCase place;
        int from, to;       // the years checked on a computer elsewhere
        int homeTo;         // and on one in the place's zone, from `from`
        const char* other;  // the computer elsewhere (London's offset is
                            // Casablanca's: a computer there is its home)
    } cases[] = {
        {kCasablanca, 2012, 2018, 2018, "America/New_York"},
        {kCairo, 2010, 2010, 2010, "Europe/London"},
        {kCairo, 2014, 2014, 2014, "Europe/London"},
        {kSaoPaulo, 1990, 2019, 2026, "Europe/London"},
        {kTehran, 2022, 2022, 2026, "Europe/London"},
        {kMexicoCity, 2022, 2022, 2026, "Europe/London"},
        {kNorfolk, 2019, 2020, 2020, "Europe/London"},
    };
    for (const auto& c : cases) {
        const std::vector<double> extra = c.place.zone == std::string("Pacific/Norfolk") ? NorfolksNewYear() : std::vector<double>{};
        {
            SCOPED_TRACE(std::string(c.place.name) + " on a computer in its own zone");
            const orbtest::ScopedComputerZone computer(c.place.zone);
            ASSERT_EQ(SummerRulesOf(ZoneOf(c.place)).Kind, SummerRulesKind::ComputersZone);
            ExpectTheZonesClockEveryDay(c.place, c.from, c.homeTo, extra);
        }
        {
            SCOPED_TRACE(std::string(c.place.name) + " on a computer in " + c.other);
            const orbtest::ScopedComputerZone computer(c.other);
            ASSERT_NE(SummerRulesOf(ZoneOf(c.place)).Kind, SummerRulesKind::ComputersZone);
            ExpectTheZonesClockEveryDay(c.place, c.from, c.to, extra);
        }
    }
}

// The same counted by another reader of the zone data: the days of each
// year whose local noon has summer time, as python's zoneinfo counts the
// days the zone's clock runs an hour ahead of the configured offset then
// (tools/testdata/summer_time_references.py summerdays). Years after a zone
// dropped summer time only on a computer in it: elsewhere a zone that still
// keeps it decides (SummerTimeZonesByYear).
TEST(SummerTimeByEachDatesOwnRules, SummerDaysAsAnotherReaderCountsThem) {
    orbtest::SavedObserver keep;
    const ScopedPresent present(2026);
    PlaceCase casablancaPlusOne = kCasablanca;
    casablancaPlusOne.tz = 60;
    const struct {
        PlaceCase place;
        int year, days;
        bool elsewhereToo;
    } cases[] = {
        {kCasablanca, 2012, 123, true}, {kCasablanca, 2013, 148, true}, {kCasablanca, 2014, 175, true},
        {kCasablanca, 2015, 175, true}, {kCasablanca, 2016, 182, true}, {kCasablanca, 2017, 175, true},
        {kCasablanca, 2018, 247, true}, {kCasablanca, 2019, 330, true}, {kCasablanca, 2020, 324, true},
        {kCasablanca, 2021, 330, true}, {kCasablanca, 2022, 323, true}, {kCasablanca, 2023, 330, true},
        {kCasablanca, 2024, 331, true}, {kCasablanca, 2025, 323, true}, {kCasablanca, 2026, 330, true},
        {kCasablanca, 2027, 330, true}, {kCasablanca, 2028, 324, true}, {kCasablanca, 2029, 328, true},
        {kCasablanca, 2030, 315, true}, {kCairo, 2010, 124, true},       {kCairo, 2014, 98, true},
        {kSaoPaulo, 1990, 113, true},   {kSaoPaulo, 2018, 106, true},   {kSaoPaulo, 2019, 47, true},
        {kSaoPaulo, 2020, 0, false},    {kTehran, 2022, 184, true},     {kTehran, 2023, 0, false},
        {kMexicoCity, 2022, 210, true}, {kMexicoCity, 2023, 0, false},  {kNorfolk, 2019, 87, true},
        {kNorfolk, 2020, 184, true},
        // Ramadan's 35 and 50 days an hour behind UTC+1 cannot be shown.
        {casablancaPlusOne, 2019, 0, true}, {casablancaPlusOne, 2030, 0, true},
    };
    for (const auto& c : cases) {
        for (const char* computerZone : {c.place.zone, "America/New_York"}) {
            if (!c.elsewhereToo && std::string(computerZone) != c.place.zone) continue;
            const orbtest::ScopedComputerZone computer(computerZone);
            TObserverSummerTime list(ZoneOf(c.place));
            int days = 0;
            for (double jd = JulianDayFromDate(Date(c.year, 1, 1, 12)); jd < JulianDayFromDate(Date(c.year + 1, 1, 1)); jd += 1.0)
                days += list.MinutesAt(jd - c.place.tz / 1440.0) == 60;
            EXPECT_EQ(days, c.days) << c.place.name << " UTC" << c.place.tz / 60.0 << " " << c.year << " on a computer in "
                                    << computerZone;
        }
    }
}

// Morocco keeps UTC+1 since 28 October 2018 and UTC+0 in Ramadan, which its
// zone data call a negative summer time (tzdata lists Ramadans to 2087, then
// UTC+1). Configured at UTC+0 with summer time, every date reads the zone's
// clock. Configured at UTC+1, Morocco's own standard time, no date has
// summer time: right but in Ramadan, when the clock is an hour behind it,
// which one offset and a one-hour switch cannot show.
TEST(SummerTimeByEachDatesOwnRules, CasablancaSinceMoroccoKeepsUtcPlusOne) {
    orbtest::SavedObserver keep;
    const ScopedPresent present(2026);
    PlaceCase plusOne = kCasablanca;
    plusOne.tz = 60;
    for (const char* computerZone : {"Africa/Casablanca", "America/New_York"}) {
        SCOPED_TRACE(computerZone);
        const orbtest::ScopedComputerZone computer(computerZone);
        ExpectTheZonesClockEveryDay(kCasablanca, 2018, 2030);
        ExpectTheZonesClockEveryDay(kCasablanca, 2086, 2089);
        const QTimeZone reference(kCasablanca.zone);
        AskedEveryWay ask(plusOne);
        int ramadanDays = 0, wrong = 0;
        for (const double ut : InstantsOf(reference, plusOne.tz, 2019, 2030)) {
            const int ahead = ZoneDataMinutes(reference, ut, plusOne.tz);
            ASSERT_TRUE(ahead == 0 || ahead == -60) << ut;
            if (ahead == -60) ++ramadanDays;
            if (!ask.Wrong(ut, 0, false).empty()) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(ramadanDays, 12 * 29) << "Ramadan's days read an hour ahead";
        const SummerRulesRec r = SummerRulesOf(ZoneOf(plusOne));
        EXPECT_EQ(r.Zone.id(), QByteArray("Africa/Casablanca"));
    }
}

// Where the deciding zone's clock is neither the configured offset nor an
// hour ahead of it, the nearer of the two: Britain's all-year UTC+1 of
// 27 October 1968 - 31 October 1971 (zdump: BST, isdst=0, gmtoff=3600) an
// hour; Norfolk Island's UTC+11:30 before 4 October 2015 (configured UTC+11)
// none, as the zone data call it standard time; Lord Howe Island's summer
// UTC+11 (configured UTC+10:30) an hour, as they call it summer time.
TEST(SummerTimeByEachDatesOwnRules, TheNearerClockWhereTheZoneRunsOtherwise) {
    orbtest::SavedObserver keep;
    const ScopedPresent present(2026);
    const PlaceCase london{"London", 51.508, -0.125, 0, "Europe/London"};
    const PlaceCase lordHowe{"Lord Howe", -31.555, 159.082, 630, "Australia/Lord_Howe"};
    const struct {
        PlaceCase place;
        const char* computer;
        int year, month, day;
        int ahead;  // the zone's clock over the configured offset, minutes
        int expected;
    } cases[] = {
        {london, "Europe/London", 1969, 1, 15, 60, 60},  {london, "Europe/London", 1971, 12, 15, 0, 0},
        {kNorfolk, "Pacific/Norfolk", 2010, 1, 15, 30, 0}, {kNorfolk, "Europe/London", 2010, 7, 15, 30, 0},
        {lordHowe, "Australia/Lord_Howe", 2024, 1, 15, 30, 60}, {lordHowe, "Europe/London", 2024, 1, 15, 30, 60},
        {lordHowe, "Europe/London", 2024, 7, 15, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.place.name) + " on a computer in " + c.computer + " " + std::to_string(c.year));
        const orbtest::ScopedComputerZone computer(c.computer);
        const double ut = JulianDayFromDate(Date(c.year, c.month, c.day, 12)) - c.place.tz / 1440.0;
        ASSERT_EQ(ZoneDataMinutes(QTimeZone(c.place.zone), ut, c.place.tz), c.ahead) << "the case's own claim";
        AskedEveryWay ask(c.place);
        EXPECT_EQ(ask.Wrong(ut, c.expected, true), "");
    }
}

// A place in another zone than the computer's keeps the zone of its own
// principal place in the years that zone kept summer time, and the nearest
// zone that keeps it now in the others: Brisbane reads Queensland's clock in
// 1971-72 and 1989-92 and Sydney's in the years between; Sydney its own in
// 1967-71, when Tasmania, not New South Wales, kept summer time.
TEST(SummerTimeByEachDatesOwnRules, TheZoneOfEachYear) {
    orbtest::SavedObserver keep;
    const ScopedPresent present(2026);
    const orbtest::ScopedComputerZone computer("Europe/London");
    const struct {
        PlaceCase place;  // the zone whose clock the years read
        int from, to;
    } cases[] = {
        {kBrisbane, 1971, 1972}, {kBrisbane, 1989, 1992},
        {{"Brisbane", -27.470, 153.025, 600, "Australia/Sydney"}, 1975, 1980},
        {{"Brisbane", -27.470, 153.025, 600, "Australia/Sydney"}, 2024, 2026},
        {kPlaces[0], 1966, 1972},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.place.name) + " by " + c.place.zone);
        ExpectTheZonesClockEveryDay(c.place, c.from, c.to);
    }
}

// The hint names the zone of the present year, and the zones that decide
// other years where their dates read otherwise, the latest first.
TEST(SummerTimeByEachDatesOwnRules, TheHintNamesTheZonesOfOtherYears) {
    const ScopedPresent present(2026);
    PlaceCase casablancaPlusOne = kCasablanca;
    casablancaPlusOne.tz = 60;
    const struct {
        PlaceCase place;
        const char* computer;
        const char* hint;
    } cases[] = {
        {kSaoPaulo, "America/Sao_Paulo", "Summer time by the rules of this computer's zone, America/Sao_Paulo"},
        {kSaoPaulo, "America/New_York",
         "Summer time by the rules of America/Miquelon;\n"
         "in 1931-1933, 1949-1953, 1963-1968 and 1985-2019 by those of America/Sao_Paulo;\n"
         "in 1984 by those of Atlantic/Stanley;\n"
         "in 1943, 1959-1960, 1970, 1972 and 1974-1980 by those of America/Montevideo"},
        // In 1971, 1990 and 1991 Queensland's dates read as New South Wales's.
        {kBrisbane, "Europe/London",
         "Summer time by the rules of Australia/Sydney;\nin 1972, 1989 and 1992 by those of Australia/Brisbane"},
        {kTehran, "Europe/London",
         "Summer time: one hour on every date (no zone keeps summer time with this offset now), but\n"
         "in 1979-1980, 1991-2005 and 2008-2022 by the rules of Asia/Tehran"},
        {kMexicoCity, "Europe/London",
         "Summer time by the rules of America/Matamoros;\n"
         "in 1939-1941, 1943-1944, 1950 and 2010-2022 by those of America/Mexico_City"},
        {casablancaPlusOne, "Africa/Casablanca", "Summer time by the rules of this computer's zone, Africa/Casablanca"},
        {casablancaPlusOne, "America/New_York", "Summer time by the rules of Africa/Casablanca"},
        {kCasablanca, "America/New_York", "Summer time by the rules of Africa/Casablanca"},
        {{"Tokyo", 35.68, 139.69, 540, ""}, "Asia/Tokyo", "Summer time by the rules of this computer's zone, Asia/Tokyo"},
    };
    for (const auto& c : cases) {
        const orbtest::ScopedComputerZone computer(c.computer);
        EXPECT_EQ(SummerRulesText(SummerRulesOf(ZoneOf(c.place))).toStdString(), c.hint) << c.place.name << " " << c.computer;
    }
}

// ---- the main window's model ----------------------------------------------

// The main window's model with summer time switched on, the computer in
// London and the place at Greenwich; the setting and the Observer are put
// back at the end.
class MainWindowSummerTime : public ::testing::Test {
protected:
    void SetUp() override {
        ConfigData.DaylightSavings = true;
        Observer.TZMinutes = 0;
        Observer.ObserverLatitude = 51.48 * kRad;
        Observer.ObserverLongitude = 0.0;
        Observer.ObserverHeight = 0.0;
    }
    void TearDown() override { ConfigData.DaylightSavings = savedSwitch_; }

    // The model as the main window makes it: each date in its own summer time.
    static MainStateRec State() {
        MainStateRec st;
        st.SummerTime = [](double ut) { return ZoneDSTMinutesAt(ut, ConfiguredObserverZone()); };
        return st;
    }

    orbtest::SavedObserver keep_;
    ScopedPresent present_{2026};
    orbtest::ScopedComputerZone computer_{"Europe/London"};
    bool savedSwitch_ = ConfigData.DaylightSavings;
};

// The shown date keeps its own summer time; the phases of a month with a
// change each show their own.
TEST_F(MainWindowSummerTime, PhasesOfAMonthWithAChangeEachInTheirOwn) {
    MainStateRec st = State();
    Observer.DSTMinutes = 0;
    Observer.SelectedDate = Date(2026, 10, 10, 12);
    ShowMonthState(st);
    EXPECT_EQ(Observer.DSTMinutes, 60) << "10 October: summer time";
    // Local times (hours, minutes) of the phases: BST before 25 October, GMT after.
    const struct {
        int day, minutes;
    } expected[] = {{3, 14 * 60 + 25}, {10, 16 * 60 + 50}, {18, 17 * 60 + 13}, {26, 4 * 60 + 12}};
    ASSERT_EQ(st.PhaseCount, 4);
    const double tolMinutes = 2.0;  // the engine takes the phases' TT as UT (about 69 s in 2026)
    for (int i = 0; i < 4; ++i) {
        const std::string text = st.PhaseItems[i].Text.str();
        EXPECT_EQ(st.PhaseItems[i].Date.Day, expected[i].day) << text;
        const int minutes = std::stoi(text.substr(0, 2)) * 60 + std::stoi(text.substr(3, 2));
        EXPECT_LE(std::abs(minutes - expected[i].minutes), tolMinutes) << text;
    }
    // A winter day of the same month: GMT.
    Observer.SelectedDate.Day = 28;
    SelectDayState(st);
    EXPECT_EQ(Observer.DSTMinutes, 0);
}

// The month's lists of the main window: the ephemeris table's days and the
// printed calendar's phases, each in its own summer time.
TEST_F(MainWindowSummerTime, MonthListsEachDateInItsOwn) {
    Observer.DSTMinutes = 0;
    Observer.ObserverLatitude = (51 + 28 / 60.0 + 48 / 3600.0) * kRad;
    const double tolMinutes = 2.0;
    const std::vector<EphemerisRowRec> rows = EphemerisTableRows(Date(2026, 3, 1), "dd/mm/yyyy", ObserverDayDSTMinutes);
    ASSERT_EQ(rows.size(), 31u);
    EXPECT_LE(std::abs(rows[27].Sun.RiseEvent.Hours * 60 - (5 * 60 + 42.9)), tolMinutes) << rows[27].Sun.Rise.str();
    EXPECT_LE(std::abs(rows[29].Sun.RiseEvent.Hours * 60 - (6 * 60 + 38.4)), tolMinutes) << rows[29].Sun.Rise.str();
    EXPECT_EQ(Observer.DSTMinutes, 0) << "left as it was";

    const MonthCalendarRec cal = MonthCalendarFor(10, 2026, 0, 0.0, [](double ut) {
        return ZoneDSTMinutesAt(ut, ConfiguredObserverZone());
    });
    ASSERT_EQ(cal.PhaseCount, 4);
    const std::string full = cal.PhaseItems[3].Text.str();
    EXPECT_EQ(cal.PhaseItems[3].Date.Day, 26) << full;
    const int minutes = std::stoi(full.substr(0, 2)) * 60 + std::stoi(full.substr(3, 2));
    EXPECT_LE(std::abs(minutes - (4 * 60 + 12)), tolMinutes) << full << ": GMT after 25 October";
}

// The running clock across the autumn change: the hour read twice is read
// by the clock's own offset, so the calculation time runs on without a jump.
TEST_F(MainWindowSummerTime, RunningClockThroughTheHourReadTwice) {
    MainStateRec st = State();
    const double change = JulianDayFromDate(Date(2026, 10, 25, 1, 0));  // 01:00 UT
    Observer.DSTMinutes = 60;
    StartClock(st, ClockFromUtcJD(change - 1800.0 / 86400, 60));  // 01:30 BST
    ShowMonthState(st);
    const double tolSeconds = 1e-3;
    for (const int minutesFromChange : {-30, -1, 0, 1, 30, 59, 60, 61, 120}) {
        const double utc = change + minutesFromChange / 1440.0;
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(
            static_cast<qint64>(std::llround((utc - kUnixEpochJD) * 86400000.0)), Qt::UTC);
        const int clockZone = QTimeZone("Europe/London").offsetFromUtc(at) / 60;
        MainTick(st, ClockFromUtcJD(utc, clockZone));
        EXPECT_EQ(Observer.DSTMinutes, clockZone) << minutesFromChange;
        EXPECT_NEAR((CalculationJD(st) - utc) * 86400.0, 0.0, tolSeconds) << minutesFromChange;
    }
}

// A local time the hour read twice: the reading in use is kept; in the hour
// skipped in spring, standard time.
TEST_F(MainWindowSummerTime, ReadingOfALocalTime) {
    const ObserverZoneRec london{0, true, 51.48 * kRad, 0.0};
    const SummerTimeAtFn at = [&london](double ut) { return ZoneDSTMinutesAt(ut, london); };
    const double twice = JulianDayFromDate(Date(2026, 10, 25, 1, 30));
    EXPECT_EQ(SummerTimeOfLocal(twice, 0, 60, at), 60);
    EXPECT_EQ(SummerTimeOfLocal(twice, 0, 0, at), 0);
    const double skipped = JulianDayFromDate(Date(2026, 3, 29, 1, 30));
    EXPECT_EQ(SummerTimeOfLocal(skipped, 0, 60, at), 0);
    EXPECT_EQ(SummerTimeOfLocal(skipped, 0, 0, at), 0);
    const double summer = JulianDayFromDate(Date(2026, 7, 1, 12));
    EXPECT_EQ(SummerTimeOfLocal(summer, 0, 0, at), 60);
    const double winter = JulianDayFromDate(Date(2026, 1, 1, 12));
    EXPECT_EQ(SummerTimeOfLocal(winter, 0, 60, at), 0);
}

// ---- instants other than the shown date ------------------------------------

// As MainWindowSummerTime, the place one configured in the computer's zone.
class OtherInstantsOfTheMainWindow : public MainWindowSummerTime {
protected:
    // Shows the local date at noon at the place, as the running main window does.
    MainStateRec ShowAt(const PlaceCase& p, int year, int month, int day) {
        Observer.TZMinutes = p.tz;
        Observer.ObserverLatitude = p.lat * kRad;
        Observer.ObserverLongitude = -p.lon * kRad;
        Observer.ObserverHeight = 0.0;
        Observer.DSTMinutes = 0;
        Observer.SelectedDate = Date(year, month, day, 12);
        MainStateRec st = State();
        ShowMonthState(st);
        return st;
    }
    // The shown instant in UT.
    static double ShownUT(const MainStateRec& st) {
        return ShownLocalJD(st) - (Observer.TZMinutes + Observer.DSTMinutes) / 1440.0;
    }
};

constexpr PlaceCase kLondon{"London", 51.48, 0.0, 0, "Europe/London"};

// The text of a UT instant on the zone's clock (Qt's format, C locale's
// month names), seconds cut.
std::string ZoneText(double utJD, const char* zone, const char* format) {
    const auto ms = static_cast<qint64>(std::llround((utJD - kUnixEpochJD) * 86400000.0));
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toTimeZone(QTimeZone(zone));
    return QLocale::c().toString(local, QString::fromLatin1(format)).toStdString();
}

// The zone's offset from UT at the instant, minutes.
int ZoneOffsetMinutes(double utJD, const char* zone) { return ZoneDataMinutes(QTimeZone(zone), utJD, 0); }

// The next perigee and apogee, each in the summer time of its own instant:
// the apsis text and readout are the UT instant on the zone data's clock of
// that instant; an apsis in the shown date's period keeps its answer.
TEST_F(OtherInstantsOfTheMainWindow, ApsidesEachInTheirOwnSummerTime) {
    const struct {
        PlaceCase place;
        int year, month, day;           // the shown date
        double perigeeUT, apogeeUT;     // lunar_references.py apsides 2026 2026
        bool perigeeAcross, apogeeAcross;
    } cases[] = {
        {kLondon, 2026, 10, 20, 2461342.25394, 2461358.24334, true, true},     // BST; 28 Oct, 13 Nov in GMT
        {kLondon, 2026, 3, 20, 2461121.98606, 2461137.85481, false, true},     // GMT; 22 Mar GMT, 7 Apr BST
        {kPlaces[0], 2026, 10, 3, 2461342.25394, 2461330.45544, true, true},   // AEST; 29, 17 Oct AEDT
        {kPlaces[0], 2026, 3, 20, 2461121.98606, 2461137.85481, false, true},  // AEDT; 22 Mar, 7 Apr AEST
    };
    const double tolPerigeeMinutes = 32.0, tolApogeeMinutes = 4.0;  // Meeus ch. 50 against the ephemeris
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.place.name) + " " + std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                     std::to_string(c.day));
        MainStateRec st = ShowAt(c.place, c.year, c.month, c.day);
        const double shownUT = ShownUT(st);
        ASSERT_EQ(Observer.TZMinutes + Observer.DSTMinutes, ZoneOffsetMinutes(shownUT, c.place.zone));
        // The program's apsis instants in UT: the same search on Greenwich's clock.
        ApsisTimesRec ut;
        {
            const int tz = Observer.TZMinutes, dst = Observer.DSTMinutes;
            Observer.TZMinutes = Observer.DSTMinutes = 0;
            DateTimeRec at = DateFromJulianDay(shownUT);
            at.JD = shownUT;
            ASSERT_TRUE(NextPerigeeApogee(at, ut));
            Observer.TZMinutes = tz;
            Observer.DSTMinutes = dst;
        }
        CalculateMoonData(st.MoonData, st.SunData, CalculationJD(st));
        const LiveReadoutRec r = BuildReadouts(st, DateFromJulianDay(shownUT));
        const struct {
            const char* what;
            const ApsisEntryRec &shown, &atUT;
            const PlacedText& readout;
            double refUT, tolMinutes;
            bool across;
        } apsides[] = {
            {"perigee", st.ApsisTimes.Perigee, ut.Perigee, r.PerigeeDate, c.perigeeUT, tolPerigeeMinutes, c.perigeeAcross},
            {"apogee", st.ApsisTimes.Apogee, ut.Apogee, r.ApogeeDate, c.apogeeUT, tolApogeeMinutes, c.apogeeAcross},
        };
        for (const auto& a : apsides) {
            SCOPED_TRACE(a.what);
            // The entry's JD holds the half minute that rounds its text.
            const double instant = a.atUT.JD - 1.0 / 2880.0;
            EXPECT_LE(std::fabs(instant - a.refUT) * 1440.0, a.tolMinutes);
            const int offset = ZoneOffsetMinutes(instant, c.place.zone);
            EXPECT_EQ(offset != Observer.TZMinutes + Observer.DSTMinutes, a.across) << "the case's own claim";
            EXPECT_EQ(a.shown.DateText.str(), ZoneText(a.atUT.JD, c.place.zone, "HH:mm  dd MMM yyyy"));
            EXPECT_EQ(a.readout.Text, ZoneText(a.atUT.JD, c.place.zone, "HH:mm  dd MMM"));
            EXPECT_NEAR((a.shown.JD - a.atUT.JD) * 1440.0, offset, 1e-3);
            EXPECT_NEAR((a.shown.JD - 1.0 / 2880.0 - a.refUT) * 1440.0, offset, a.tolMinutes);
            EXPECT_EQ(a.shown.DistanceText.str(), a.atUT.DistanceText.str());
        }
    }
}

// The eclipse icon's record: every local time of the month's eclipse in the
// summer time of its greatest eclipse, whichever period the shown date of
// the month lies in; whether it is seen does not depend on the clock.
TEST_F(OtherInstantsOfTheMainWindow, EclipseInTheSummerTimeOfItsGreatestEclipse) {
    const struct {
        PlaceCase place;
        int year, month, day;  // the shown date
        double maxUT;          // lunar_references.py eclipses
        bool across;
    } cases[] = {
        {kLondon, 2025, 3, 31, 2460748.5 + 418.7 / 1440.0, true},     // BST; the eclipse of 14 March in GMT
        {kLondon, 2025, 3, 10, 2460748.5 + 418.7 / 1440.0, false},    // GMT
        {kPlaces[0], 2015, 4, 20, 2457116.5 + 720.3 / 1440.0, true},  // AEST; 4 April in AEDT
        {kPlaces[0], 2015, 4, 2, 2457116.5 + 720.3 / 1440.0, false},  // AEDT
    };
    ASSERT_DOUBLE_EQ(JulianDayFromDate(Date(2025, 3, 14)), 2460748.5);
    ASSERT_DOUBLE_EQ(JulianDayFromDate(Date(2015, 4, 4)), 2457116.5);
    const double tolMinutes = 2.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.place.name) + " " + std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                     std::to_string(c.day));
        const MainStateRec st = ShowAt(c.place, c.year, c.month, c.day);
        const EclipseDataRec& e = st.EclipseData;
        ASSERT_NE(e.EclipseType, kEclipseNone);  // total; 2015's at the edge (umbral magnitude 1.001)
        // The program's contacts in UT: the same check on Greenwich's clock.
        EclipseDataRec ut;
        {
            const int tz = Observer.TZMinutes, dst = Observer.DSTMinutes;
            Observer.TZMinutes = Observer.DSTMinutes = 0;
            ut = CheckForEclipse(st.PhaseItems, st.PhaseCount, c.year);
            Observer.TZMinutes = tz;
            Observer.DSTMinutes = dst;
        }
        EXPECT_LE(std::fabs(ut.MaxUT - c.maxUT) * 1440.0, tolMinutes);
        EXPECT_DOUBLE_EQ(e.MaxUT, ut.MaxUT);
        const int offset = ZoneOffsetMinutes(ut.MaxUT, c.place.zone);
        EXPECT_EQ(offset != Observer.TZMinutes + Observer.DSTMinutes, c.across) << "the case's own claim";
        const struct {
            int contact;
            const ShortString<5>& text;
        } contacts[] = {{kContactP1, e.P1Time}, {kContactU1, e.U1Time}, {kContactU2, e.U2Time}, {kContactMax, e.MaxTime},
                        {kContactU3, e.U3Time}, {kContactU4, e.U4Time}, {kContactP4, e.P4Time}};
        for (const auto& t : contacts) {
            const double at = ut.ContactJD[static_cast<std::size_t>(t.contact)];
            if (at == 0.0) {  // no such contact (a partial eclipse's totality)
                EXPECT_EQ(t.text.str(), "") << t.contact;
                continue;
            }
            EXPECT_EQ(t.text.str(), ZoneText(at, c.place.zone, "HH:mm")) << t.contact;
            EXPECT_NEAR((e.ContactJD[static_cast<std::size_t>(t.contact)] - at) * 1440.0, offset, 1e-3) << t.contact;
        }
        EXPECT_NEAR((e.ContactJD[kContactMax] - c.maxUT) * 1440.0, offset, tolMinutes);
        EXPECT_EQ(std::to_string(e.MaxDate.Day) + "-" + std::to_string(e.MaxDate.Month),
                  ZoneText(ut.MaxUT, c.place.zone, "d-M"));
        EXPECT_EQ(e.Visibility.str(), ut.Visibility.str());
    }
}

// The age and the lunation's share stay the time since the new moon: the
// pair round the shown instant is read on the shown date's clock, whatever
// period the new moons lie in.
TEST_F(OtherInstantsOfTheMainWindow, AgeAcrossAChangeIsTheTimeSinceTheNewMoon) {
    // summer_time_references.py newmoons
    const double previous = JulianDayFromDate(Date(2026, 10, 10, 15, 50, 1));
    const double next = JulianDayFromDate(Date(2026, 11, 9, 7, 2, 3));
    const double tolMinutes = 2.0;  // the engine takes the phases' TT as UT (about 69 s in 2026)
    for (const int day : {24, 26}) {  // BST, then GMT
        SCOPED_TRACE(day);
        MainStateRec st = ShowAt(kLondon, 2026, 10, day);
        EXPECT_EQ(Observer.DSTMinutes, day < 25 ? 60 : 0);
        CalculateMoonData(st.MoonData, st.SunData, CalculationJD(st));
        const double shownUT = ShownUT(st);
        const LiveReadoutRec r = BuildReadouts(st, DateFromJulianDay(shownUT));
        EXPECT_NEAR(r.MoonAgeValue.Age * 1440.0, (shownUT - previous) * 1440.0, tolMinutes);
        EXPECT_NEAR(r.Phase.Percent, (shownUT - previous) / (next - previous) * 100.0,
                    tolMinutes / 1440.0 / (next - previous) * 100.0 * 2);
    }
}

}  // namespace
