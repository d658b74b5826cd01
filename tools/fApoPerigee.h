#pragma once
// The apogee and perigee lists ("Apogee & Perigee"): the Moon's perigees and
// apogees of a range of years side by side, each with its local time and
// date and its distance; a heading click sorts a list by date or by
// distance, a double click hands an event to the main window.
//
// ApsidesBetween computes the rows and SortApsisRows orders them; the
// window only draws them.
#include "fEclipseReport.h"  // SummerTimeAt

#include <QString>

#include <vector>

// One perigee or apogee.
struct ApsisRowRec {
    QString DateText;      // "hh:mm  dd Mon yyyy", local time of that date
    QString DistanceText;  // whole kilometres and " km  "
    double JD = 0.0;       // local Julian Day of that date's clock (+30 s, so the cut
                           // minutes of the text are rounded ones)
    double DistanceKm = 0.0;  // Earth-Moon distance, km, unrounded
    int DSTMinutes = 0;       // the summer time of that date in JD and DateText
};

struct ApsisListsRec {
    std::vector<ApsisRowRec> Perigees;
    std::vector<ApsisRowRec> Apogees;
};

// Every perigee and apogee whose local time falls between 1 January of
// fromYear 0:00 and the end of toYear, each exactly once, in time order:
// every query starts where the previous event left off. Years outside
// 1..9999 have none; toYear < fromYear gives empty lists. Local times are
// those of the observer's zone (Observer.TZMinutes) with the summer time
// that summerTime gives for each event.
ApsisListsRec ApsidesBetween(int fromYear, int toYear, const SummerTimeAt& summerTime);

enum class ApsisSortKey { Date, Distance };

// Sorts rows ascending by their Julian Day or their distance (numbers, not
// texts); rows with equal keys keep their order.
void SortApsisRows(std::vector<ApsisRowRec>& rows, ApsisSortKey key);

// The Julian Day as the hidden grid keeps it: decimal text with a point,
// whatever the locale.
QString ApsisJulianDayText(double jd);
