#pragma once
// The shipped feature catalogue and its database file.
//
// Sources: the IAU lunar nomenclature (public domain, as packaged in
// Debian's stellarium-data) for every named feature; our own tables for
// landing sites, probe impact sites, domes, the "Lunar 100" selection,
// atlas chart membership, example eyepieces and meteor showers.
#include "AtlasCharts.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// One row of the nomenclature file for the body "Moon".
struct NomenclatureRow {
    int iauId = 0;
    QString name;
    QString code;            // two-letter IAU descriptor ("AA" crater, "ME" mare, ...)
    double latitude = 0;     // degrees, north positive
    double longitude = 0;    // degrees, east positive, as in the file (0..360 mostly)
    double diameter = 0;     // km
    QString origin;          // the name's origin, from the comment line above the row
};

// Parses the nomenclature text (tab-separated: body, id, _("name","context"),
// code, latitude, longitude, diameter; "# TRANSLATORS: (Body); origin" lines
// before rows). Keeps the Moon's rows. Malformed Moon rows are left out and
// counted in *skipped when given; of them, the rows whose latitude,
// longitude or diameter is not a finite number also in *notFinite.
std::vector<NomenclatureRow> ParseNomenclature(const QString& text, int* skipped = nullptr, int* notFinite = nullptr);

// Program feature types: featuretypeidx 1..21 in label order, 22 the atlas charts.
inline constexpr int kFeatureTypeCount = 22;
QString FeatureTypeName(int featureTypeIdx);   // "Craters", "Rükl Chart", ...

// Type index for an IAU descriptor code and whether the row belongs to the
// extended set; nullopt for codes the program does not list.
struct TypeChoice { int featureTypeIdx; bool extended; };
std::optional<TypeChoice> TypeForIauCode(const QString& code);

// Longitude folded into -180..180 (east positive).
double SignedLongitude(double longitudeDeg);

// Degree/minute/second texts as stored in the features table: whole
// degrees without padding, minutes and seconds as two digits, seconds
// rounded (halves to even) with the carry worked through.
struct DmsTexts { QString deg, min, sec, dir; };
DmsTexts LatitudeTexts(double latitudeDeg);    // dir "N"/"S"
DmsTexts LongitudeTexts(double longitudeDeg);  // dir "E"/"W", input -180..180

// The 76 atlas chart frames (RuklChartFrame) are those the explorer
// outlines (AtlasCharts.h).
inline constexpr double kMoonRadiusKm = 1737.4;

// Charts (ascending) whose frame holds the feature's projected disc, at least
// in part; empty on the far side.
std::vector<int> ChartsForFeature(double latitudeDeg, double longitudeDeg, double diameterKm);

// One feature of the shipped catalogue (the atlas charts aside), as both
// editions store it.
struct CatalogueFeature {
    QString name;
    QString alphaName;       // sort key: the name without its accents
    int featureTypeIdx = 0;  // 1..20
    bool extended = false;   // part of the extended set
    double latitude = 0;     // degrees, north positive
    double longitude = 0;    // degrees, east positive, -180..180
    double diameter = 0;     // km
    QString comment;         // plain text, uncut
    bool onCharts = true;    // false for the whole-Moon sights, which lie on no atlas chart
};

// Every feature of the shipped catalogue, in this order: the nomenclature's
// rows of the listed types (in file order), landing sites, probe impact
// sites, domes, then the "Lunar 100". Sights of the "Lunar 100" that rows
// lack are left out (their numbers stay unused) and named in *missingLunar100.
std::vector<CatalogueFeature> ShippedFeatures(const std::vector<NomenclatureRow>& rows,
                                              QStringList* missingLunar100 = nullptr);

// An angle as the stores keep it: rounded to six decimals of a degree
// (about 3 cm on the Moon), halves to even.
double StoredAngle(double degrees);

// Reads the nomenclature file (gzip-compressed or plain) into its Moon rows.
// An error text when it cannot be read or holds too few lunar features to be
// the IAU nomenclature; malformed Moon rows are counted in *skipped, those
// among them with a number that is not finite also in *notFinite.
QString LoadNomenclature(const QString& path, std::vector<NomenclatureRow>* rows, int* skipped = nullptr,
                         int* notFinite = nullptr);

// Writes (or brings up to date) the features database at path. Shipped
// catalogue tables are rebuilt in place; user rows are kept: features of
// type "Lunar Property", images, usernotes and Eyepieces (the example
// eyepieces are written only into a new table). The images and notes flags
// of rebuilt rows are worked out again from the images and usernotes tables.
// Returns an error text, empty on success.
struct CatalogueStats { int features = 0, charts = 0, chartLinks = 0, missingLunar100 = 0; QStringList missing; };
QString BuildFeaturesDatabase(const QString& path, const std::vector<NomenclatureRow>& rows,
                              CatalogueStats* stats = nullptr);
