// Summer-time rules read from the system's zone data.
#include "TimeZoneRules.h"

#include "orb_test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct RuleExpect {
    int month, n, dayOfWeek, hour, minute;  // relative rule; n 5 = last; 0 = Sunday
};

struct ZoneCase {
    const char* zone;
    int year;
    int bias, daylightBias;
    RuleExpect daylight, standard;  // month 0: no summer time
    int startMonth, startDay, endMonth, endDay;  // DaylightPeriod's dates
};

// The zones' published rules for 2024 (local clock times of the changes):
// EU: last Sunday of March 1:00 UT to last Sunday of October 1:00 UT;
// US: second Sunday of March 2:00 to first Sunday of November 2:00;
// New South Wales: first Sunday of October 2:00 to first Sunday of April
// 3:00; Japan: no summer time.
constexpr ZoneCase kZones[] = {
    {"Europe/London", 2024, 0, -60, {3, 5, 0, 1, 0}, {10, 5, 0, 2, 0}, 3, 31, 10, 27},
    {"America/New_York", 2024, 300, -60, {3, 2, 0, 2, 0}, {11, 1, 0, 2, 0}, 3, 10, 11, 3},
    {"Australia/Sydney", 2024, -600, -60, {10, 1, 0, 2, 0}, {4, 1, 0, 3, 0}, 10, 6, 4, 7},
    {"Europe/Berlin", 2007, -60, -60, {3, 5, 0, 2, 0}, {10, 5, 0, 3, 0}, 3, 25, 10, 28},
    {"Asia/Tokyo", 2024, -540, 0, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0, 0, 0, 0},
    // Ireland keeps the EU dates: GMT in winter, UTC+1 in summer (the zone
    // data store the winter as a negative summer time).
    {"Europe/Dublin", 2024, 0, -60, {3, 5, 0, 1, 0}, {10, 5, 0, 2, 0}, 3, 31, 10, 27},
};

void ExpectRule(const TransitionRuleRec& got, const RuleExpect& e, const std::string& what) {
    EXPECT_EQ(got.Year, 0) << what;
    EXPECT_EQ(got.Month, e.month) << what;
    if (e.month == 0) return;
    EXPECT_EQ(got.Day, e.n) << what;
    EXPECT_EQ(got.DayOfWeek, e.dayOfWeek) << what;
    EXPECT_EQ(got.Hour, e.hour) << what;
    EXPECT_EQ(got.Minute, e.minute) << what;
}

TEST(TimeZoneRules, NamedZones) {
    for (const ZoneCase& c : kZones) {
        const std::optional<TimeZoneRulesRec> rules = TimeZoneRulesOf(QTimeZone(c.zone), c.year);
        ASSERT_TRUE(rules.has_value()) << c.zone;
        EXPECT_EQ(rules->Bias, c.bias) << c.zone;
        EXPECT_EQ(rules->StandardBias, 0) << c.zone;
        EXPECT_EQ(rules->DaylightBias, c.daylightBias) << c.zone;
        ExpectRule(rules->DaylightDate, c.daylight, std::string(c.zone) + " start");
        ExpectRule(rules->StandardDate, c.standard, std::string(c.zone) + " end");

        DaylightPeriodRec p;
        const bool summer = DaylightPeriod(*rules, c.year, p);
        EXPECT_EQ(summer, c.startMonth != 0) << c.zone;
        if (!summer) continue;
        EXPECT_EQ(p.StartDate.Month, c.startMonth) << c.zone;
        EXPECT_EQ(p.StartDate.Day, c.startDay) << c.zone;
        EXPECT_EQ(p.EndDate.Month, c.endMonth) << c.zone;
        EXPECT_EQ(p.EndDate.Day, c.endDay) << c.zone;
    }
}

// UT Julian Day of a UTC date and time.
double UT(int y, int m, int d, int h, int mi) {
    const QDateTime t(QDate(y, m, d), QTime(h, mi), Qt::UTC);
    return 2440587.5 + static_cast<double>(t.toMSecsSinceEpoch()) / 86400000.0;
}

