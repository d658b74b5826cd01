#pragma once
// The explorer's feature list panel as plain functions: the features on
// the terminator, the lists of a feature set, the feature under a point of
// the map and the texts the panel draws. No widgets here: TLunarExplorer
// (fGlobe.h) fills its grid and draws from what these give.
#include "Canvas.h"
#include "Controls.h"
#include "Database.h"
#include "fDates.h"
#include "fGlobeView.h"
#include "fMoonCalcs.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

// ---- the terminator band ---------------------------------------------------

// The terminator's longitude T on the disc as the Earth sees it (degrees):
// T = s i - 90 when s i >= 0, else s i + 90, with i the phase angle and
// s = SignOf(chi - 180) from the bright limb's position angle chi; the
// morning terminator of a waxing Moon, the evening one of a waning Moon.
double TerminatorLongitude(const MoonDataRec& moon);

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
// The database answers it through its indexes, without reading every row.
QString TerminatorBandCondition();
QVariantList TerminatorBandValues(const TerminatorBandRec& band);

// ---- the rows of the panel's lists ------------------------------------------

// The 16 texts of a feature list row, in this order (FeatureListColumns):
// the comment descrambled, the pictures and notes flags "1" or "0", the
// latitude and longitude (decimal degrees, north and east positive) last.
enum ExplorerListColumn : int {
    fcName, fcLatDeg, fcLatMin, fcLatSec, fcLatDir, fcLongDeg, fcLongMin, fcLongSec, fcLongDir,
    fcDiameter, fcComment, fcImages, fcNotes, fcType, fcLatitude, fcLongitude,
    kExplorerListColumnCount
};
// "SELECT <the 16 columns> FROM features".
QString FeatureListSelect();
// Runs a statement that selects the 16 columns and appends its rows; the
// rows read before a failure stay, and false is returned
// (conn.lastError()).
bool ReadFeatureListRows(FeaturesConnection& conn, const QString& sql, const QVariantList& values,
                         std::vector<QStringList>& rows);

// The features on the terminator, by name, then diameter.
bool ReadTerminatorFeatures(FeaturesConnection& conn, const TerminatorBandRec& band, std::vector<QStringList>& rows);

// ---- the feature sets of the drop-down list ----------------------------------

inline const QString kTerminatorFeaturesItem = QStringLiteral("Terminator Features");
inline const QString kNoChartItem = QStringLiteral("R\u00fckl Chart Features - No Chart Selected");
inline const QString kFeatureIdentifiedItem = QStringLiteral("Feature Identified");
inline const QString kChartListItem = QStringLiteral("R\u00fckl Chart");
// "Rükl Chart N Features".
QString ChartFeaturesItem(int chart);

// The drop-down's items for the feature types in display order: the
// terminator features, one item per type (" Features" added unless the
// type is the craters, the domes, the atlas charts, or names landing
// sites, probes or the user's property), the chosen chart's features (or
// kNoChartItem while none is chosen), and "Feature Identified" last.
QStringList FeatureSetItems(const QStringList& types, int chosenChart = 0);
// The feature type an item lists: its text before " Features" (or all of
// it), at most 25 characters.
QString FeatureSetType(const QString& item);

// The rows of a drop-down item other than the terminator's, by sort name:
// a chart's features for ChartFeaturesItem(chart), none for kNoChartItem
// and kFeatureIdentifiedItem, else the features of the item's type (the
// extended set only when useExtended).
bool ReadFeatureSet(FeaturesConnection& conn, const QString& item, int chart, bool useExtended,
                    std::vector<QStringList>& rows);

// ---- the feature under a point -------------------------------------------------

// One feature as identified on the map.
struct FeatureRec {
    QString Name;            // at most 80 characters
    QString FeatureType;
    DmsTextRec Latitude{};   // its Sign holds "N" or "S"
    DmsTextRec Longitude{};  // its Sign holds "E" or "W"
    double Diameter = 0.0;   // km
    QString Comment;         // descrambled
    int Notes = 0;           // 1: the user has notes on it
    int Images = 0;          // 1: it has pictures
};

// The smallest feature whose box (its radius in degrees either way of its
// latitude and longitude, edges included) holds the point; of equal
// diameters the catalogue's row before its "Lunar 100" twin, then by name.
// Nothing when no feature holds it; a failed query (conn.lastError()) finds
// nothing too.
std::optional<FeatureRec> SearchForFeature(FeaturesConnection& conn, double latitude, double longitude,
                                           bool* failed = nullptr);

// ---- texts of the identified feature -------------------------------------------

