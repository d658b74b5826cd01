#!/usr/bin/python3
# Reference values of the date-range lists' tests, computed once with
# python3-ephem (Debian's package, 4.1.4) and kept as data in the tests:
#
#   lunar_references.py eclipses 2000 2012   # eclipsereport_test.cpp
#   lunar_references.py diagrams             # eclipsedetails_test.cpp
#   lunar_references.py apsides 2023 2025    # apoperigee_test.cpp
#   lunar_references.py illumination         # meteors_test.cpp
import math
import sys

import ephem

RE = 6378.137          # Earth's equatorial radius, km
AU = 149597870.7       # km


# ---- lunar eclipses ----------------------------------------------------------
# Geocentric apparent places of the Sun and the Moon; the shadow's radii after
# Danjon (the Moon's parallax enlarged by 1%): penumbra 1.01 pi_moon + pi_sun +
# s_sun, umbra 1.01 pi_moon + pi_sun - s_sun.
def shadow(t):
    s = ephem.Sun(t)
    m = ephem.Moon(t)
    ra, dec = s.g_ra + math.pi, -s.g_dec   # the antisolar point
    sep = ephem.separation((m.g_ra, m.g_dec), (ra, dec))
    dm, ds = m.earth_distance * AU, s.earth_distance * AU
    pim, pis = math.asin(RE / dm), math.asin(RE / ds)
    ss, sm = math.asin(696000.0 / ds), math.asin(1737.4 / dm)
    pen, umb = 1.01 * pim + pis + ss, 1.01 * pim + pis - ss
    sign = 1 if m.g_dec > dec else -1       # gamma > 0: the Moon north of the axis
    return sep, pen, umb, sm, dm, sign


def golden(f, a, b, tol=1e-7):
    g = (math.sqrt(5) - 1) / 2
    c, d = b - g * (b - a), a + g * (b - a)
    while abs(b - a) > tol:
        if f(c) < f(d):
            b = d
        else:
            a = c
        c, d = b - g * (b - a), a + g * (b - a)
    return (a + b) / 2


def bisect(f, a, b, tol=1e-7):
    fa = f(a)
    while b - a > tol:
        c = (a + b) / 2
        fc = f(c)
        if (fc > 0) == (fa > 0):
            a, fa = c, fc
        else:
            b = c
    return (a + b) / 2


def eclipses(y0, y1):
    out = []
    t = ephem.next_full_moon(ephem.Date('%d/1/1' % y0) - 2)
    end = ephem.Date('%d/1/1' % (y1 + 1)) + 2
    while t < end:
        tm = golden(lambda x: shadow(x)[0], t - 0.3, t + 0.3)   # greatest eclipse
        sep, pen, umb, sm, dm, sign = shadow(tm)
        pmag, umag = (pen + sm - sep) / (2 * sm), (umb + sm - sep) / (2 * sm)
        if pmag > 0:
            outside = lambda x: shadow(x)[0] - shadow(x)[1] - shadow(x)[3]
            p1 = bisect(outside, tm - 0.3, tm)
            p4 = bisect(lambda x: -outside(x), tm, tm + 0.3)
            out.append(dict(t=tm, typ=3 if umag >= 1 else 2 if umag > 0 else 1, pmag=pmag, umag=umag,
                            p1=p1, p4=p4, gamma=sign * sep * dm / RE, rho=pen * dm / RE, sigma=umb * dm / RE))
        t = ephem.next_full_moon(t + 1)
    return out


# The Moon's topocentric altitude (no refraction), less 0.125 deg for its rise
# and set, from P1 to P4: V up throughout, N down throughout, P one crossing;
# '?' when it rises or sets within 15 minutes of P1 or P4.
def visibility(lat, lon, p1, p4):
    o = ephem.Observer()
    o.lat, o.lon, o.elevation, o.pressure = str(lat), str(lon), 0, 0

    def alt(t):
        o.date = t
        return math.degrees(ephem.Moon(o).alt) - 0.125
    for edge in (p1, p4):
        for dt in (-15, -5, 5, 15):
            if (alt(edge + dt / 1440.0) > 0) != (alt(edge) > 0):
                return '?'
    alts = [alt(p1 + (p4 - p1) * i / 60) for i in range(61)]
    if min(alts) > 1:
        return 'V'
    if max(alts) < -1:
        return 'N'
    changes = sum(1 for a, b in zip(alts, alts[1:]) if (a > 0) != (b > 0))
    return 'P' if changes == 1 else '?'


def print_eclipses(y0, y1):
    for e in eclipses(y0, y1):
        y, mo, d, h, mi, s = ephem.Date(e['t']).tuple()
        print("    {%d, %d, %d, %d, %.1f, '%s', '%s'},  // pmag %.3f umag %.3f" % (
            y, mo, d, e['typ'], (h * 3600 + mi * 60 + s) / 60.0,
            visibility(51.5, -0.1, e['p1'], e['p4']), visibility(-33.87, 151.21, e['p1'], e['p4']),
            e['pmag'], e['umag']))