TEST(TimeZoneRules, SummerTimeAgreesWithTheZoneData) {
    // Every hour of the year: the rules built from the zone say summer time
    // exactly where the zone data itself does.
    for (const char* name : {"Europe/London", "America/New_York", "Australia/Sydney", "Asia/Tokyo"}) {
        const QTimeZone zone(name);
        const std::optional<TimeZoneRulesRec> rules = TimeZoneRulesOf(zone, 2024);
        ASSERT_TRUE(rules.has_value()) << name;
        int mismatches = 0;
        QDateTime first;
        const QDateTime start(QDate(2024, 1, 1), QTime(0, 30), Qt::UTC);
        for (int h = 0; h < 366 * 24; ++h) {
            const QDateTime t = start.addSecs(h * 3600LL);
            const double jd = 2440587.5 + static_cast<double>(t.toMSecsSinceEpoch()) / 86400000.0;
            // Instants whose local standard time is still in 2024.
            if (t.addSecs(-rules->Bias * 60LL).date().year() != 2024) continue;
            if (IsSummerTime(*rules, jd) != zone.isDaylightTime(t)) {
                if (mismatches++ == 0) first = t;
            }
        }
        EXPECT_EQ(mismatches, 0) << name << ": first at " << first.toString(Qt::ISODate).toStdString();
    }
}

TEST(TimeZoneRules, SummerTimeIsTheHigherOffset) {
    // Every hour of the year: summer time exactly where the clock runs ahead
    // of the zone's standard offset, also for a zone whose data give the
    // winter a negative summer time.
    for (const char* name : {"Europe/Dublin", "Europe/London"}) {
        const QTimeZone zone(name);
        const std::optional<TimeZoneRulesRec> rules = TimeZoneRulesOf(zone, 2024);
        ASSERT_TRUE(rules.has_value()) << name;
        int mismatches = 0;
        QDateTime first;
        const QDateTime start(QDate(2024, 1, 1), QTime(0, 30), Qt::UTC);
        for (int h = 0; h < 366 * 24; ++h) {
            const QDateTime t = start.addSecs(h * 3600LL);
            const double jd = 2440587.5 + static_cast<double>(t.toMSecsSinceEpoch()) / 86400000.0;
            const bool ahead = zone.offsetFromUtc(t) > -rules->Bias * 60;
            if (IsSummerTime(*rules, jd) != ahead) {
                if (mismatches++ == 0) first = t;
            }
        }
        EXPECT_EQ(mismatches, 0) << name << ": first at " << first.toString(Qt::ISODate).toStdString();
    }
}

TEST(TimeZoneRules, SouthernSummerSpansNewYear) {
    const std::optional<TimeZoneRulesRec> sydney = TimeZoneRulesOf(QTimeZone("Australia/Sydney"), 2024);
    ASSERT_TRUE(sydney.has_value());
    EXPECT_TRUE(IsSummerTime(*sydney, UT(2024, 1, 15, 0, 0)));
    EXPECT_TRUE(IsSummerTime(*sydney, UT(2024, 12, 31, 23, 0)));
    EXPECT_FALSE(IsSummerTime(*sydney, UT(2024, 7, 1, 0, 0)));
    DaylightPeriodRec p;
    ASSERT_TRUE(DaylightPeriod(*sydney, 2024, p));
    EXPECT_GT(p.Start, p.End);
}

TEST(TimeZoneRules, BadZoneOrYearGivesNoRules) {
    EXPECT_FALSE(TimeZoneRulesOf(QTimeZone("No/Such_Zone"), 2024).has_value());
    EXPECT_FALSE(TimeZoneRulesOf(QTimeZone(), 2024).has_value());
    EXPECT_FALSE(TimeZoneRulesOf(QTimeZone("Europe/London"), 0).has_value());
    EXPECT_FALSE(TimeZoneRulesOf(QTimeZone("Europe/London"), 10000).has_value());
    // The first and last years are read without trouble.
    EXPECT_TRUE(TimeZoneRulesOf(QTimeZone("Europe/London"), 1).has_value());
    EXPECT_TRUE(TimeZoneRulesOf(QTimeZone("Europe/London"), 9999).has_value());
}

