#pragma once
// The features database as the feature list windows read it: the rows of
// one feature type, where a row's texts stand in a list picture, the
// addresses of the outside photo-archive searches, and the next lunar
// sunrise and sunset over every feature of a type.
//
// Plain functions over an open FeaturesConnection; no widgets.
#include "Database.h"
#include "fDates.h"
#include "fRiseSet.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// ---- the rows of a feature type --------------------------------------------

// The texts of a features list row, in this order.
enum FeatureListColumn : int {
    flName, flLatDeg, flLatMin, flLatSec, flLatDir, flLongDeg, flLongMin, flLongSec, flLongDir,
    flDiameter, flType, flComment,
    kFeatureListColumnCount
};

// The type name of the atlas chart rows, which are listed without place or size.
inline const QString kRuklChartType = QStringLiteral("R\u00fckl Chart");
// The type name of the user's own features.
inline const QString kLunarPropertyType = QStringLiteral("Lunar Property");
inline const QString kLunar100Type = QStringLiteral("Lunar 100");

// A diameter (km) as the lists show it: to a tenth of a kilometre, without
// a trailing ".0" ("93", "12.5"); the catalogue keeps more decimals than a
// list column has room for.
QString DiameterText(const QVariant& km);

// The features of one type as a list shows them, sorted by their sort name
// (alphaname), each row as kFeatureListColumnCount texts with the comment
// descrambled; rows of the extended set only when useExtended. Opening
// reads only the order; a row's texts are read when it is first asked for,
// together with the rows after it up to a list's page, so that a list of
// thousands of features opens at once and holds only what has been shown.
//
//   FeatureListRows rows;
//   if (!rows.Open(conn, "Craters", true)) ShowDatabaseError(this, conn.lastError());
//   const QStringList& first = rows.Row(0);
class FeatureListRows {
public:
    FeatureListRows() = default;
    // Rows read whole elsewhere (the classic edition's feature files).
    explicit FeatureListRows(std::vector<QStringList> rows);

    // Reads the order of one type's features; false, with no rows, on a
    // failure (conn.lastError()). The connection must stay open as long as
    // rows are asked for.
    bool Open(FeaturesConnection& conn, const QString& type, bool useExtended);

    int Count() const { return static_cast<int>(rows_.size()); }
    // An entry's texts: empty outside the list, for a feature deleted since
    // the list was opened, and for one that could not be read (TakeError
    // then says why).
    const QStringList& Row(int entry);
    // Why rows asked for could not be read: each different failure since
    // the last call, one a call, oldest first; nothing when all could.
    std::optional<DatabaseError> TakeError();

private:
    void ReadFrom(int entry);
    bool ReadEntries(const std::vector<int>& entries);
    void Failed(const DatabaseError& e);

    FeaturesConnection* conn_ = nullptr;
    QString type_;
    std::vector<qint64> ids_;  // each entry's row id (none for rows given whole)
    std::vector<QStringList> rows_;
    std::vector<bool> read_;
    std::vector<DatabaseError> errors_;  // different failures not taken yet
};

// A text of a list row as drawn: its left edge at X, or, when RightEdge, its
// right edge at X.
struct RowTextRec {
    int X = 0;
    bool RightEdge = false;
    QString Text;
    QColor Colour;
    int MaxWidth = 0;  // pixels the text may take, cut with an ellipsis beyond (0: no limit)
};

// The pixels a row's name may take: from h + 10 to 8 short of the
// latitude's degrees at h + 190.
inline constexpr int kFeatureRowNameWidth = 172;

// Where the texts of a feature row stand (x relative to the list picture,
// shifted by h, the negative horizontal scroll): the name at h + 10, at
// most kFeatureRowNameWidth wide; unless
// the row is an atlas chart, the latitude (degrees at h + 190, minutes at
// 210, seconds at 228, direction at 248), the longitude (degrees ending at
// h + 295, minutes at 302, seconds at 320, direction at 340) and the
// diameter's number ending at h + 391 followed by " km" (a four-figure
// diameter clear of the longitude's direction); the comment (the
// row's text number commentColumn) at h + 415. Colours: name
// RGB(255,255,176), place RGB(255,255,230), diameter white, comment
// RGB(0,245,255). With chartsWithoutPlace false every row shows its place.
// A row without texts (a feature deleted since its list opened, one that
// could not be read) shows nothing.
std::vector<RowTextRec> FeatureRowTexts(const QStringList& cells, int commentColumn, int h,
                                        bool chartsWithoutPlace = true);

// ---- photo-archive searches -------------------------------------------------

// The outside lunar photo archive whose search service the feature windows open.
inline const QString kPhotoArchiveHost = QStringLiteral("https://www.lpi.usra.edu");

// The archive's search for a feature name: its name-search page with the
// name percent-encoded (UTF-8) and "%7C0" after it.
QString PhotoArchiveNameSearch(const QString& name);
// The archive's search of the box 0.25 degrees around a place (decimal
// degrees, north and east positive), its four bounds as C-locale numbers of
// at most 15 significant digits joined by "%7C", then "%7C0".
QString PhotoArchiveAreaSearch(double latitude, double longitude);
// The name the archive knows a feature by: a "Lunar 100" entry's name
// without its number ("003 Mare Crisium": "Mare Crisium"), any other name
// as it is.
QString PhotoArchiveFeatureName(const QString& type, const QString& name);
// The feature menu's address for a feature: the area search for the user's
// own features (which the archive cannot know by name), else the name
// search for PhotoArchiveFeatureName.
QString FeatureWebAddress(const QString& type, const QString& name, double latitude, double longitude);

