#pragma once
// The zones of the system's zone data with the principal place of each, and
// the zone whose summer-time rules belong to a place known only by its
// position and standard offset.
//
// The places come from the zone table the zone data ship (zone1970.tab):
// one line per zone, fields separated by tabs: the country codes, the
// principal place in ISO 6709 form (+-DDMM+-DDDMM or +-DDMMSS+-DDDMMSS,
// latitude then longitude, east positive), the zone name and an optional
// comment; lines starting with '#' are comments. The zones of that table
// differ only in their clocks since 1970: two countries whose clocks have
// agreed since then share one zone (Norway and Sweden are listed under
// Europe/Berlin).
//
//   const std::optional<QByteArray> zone =
//       NearestSummerTimeZone(kSystemZoneTable, 2026, 600, -33.87, 151.21);  // "Australia/Sydney"
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QTimeZone>

#include <memory>
#include <optional>
#include <vector>

#include "TimeZoneRules.h"

// The system's zone table.
inline constexpr char kSystemZoneTable[] = "/usr/share/zoneinfo/zone1970.tab";

struct ZonePlaceRec {
    QByteArray Zone;         // the zone's name, "Australia/Sydney"
    double Latitude = 0.0;   // degrees, positive north
    double Longitude = 0.0;  // degrees, positive east
};

// The lines of a zone table that read cleanly, in the table's order. A line
// with too few fields, a position that is not one of the two ISO 6709 forms
// (or lies outside +-90 / +-180 degrees, or has minutes or seconds of 60 or
// more), or a zone name with characters other than letters, digits and
// "/_+-", or with an empty, "." or ".." part, is passed over. Any text
// gives an answer, at worst an empty list.
std::vector<ZonePlaceRec> ParseZoneTable(QByteArrayView text);

// The zone table in the file `path`, read once per path and kept for the
// program's life. Empty when the file is missing, unreadable or larger than
// 1 MiB (the system's table is some 20 KiB).
std::shared_ptr<const std::vector<ZonePlaceRec>> ZoneTableAt(const QString& path);

// Great-circle angle between two places (degrees of latitude and longitude,
// north and east positive), in degrees 0..180 (haversine form, exact on the
// sphere for any two places).
double GreatCircleDegrees(double latitude1, double longitude1, double latitude2, double longitude2);

// Whether a zone's standing (TimeZoneRules.h) makes it a zone of the
// standard offset `standardMinutes` that keeps summer time: it keeps summer
// time, its standard offset does not change during the year, and the
// offset is its standard or its declared standard offset (a place at
// Casablanca may be configured at UTC+0 with summer time, which its zone's
// UTC+1 then is, or at UTC+1, Morocco's own standard time).
bool KeepsSummerTimeAt(const ZoneStandingRec& standing, int standardMinutes);

// The zone of the table at `path` that keeps summer time in `year` with the
// standard offset `standardMinutes` (KeepsSummerTimeAt, by the zone's
// standing in that year), and whose principal place lies nearest the place
// (latitude, longitude: degrees, north and east positive). Of zones at the
// same distance the table's first. Nothing when the table is empty or no
// zone fits. The standings of every zone of a table are read once per table
// and kept.
std::optional<QByteArray> NearestSummerTimeZone(const QString& path, int year, int standardMinutes, double latitude,
                                                double longitude);

// The zone of the table that decides a place's summer time in each year:
// the nearest zone (as NearestSummerTimeZone) among those that keep summer
// time with the standard offset in that year or in `presentYear`. The zones
// of the present year stand for the place as it is now (a place at Sydney
// keeps Sydney's clock in the years when Tasmania kept summer time and New
// South Wales did not); those of the year add the zones whose summer times
// were in force then (a place at Sao Paulo has Sao Paulo's in the years it
// kept them, though Brazil keeps none now). As runs of years from year 1,
// each to the next run's FromYear - 1, the last to 9999; Zone empty in
// years where no zone fits. Years after kStandingRepeatsAfter have that
// year's zone.
struct YearsZoneRec {
    int FromYear = 1;
    QByteArray Zone;
};
std::vector<YearsZoneRec> SummerTimeZonesByYear(const QString& path, int presentYear, int standardMinutes,
                                                double latitude, double longitude);