// The one test that depends on the process's zone: it sets TZ itself.
TEST(TimeZoneRules, SystemZoneFollowsTZ) {
    std::optional<TimeZoneRulesRec> system, named, utc;
    {
        const orbtest::ScopedComputerZone newYork("America/New_York");
        system = SystemTimeZoneRules(2024);
        named = TimeZoneRulesOf(QTimeZone("America/New_York"), 2024);
    }
    {
        const orbtest::ScopedComputerZone greenwich("UTC");
        utc = SystemTimeZoneRules(2024);
    }

    ASSERT_TRUE(system.has_value());
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(system->Bias, 300);
    EXPECT_EQ(system->DaylightDate.Month, named->DaylightDate.Month);
    EXPECT_EQ(system->DaylightDate.Day, named->DaylightDate.Day);
    EXPECT_EQ(system->StandardDate.Month, named->StandardDate.Month);
    ASSERT_TRUE(utc.has_value());
    EXPECT_EQ(utc->Bias, 0);
    EXPECT_EQ(utc->DaylightDate.Month, 0);
    EXPECT_EQ(utc->StandardDate.Month, 0);
}

bool SameRule(const TransitionRuleRec& a, const TransitionRuleRec& b) {
    return a.Year == b.Year && a.Month == b.Month && a.DayOfWeek == b.DayOfWeek && a.Day == b.Day && a.Hour == b.Hour &&
           a.Minute == b.Minute && a.Second == b.Second && a.Millisecond == b.Millisecond;
}

bool SameRules(const TimeZoneRulesRec& a, const TimeZoneRulesRec& b) {
    return a.Bias == b.Bias && a.StandardBias == b.StandardBias && a.DaylightBias == b.DaylightBias &&
           SameRule(a.StandardDate, b.StandardDate) && SameRule(a.DaylightDate, b.DaylightDate);
}

// The rules kept for a program's life are the rules read from the zone data
// for each year alone, and they give the offsets of the zone data itself:
// for every year from 1600 to 2400 whose changes the rules can state (none
// outside summer time, or one start and one end of summer time at one
// standard offset), at midday on the 15th of every month and an hour either
// side of each change. Zones of both hemispheres, one that ended summer time
// (Brazil, 2019), ones that never kept it or only in war years (Japan,
// India), and Ireland's negative winter summer time.
TEST(TimeZoneRules, KeptRulesGiveTheZoneDataOffsets1600To2400) {
    for (const char* name : {"Europe/London", "Australia/Sydney", "America/Sao_Paulo", "Asia/Tokyo", "Asia/Kolkata",
                             "Pacific/Auckland", "Europe/Dublin"}) {
        const QTimeZone zone(name);
        ASSERT_TRUE(zone.isValid()) << name;
        int checked = 0, wrong = 0, differentRules = 0;
        std::string first;
        for (int year = 1600; year <= 2400; ++year) {
            const std::optional<TimeZoneRulesRec> kept = TimeZoneRulesOf(zone, year);
            const std::optional<TimeZoneRulesRec> read = ReadTimeZoneRules(zone, year);
            ASSERT_TRUE(kept.has_value() && read.has_value()) << name << " " << year;
            if (!SameRules(*kept, *read)) ++differentRules;

            const QDateTime from(QDate(year, 1, 1), QTime(0, 0), Qt::UTC);
            const QList<QTimeZone::OffsetData> changes = zone.transitions(from, from.addYears(1).addMSecs(-1));
            const QTimeZone::OffsetData start = zone.offsetData(from);
            const int d0 = start.daylightTimeOffset;
            bool stated = changes.isEmpty() && d0 == 0;
            if (changes.size() == 2)
                stated = changes[0].standardTimeOffset == start.standardTimeOffset &&
                         changes[1].standardTimeOffset == start.standardTimeOffset &&
                         changes[1].daylightTimeOffset == d0 && changes[0].daylightTimeOffset != d0 &&
                         (d0 == 0 || changes[0].daylightTimeOffset == 0);
            if (!stated) continue;
            std::vector<QDateTime> at;
            for (int m = 1; m <= 12; ++m) at.push_back(QDateTime(QDate(year, m, 15), QTime(12, 0), Qt::UTC));
            for (const QTimeZone::OffsetData& c : changes) {
                at.push_back(c.atUtc.addSecs(-3600));
                at.push_back(c.atUtc.addSecs(3600));
            }
            for (const QDateTime& t : at) {
                // The rules of a year hold for its local standard time.
                if (t.addSecs(-kept->Bias * 60LL).date().year() != year) continue;
                const double jd = 2440587.5 + static_cast<double>(t.toMSecsSinceEpoch()) / 86400000.0;
                const bool summer = IsSummerTime(*kept, jd);
                const int minutes = -(kept->Bias + (summer ? kept->DaylightBias : kept->StandardBias));
                ++checked;
                // Whole minutes: the local mean times before standard time
                // have seconds, which the rules do not hold.
                if (minutes != zone.offsetFromUtc(t) / 60 && wrong++ == 0)
                    first = t.toString(Qt::ISODate).toStdString() + ": rules " + std::to_string(minutes) +
                            " min, zone " + std::to_string(zone.offsetFromUtc(t)) + " s";
            }
        }
        EXPECT_EQ(differentRules, 0) << name;
        EXPECT_GT(checked, 9000) << name;
        EXPECT_EQ(wrong, 0) << name << ", first at " << first;
    }
}

