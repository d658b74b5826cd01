#!/usr/bin/python3
# Reference values of the rise and set tests where the Sun or the Moon skims
# the horizon, computed once with python3-ephem (Debian's package, 4.1.4) and
# kept as data in the tests:
#
#   horizon_references.py sweep > ephemeris/riseset_sweep_reference.inc
#   horizon_references.py cases        # riseset_test.cpp, high-latitude days
#   horizon_references.py crescent     # crescent_test.cpp, Reykjavik evenings
#   horizon_references.py eclipses     # eclipse_test.cpp, Reykjavik visibility
#   horizon_references.py features     # riseset_test.cpp, points near the poles
#   horizon_references.py midnights > ephemeris/riseset_midnight_reference.inc
#   horizon_references.py midnight-cases  # riseset_test.cpp, events at a midnight
#
# Rise and set are found from the altitude itself, not from ephem's own
# next_rising: the topocentric altitude without refraction (pressure 0) is
# sampled through the local day, each sign change is bisected, and each local
# extreme that comes near the horizon without a sign change is searched for a
# short crossing pair. The Sun's centre at -0:50 and the Moon's upper limb at
# -0:34 stand for Meeus' standard altitudes (-0.8333 deg; 0.7275 pi - 0.5667
# deg geocentric).
import math
import sys

import ephem

STEP = 10.0 / 1440.0     # sampling step, days
TOL = 1e-6               # bisection limit, days (0.09 s)


def make_observer(lat, lon):
    o = ephem.Observer()
    o.lat, o.lon = str(lat), str(lon)
    o.elevation, o.pressure = 0, 0
    return o


def altitude_function(lat, lon, moon):
    """Degrees above the standard altitude at a Dublin JD (ephem.Date)."""
    o = make_observer(lat, lon)
    body = ephem.Moon() if moon else ephem.Sun()

    def f(t):
        o.date = t
        body.compute(o)
        if moon:
            return math.degrees(body.alt + body.radius) + 34.0 / 60.0
        return math.degrees(body.alt) + 50.0 / 60.0
    return f


def bisect(f, a, b, fa):
    while b - a > TOL:
        c = (a + b) / 2
        fc = f(c)
        if (fc > 0) == (fa > 0):
            a, fa = c, fc
        else:
            b = c
    return (a + b) / 2


def golden(f, a, b, sign):
    """The extreme of sign * f in a..b (sign +1: minimum, -1: maximum)."""
    g = (math.sqrt(5) - 1) / 2
    c, d = b - g * (b - a), a + g * (b - a)
    fc, fd = sign * f(c), sign * f(d)
    while b - a > TOL:
        if fc < fd:
            b, d, fd = d, c, fc
            c = b - g * (b - a)
            fc = sign * f(c)
        else:
            a, c, fc = c, d, fd
            d = a + g * (b - a)
            fd = sign * f(d)
    return (a + b) / 2


def crossings(f, t0, t1):
    """Every crossing of f through 0 in t0..t1: (t, +1 rise / -1 set)."""
    n = int(math.ceil((t1 - t0) / STEP)) + 4
    ts = [t0 - 2 * STEP + i * STEP for i in range(n + 1)]
    fs = [f(t) for t in ts]
    brackets = []
    for i in range(n):
        if (fs[i] > 0) != (fs[i + 1] > 0):
            brackets.append((ts[i], ts[i + 1], fs[i]))
    for i in range(1, n):
        a, m, b = fs[i - 1], fs[i], fs[i + 1]
        if (a > 0) != (m > 0) or (m > 0) != (b > 0) or abs(m) > 1.0:
            continue
        if m > 0 and m <= a and m <= b:
            te = golden(f, ts[i - 1], ts[i + 1], 1)
        elif m <= 0 and m >= a and m >= b:
            te = golden(f, ts[i - 1], ts[i + 1], -1)
        else:
            continue
        fe = f(te)
        if (fe > 0) != (m > 0):
            brackets.append((ts[i - 1], te, a))
            brackets.append((te, ts[i + 1], fe))
    out = []
    for a, b, fa in brackets:
        t = bisect(f, a, b, fa)
        if t0 <= t < t1:
            out.append((t, -1 if fa > 0 else 1))
    return sorted(out)