// A text broken into lines that each stay narrower than maxWidth pixels:
// each line is the longest beginning that fits, cut at its last blank (the
// blank dropped); a word wider than the whole line is broken where it stops
// fitting. An empty text gives one empty line.
QStringList WrapPanelText(const QString& text, int maxWidth, const std::function<int(const QString&)>& width);

// A sunrise or sunset over the feature as the panel shows it: hours and
// minutes, two blanks and the date ("06:41  20 March 2024"); "*****" when
// the search gave up.
QString PanelEventText(const DateTimeRec& event);

// ---- marking from a list ---------------------------------------------------------

// The view a feature at whole degrees (latitude a, longitude b) is shown in,
// from the view now chosen: a quadrant view turns to the feature's own
// quadrant when the feature lies on the hemisphere shown (a feature on the
// equator or the central meridian goes to the southern or eastern one),
// else to all quadrants; all quadrants stays; on the globe a feature from
// 70 degrees north or south is shown in that pole's view.
ExplorerView QuadrantForFeature(int a, int b, ExplorerView current, bool nearSideShown, bool globe);

// ---- drawing the panel ------------------------------------------------------------

// The list's small pictures: the camera (pictures) and the notes marks,
// black on the black rows and grey on the grey ones.
struct PanelIconsRec {
    QImage CameraBlack, CameraGrey, NotesBlack, NotesGrey;
};

// How the panel is drawn at the window's size.
struct PanelLayoutRec {
    int RowHeight = 16;      // ListRowHeight: 16 up to 800 pixels wide, else 18
    int TextTop = 1;         // the text line's y within a row: 1, or 2 above 800 pixels
    int LatitudeShift = 0;   // -13 at exactly 1024 pixels wide
    // The latitude's degrees end at h + 210 instead of starting there (the
    // classic edition's lists, which carry no picture or notes marks).
    bool LatitudeDegreesRight = false;
    double DpiScale = 1.0;
};
PanelLayoutRec PanelLayoutFor(int windowWidth, double dpiScale);
// The list's font: Arial at round(8.2 x DpiScale) points, 8 at DpiScale 1.
TFont PanelFont(double dpiScale, const QColor& colour, bool bold = false);

// Where the texts of a list row stand on the panel, in pixels from its left
// before the horizontal scroll: the picture and notes marks, the name, the
// latitude's degrees, minutes, seconds and direction (all moved by the
// layout's LatitudeShift), the longitude's degrees (ending at
// LongDegRight), minutes, seconds and direction, the diameter (ending at
// DiameterRight, " km" included, or four pixels right of the direction
// where a wide figure needs the room) and the comment. The latitude's
// degrees end at LatDeg instead where the layout says so.
struct PanelListColumnsRec {
    int Pictures = 3, Notes = 18, Name = 30;
    int LatDeg = 210, LatMin = 230, LatSec = 248, LatDir = 268;
    int LongDegRight = 304, LongMin = 312, LongSec = 330, LongDir = 350;
    int DiameterRight = 400, Comment = 440;
};
inline constexpr PanelListColumnsRec kPanelListColumns{};

// The pixels a row's name may take: up to 8 short of where its latitude's
// degrees begin (their text latitudeDegreesWidth pixels wide). A longer name,
// such as a user's feature's, is cut with an ellipsis.
int PanelNameWidth(const PanelLayoutRec& layout, int latitudeDegreesWidth);
// The hint of a list row: its whole name where the list shows it cut, else
// empty.
QString PanelRowHint(const TStringGrid& grid, int row, const PanelLayoutRec& layout);

// Draws the list rows of the grid (its rows 0 .. RowCount - 2) from
// firstRow on, the texts shifted left by hOffset pixels (names cut to
// PanelNameWidth), onto the panel:
// the panel black, each row striped by its grid row (RGB(0,0,96) for the
// selected row), the markers by the visible row. Gives the rows drawn.
int DrawFeatureList(QImage& panel, const TStringGrid& grid, int firstRow, int hOffset, int selectedRow,
                    const PanelLayoutRec& layout, const PanelIconsRec& icons);

// The identified feature on the panel: name (cut to the panel's width),
// place, diameter, the comment
// broken to the panel's width from line 5, and, when its events are given,
// the next lunar sunrise and sunset and its picture and notes marks. Gives
// the first line after the comment.
struct PanelEventsRec {
    QString Sunrise, Sunset;  // PanelEventText
};
// The hint of the identified feature's name line: its whole name where the
// panel (panelWidth pixels) shows it cut, else empty.
QString PanelIdentifiedHint(const FeatureRec& feature, int panelWidth, const PanelLayoutRec& layout);
int DrawIdentifiedFeature(QImage& panel, const FeatureRec& feature, const PanelLayoutRec& layout,
                          const std::optional<PanelEventsRec>& events, const PanelIconsRec& icons);