// A year with one change between standard and summer time (summer time's
// first or last year) or an all-year summer time: the rules give the zone
// data's clock through the whole year too, so a date before or after a
// zone's summer-time years reads as the zone data give it (Sydney's war-time
// summers, Brazil's last summer time ending in February 2019, Britain's
// summer time running through the winters of 1940-45).
TEST(TimeZoneRules, YearsBeginningOrEndingInSummerTime) {
    int years = 0;
    for (const char* name : {"Europe/London", "Australia/Sydney", "America/Sao_Paulo", "Pacific/Auckland",
                             "America/New_York", "Europe/Dublin"}) {
        const QTimeZone zone(name);
        int wrong = 0;
        std::string first;
        for (int year = 1900; year <= 2030; ++year) {
            const QDateTime from(QDate(year, 1, 1), QTime(0, 0), Qt::UTC);
            const QList<QTimeZone::OffsetData> changes = zone.transitions(from, from.addYears(1).addMSecs(-1));
            const QTimeZone::OffsetData start = zone.offsetData(from);
            // One standard offset all year, the clock ahead of it at the
            // year's start or end, and at most one change of the offset.
            bool oneStandard = true;
            for (const QTimeZone::OffsetData& c : changes)
                oneStandard = oneStandard && c.standardTimeOffset == start.standardTimeOffset;
            const int startAhead = start.offsetFromUtc - start.standardTimeOffset;
            const int endAhead = changes.isEmpty() ? startAhead : changes.back().offsetFromUtc - changes.back().standardTimeOffset;
            if (!oneStandard || changes.size() > 1 || (startAhead <= 0 && endAhead <= 0)) continue;
            if (start.daylightTimeOffset < 0 || (!changes.isEmpty() && changes[0].daylightTimeOffset < 0)) continue;
            const std::optional<TimeZoneRulesRec> rules = TimeZoneRulesOf(zone, year);
            ASSERT_TRUE(rules.has_value());
            ++years;
            for (int m = 1; m <= 12; ++m)
                for (int day : {2, 15, 28}) {
                    const QDateTime t(QDate(year, m, day), QTime(12, 0), Qt::UTC);
                    const double jd = 2440587.5 + static_cast<double>(t.toMSecsSinceEpoch()) / 86400000.0;
                    const bool summer = IsSummerTime(*rules, jd);
                    const int minutes = -(rules->Bias + (summer ? rules->DaylightBias : rules->StandardBias));
                    if (minutes != zone.offsetFromUtc(t) / 60 && wrong++ == 0)
                        first = t.toString(Qt::ISODate).toStdString() + ": rules " + std::to_string(minutes) +
                                " min, zone " + std::to_string(zone.offsetFromUtc(t)) + " s";
                }
        }
        EXPECT_EQ(wrong, 0) << name << ", first at " << first;
    }
    EXPECT_GE(years, 10) << "years of the kind found";
}

// Far years too: the years after the zone data's last listed change, which
// the system works out from the zone's standing rule, are kept as they read.
TEST(TimeZoneRules, KeptRulesOfFarYearsAreTheRulesRead) {
    for (const char* name : {"Europe/London", "America/New_York", "Australia/Sydney", "Africa/Casablanca", "UTC"}) {
        const QTimeZone zone(name);
        for (int year : {1, 99, 100, 101, 2036, 2037, 2038, 2039, 2087, 2088, 2100, 2101, 5000, 9900, 9901, 9999}) {
            const std::optional<TimeZoneRulesRec> kept = TimeZoneRulesOf(zone, year);
            const std::optional<TimeZoneRulesRec> read = ReadTimeZoneRules(zone, year);
            ASSERT_TRUE(kept.has_value() && read.has_value()) << name << " " << year;
            EXPECT_TRUE(SameRules(*kept, *read)) << name << " " << year;
        }
    }
}

}  // namespace