def extremes_near(f, t0, t1, within):
    """Every local extreme of f in t0..t1 whose value lies within `within`
    degrees of 0: (t, value)."""
    n = int(math.ceil((t1 - t0) / STEP))
    ts = [t0 + i * STEP for i in range(n + 1)]
    fs = [f(t) for t in ts]
    out = []
    for i in range(1, n):
        a, m, b = fs[i - 1], fs[i], fs[i + 1]
        if abs(m) > within + 1.0:
            continue
        if m <= a and m <= b and m < a:
            te = golden(f, ts[i - 1], ts[i + 1], 1)
        elif m >= a and m >= b and m > a:
            te = golden(f, ts[i - 1], ts[i + 1], -1)
        else:
            continue
        fe = f(te)
        if abs(fe) < within:
            out.append((te, fe))
    return out


def rate(f, t):
    """|df/dt| at t, degrees per minute."""
    h = 0.5 / 1440.0
    return abs(f(t + h) - f(t - h)) / 1.0


# The places of the year's sweep: name, latitude, east longitude, zone minutes.
PLACES = [
    ('Tromso', 69.65, 18.96, 60),
    ('Reykjavik', 64.15, -21.94, 0),
    ('Fairbanks', 64.84, -147.72, -540),
    ('Rothera', -67.57, -68.13, -180),
]
SWEEP_YEAR = 2024


def print_sweep():
    """Every crossing of the standard altitude in the year (with a day either
    side), and every extreme of the altitude within 0.05 deg of it."""
    print('// Generated by tools/testdata/horizon_references.py sweep (python3-ephem 4.1.4).')
    print('// {place, moon, kind, minutes, value}: minutes after %d-01-01 0h UT;' % SWEEP_YEAR)
    print('// kind R (rise) and S (set) with the rate of the altitude there, degrees a')
    print('// minute; kind E an extreme of the altitude within 0.05 deg of the standard')
    print('// altitude, with its distance from it (degrees, negative below).')
    y0 = ephem.Date('%d/1/1' % SWEEP_YEAR)
    y1 = ephem.Date('%d/1/1' % (SWEEP_YEAR + 1))
    for p, (name, lat, lon, zone) in enumerate(PLACES):
        for moon in (0, 1):
            f = altitude_function(lat, lon, moon)
            rows = [(t, 'R' if k > 0 else 'S', rate(f, t)) for t, k in crossings(f, y0 - 1, y1 + 1)]
            rows += [(t, 'E', v) for t, v in extremes_near(f, y0 - 1, y1 + 1, 0.05)]
            for t, k, v in sorted(rows):
                print("    {%d, %d, '%s', %.2f, %.4f}," % (p, moon, k, (t - y0) * 1440.0, v))


