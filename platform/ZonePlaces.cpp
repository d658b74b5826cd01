/*
 * Parses a table of time zones, pairs each zone with its standings through the years, and picks
 * the nearest zone whose standing fits a standard offset. ParseZoneTable turns the text into place
 * records, StandingsOf adds the runs from ZoneStandingRuns, and the two searches filter these by
 * KeepsSummerTimeAt and rank them by GreatCircleDegrees. Tables and standings are kept by path in
 * one process-wide store behind one mutex. A search holds that mutex only while it fetches the
 * shared list, which is const and is then read without it.
 */
#include "ZonePlaces.h"

#include "TimeZoneRules.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <utility>

namespace {

constexpr qint64 kMaxTableBytes = 1 << 20;

// Degrees of an ISO 6709 coordinate: sign, then `degreeDigits` digits of
// degrees, two of minutes and, when `seconds`, two of seconds.
std::optional<double> Coordinate(QByteArrayView s, int degreeDigits, bool seconds, double limit) {
    const qsizetype length = 1 + degreeDigits + 2 + (seconds ? 2 : 0);
    if (s.size() != length || (s[0] != '+' && s[0] != '-')) return std::nullopt;
    // number() below checks nothing itself, so every character after the sign must be a digit by
    // then.
    for (qsizetype i = 1; i < length; ++i)
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
    const auto number = [&s](qsizetype from, qsizetype count) {
        int n = 0;
        for (qsizetype i = from; i < from + count; ++i) n = n * 10 + (s[i] - '0');
        return n;
    };
    const int degrees = number(1, degreeDigits);
    const int minutes = number(1 + degreeDigits, 2);
    const int secs = seconds ? number(3 + degreeDigits, 2) : 0;
    if (minutes >= 60 || secs >= 60) return std::nullopt;
    // The sign is applied last, so a place just south of the equator keeps it: -0030 gives 0 +
    // 30/60 and returns -0.5. The limit itself passes: +9000 is a latitude, +9001 is not.
    const double value = degrees + minutes / 60.0 + secs / 3600.0;
    if (value > limit) return std::nullopt;
    return s[0] == '-' ? -value : value;
}

bool ReadPosition(QByteArrayView s, ZonePlaceRec& place) {
    bool seconds = false;
    if (s.size() == 15) seconds = true;
    else if (s.size() != 11) return false;
    // The latitude is a sign and four or six digits, the longitude the rest: -3352+15113 splits
    // after 5 characters into -(33 + 52/60) = -33.87 and 151 + 13/60 = 151.22.
    const qsizetype split = seconds ? 7 : 5;
    const std::optional<double> lat = Coordinate(s.first(split), 2, seconds, 90.0);
    const std::optional<double> lon = Coordinate(s.sliced(split), 3, seconds, 180.0);
    if (!lat || !lon) return false;
    place.Latitude = *lat;
    place.Longitude = *lon;
    return true;
}

// A name the zone data could hold: its parts non-empty, of letters, digits
// and "_+-" only (so no part can climb out of the zone data's folder).
bool ZoneName(QByteArrayView s) {
    if (s.isEmpty() || s.size() > 100) return false;
    // True at the start and again after each slash, so a leading, doubled or trailing slash is
    // refused.
    bool partEmpty = true;
    for (const char c : s) {
        if (c == '/') {
            if (partEmpty) return false;
            partEmpty = true;
            continue;
        }
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '+' || c == '-';
        if (!ok) return false;
        partEmpty = false;
    }
    return !partEmpty;
}

// A zone of a table with its standings through the years.
struct StandingZone {
    ZonePlaceRec Place;
    std::vector<ZoneStandingRunRec> Runs;
};

struct Kept {
    // Guards both maps. It is not recursive, so code that holds it must call TableLocked, not
    // ZoneTableAt, which would lock it again.
    std::mutex mutex;
    std::map<QString, std::shared_ptr<const std::vector<ZonePlaceRec>>> tables;
    std::map<QString, std::shared_ptr<const std::vector<StandingZone>>> standings;
};

Kept& KeptTables() {
    static Kept kept;
    return kept;
}

std::vector<ZonePlaceRec> ReadTable(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Read one byte past the limit: a size the file system does not know
    // (a device, a pipe) cannot make the read unbounded.
    const QByteArray text = f.read(kMaxTableBytes + 1);
    // A file of exactly 1048576 bytes is parsed; one byte more drops the whole table rather than
    // parse a text cut off midway.
    if (text.size() > kMaxTableBytes) return {};
    return ParseZoneTable(text);
}

// The caller must hold kept.mutex. An empty list is stored like any other, so a file missing at
// the first request is not tried again while the program runs.
std::shared_ptr<const std::vector<ZonePlaceRec>> TableLocked(Kept& kept, const QString& path) {
    auto& table = kept.tables[path];
    if (!table) table = std::make_shared<const std::vector<ZonePlaceRec>>(ReadTable(path));
    return table;
}

// Every zone of the table with its standings: read once, asked many times.
std::shared_ptr<const std::vector<StandingZone>> StandingsOf(const QString& path) {
    Kept& kept = KeptTables();
    // Held through the whole build, so a second thread asking meanwhile waits for the finished
    // list instead of reading every zone's clock again.
    const std::lock_guard<std::mutex> lock(kept.mutex);
    auto& slot = kept.standings[path];
    if (!slot) {
        std::vector<StandingZone> zones;
        for (const ZonePlaceRec& place : *TableLocked(kept, path))
            zones.push_back({place, ZoneStandingRuns(QTimeZone(place.Zone))});
        slot = std::make_shared<const std::vector<StandingZone>>(std::move(zones));
    }
    return slot;
}

// A name that gives no valid zone has no runs; it is turned away before a standing is looked up.
bool Fits(const StandingZone& z, int year, int standardMinutes) {
    return !z.Runs.empty() && KeepsSummerTimeAt(StandingOfYear(z.Runs, year), standardMinutes);
}

}  // namespace

