#include "fFeaturePanel.h"

#include "fDates.h"

// ---- the terminator band ---------------------------------------------------

double TerminatorLongitude(const MoonDataRec& moon) {
    const double si = SignOf(moon.BrightLimbAngle - 180.0) * moon.PhaseAngle;
    return si >= 0.0 ? si - 90.0 : si + 90.0;
}

double FeatureRadiusDegrees(double diameterKm) { return diameterKm / 2.0 * (360.0 / kMoonCircumferenceKm); }

TerminatorBandRec TerminatorBand(const MoonDataRec& moon, bool useExtended) {
    return {TerminatorLongitude(moon), moon.TopoLibrationLong, useExtended};
}

QString TerminatorBandCondition() {
    return QStringLiteral(
        "longitude - ? - diameter / 2.0 * ? <= ? AND ? <= longitude - ? + diameter / 2.0 * ?"
        " AND substr(name, 1, 4) NOT IN (?, ?) AND (? <> 0 OR extendeddata = 0)");
}

QVariantList TerminatorBandValues(const TerminatorBandRec& band) {
    const double k = 360.0 / kMoonCircumferenceKm;
    return {band.L, k, band.T, band.T, band.L, k, QStringLiteral("001 "), QStringLiteral("002 "),
            band.UseExtended ? 1 : 0};
}
