#pragma once
// The explorer's feature list panel as plain functions: the features on
// the terminator, the lists of a feature set, the feature under a point of
// the map and the texts the panel draws. No widgets here: TLunarExplorer
// (fGlobe.h) fills its grid and draws from what these give.
#include "Database.h"
#include "fMoonCalcs.h"

#include <QString>
#include <QVariantList>

// ---- the terminator band ---------------------------------------------------

// The terminator's longitude T on the disc as the Earth sees it (degrees):
// T = s i - 90 when s i >= 0, else s i + 90, with i the phase angle and
// s = SignOf(chi - 180) from the bright limb's position angle chi; the
// morning terminator of a waxing Moon, the evening one of a waning Moon.
double TerminatorLongitude(const MoonDataRec& moon);
// A feature's radius in degrees of selenographic arc on a Moon of
// kMoonCircumferenceKm: diameter / 2 x 360 / 10920.
double FeatureRadiusDegrees(double diameterKm);

// The band of features on the terminator: those whose box of half-width r
// (FeatureRadiusDegrees) about longitude - L holds T, where L is the
// topocentric libration in longitude; the whole-Moon rows ("001 Moon",
// "002 Earthshine") left out, the extended set only when useExtended.
struct TerminatorBandRec {
    double T = 0.0;  // TerminatorLongitude
    double L = 0.0;  // topocentric libration in longitude, degrees
    bool UseExtended = false;
};
TerminatorBandRec TerminatorBand(const MoonDataRec& moon, bool useExtended);
// The band as an SQL condition on table features and its values, in order.
QString TerminatorBandCondition();
QVariantList TerminatorBandValues(const TerminatorBandRec& band);
