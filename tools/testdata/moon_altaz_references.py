#!/usr/bin/python3
# Reference values of the Moon's topocentric altitude and azimuth
# (mooncalcs_test.cpp), computed once with python3-ephem (Debian's package,
# 4.1.4) and kept as data in the test:
#
#   moon_altaz_references.py        # prints the table's rows
#
# ephem's alt and az are topocentric apparent; the observer stands 600 m
# above sea level (the engine's height for the Moon) and the pressure is 0
# (no refraction). The engine reads its Julian Day as dynamical time and
# turns the Earth with the mean sidereal time of that same day (Meeus 12.4);
# the reference takes the engine's conventions, not its numbers: ephem's
# date is the UT whose TT is the Julian Day, and ephem's longitude is
# shifted so that its local apparent sidereal time equals the engine's mean
# one. The two hour angles then agree and what differs is the geometry.
#
# Each row's instant is found here from ephem alone: the first instant after
# a start date at which the Moon's altitude passes a chosen value (so that
# the table holds rises, sets, high and low Moons), or a fixed instant.
import math

import ephem

HEIGHT = 600.0           # metres
DUBLIN = 2415020.0       # ephem's dates are Julian Days less this


def mean_sidereal(jd):
    """Greenwich mean sidereal time at the Julian Day jd, degrees (Meeus 12.4)."""
    t = (jd - 2451545.0) / 36525.0
    return (280.46061837 + 360.98564736629 * (jd - 2451545.0) + 0.000387933 * t * t
            - t ** 3 / 38710000.0) % 360.0


def observer(lat, lon_east, jd):
    """An ephem observer at the TT instant jd whose local sidereal time is the
    engine's at jd for the longitude lon_east."""
    o = ephem.Observer()
    o.lat = str(lat)
    o.elevation, o.pressure = HEIGHT, 0
    ut = jd
    for _ in range(3):  # delta T depends a little on the date itself
        o.date = ephem.Date(ut - DUBLIN)
        ut = jd - ephem.delta_t(o.date) / 86400.0
    o.date = ephem.Date(ut - DUBLIN)
    o.epoch = o.date
    o.lon = 0.0
    shift = math.radians(mean_sidereal(jd) + lon_east) - float(o.sidereal_time())
    o.lon = math.remainder(shift, 2 * math.pi)
    return o


def altaz(lat, lon_east, jd):
    moon = ephem.Moon(observer(lat, lon_east, jd))
    return math.degrees(moon.alt), math.degrees(moon.az)


def when_altitude(lat, lon_east, start_jd, target, rising):
    """The first Julian Day after start_jd, to 1e-5 day, at which the altitude
    passes `target` degrees upward (rising) or downward."""
    step = 10.0 / 1440.0
    t = start_jd
    f = lambda x: altaz(lat, lon_east, x)[0] - target
    a = f(t)
    while True:
        b = f(t + step)
        if (a < 0 <= b) if rising else (a >= 0 > b):
            lo, hi = t, t + step
            while hi - lo > 1e-7:
                mid = (lo + hi) / 2
                if (f(mid) >= 0) == rising:
                    hi = mid
                else:
                    lo = mid
            return round(hi, 5)
        t, a = t + step, b


def jd_of(y, m, d, h=0.0):
    return ephem.julian_date(ephem.Date((y, m, d, h, 0, 0)))


# name, latitude, east longitude, and either a fixed Julian Day or
# (start Julian Day, target altitude, rising).
CASES = [
    ('Munich, 17 Dec 2026 21:20:17', 48.1372, 11.5755, jd_of(2026, 12, 17, 21 + 20 / 60 + 17 / 3600)),
    ('51 N 5 W, 17 Dec 2026, RA near 0h', 51.0, -5.0, jd_of(2026, 12, 17, 19.5)),
    ('Greenwich, rising through 1 deg', 51.48, 0.0, (jd_of(2024, 3, 10), 1.0, True)),
    ('Sydney, setting through 2 deg', -33.87, 151.21, (jd_of(2000, 1, 15), 2.0, False)),
    ('Tromso, rising through 0.5 deg', 69.65, 18.96, (jd_of(2025, 1, 20), 0.5, True)),
    ('Longyearbyen, rising through 3 deg', 78.22, 15.65, (jd_of(2025, 6, 1), 3.0, True)),
    ('McMurdo, setting through 1 deg', -77.85, 166.67, (jd_of(2019, 8, 1), 1.0, False)),
    ('Quito, high', -0.18, -78.47, (jd_of(2031, 10, 2), 80.0, True)),
    ('Honolulu, 1950', 21.3, -157.86, jd_of(1950, 4, 2, 6.25)),
    ('Cape Town, 1900, below', -33.92, 18.42, jd_of(1900, 7, 9, 3.0)),
    ('Reykjavik, 2100, setting through 0.2 deg', 64.15, -21.94, (jd_of(2100, 2, 3), 0.2, False)),
    ('Buenos Aires, 1987, east', -34.6, -58.4, (jd_of(1987, 11, 20), 30.0, True)),
    ('Anchorage, 2035, low', 61.2, -149.9, jd_of(2035, 9, 14, 12.0)),
    ('Ushuaia, 1820, setting through 5 deg', -54.8, -68.3, (jd_of(1820, 5, 4), 5.0, False)),
]


def main():
    print('    // jd (TD), latitude, longitude east (deg); altitude, azimuth (deg)')
    for name, lat, lon, when in CASES:
        jd = when if isinstance(when, float) else when_altitude(lat, lon, *when)
        jd = round(jd, 5)
        alt, az = altaz(lat, lon, jd)
        print('    {%.5f, %.4f, %.4f, %.5f, %.5f},  // %s' % (jd, lat, lon, alt, az, name))


if __name__ == '__main__':
    main()
