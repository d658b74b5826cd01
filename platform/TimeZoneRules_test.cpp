// A zone's clock read from the system's zone data.
//
// References: the zones' published rules (EU: summer time from the last
// Sunday of March to the last Sunday of October, 1:00 UT; US since 2007:
// second Sunday of March to first Sunday of November, 2:00 local; New South
// Wales: first Sunday of October 2:00 to first Sunday of April 3:00; Japan
// none; Ireland GMT in winter, UTC+1 in summer), and the changes zdump
// (tzdata 2025b) lists for the years with two summer periods:
//   zdump -v -c 2012,2019 Africa/Casablanca; zdump -v -c 2010,2011 Africa/Cairo;
//   zdump -v -c 2014,2015 Africa/Cairo
// (the UT instant of each change and the offset after it). Elsewhere the
// kept clock is checked against QTimeZone's own answer for the instant.
#include "TimeZoneRules.h"

#include "orb_test_env.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

#include <string>
#include <vector>

namespace {

constexpr double kUnixEpochJD = 2440587.5;

double JD(const QDateTime& t) { return kUnixEpochJD + static_cast<double>(t.toMSecsSinceEpoch()) / 86400000.0; }
QDateTime UTC(int y, int m, int d, int h = 0, int mi = 0) { return QDateTime(QDate(y, m, d), QTime(h, mi), Qt::UTC); }

struct Change {
    QDateTime at;  // UT
    int offset;    // seconds east after the change
};

// The changes of the zone's clock in [from, to) as the kept clock holds them.
std::vector<Change> KeptChanges(const QTimeZone& zone, const QDateTime& from, const QDateTime& to) {
    std::vector<Change> changes;
    const qint64 end = to.toMSecsSinceEpoch();
    int offset = ZoneClockAt(zone, JD(from))->OffsetSeconds;
    for (qint64 ms = from.toMSecsSinceEpoch(); ms < end;) {
        const auto span = ZoneClockSpanAt(zone, ms);
        if (!span) break;
        for (const ZoneClockPeriodRec& p : span->Periods)
            if (p.FromMs > ms && p.FromMs < end && p.OffsetSeconds != offset) {
                changes.push_back({QDateTime::fromMSecsSinceEpoch(p.FromMs, Qt::UTC), p.OffsetSeconds});
                offset = p.OffsetSeconds;
            }
        ms = span->ToMs;
    }
    return changes;
}

std::string Text(const std::vector<Change>& changes) {
    std::string s;
    for (const Change& c : changes) s += c.at.toString(Qt::ISODate).toStdString() + " " + std::to_string(c.offset) + "; ";
    return s;
}

// Every change of a year, also where a year has two summer periods.
TEST(ZoneClock, EveryChangeOfTheYear) {
    const struct {
        const char* zone;
        int from, to;  // years
        std::vector<Change> changes;
    } cases[] = {
        {"Europe/London", 2024, 2024, {{UTC(2024, 3, 31, 1), 3600}, {UTC(2024, 10, 27, 1), 0}}},
        {"Europe/Dublin", 2024, 2024, {{UTC(2024, 3, 31, 1), 3600}, {UTC(2024, 10, 27, 1), 0}}},
        {"Europe/Berlin", 2007, 2007, {{UTC(2007, 3, 25, 1), 7200}, {UTC(2007, 10, 28, 1), 3600}}},
        {"America/New_York", 2024, 2024, {{UTC(2024, 3, 10, 7), -14400}, {UTC(2024, 11, 3, 6), -18000}}},
        {"Australia/Sydney", 2024, 2024, {{UTC(2024, 4, 6, 16), 36000}, {UTC(2024, 10, 5, 16), 39600}}},
        {"Asia/Tokyo", 2024, 2024, {}},
        {"Africa/Cairo", 2010, 2010,
         {{UTC(2010, 4, 29, 22), 10800}, {UTC(2010, 8, 10, 21), 7200}, {UTC(2010, 9, 9, 22), 10800},
          {UTC(2010, 9, 30, 21), 7200}}},
        {"Africa/Cairo", 2014, 2014,
         {{UTC(2014, 5, 15, 22), 10800}, {UTC(2014, 6, 26, 21), 7200}, {UTC(2014, 7, 31, 22), 10800},
          {UTC(2014, 9, 25, 21), 7200}}},
        {"Africa/Casablanca", 2012, 2018,
         {{UTC(2012, 4, 29, 2), 3600},  {UTC(2012, 7, 20, 2), 0},     {UTC(2012, 8, 20, 2), 3600},
          {UTC(2012, 9, 30, 2), 0},     {UTC(2013, 4, 28, 2), 3600},  {UTC(2013, 7, 7, 2), 0},
          {UTC(2013, 8, 10, 2), 3600},  {UTC(2013, 10, 27, 2), 0},    {UTC(2014, 3, 30, 2), 3600},
          {UTC(2014, 6, 28, 2), 0},     {UTC(2014, 8, 2, 2), 3600},   {UTC(2014, 10, 26, 2), 0},
          {UTC(2015, 3, 29, 2), 3600},  {UTC(2015, 6, 14, 2), 0},    {UTC(2015, 7, 19, 2), 3600},
          {UTC(2015, 10, 25, 2), 0},    {UTC(2016, 3, 27, 2), 3600},  {UTC(2016, 6, 5, 2), 0},
          {UTC(2016, 7, 10, 2), 3600},  {UTC(2016, 10, 30, 2), 0},    {UTC(2017, 3, 26, 2), 3600},
          {UTC(2017, 5, 21, 2), 0},     {UTC(2017, 7, 2, 2), 3600},   {UTC(2017, 10, 29, 2), 0},
          {UTC(2018, 3, 25, 2), 3600},  {UTC(2018, 5, 13, 2), 0},     {UTC(2018, 6, 17, 2), 3600}}},
    };
    for (const auto& c : cases) {
        const QTimeZone zone(c.zone);
        ASSERT_TRUE(zone.isValid()) << c.zone;
        const std::vector<Change> got = KeptChanges(zone, UTC(c.from, 1, 1), UTC(c.to + 1, 1, 1));
        EXPECT_EQ(Text(got), Text(c.changes)) << c.zone << " " << c.from;
    }
}

// How a zone stands in a year, from all of its changes.
TEST(ZoneClock, StandingOfAYear) {
    const struct {
        const char* zone;
        int year;
        int standard, declared;
        bool keeps;
    } cases[] = {
        {"Europe/London", 2024, 0, 0, true},
        {"Europe/London", 1969, 60, 60, false},  // British Standard Time, UTC+1 all year
        {"Europe/Dublin", 2024, 0, 60, true},     // the data: UTC+1 standard, GMT a negative summer time
        {"Australia/Sydney", 2024, 600, 600, true},
        {"Australia/Brisbane", 2024, 600, 600, false},
        {"Australia/Lord_Howe", 2024, 630, 630, true},
        {"Asia/Tokyo", 2024, 540, 540, false},
        {"Africa/Casablanca", 2012, 0, 0, true},    // two summer periods
        {"Africa/Casablanca", 2018, 0, 0, true},    // and UTC+1 from 28 October on
        {"Africa/Casablanca", 2019, 0, 60, true},   // UTC+1, Ramadan a negative summer time
        {"Africa/Casablanca", 2090, 60, 60, false}, // beyond the data's last Ramadan (2087)
        {"Africa/Cairo", 2014, 120, 120, true},
        {"Africa/Cairo", 2015, 120, 120, false},
        {"America/Sao_Paulo", 2019, -180, -180, true},  // summer time to 17 February
        {"America/Sao_Paulo", 2020, -180, -180, false},
        {"Asia/Tehran", 2022, 210, 210, true},
        {"Asia/Tehran", 2023, 210, 210, false},
        {"America/Mexico_City", 2022, -360, -360, true},
        {"America/Mexico_City", 2023, -360, -360, false},
        {"Pacific/Norfolk", 2014, 690, 690, false},
        {"Pacific/Norfolk", 2019, 660, 660, true},  // the first summer time, from 6 October
    };
    for (const auto& c : cases) {
        const std::optional<ZoneStandingRec> s = ZoneStandingIn(QTimeZone(c.zone), c.year);
        ASSERT_TRUE(s.has_value()) << c.zone;
        EXPECT_EQ(s->StandardMinutes, c.standard) << c.zone << " " << c.year;
        EXPECT_EQ(s->DeclaredMinutes, c.declared) << c.zone << " " << c.year;
        EXPECT_EQ(s->KeepsSummerTime, c.keeps) << c.zone << " " << c.year;
        // The kept runs say the same.
        const ZoneStandingRec r = StandingOfYear(ZoneStandingRuns(QTimeZone(c.zone)), c.year);
        EXPECT_EQ(r.StandardMinutes, c.standard) << c.zone << " " << c.year << " (runs)";
        EXPECT_EQ(r.DeclaredMinutes, c.declared) << c.zone << " " << c.year << " (runs)";
        EXPECT_EQ(r.KeepsSummerTime, c.keeps) << c.zone << " " << c.year << " (runs)";
    }
}

TEST(ZoneClock, SouthernSummerSpansNewYear) {
    const QTimeZone sydney("Australia/Sydney");
    EXPECT_EQ(ZoneClockAt(sydney, JD(UTC(2024, 1, 15)))->OffsetSeconds, 39600);
    EXPECT_EQ(ZoneClockAt(sydney, JD(UTC(2024, 12, 31, 23)))->OffsetSeconds, 39600);
    EXPECT_EQ(ZoneClockAt(sydney, JD(UTC(2025, 1, 1, 1)))->OffsetSeconds, 39600);
    EXPECT_EQ(ZoneClockAt(sydney, JD(UTC(2024, 7, 1)))->OffsetSeconds, 36000);
}

TEST(ZoneClock, BadZoneOrYearGivesNothing) {
    EXPECT_FALSE(ZoneClockAt(QTimeZone("No/Such_Zone"), JD(UTC(2024, 1, 1))));
    EXPECT_FALSE(ZoneClockAt(QTimeZone(), JD(UTC(2024, 1, 1))));
    EXPECT_FALSE(ZoneStandingIn(QTimeZone("No/Such_Zone"), 2024));
    EXPECT_TRUE(ZoneStandingRuns(QTimeZone("No/Such_Zone")).empty());
    const QTimeZone london("Europe/London");
    EXPECT_FALSE(ZoneStandingIn(london, 0));
    EXPECT_FALSE(ZoneStandingIn(london, 10000));
    EXPECT_FALSE(ZoneClockAt(london, JD(UTC(1, 1, 1)) - 1e-6));
    EXPECT_FALSE(ZoneClockAt(london, JD(UTC(10000, 1, 1))));
    EXPECT_FALSE(ZoneClockAt(london, std::nan("")));
    EXPECT_FALSE(ZoneClockAt(london, 1e300));
    // The first and last instants read without trouble.
    EXPECT_TRUE(ZoneClockAt(london, JD(UTC(1, 1, 1))));
    EXPECT_TRUE(ZoneClockAt(london, JD(UTC(9999, 12, 31, 23, 59))));
    EXPECT_TRUE(ZoneStandingIn(london, 1));
    EXPECT_TRUE(ZoneStandingIn(london, 9999));
}

// A zone without changes (UTC, a fixed offset) reads its one offset.
TEST(ZoneClock, ZonesWithoutChanges) {
    for (const QTimeZone& zone : {QTimeZone(QByteArrayLiteral("UTC")), QTimeZone(3600)}) {
        const int offset = zone.offsetFromUtc(UTC(2024, 1, 1));
        for (const int year : {1, 1900, 2024, 9999}) {
            EXPECT_EQ(ZoneClockAt(zone, JD(UTC(year, 6, 1)))->OffsetSeconds, offset) << zone.id().toStdString();
            const std::optional<ZoneStandingRec> s = ZoneStandingIn(zone, year);
            ASSERT_TRUE(s.has_value());
            EXPECT_FALSE(s->KeepsSummerTime);
            EXPECT_EQ(s->StandardMinutes, offset / 60);
        }
        EXPECT_EQ(ZoneStandingRuns(zone).size(), 1u);
    }
}

// The one test that depends on the process's zone: it sets TZ itself.
TEST(ZoneClock, SystemZoneFollowsTZ) {
    std::optional<ZoneStandingRec> newYork, utc;
    {
        const orbtest::ScopedComputerZone zone("America/New_York");
        newYork = ZoneStandingIn(QTimeZone::systemTimeZone(), 2024);
    }
    {
        const orbtest::ScopedComputerZone zone("UTC");
        utc = ZoneStandingIn(QTimeZone::systemTimeZone(), 2024);
    }
    ASSERT_TRUE(newYork.has_value() && utc.has_value());
    EXPECT_EQ(newYork->StandardMinutes, -300);
    EXPECT_TRUE(newYork->KeepsSummerTime);
    EXPECT_EQ(utc->StandardMinutes, 0);
    EXPECT_FALSE(utc->KeepsSummerTime);
}

// The clock kept for the program's life gives the zone data's own offset
// for every year from 1600 to 2400: at midday on the 15th of every month and
// a second either side of each change. Zones of both hemispheres, ones that
// ended summer time (Brazil 2019, Mexico 2022, Iran 2022), ones that never
// kept it or only in war years (Japan, India), years beginning or ending in
// summer time (Sydney's war-time summers, Britain's summer time through the
// winters of 1940-45), years with two summer periods (Morocco, Egypt) and
// the negative summer times of Ireland and Morocco.
TEST(ZoneClock, KeptClockGivesTheZoneDataOffsets1600To2400) {
    for (const char* name : {"Europe/London", "Australia/Sydney", "America/Sao_Paulo", "Asia/Tokyo", "Asia/Kolkata",
                             "Pacific/Auckland", "Europe/Dublin", "America/New_York", "Africa/Casablanca", "Africa/Cairo",
                             "America/Mexico_City", "Asia/Tehran", "Pacific/Norfolk"}) {
        const QTimeZone zone(name);
        ASSERT_TRUE(zone.isValid()) << name;
        int checked = 0, wrong = 0;
        std::string first;
        for (int year = 1600; year <= 2400; ++year) {
            const QDateTime from = UTC(year, 1, 1);
            std::vector<QDateTime> at;
            for (int m = 1; m <= 12; ++m) at.push_back(UTC(year, m, 15, 12));
            for (const QTimeZone::OffsetData& c : zone.transitions(from, from.addYears(1).addMSecs(-1))) {
                at.push_back(c.atUtc.addSecs(-1));
                at.push_back(c.atUtc.addSecs(1));
            }
            for (const QDateTime& t : at) {
                const std::optional<ZoneClockPeriodRec> p = ZoneClockAt(zone, JD(t));
                ++checked;
                if ((!p || p->OffsetSeconds != zone.offsetFromUtc(t)) && wrong++ == 0)
                    first = t.toString(Qt::ISODate).toStdString() + ": kept " + (p ? std::to_string(p->OffsetSeconds) : "none") +
                            " s, zone " + std::to_string(zone.offsetFromUtc(t)) + " s";
            }
        }
        EXPECT_GT(checked, 9600) << name;
        EXPECT_EQ(wrong, 0) << name << ", first at " << first;
    }
}

// Far years too: the years after the zone data's last listed change, which
// the system works out from the zone's standing rule, and the edges of the
// centuries the clock is kept in.
TEST(ZoneClock, FarYearsAndCenturyEdges) {
    for (const char* name : {"Europe/London", "America/New_York", "Australia/Sydney", "Africa/Casablanca", "UTC"}) {
        const QTimeZone zone(name);
        for (int year : {1, 99, 100, 101, 2036, 2037, 2038, 2039, 2087, 2088, 2100, 2101, 5000, 9900, 9901, 9999}) {
            for (int m = 1; m <= 12; ++m) {
                const QDateTime t = UTC(year, m, 15, 12);
                EXPECT_EQ(ZoneClockAt(zone, JD(t))->OffsetSeconds, zone.offsetFromUtc(t)) << name << " " << year << "-" << m;
            }
            const QDateTime first = UTC(year, 1, 1), last = UTC(year, 12, 31, 23, 59);
            EXPECT_EQ(ZoneClockAt(zone, JD(first))->OffsetSeconds, zone.offsetFromUtc(first)) << name << " " << year;
            EXPECT_EQ(ZoneClockAt(zone, JD(last))->OffsetSeconds, zone.offsetFromUtc(last)) << name << " " << year;
        }
    }
}

// After kStandingRepeatsAfter every zone of the system's table stands as in
// that year, as the choice of a place's zone takes it.
TEST(ZoneClock, EveryZonesStandingRepeatsAfterTheLastListedChanges) {
    QFile table(QStringLiteral("/usr/share/zoneinfo/zone1970.tab"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    int zones = 0;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (line.startsWith('#') || fields.size() < 3) continue;
        const QTimeZone zone(fields[2]);
        if (!zone.isValid()) continue;
        ++zones;
        const ZoneStandingRec last = *ZoneStandingIn(zone, kStandingRepeatsAfter);
        for (const int year : {kStandingRepeatsAfter + 1, 9999}) {
            const ZoneStandingRec s = *ZoneStandingIn(zone, year);
            EXPECT_TRUE(s.StandardMinutes == last.StandardMinutes && s.DeclaredMinutes == last.DeclaredMinutes &&
                        s.KeepsSummerTime == last.KeepsSummerTime)
                << fields[2].toStdString() << " " << year;
        }
        const ZoneStandingRec run = ZoneStandingRuns(zone).back().Standing;
        EXPECT_TRUE(run.StandardMinutes == last.StandardMinutes && run.KeepsSummerTime == last.KeepsSummerTime)
            << fields[2].toStdString();
    }
    EXPECT_GT(zones, 300);
}

}  // namespace