std::vector<ZonePlaceRec> ParseZoneTable(QByteArrayView text) {
    std::vector<ZonePlaceRec> places;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0) end = text.size();
        QByteArrayView line = text.sliced(at, end - at);
        at = end + 1;
        if (line.endsWith('\r')) line.chop(1);
        if (line.isEmpty() || line[0] == '#') continue;
        // codes TAB position TAB zone [TAB comment]
        QByteArrayView fields[3];
        qsizetype from = 0;
        int n = 0;
        // After the last field `from` is line.size() + 1, which ends the loop, so a line with one
        // tab stops at n = 2 and is skipped. A line ending in a tab still yields an empty last
        // field.
        for (; n < 3 && from <= line.size(); ++n) {
            qsizetype tab = line.indexOf('\t', from);
            if (tab < 0) tab = line.size();
            fields[n] = line.sliced(from, tab - from);
            from = tab + 1;
        }
        if (n < 3 || fields[0].isEmpty()) continue;
        ZonePlaceRec place;
        if (!ReadPosition(fields[1], place) || !ZoneName(fields[2])) continue;
        place.Zone = fields[2].toByteArray();
        places.push_back(std::move(place));
    }
    return places;
}

std::shared_ptr<const std::vector<ZonePlaceRec>> ZoneTableAt(const QString& path) {
    Kept& kept = KeptTables();
    const std::lock_guard<std::mutex> lock(kept.mutex);
    return TableLocked(kept, path);
}

bool KeepsSummerTimeAt(const ZoneStandingRec& standing, int standardMinutes) {
    // Either offset will do: a standing of 0 standard and 60 declared, as Dublin's in 2024, fits a
    // place set to 0 and one set to 60.
    return standing.KeepsSummerTime && !standing.StandardChanges &&
           (standing.StandardMinutes == standardMinutes || standing.DeclaredMinutes == standardMinutes);
}

double GreatCircleDegrees(double latitude1, double longitude1, double latitude2, double longitude2) {
    constexpr double rad = std::numbers::pi / 180.0;
    const double s1 = std::sin((latitude2 - latitude1) * rad / 2.0);
    const double s2 = std::sin((longitude2 - longitude1) * rad / 2.0);
    const double h = s1 * s1 + std::cos(latitude1 * rad) * std::cos(latitude2 * rad) * s2 * s2;
    // Rounding can carry h just past 1 for opposite points, where asin would give NaN. From (0, 0)
    // to (0, 180) h is 1 and the result 180.
    return 2.0 * std::asin(std::sqrt(std::clamp(h, 0.0, 1.0))) / rad;
}

std::optional<QByteArray> NearestSummerTimeZone(const QString& path, int year, int standardMinutes, double latitude,
                                                double longitude) {
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || year < 1 || year > 9999) return std::nullopt;
    const std::shared_ptr<const std::vector<StandingZone>> zones = StandingsOf(path);
    const StandingZone* best = nullptr;
    double bestAngle = 0.0;
    for (const StandingZone& z : *zones) {
        if (!Fits(z, year, standardMinutes)) continue;
        const double angle = GreatCircleDegrees(latitude, longitude, z.Place.Latitude, z.Place.Longitude);
        // Strictly less, so the earlier zone wins a tie. `best` points into the list that `zones`
        // keeps alive.
        if (!best || angle < bestAngle) {
            best = &z;
            bestAngle = angle;
        }
    }
    if (!best) return std::nullopt;
    return best->Place.Zone;
}

std::vector<YearsZoneRec> SummerTimeZonesByYear(const QString& path, int presentYear, int standardMinutes,
                                                double latitude, double longitude) {
    // One run from year 1 with an empty zone, so the caller still gets an answer for every year.
    if (!std::isfinite(latitude) || !std::isfinite(longitude)) return {{1, {}}};
    const std::shared_ptr<const std::vector<StandingZone>> zones = StandingsOf(path);
    // The zones that fit in some year, nearest first (the table's order
    // among equals): a year's zone is the first of them that fits then.
    struct Near {
        const StandingZone* Zone;
        double Angle;
        // Whether the zone fits in the present year; if so it counts as fitting in every year.
        bool NowToo;
    };
    std::vector<Near> near;
    for (const StandingZone& z : *zones) {
        bool ever = false;
        for (const ZoneStandingRunRec& r : z.Runs) ever = ever || KeepsSummerTimeAt(r.Standing, standardMinutes);
        if (!ever) continue;
        near.push_back({&z, GreatCircleDegrees(latitude, longitude, z.Place.Latitude, z.Place.Longitude),
                        Fits(z, std::clamp(presentYear, 1, 9999), standardMinutes)});
    }
    std::stable_sort(near.begin(), near.end(), [](const Near& a, const Near& b) { return a.Angle < b.Angle; });
    std::vector<YearsZoneRec> runs;
    for (int year = 1; year <= kStandingRepeatsAfter; ++year) {
        QByteArray zone;
        // The first NowToo zone always ends the search, so zones sorted after it are never chosen.
        for (const Near& n : near)
            if (n.NowToo || Fits(*n.Zone, year, standardMinutes)) {
                zone = n.Zone->Place.Zone;
                break;
            }
        // Year 1 always opens a run, even with no zone. If a nearer zone A fits only in 1950 and B
        // is the present one, the runs are 1 B, 1950 A, 1951 B.
        if (runs.empty() || runs.back().Zone != zone) runs.push_back({year, zone});
    }
    return runs;
}
