#include "fMoonCalcs.h"

double JulianCenturies(double jd) { return (jd - 2451545.0) / 36525.0; }
double JulianDayOfNewYear(std::uint16_t year) {
    DateTimeRec r;
    r.Day = 1; r.Month = 1; r.Year = year;
    return JulianDayFromDate(r);
}
double SiderealTimeAt0h(double) { return 0.0; }
NutationRec Nutation(double) { return {}; }
double TrueObliquity(double, NutationRec& n) { n = {}; return 0.0; }
EquatorialRec EclipticToEquatorial(double, double, double) { return {}; }
void SunPositionCalcs(SunDataRec& sun, double) { sun = {}; }
void CalculateMoonData(MoonDataRec&, SunDataRec& sun, double) { sun = {}; }