def hhmm(minutes):
    m = int(minutes + 0.5)
    return '%02d:%02d (%.1f)' % (m // 60, m % 60, minutes)


def print_day(label, lat, lon, zone, y, m, d):
    t = ephem.Date('%d/%d/%d' % (y, m, d)) - zone / 1440.0
    for moon in (False, True):
        f = altitude_function(lat, lon, moon)
        ev = crossings(f, t, t + 1)
        o = make_observer(lat, lon)
        body = ephem.Moon() if moon else ephem.Sun()
        parts = []
        for te, k in ev:
            o.date = te
            body.compute(o)
            parts.append('%s %s az %.1f' % ('rise' if k > 0 else 'set', hhmm((te - t) * 1440),
                                            math.degrees(body.az)))
        if not ev:
            parts.append('up all day' if f(t + 0.5) > 0 else 'down all day')
        print('%s %04d-%02d-%02d zone %+d min %s: %s' % (label, y, m, d, zone, 'Moon' if moon else 'Sun',
                                                       '; '.join(parts)))


def print_cases():
    tromso = (69.65, 18.96)
    for day, zone in [((2024, 5, 16), 120), ((2024, 5, 17), 120), ((2024, 5, 18), 120),
                      ((2024, 12, 18), 60), ((2024, 12, 19), 60), ((2024, 12, 20), 60),
                      ((2024, 6, 21), 120), ((2024, 12, 21), 60), ((2024, 7, 27), 120),
                      ((2024, 6, 3), 60), ((2024, 6, 15), 60)]:
        print_day('Tromso', tromso[0], tromso[1], zone, *day)
    for day in [(2022, 12, 25), (2024, 1, 12), (2025, 1, 1), (2025, 12, 22)]:
        print_day('Reykjavik', 64.15, -21.94, 0, *day)
    for day in [(2024, 1, 23), (2024, 6, 21)]:
        print_day('Rothera', -67.57, -68.13, -180, *day)


def print_crescent():
    """Sunset and moonset on the evenings that the crescent list missed, and
    the illuminated fraction at sunset from ephem's geocentric places (Meeus
    48.2 and 48.3 with the elongation and distances)."""
    for day in [(2022, 12, 25), (2024, 1, 12), (2025, 1, 1), (2025, 12, 22)]:
        t = ephem.Date('%d/%d/%d' % day)
        s = [te for te, k in crossings(altitude_function(64.15, -21.94, False), t, t + 1) if k < 0]
        m = [te for te, k in crossings(altitude_function(64.15, -21.94, True), t, t + 1) if k < 0]
        sun, moon = ephem.Sun(s[-1]), ephem.Moon(s[-1])
        psi = ephem.separation((sun.g_ra, sun.g_dec), (moon.g_ra, moon.g_dec))
        R, D = sun.earth_distance * 149597870.7, moon.earth_distance * 149597870.7
        i = math.atan2(R * math.sin(psi), D - R * math.cos(psi))
        print('%04d-%02d-%02d sunset %s moonset %s lag %.1f min, illumination %.4f%%' % (
            day + (hhmm((s[-1] - t) * 1440), hhmm((m[-1] - t) * 1440), (m[-1] - s[-1]) * 1440,
                   (1 + math.cos(i)) / 2 * 100)))


# ---- lunar eclipses seen from Reykjavik ----------------------------------------
# The contacts P1 and P4 from the shadow's geometry (Danjon's enlargement), as
# in lunar_references.py; the Moon's altitude through them as above.
def shadow_separation(t):
    s, m = ephem.Sun(t), ephem.Moon(t)
    anti = (s.g_ra + math.pi, -s.g_dec)
    sep = ephem.separation((m.g_ra, m.g_dec), anti)
    re, au = 6378.137, 149597870.7
    dm, ds = m.earth_distance * au, s.earth_distance * au
    pim, pis = math.asin(re / dm), math.asin(re / ds)
    ss, sm = math.asin(696000.0 / ds), math.asin(1737.4 / dm)
    return sep - (1.01 * pim + pis + ss) - sm


def print_eclipses():
    """Visible: the Moon's upper limb above the horizon from P1 to P4;
    Partially Visible: above it for part of the time; borderline when the
    Moon rises or sets within 3 minutes of P1 or P4."""
    places = {'Reykjavik': (64.15, -21.94, 0), 'Tromso': (69.65, 18.96, 60), 'Cairo': (30.0, 31.2, 120),
              'Honolulu': (21.31, -157.86, -600), 'Tokyo': (35.68, 139.69, 540)}
    for name, date in [('Reykjavik', '1903/4/12'), ('Reykjavik', '1996/4/4'), ('Reykjavik', '1909/6/4'),
                       ('Reykjavik', '1964/6/25'), ('Reykjavik', '1919/5/15'), ('Reykjavik', '2048/6/26'),
                       ('Reykjavik', '2095/6/17'), ('Tromso', '1909/11/27'), ('Tromso', '2018/7/27'),
                       ('Tromso', '2020/6/5'), ('Tromso', '2077/11/29'), ('Cairo', '1964/6/25'),
                       ('Honolulu', '1973/12/9'), ('Honolulu', '2043/9/18'), ('Honolulu', '2032/10/18'),
                       ('Tokyo', '2050/5/7')]:
        lat, lon, zone = places[name]
        f = altitude_function(lat, lon, True)
        t = ephem.next_full_moon(ephem.Date(date) - 2)
        tm = golden(shadow_separation, t - 0.3, t + 0.3, 1)
        p1 = bisect(shadow_separation, tm - 0.3, tm, shadow_separation(tm - 0.3))
        p4 = bisect(shadow_separation, tm, tm + 0.3, shadow_separation(tm))
        ev = crossings(f, p1 - 3 / 1440.0, p4 + 3 / 1440.0)
        inside = [x for x, k in ev if p1 <= x <= p4]
        up = f(p1) > 0
        vis = 'Visible' if up and not inside else 'Partially Visible' if up or inside else 'Not Visible'
        near = ['%s %s %+.0f s from P%d' % ('rises' if k > 0 else 'sets', ephem.Date(x),
                                            (x - (p1 if abs(x - p1) < abs(x - p4) else p4)) * 86400,
                                            1 if abs(x - p1) < abs(x - p4) else 4)
                for x, k in ev if abs(x - p1) < 3 / 1440.0 or abs(x - p4) < 3 / 1440.0]
        alts = [f(p1 + (p4 - p1) * i / 120) for i in range(121)]
        print('%s %s: P1 %s P4 %s UT, the Moon %.2f..%.2f deg above its rise altitude -> %s%s' % (
            name, date, ephem.Date(p1), ephem.Date(p4), min(alts), max(alts), vis,
            ' (borderline: %s)' % ', '.join(near) if near else ''))


# ---- lunar sunrise and sunset over a point -------------------------------------
# The Sun's selenographic colongitude c0 and latitude b0 from ephem's
# geocentric apparent places of the Sun and the Moon, with Meeus'
# (Astronomical Algorithms, 2nd ed.) ch. 53 heliocentric direction, optical
# libration (ch. 53) and physical libration (rho, sigma, tau series, ch. 53).
def sun_selenographic(jd_dublin):
    t = ephem.Date(jd_dublin)
    sun, moon = ephem.Sun(t), ephem.Moon(t)
    es = ephem.Ecliptic(sun, epoch=t)
    em = ephem.Ecliptic(moon, epoch=t)
    lam0, R = es.lon, sun.earth_distance
    lam, beta, delta = em.lon, em.lat, moon.earth_distance
    lamH = lam0 + math.pi + delta / R * math.cos(beta) * math.sin(lam0 - lam)
    betaH = delta / R * beta
    T = (ephem.julian_date(t) - 2451545.0) / 36525.0
    d2r = math.radians
    D = d2r(297.8501921 + 445267.1114034 * T - 0.0018819 * T * T + T ** 3 / 545868.0 - T ** 4 / 113065000.0)
    M = d2r(357.5291092 + 35999.0502909 * T - 0.0001536 * T * T + T ** 3 / 24490000.0)
    Mp = d2r(134.9633964 + 477198.8675055 * T + 0.0087414 * T * T + T ** 3 / 69699.0 - T ** 4 / 14712000.0)
    F = d2r(93.2720950 + 483202.0175233 * T - 0.0036539 * T * T - T ** 3 / 3526000.0 + T ** 4 / 863310000.0)
    Om = d2r(125.0445479 - 1934.1362891 * T + 0.0020754 * T * T + T ** 3 / 467441.0 - T ** 4 / 60616000.0)
    E = 1 - 0.002516 * T - 0.0000074 * T * T
    I = d2r(1.54242)
    # Nutation in longitude (Meeus ch. 22, the terms above 0.1").
    L0, Lm = d2r(280.4665 + 36000.7698 * T), d2r(218.3165 + 481267.8813 * T)
    dpsi = d2r((-17.20 * math.sin(Om) - 1.32 * math.sin(2 * L0) - 0.23 * math.sin(2 * Lm) +
                0.21 * math.sin(2 * Om)) / 3600.0)
    W = lamH - dpsi - Om
    A = math.atan2(math.sin(W) * math.cos(betaH) * math.cos(I) - math.sin(betaH) * math.sin(I),
                   math.cos(W) * math.cos(betaH))
    l1 = A - F
    b1 = math.asin(-math.sin(W) * math.cos(betaH) * math.sin(I) - math.sin(betaH) * math.cos(I))
    K1 = d2r(119.75 + 131.849 * T)
    K2 = d2r(72.56 + 20.186 * T)
    rho = (-0.02752 * math.cos(Mp) - 0.02245 * math.sin(F) + 0.00684 * math.cos(Mp - 2 * F) -
           0.00293 * math.cos(2 * F) - 0.00085 * math.cos(2 * F - 2 * D) - 0.00054 * math.cos(Mp - 2 * D) -
           0.00020 * math.sin(Mp + F) - 0.00020 * math.cos(Mp + 2 * F) - 0.00020 * math.cos(Mp - F) +
           0.00014 * math.cos(Mp + 2 * F - 2 * D))
    sigma = (-0.02816 * math.sin(Mp) + 0.02244 * math.cos(F) - 0.00682 * math.sin(Mp - 2 * F) -
             0.00279 * math.sin(2 * F) - 0.00083 * math.sin(2 * F - 2 * D) + 0.00069 * math.sin(Mp - 2 * D) +
             0.00040 * math.cos(Mp + F) - 0.00025 * math.sin(2 * Mp) - 0.00023 * math.sin(Mp + 2 * F) +
             0.00020 * math.cos(Mp - F) + 0.00019 * math.sin(Mp - F) + 0.00013 * math.sin(Mp + 2 * F - 2 * D) -
             0.00010 * math.cos(Mp - 3 * F))
    tau = (+0.02520 * E * math.sin(M) + 0.00473 * math.sin(2 * Mp - 2 * F) - 0.00467 * math.sin(Mp) +
           0.00396 * math.sin(K1) + 0.00276 * math.sin(2 * Mp - 2 * D) + 0.00196 * math.sin(Om) -
           0.00183 * math.cos(Mp - F) + 0.00115 * math.sin(Mp - 2 * D) - 0.00096 * math.sin(Mp - D) +
           0.00046 * math.sin(2 * F - 2 * D) - 0.00039 * math.sin(Mp - F) - 0.00032 * math.sin(Mp - M - D) +
           0.00027 * math.sin(2 * Mp - M - 2 * D) + 0.00023 * math.sin(K2) - 0.00014 * math.sin(2 * D) +
           0.00014 * math.cos(2 * Mp - 2 * F) - 0.00012 * math.sin(Mp - 2 * F) - 0.00012 * math.sin(2 * Mp) +
           0.00011 * math.sin(2 * Mp - 2 * M - 2 * D))
    l2 = d2r(-tau + (rho * math.cos(A) + sigma * math.sin(A)) * math.tan(b1))
    b2 = d2r(sigma * math.cos(A) - rho * math.sin(A))
    l0, b0 = math.degrees(l1 + l2), math.degrees(b1 + b2)
    c0 = (90.0 - l0) % 360.0
    return c0, b0


def sun_over_point(theta, eta):
    """The Sun's altitude over a selenographic point, degrees, at a JD."""
    se, ce = math.sin(math.radians(eta)), math.cos(math.radians(eta))

    def h(jd):
        c0, b0 = sun_selenographic(jd - 2415020.0)
        b = math.radians(b0)
        return math.degrees(math.asin(math.sin(b) * se + math.cos(b) * ce * math.sin(math.radians(c0 + theta))))
    return h


def next_terminator(theta, eta, start_jd, sunrise, step=0.25, limit=800.0):
    """The first sunrise (or sunset) over the point after start_jd (JD UT)."""
    h = sun_over_point(theta, eta)
    t, ht = start_jd, h(start_jd)
    while t < start_jd + limit:
        u, hu = t + step, h(t + step)
        if (ht > 0) != (hu > 0) and (hu > 0) == sunrise:
            return bisect(h, t, u, ht)
        t, ht = u, hu
    return None


def print_features():
    """{name, theta, eta, start, sunrise, its rate, sunset, its rate}: JD (UT)
    of the first sunrise and sunset after the start, and how fast the Sun's
    altitude over the point changes there, degrees a day."""
    points = [('Shackleton', 129.7834, -89.6673), ('89.99 N', 0.0, 89.99), ('north pole', 0.0, 90.0),
              ('south pole', 0.0, -90.0), ('Peary', 24.4024, 88.6251), ('Copernicus', -20.08, 9.62)]
    for start in ['2025/1/1', '2025/3/1', '2025/6/1']:
        s = ephem.julian_date(ephem.Date(start))
        for name, theta, eta in points:
            h = sun_over_point(theta, eta)
            r = next_terminator(theta, eta, s, True)
            z = next_terminator(theta, eta, s, False)
            rate = lambda t: abs(h(t + 0.01) - h(t - 0.01)) / 0.02
            print('    {"%s from %s", %.4f, %.4f, %.1f, %.5f, %.4f, %.5f, %.4f},  // %s, %s UT' % (
                name, start, theta, eta, s, r, rate(r), z, rate(z), ephem.Date(r - 2415020.0),
                ephem.Date(z - 2415020.0)))


# ---- the Moon's events at a local midnight --------------------------------------
# A dozen places, east and west, half-hour zones, high latitudes and the
# neighbourhood of the poles, over 30 years.
MIDNIGHT_PLACES = [
    ('Greenwich', 51.4769, 0.0, 0),
    ('60 N 10.7 E', 60.0, 10.7, 60),
    ('Tromso', 69.65, 18.96, 60),
    ('Longyearbyen', 78.22, 15.65, 60),
    ('Alert', 82.5, -62.3, -300),
    ('McMurdo', -77.85, 166.67, 720),
    ('Rothera', -67.57, -68.13, -180),
    ('Sydney', -33.87, 151.21, 600),
    ('New York', 40.7, -74.0, -300),
    ('Kolkata', 22.57, 88.36, 330),
    ("St John's", 47.56, -52.71, -210),
    ('Adelaide', -34.93, 138.6, 570),
    ('Honolulu', 21.3, -157.86, -600),
    ('Kiritimati', 1.87, -157.4, 840),
    ('0 N 0 E', 0.0, 0.0, 0),
]
MIDNIGHT_YEARS = (2000, 2030)
MIDNIGHT_REACH = 2.0 / 1440.0  # days either side of a midnight


def print_midnights():
    """Every rise, set and upper transit of the Moon within 2 minutes of a
    local midnight: the rise and set as crossings of the altitude (as the
    sweep), the transit as ephem's next_transit (topocentric)."""
    y0 = ephem.Date('%d/1/1' % MIDNIGHT_YEARS[0])
    days = int(ephem.Date('%d/1/1' % MIDNIGHT_YEARS[1]) - y0)
    print('// Generated by tools/testdata/horizon_references.py midnights (python3-ephem 4.1.4).')
    print('// {place, kind, minutes, rate}: the Moon\'s rises (R), sets (S) and upper')
    print('// transits (T) within 2 minutes of a local midnight of %d-%d; minutes after' % (
        MIDNIGHT_YEARS[0], MIDNIGHT_YEARS[1] - 1))
    print('// %d-01-01 0h UT; rate: how fast the altitude crosses, degrees a minute (0 for' % MIDNIGHT_YEARS[0])
    print('// a transit).')
    for p, (name, lat, lon, zone) in enumerate(MIDNIGHT_PLACES):
        f = altitude_function(lat, lon, True)
        o = make_observer(lat, lon)
        moon = ephem.Moon()
        for k in range(days + 1):
            mid = y0 + k - zone / 1440.0
            ts = [mid - MIDNIGHT_REACH, mid, mid + MIDNIGHT_REACH]
            fs = [f(t) for t in ts]
            rows = []
            for i in range(2):
                if (fs[i] > 0) != (fs[i + 1] > 0):
                    t = bisect(f, ts[i], ts[i + 1], fs[i])
                    rows.append((t, 'R' if fs[i + 1] > 0 else 'S', rate(f, t)))
            o.date = mid - MIDNIGHT_REACH
            t = float(o.next_transit(moon))
            if t < mid + MIDNIGHT_REACH:
                rows.append((t, 'T', 0.0))
            for t, kind, v in sorted(rows):
                print("    {%d, '%s', %.4f, %.4f}," % (p, kind, (t - y0) * 1440.0, v))


def engine_convention_function(lat, lon, moon, h0=None):
    """The geocentric altitude above the program's standard altitude, from
    ephem's apparent geocentric place and apparent sidereal time: the
    program's own convention, without the observer's parallax. For the Moon
    h0 is Meeus' 0.7275 pi - 0.5667 deg (pi: its horizontal parallax), which
    stands for its upper limb at -0:34 from the observer to a second or two;
    for the Sun the given h0 of its centre (its 8.8" parallax left out)."""
    body = ephem.Moon() if moon else ephem.Sun()
    o = ephem.Observer()
    o.lat, o.lon = '0', str(lon)
    phi = math.radians(lat)

    def f(t):
        body.compute(ephem.Date(t))
        o.date = ephem.Date(t)
        H = float(o.sidereal_time()) - float(body.g_ra)
        dec = float(body.g_dec)
        h = math.degrees(math.asin(math.sin(phi) * math.sin(dec) + math.cos(phi) * math.cos(dec) * math.cos(H)))
        if not moon:
            return h - h0
        parallax = math.degrees(math.asin(6378.14 / (body.earth_distance * 149597870.7)))
        return h - (0.7275 * parallax - 0.5667)
    return f


def sun_function(lat, lon, h0):
    """The Sun's topocentric altitude without refraction above h0 (its centre)."""
    o = make_observer(lat, lon)
    sun = ephem.Sun()

    def f(t):
        o.date = t
        sun.compute(o)
        return math.degrees(sun.alt) - h0
    return f


def print_midnight_cases():
    """The rises and sets near a midnight in riseset_test.cpp: local seconds
    after 23:59 of the first date, from the observer (the Moon's upper limb at
    -0:34, the Sun's centre at h0, both topocentric) and in the program's
    convention."""
    for name, lat, lon, zone, date, h0 in [('Greenwich Moon', 51.4769, 0.0, 0, '2022/12/29', None),
                                           ('Greenwich Moon', 51.4769, 0.0, 0, '2027/2/25', None),
                                           ('60 N 10.7 E Moon', 60.0, 10.7, 60, '2024/6/25', None),
                                           ('60 N 10.7 E Moon', 60.0, 10.7, 60, '2024/7/1', None),
                                           ('69 N 170 W Sun', 69.0, -170.0, -660, '2014/7/22', -0.8333),
                                           ('63 S 170 W Sun', -63.0, -170.0, -660, '2027/2/25', -18.0)]:
        moon = h0 is None
        mid = ephem.Date(date) + 1 - zone / 1440.0
        out = []
        for f in (altitude_function(lat, lon, True) if moon else sun_function(lat, lon, h0),
                  engine_convention_function(lat, lon, moon, h0)):
            a, b = mid - 3 / 1440.0, mid + 3 / 1440.0
            t = bisect(f, a, b, f(a))
            out.append((t - mid) * 86400.0 + 60.0)
        print('%s %s: %.2f s (observer), %.2f s (program convention) after 23:59' % (name, date, out[0], out[1]))

if __name__ == '__main__':
    what = sys.argv[1] if len(sys.argv) > 1 else ''
    if what == 'sweep':
        print_sweep()
    elif what == 'cases':
        print_cases()
    elif what == 'crescent':
        print_crescent()
    elif what == 'eclipses':
        print_eclipses()
    elif what == 'features':
        print_features()
    elif what == 'midnights':
        print_midnights()
    elif what == 'midnight-cases':
        print_midnight_cases()
    else:
        sys.exit('horizon_references.py sweep|cases|crescent|eclipses|features|midnights|midnight-cases')
