#pragma once
// Feature labels on the explorer's globe: which features get a label, in
// which colour, and where and how the labels are drawn over the globe's
// picture.
//
// A label stands at the point where the globe shows its feature (the
// globe's own projection, so that a label keeps to its feature through
// every libration, pan, zoom and optics), its text reading upright, at a
// height on the screen that only the label font size sets.
//
//   LabelSettingsRec s = LabelSettingsFromConfig(ConfigData);
//   std::vector<FeatureLabelRec> labels;
//   if (!ReadFeatureLabels(conn, LabelQueryFor(scene, s), labels)) ShowDatabaseError(...);
//   LabelSprites sprites(labels, LabelFontFor(s, scene.ViewSize()));
//   DrawFeatureLabels(picture, scene.GlobeParams(), sprites);   // every frame
#include "Database.h"
#include "MoonSphere.h"
#include "fConfigData.h"
#include "fMoonCalcs.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// The label settings: one colour and one flag per feature type (index =
// featuretypeidx - 1 for the types 1..21) and one pair for the features on
// the terminator (index 21), the font, and the smallest feature (pixels on
// the screen) that gets a label.
inline constexpr int kTerminatorLabelIndex = 21;
struct LabelSettingsRec {
    std::array<QColor, LabelTypeCount> Colour;
    std::array<bool, LabelTypeCount> Show{};
    QString FontName = QStringLiteral("Arial");
    double FontSize = 1.6;    // tenths of the font dialog's points ("16" gives 1.6)
    int FontStyle = 0;        // bit 0 bold, bit 1 italic, bit 2 underline, bit 3 strike-out
    int PixelThreshold = 18;  // pixels
    bool UseExtendedData = false;
};
LabelSettingsRec LabelSettingsFromConfig(const ConfigDataRec& c);

// The 22 names of the label settings rows, in the order of LabelSettingsRec.
extern const std::array<const char*, LabelTypeCount> kFeatureTypeNames;

// The colour of a label colour index 1..22 (22: the terminator's); nothing
// for any other index, which gets no label.
std::optional<QColor> LabelColourOf(const LabelSettingsRec& s, int colourIndex);

// The smallest labelled feature never falls below kMinLabelPixels on the
// screen: a feature smaller than a label is tall cannot be told by its
// label, and a threshold of 0 would label every feature of the database.
inline constexpr int kMinLabelPixels = 8;
// The smallest diameter (km) that gets a label: D = max(threshold,
// kMinLabelPixels) x 347000 / (view width in pixels x focal length).
double LabelMinimumDiameter(int pixelThreshold, int viewWidth, double focalLength);

// What the label queries need to know of the view.
struct LabelQueryRec {
    LabelSettingsRec Settings;
    MoonDataRec Moon{};       // the explorer's Moon data (librations, terminator)
    bool NearSide = true;
    int ViewWidth = 503;      // pixels
    double FocalLength = 100.0;
};

// One label: its feature and the colour index it is drawn in.
struct FeatureLabelRec {
    QString Name;             // at most 40 characters
    double Latitude = 0.0;    // degrees
    double Longitude = 0.0;
    double Diameter = 0.0;    // km
    int ColourIndex = 0;      // 1..22
    QColor Colour;
};

// The labels of a view, in the order they are made: the features on the
// terminator (near side only, when the terminator flag is on), then every
// feature of a type whose flag is on, of at least LabelMinimumDiameter, in
// the hemisphere shown (longitudes within 90 degrees of the libration in
// longitude, on the far side those beyond it; latitudes within 90 degrees
// of the libration in latitude), by sort name. Terminator labels take the
// terminator's colour, or their own type's when the terminator flag is the
// only one on. Appends; the labels read before a failure stay, and false
// is returned (conn.lastError()).
bool ReadFeatureLabels(FeaturesConnection& conn, const LabelQueryRec& q, std::vector<FeatureLabelRec>& labels);

// Two labels name one place when their features lie within this many
// degrees of latitude and of longitude of each other, or when the view
// draws them within this many pixels of each other.
inline constexpr double kSameLabelPlaceDegrees = 0.01;
inline constexpr double kSameLabelSpotPixels = 2.0;
// The labels a view draws, from those read: the whole Moon and the
// earthshine (the "Lunar 100" rows numbered 001 and 002, which stand for no
// place) get none, and every place gets one label. Where several fall on
// one spot the first stays, except that a catalogue name takes the place
// of a "Lunar 100" entry's numbered name ("Tycho" rather than
// "029 Tycho"). `spots`, when given, holds where the view draws each label
// (LabelPoints; nothing for one on the hidden side). The order of the
// labels kept is unchanged.
void LabelEachPlaceOnce(std::vector<FeatureLabelRec>& labels,
                        const std::vector<std::optional<QPointF>>& spots = {});

// ---- drawing -------------------------------------------------------------------

// The labels' font: the font name and style of the settings, sized so that
// its text is FontSize x 1.1 / 100 of the view's width high.
QFont LabelFontFor(const LabelSettingsRec& s, int viewWidth);

// The labels drawn once each into small pictures; a frame only places them.
class LabelSprites {
public:
    LabelSprites() = default;
    LabelSprites(const std::vector<FeatureLabelRec>& labels, const QFont& font);
    bool empty() const { return sprites_.empty(); }
    std::size_t size() const { return sprites_.size(); }

    struct Sprite {
        double Latitude = 0.0, Longitude = 0.0;
        QImage Picture;   // the text on a transparent ground
        QPoint Anchor;    // the text's baseline start within the picture
    };
    const std::vector<Sprite>& Sprites() const { return sprites_; }

private:
    std::vector<Sprite> sprites_;
};

// Where each label's text begins (its baseline's left end) in the view: the
// point where the globe shows the feature; nothing for a feature on the
// hidden side.
std::vector<std::optional<QPointF>> LabelPoints(const GlobeViewParams& p, const LabelSprites& labels);
// Draws the labels over the globe's picture.
void DrawFeatureLabels(QImage& view, const GlobeViewParams& p, const LabelSprites& labels);