// Opens an http or https address in the user's browser (Services().OpenUrl);
// any other address is not opened and gives false.
bool OpenWebAddress(const QString& url);

// ---- lunar sunrise and sunset over the features of a type -------------------

// The start of the rise and set table: the selected local date and time
// with the day set to 1, its Julian Day worked out again.
DateTimeRec RiseSetStartDate(const DateTimeRec& selected);

struct FeaturePlaceRec {
    QString Name;
    double Latitude = 0.0;   // degrees, north positive
    double Longitude = 0.0;  // degrees, east positive
};

// Name, latitude and longitude of the features of a type, sorted by their
// sort name; extended rows only when useExtended. Appends; false on a failure.
bool ReadFeaturePlaces(FeaturesConnection& conn, const QString& type, bool useExtended,
                       std::vector<FeaturePlaceRec>& places);

// The Sun's selenographic place over the months round a date, sampled from
// the ephemeris every 3 hours as the search asks for it and interpolated
// (cubic, four samples) in between: the rise and set search over thousands
// of features then costs a few hundred ephemeris evaluations instead of
// one per step. Interpolation error below 1e-5 degree; outside the table
// the ephemeris is used directly.
//
// One table serves any number of threads at once: each sample is worked out
// by the first thread that needs it and then read by all (two threads that
// ask for it together may both work it out; they get the same value), so
// every answer is the same whichever thread asks, and in whatever order.
class SunSelenographicTable : public SunSelenographicSource {
public:
    explicit SunSelenographicTable(double centreJD);
    SunSelenographicTable(const SunSelenographicTable&) = delete;
    SunSelenographicTable& operator=(const SunSelenographicTable&) = delete;

    SunSelenographicRec At(double jd) override;
    int Samples() const { return samples_.load(std::memory_order_relaxed); }  // samples worked out

    // Sample i is the ephemeris at Origin() + i kStepDays, i = 0..kCount-1
    // (256 days, a quarter of them before the centre's day).
    static constexpr double kStepDays = 0.125;
    static constexpr int kCount = 2048;
    double Origin() const { return origin_; }

private:
    enum : std::uint8_t { kEmpty, kBusy, kReady };
    SunSelenographicRec Sample(int i);

    double origin_;
    std::unique_ptr<SunSelenographicRec[]> values_;
    std::unique_ptr<std::atomic<std::uint8_t>[]> state_;
    std::atomic<int> samples_{0};
};

inline const QString kNoEventText = QStringLiteral("*****");

// The first lunar sunrise and the first lunar sunset over a place: local
// dates and times (JD local), all zero for an event the search gave up on.
struct FeatureSunEventsRec {
    bool SunriseFound = false, SunsetFound = false;
    DateTimeRec Sunrise{}, Sunset{};
};

// The first lunar sunrise and the first lunar sunset over each place after
// the start (a local date and time, normally RiseSetStartDate), in local
// time of the observer's zone. progress (when given) is told every few
// rows how many are done.
std::vector<FeatureSunEventsRec> FeatureRiseSetEvents(const std::vector<FeaturePlaceRec>& places,
                                                      const DateTimeRec& start,
                                                      const std::function<void(int done)>& progress = {});

// One row of the rise and set table: the texts of FormatDateTimeText, or
// kNoEventText when the search gave up.
struct FeatureRiseSetRec {
    QString Name, Sunrise, Sunset;
    // The events as local dates and times (JD local); all zero when the
    // search gave up.
    DateTimeRec SunriseTime{}, SunsetTime{};
};

// A place's row from its events.
FeatureRiseSetRec FeatureRiseSetRow(const FeaturePlaceRec& place, const FeatureSunEventsRec& events);

// FeatureRiseSetEvents with every row's texts.
std::vector<FeatureRiseSetRec> FeatureRiseSetRows(const std::vector<FeaturePlaceRec>& places,
                                                  const DateTimeRec& start,
                                                  const std::function<void(int done)>& progress = {});

// A time text as the rise and set list shows it: its first 5 characters
// (hours and minutes) and its characters from the 9th on (the two blanks
// and the date); kNoEventText unchanged.
QString RiseSetShownText(const QString& text);

// The texts of a rise and set list row, in this order.
enum RiseSetColumn : int { rsName, rsSunrise, rsSunset, rsSunriseShown, rsSunsetShown, kRiseSetColumnCount };

// The rise and set table as its window lists it: every place's events,
// worked out at once, and each row's texts (RiseSetColumn) made when the
// row is first asked for, so that a table of thousands of features is
// shown without making texts for rows nobody scrolls to.
class RiseSetListRows {
public:
    RiseSetListRows() = default;
    // places and events side by side.
    RiseSetListRows(std::vector<FeaturePlaceRec> places, std::vector<FeatureSunEventsRec> events);

    int Count() const { return static_cast<int>(rows_.size()); }
    // An entry's texts; empty outside the table.
    const QStringList& Row(int entry);

private:
    std::vector<FeaturePlaceRec> places_;
    std::vector<FeatureSunEventsRec> events_;
    std::vector<QStringList> rows_;  // empty until asked for
};

// The pixels a rise and set row's name may take (8 short of the sunrise).
inline constexpr int kRiseSetNameWidth = 232;

// Where the texts of a rise and set row stand in the list picture: the
// name at 10 (at most kRiseSetNameWidth wide) in RGB(255,255,176), the
// sunrise as shown at 250 in RGB(0,255,255), the sunset as shown at 430 in
// white. A row without texts shows nothing.
std::vector<RowTextRec> RiseSetRowTexts(const QStringList& cells);