# The shadow diagram's numbers: gamma, the radii, and the slope d(beta)/d(lambda)
# of the Moon's path from its ecliptic places of date at P1 and P4.
def print_diagrams():
    def ecliptic(t):
        e = ephem.Ecliptic(ephem.Moon(t), epoch=t)
        return e.lon, e.lat
    for (y, m) in [(2000, 1), (2001, 7), (2002, 11), (1820, 9), (2192, 9)]:
        for e in eclipses(y, y):
            if ephem.Date(e['t']).tuple()[1] != m:
                continue
            l1, b1 = ecliptic(e['p1'])
            l4, b4 = ecliptic(e['p4'])
            dl = (l4 - l1 + math.pi) % (2 * math.pi) - math.pi
            print('    {%d, %d, %.4f, %.4f, %.4f, %.5f},  // P1 %.3f deg, P4 %.3f deg' % (
                y, m, e['gamma'], e['rho'], e['sigma'], (b4 - b1) / dl, math.degrees(l1), math.degrees(l4)))


# ---- perigee and apogee ------------------------------------------------------
# Extremes of the geocentric Earth-Moon centre distance. ephem keeps the
# distance in single precision (steps of about 0.2 km): a quartic is fitted by
# least squares to the distances every 15 minutes over +/- 18 hours round the
# hourly extreme, and its extreme taken.
def dist(t):
    return ephem.Moon(t).earth_distance * AU


def solve(A, b):
    n = len(b)
    for i in range(n):
        p = max(range(i, n), key=lambda r: abs(A[r][i]))
        A[i], A[p], b[i], b[p] = A[p], A[i], b[p], b[i]
        for r in range(i + 1, n):
            f = A[r][i] / A[i][i]
            for c in range(i, n):
                A[r][c] -= f * A[i][c]
            b[r] -= f * b[i]
    x = [0.0] * n
    for i in reversed(range(n)):
        x[i] = (b[i] - sum(A[i][c] * x[c] for c in range(i + 1, n))) / A[i][i]
    return x


def refine(tc, deg=4):
    xs = [k / 96.0 for k in range(-72, 73)]
    ys = [dist(tc + x) for x in xs]
    A = [[sum(x ** (i + j) for x in xs) for j in range(deg + 1)] for i in range(deg + 1)]
    c = solve(A, [sum(y * x ** i for x, y in zip(xs, ys)) for i in range(deg + 1)])
    x = 0.0
    for _ in range(50):
        d1 = sum(i * c[i] * x ** (i - 1) for i in range(1, deg + 1))
        d2 = sum(i * (i - 1) * c[i] * x ** (i - 2) for i in range(2, deg + 1))
        x -= d1 / d2
    return tc + x


def print_apsides(y0, y1):
    t0, t1 = ephem.Date('%d/1/1' % y0), ephem.Date('%d/1/1' % (y1 + 1))
    step = 1 / 24.0
    t = t0 - step
    prev2, prev1 = dist(t - step), dist(t)
    while t < t1 + step:
        cur = dist(t + step)
        kind = 'P' if prev1 < prev2 and prev1 <= cur else 'A' if prev1 > prev2 and prev1 >= cur else None
        if kind:
            tm = refine(t)
            if t0 <= tm < t1:
                y, mo, d, h, mi, s = ephem.Date(tm).tuple()
                print("    {'%s', %.5f, %.1f},  // %04d-%02d-%02d %02d:%02d UT" % (
                    kind, ephem.julian_date(ephem.Date(tm)), dist(tm), y, mo, d, h, mi))
        prev2, prev1 = prev1, cur
        t += step


# ---- illumination ------------------------------------------------------------
def print_illumination():
    for d in ['2024/1/4', '2024/4/23', '2024/5/6', '2024/7/30', '2024/7/31', '2024/8/13', '2024/10/9',
              '2024/10/22', '2024/10/11', '2024/11/13', '2024/11/18', '2024/12/14', '2024/12/23', '2025/1/1',
              '2024/6/10', '2024/8/12 23:00']:
        print(d, '%.2f' % (ephem.Moon(ephem.Date(d)).moon_phase * 100))


if __name__ == '__main__':
    what = sys.argv[1] if len(sys.argv) > 1 else ''
    if what == 'eclipses':
        print_eclipses(int(sys.argv[2]), int(sys.argv[3]))
    elif what == 'diagrams':
        print_diagrams()
    elif what == 'apsides':
        print_apsides(int(sys.argv[2]), int(sys.argv[3]))
    elif what == 'illumination':
        print_illumination()
    else:
        sys.exit(__doc__ or 'lunar_references.py eclipses|diagrams|apsides|illumination')
