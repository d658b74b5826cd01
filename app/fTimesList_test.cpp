// The monthly ephemeris table's sidereal time: that of each date's local
// midnight, east and west of Greenwich, in and out of summer time, read
// with the summer time in force at midnight.
#include "fTimesList.h"

#include "Services.h"
#include "ZonePlaces.h"
#include "fConfigData.h"
#include "fObserver.h"
#include "orb_dates_fixture.h"
#include "orb_test_env.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>

#include <cmath>
#include <numbers>
#include <string>

namespace {

using orbtest::Date;

constexpr double kRad = std::numbers::pi / 180.0;

// Seconds of a "hh:mm:ss" sidereal time text; its seconds are the whole
// seconds plus one, so the middle of that second is taken.
double TextSeconds(const QString& text) {
    const QStringList p = text.split(QLatin1Char(':'));
    if (p.size() != 3) return NAN;
    return p[0].toInt() * 3600 + p[1].toInt() * 60 + p[2].toInt() - 0.5;
}

// References: python3-ephem 4.1.4, Observer(lon, date = the UT of the
// date's local 0h).sidereal_time(), where that UT is 0h less the standard
// offset and the summer time of the zone's own clock at local midnight
// (tzdata, zdump -v 2026: Australia/Sydney AEDT from 4 Oct 2026 02:00 AEST
// and until 5 Apr 2026 03:00; America/New_York EDT 8 Mar - 1 Nov 2026;
// Europe/London BST 29 Mar - 25 Oct 2026). ephem gives apparent sidereal
// time, the table mean: they differ by under 1.2 s.
struct MidnightLstCase {
    const char* name;
    double lat, lonEast;  // degrees
    int tz;               // standard offset, minutes east
    bool summer;          // the summer-time switch
    int year, month, day;
    const char* ut;       // local 0h in UT (for the reader)
    double lstSeconds;    // ephem's sidereal time at that UT
};

constexpr MidnightLstCase kCases[] = {
    {"Sydney in summer time", -33.87, 151.21, 600, true, 2026, 12, 1, "30 Nov 13:00", 3 * 3600 + 42 * 60 + 30.6},
    {"Sydney, summer time off", -33.87, 151.21, 600, false, 2026, 12, 1, "30 Nov 14:00", 4 * 3600 + 42 * 60 + 40.5},
    {"Sydney in winter", -33.87, 151.21, 600, true, 2026, 7, 1, "30 Jun 14:00", 18 * 3600 + 39 * 60 + 27.5},
    {"Sydney, summer time from 2:00 that day", -33.87, 151.21, 600, true, 2026, 10, 4, "3 Oct 14:00",
     0 * 3600 + 54 * 60 + 0.2},
    {"New York in summer time", 40.71, -74.01, -300, true, 2026, 7, 1, "1 Jul 04:00", 17 * 3600 + 40 * 60 + 52.7},
    {"New York in winter", 40.71, -74.01, -300, true, 2026, 1, 15, "15 Jan 05:00", 7 * 3600 + 42 * 60 + 37.6},
    {"Greenwich, no summer time", 51.48, 0.0, 0, false, 2026, 12, 1, "1 Dec 00:00", 4 * 3600 + 39 * 60 + 28.7},
    {"London in summer time", 51.48, 0.0, 0, true, 2026, 7, 1, "30 Jun 23:00", 17 * 3600 + 36 * 60 + 5.8},
};

// Puts the summer-time switch back when the test ends.
struct SavedSwitch {
    bool saved = ConfigData.DaylightSavings;
    ~SavedSwitch() { ConfigData.DaylightSavings = saved; }
};

TEST(EphemerisTable, SiderealTimeAtTheDatesLocalMidnight) {
    orbtest::SavedObserver keep;
    const SavedSwitch keepSwitch;
    const orbtest::ScopedComputerZone computer("Europe/London");
    PlatformServices s;
    s.Now = [] { return QDateTime(QDate(2026, 3, 15), QTime(12, 0)); };
    s.ZoneTable = [] { return QString::fromLatin1(kSystemZoneTable); };
    const ScopedServices present(s);
    constexpr double tolSeconds = 2.0;
    for (const MidnightLstCase& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + ", local 0h = " + c.ut + " UT");
        Observer.ObserverLatitude = c.lat * kRad;
        Observer.ObserverLongitude = -c.lonEast * kRad;
        Observer.TZMinutes = c.tz;
        Observer.DSTMinutes = 0;
        ConfigData.DaylightSavings = c.summer;
        const std::vector<EphemerisRowRec> rows = ObserverEphemerisRows(Date(c.year, c.month, 1));
        ASSERT_GE(rows.size(), static_cast<std::size_t>(c.day));
        const QString& lst = rows[c.day - 1].Lst;
        double err = TextSeconds(lst) - c.lstSeconds;
        err = std::remainder(err, 86400.0);
        EXPECT_LE(std::fabs(err), tolSeconds) << "got " << lst.toStdString() << ", error " << err << " s";
        EXPECT_EQ(Observer.DSTMinutes, 0) << "left as it was";
    }
}

}  // namespace
