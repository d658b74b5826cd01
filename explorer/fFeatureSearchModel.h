#pragma once
// The feature search as plain functions: the bounds the criteria boxes
// give, and the statement that finds the features of the ticked types
// within them. Every value is bound; the types go in as "IN (?, ...)".
#include "Database.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <vector>

// The degrees, minutes and seconds boxes of one bound and its direction
// panel ("North"/"South" or "East"/"West").
struct SearchBoxesRec {
    QString Degrees, Minutes, Seconds;
    QString Direction;
};

// A latitude or longitude bound: given when the three boxes joined and
// trimmed are not empty; then an empty degrees box is filled with "000" cut
// to degreesWidth characters ("00" for a latitude, "000" for a longitude),
// empty minutes and seconds with "00" (the boxes show what was filled in),
// and the value is degrees + minutes / 60 + seconds / 3600, negative for
// "South" and "West". Nothing for a bound that is not given.
std::optional<double> SearchBound(SearchBoxesRec& boxes, int degreesWidth);

// A diameter box's number (km), or nothing when the trimmed box is empty
// or holds no number.
std::optional<double> SearchDiameter(const QString& box);

struct FeatureSearchCriteriaRec {
    QStringList Types;  // the ticked feature types
    std::optional<double> LatitudeFrom, LatitudeTo, LongitudeFrom, LongitudeTo;  // degrees
    std::optional<double> DiameterFrom, DiameterTo;                               // km
    bool UseExtendedData = false;
};
// From and To exchanged where both are given and From is the greater.
void OrderSearchBounds(FeatureSearchCriteriaRec& c);

struct SearchStatementRec {
    QString Sql;
    QVariantList Values;
};
// The statement of a search: the 16 columns of a feature list row of the
// features of the ticked types (never the whole-Moon rows or the atlas
// charts), within every given bound, of the extended set only when it is
// used, by name. Empty Sql when no type is ticked (the result is empty).
SearchStatementRec FeatureSearchStatement(const FeatureSearchCriteriaRec& c);
// Runs the search into rows (16 texts each); false on a failure
// (conn.lastError()), the rows read before it kept.
bool ReadFeatureSearch(FeaturesConnection& conn, const FeatureSearchCriteriaRec& c, std::vector<QStringList>& rows);

// Where the texts of a result row stand, in pixels from the list's left
// before its horizontal scroll: the picture and notes marks, the type, the
// name, the latitude's degrees, minutes, seconds and direction, the
// longitude's degrees (ending at LongDegRight, the degree sign there), its
// minutes, seconds and direction, the diameter (ending at DiameterRight,
// " km" there) and the comment. The longest type, the longest name and a
// four-figure diameter each end clear of the next text.
struct SearchResultColumnsRec {
    int Pictures = 3, Notes = 18, Type = 30, Name = 110;
    int LatDeg = 280, LatMin = 300, LatSec = 318, LatDir = 338;
    int LongDegRight = 380, LongMin = 388, LongSec = 406, LongDir = 426;
    int DiameterRight = 484, Comment = 524;
};
inline constexpr SearchResultColumnsRec kSearchResultColumns{};
// The pixels a result's name may take: up to 8 short of the latitude (a
// longer name, such as a user's feature's, is cut with an ellipsis).
inline constexpr int kSearchResultNameWidth = kSearchResultColumns.LatDeg - kSearchResultColumns.Name - 8;
