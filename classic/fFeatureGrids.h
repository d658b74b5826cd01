#pragma once
// Feature lists of the classic edition: a set's data file loaded into a
// window's hidden grid, one row per feature.
//
// Grid row of a feature (kFeatureGridColumns columns): 0 name; 1 latitude
// degrees, 2 minutes, 3 seconds, 4 direction; 5 to 8 the same for the
// longitude; 9 the diameter (FeatureDiameterText); 10 the comment. The
// explorer's lists add column 11, the set name. A grid always ends with one
// empty row, so RowCount is the number of features + 1.
#include "Controls.h"
#include "fFeatureFiles.h"

#include <QString>
#include <QStringList>

#include <vector>

inline constexpr int kFeatureGridColumns = 11;
inline constexpr int kFirstPlaceLunar100 = 3;

// The diameter as general decimal text: at most 15 significant digits,
// trailing zeros dropped, fixed-point from 0.00001 up to 15 whole digits and
// "1.5E-6" / "1E15" beyond; DecimalPoint is the user's decimal separator.
QString FeatureDiameterText(double Km, const QString& DecimalPoint);

// The feature's 11 grid texts.
QStringList FeatureGridTexts(const FeatureFileRec& Record, const QString& DecimalPoint);

// Writes the feature's 11 columns into row RowCount - 1 and adds one row.
// The grid gets 11 columns when it has fewer. The diameter uses the decimal
// separator of Services().Locale().
void AddFeatureGridRow(TStringGrid& Grid, const FeatureFileRec& Record);

// Fills Grid from the file of the set SetName (cut to kFeatureSetNameChars
// characters) in AppDir/Data: RowCount 1 with an empty row, then one row per
// record in file order. For the rise and set window (CallingForm
// "Features") the "Lunar 100" entries that are no place on the Moon are
// left out: those numbered below kFirstPlaceLunar100 (the whole Moon and
// earthshine; the shipped list numbers its first place, Mare Crisium, 003).
// An entry whose first three characters are not a number is listed. A
// missing file gives an empty grid. The result tells whether the file was damaged or refused
// (FeatureFileLoadText gives the line for the user).
FeatureFileLoad LoadFeatureDataFile(TStringGrid& Grid, const QString& SetName, const QString& CallingForm,
                                    const QString& AppDir);

// Tells the user, in one warning box, of the feature files that were
// damaged or could not be read (FeatureFileLoadText lines).
void ReportFeatureFileProblems(const QStringList& Lines);

// A window's report of its loads: the box of a damaged or unreadable set
// once, and again only when what is wrong changes (a window that reads its
// set at every activation would otherwise show the box again and again).
class FeatureFileReport {
public:
    void Tell(const QString& SetName, const FeatureFileLoad& Load);

private:
    QString last_;
};

// The rows of a grid (its last, empty row left out).
std::vector<QStringList> FeatureGridRows(const TStringGrid& Grid);
// The signed decimal angle of a grid row's degrees, minutes, seconds and
// direction (columns First to First + 3), negative for "S" and "W"; texts
// that are no numbers count 0.
double FeatureGridAngle(const TStringGrid& Grid, int Row, int First);
