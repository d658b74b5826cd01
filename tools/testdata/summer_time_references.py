#!/usr/bin/python3
# Reference values of the summer-time tests (a place in another zone than
# the computer's), computed once with python3-ephem (Debian's package,
# 4.1.4) and kept as data in the tests:
#
#   summer_time_references.py angles    # platform/ZonePlaces_test.cpp
#   summer_time_references.py sunrise   # tools/otherzone_test.cpp
#   summer_time_references.py phases    # app/fSummerTime_test.cpp
#   summer_time_references.py london    # app/fSummerTime_test.cpp
#   summer_time_references.py newmoons  # app/fSummerTime_test.cpp
#   summer_time_references.py eclipseday  # tools/otherzone_test.cpp
#   summer_time_references.py summerdays  # app/fSummerTime_test.cpp
#
# The instants of perigees, apogees and greatest eclipses these tests use
# come from lunar_references.py (apsides 2026 2026, eclipses 2015 2015 and
# 2025 2025).
#
# The clocks of the zones themselves are mostly not computed here: the tests
# read them from the zone data through QTimeZone, independently of the
# program's own reading of the same data. summerdays counts them with
# python's own reader of the zone data (zoneinfo).
import math
import sys

import ephem


def angles():
    """Great-circle angles between places (degrees of latitude, longitude)."""
    pairs = [((51.5083, -0.1253), (-33.8667, 151.2167)),
             ((0, 0), (0, 180)),
             ((10, 20), (10, 20)),
             ((-36.8667, 174.7667), (21.3, -157.8667)),
             ((69.65, 18.9567), (52.5, 13.3667)),
             ((90, 0), (-90, 0)),
             ((45, 179.5), (45, -179.5))]
    for a, b in pairs:
        s = ephem.separation((math.radians(a[1]), math.radians(a[0])),
                             (math.radians(b[1]), math.radians(b[0])))
        print(a, b, repr(math.degrees(s)))


def sunrise():
    """Sunrise in Sydney (33 51 54 S, 151 12 34 E, 600 m, no refraction,
    the Sun's centre at -0:50) on 20 June 2026 (standard time, UTC+10) and
    15 and 16 March 2026 (summer time, UTC+11), local time."""
    o = ephem.Observer()
    o.lat, o.lon = '-33:51:54', '151:12:34'
    o.elevation, o.pressure, o.horizon = 600, 0, '-0:50'
    for midnight, hours in (('2026/6/19 14:00', 10), ('2026/3/14 13:00', 11),
                            ('2026/3/15 13:00', 11)):
        o.date = midnight
        r = o.next_rising(ephem.Sun())
        print('sunrise', ephem.Date(r + hours / 24.0))


def phases():
    """The principal phases of October 2026 in UT (London: BST until
    25 October 01:00 UT, GMT after)."""
    for f in (ephem.next_new_moon, ephem.next_first_quarter_moon,
              ephem.next_full_moon, ephem.next_last_quarter_moon):
        d = ephem.Date('2026/9/28')
        while True:
            d = f(d)
            if d > ephem.Date('2026/11/2'):
                break
            print(f.__name__, d)
            d = ephem.Date(d + 1)


def london():
    """Sunrise at Greenwich (51 28 48 N, 0, sea level, no refraction, the
    Sun's centre at -0:50) on 28 and 30 March 2026, UT (London: GMT, then
    BST from 29 March 01:00 UT)."""
    o = ephem.Observer()
    o.lat, o.lon = '51:28:48', '0'
    o.elevation, o.pressure, o.horizon = 0, 0, '-0:50'
    for day in ('2026/3/28', '2026/3/30'):
        o.date = day
        print('sunrise', o.next_rising(ephem.Sun()))


def newmoons():
    """The new moons before and after the change of 25 October 2026, UT."""
    print('new moon', ephem.next_new_moon('2026/10/1'), ephem.next_new_moon('2026/10/15'))


def eclipseday():
    """The Moon's rise and set (upper limb at -0:34) and the Sun's (centre at
    -0:50) in Sydney (33 51 54 S, 151 12 34 E, 600 m, no refraction) on
    4 April 2015, the day of that eclipse, in Sydney's summer time (UTC+11)
    which ended on 5 April."""
    o = ephem.Observer()
    o.lat, o.lon = '-33:51:54', '151:12:34'
    o.elevation, o.pressure = 600, 0
    start = ephem.Date('2015/4/3 13:00')
    for name, body, horizon, centre in (('moon', ephem.Moon(), '-0:34', False),
                                        ('sun', ephem.Sun(), '-0:50', True)):
        o.horizon = horizon
        o.date = start
        r = o.next_rising(body, use_center=centre)
        o.date = start
        s = o.next_setting(body, use_center=centre)
        print(name, 'rise', ephem.Date(r + 11 / 24.0), 'set', ephem.Date(s + 11 / 24.0))


def summerdays():
    """For each zone, configured standard offset (minutes east) and year: the
    days whose local noon on the configured offset the zone's clock runs an
    hour ahead of it, and the days it runs otherwise than at it or an hour
    ahead (python's zoneinfo)."""
    from datetime import datetime, timedelta, timezone
    from zoneinfo import ZoneInfo
    cases = [('Africa/Casablanca', 0, range(2012, 2031)), ('Africa/Cairo', 120, [2010, 2014]),
             ('America/Sao_Paulo', -180, [1990, 2018, 2019, 2020]), ('Asia/Tehran', 210, [2022, 2023]),
             ('America/Mexico_City', -360, [2022, 2023]), ('Pacific/Norfolk', 660, [2019, 2020]),
             ('Africa/Casablanca', 60, [2019, 2030])]
    for zone, tz, years in cases:
        for year in years:
            ahead = other = 0
            day = datetime(year, 1, 1, 12)
            while day.year == year:
                ut = (day - timedelta(minutes=tz)).replace(tzinfo=timezone.utc)
                minutes = ut.astimezone(ZoneInfo(zone)).utcoffset().total_seconds() / 60 - tz
                ahead += minutes == 60
                other += minutes not in (0, 60)
                day += timedelta(days=1)
            print(zone, tz, year, ahead, other)


if __name__ == '__main__':
    {'angles': angles, 'sunrise': sunrise, 'phases': phases, 'london': london, 'newmoons': newmoons,
     'eclipseday': eclipseday, 'summerdays': summerdays}[sys.argv[1]]()
