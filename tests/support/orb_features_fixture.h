#pragma once
// A small shipped features database for the tests of the feature windows
// and of the user's copy: the program's feature types, a few features of
// several types (one name with an apostrophe, one with a non-ASCII letter,
// one of the extended set, an atlas chart, two "Lunar 100"), chart lists, a
// meteor shower and two eyepiece combinations, stamped like the data
// builder stamps the real file. Edition 2 is a newer catalogue: one feature
// more and one diameter changed.
//
//   const QString shipped = dir.filePath("FeaturesData.dat");
//   ASSERT_TRUE(orbtest::WriteShippedFeatures(shipped));
#include "Database.h"
#include "FeaturesUserCopy.h"
#include "Scramble.h"
#include "orb_test_env.h"

#include <QString>
#include <QStringList>

namespace orbtest {

struct FixtureFeature {
    const char* name;
    const char* alphaname;
    const char* type;
    int typeIdx;
    int extended;
    double latitude, longitude, diameter;
    const char *latdeg, *latmin, *latsec, *latdir, *longdeg, *longmin, *longsec, *longdir;
    const char* comment;  // plain text
};

// The rows of edition 1 (edition 2 adds Plato and changes Tycho's diameter).
inline const FixtureFeature kFixtureFeatures[] = {
    {"Copernicus", "Copernicus", "Craters", 3, 0, 9.6209, -20.0786, 96.0699, "9", "37", "15", "N", "20", "04", "43", "W",
     "Nicolaus; Polish astronomer (1473-1543)."},
    {"Copernicus A", "Copernicus A", "Craters", 3, 1, 9.5224, -18.9003, 3.2, "9", "31", "21", "N", "18", "54", "01", "W",
     "Satellite crater."},
    {"D'Arrest", "D'Arrest", "Craters", 3, 0, 2.2648, 14.6041, 30.0, "2", "15", "53", "N", "14", "36", "15", "E",
     "Heinrich Louis; German astronomer (1822-1875)."},
    {"And\u011bl", "Andel", "Craters", 3, 0, -10.4141, 12.3835, 32.9312, "10", "24", "51", "S", "12", "23", "01", "E",
     "Karel; Czech astronomer (1884-1947)."},
    {"Tycho", "Tycho", "Craters", 3, 0, -43.2958, -11.2153, 85.2938, "43", "17", "45", "S", "11", "12", "55", "W",
     "Tycho Brahe; Danish astronomer (1546-1601)."},
    {"Mare Imbrium", "Mare Imbrium", "Mare", 11, 0, 32.8, -15.6, 1146.0, "32", "48", "00", "N", "15", "36", "00", "W",
     "Sea of Showers."},
    {"001 Moon", "001 Moon", "Lunar 100", 9, 0, 0.0, 0.0, 3474.8, "0", "00", "00", "N", "0", "00", "00", "E",
     "The whole Moon."},
    {"007 Copernicus", "007 Copernicus", "Lunar 100", 9, 0, 9.6209, -20.0786, 96.0699, "9", "37", "15", "N", "20", "04",
     "43", "W", "Great ray crater."},
    {"Chart 31", "Chart 31", "R\u00fckl Chart", 22, 0, 0.0, 0.0, 0.0, "", "", "", "", "", "", "", "", "Around Copernicus"},
};
inline const FixtureFeature kFixturePlato = {"Plato", "Plato", "Craters", 3, 0, 51.6192, -9.3825, 100.684, "51", "37",
                                             "09", "N", "9", "22", "57", "W", "Greek philosopher (427-347 B.C.)."};

// The program's feature types, in display order.
inline QStringList FixtureTypeNames() {
    return {"Albedo", "Catena", "Craters", "Domes", "Dorsum", "Fossa", "Lacus", "Landing Sites", "Lunar 100",
            "Lunar Probes", "Mare", "Mons", "Oceanus", "Pallus", "Planitia", "Promontorium", "Rima", "Rupes",
            "Sinus", "Vallis", "Lunar Property", QString::fromUtf8("R\u00fckl Chart")};
}

inline bool InsertFixtureFeature(FeaturesConnection& c, const FixtureFeature& f, double diameter) {
    return c.Exec(QStringLiteral("INSERT INTO features (name, alphaname, featuretype, featuretypeidx, extendeddata,"
                                 " latitude, longitude, latdeg, latmin, latsec, latdir, longdeg, longmin, longsec,"
                                 " longdir, diameter, comment, images, notes)"
                                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)"),
                  {QString::fromUtf8(f.name), QString::fromUtf8(f.alphaname), QString::fromUtf8(f.type), f.typeIdx,
                   f.extended, f.latitude, f.longitude, QString::fromUtf8(f.latdeg), QString::fromUtf8(f.latmin),
                   QString::fromUtf8(f.latsec), QString::fromUtf8(f.latdir), QString::fromUtf8(f.longdeg),
                   QString::fromUtf8(f.longmin), QString::fromUtf8(f.longsec), QString::fromUtf8(f.longdir), diameter,
                   ScrambleText(QString::fromUtf8(f.comment), 32)});
}

// Writes the shipped fixture at path (a new file). False on any failure.
inline bool WriteShippedFeatures(const QString& path, int edition = 1) {
    FeaturesConnection c(path);
    if (!c.isOpen() || !CreateFeaturesSchema(c) || !c.Exec(QStringLiteral("BEGIN"))) return false;
    const QStringList types = FixtureTypeNames();
    for (int i = 0; i < types.size(); ++i)
        if (!c.Exec(QStringLiteral("INSERT INTO FeatureType (feature_type, \"index\") VALUES (?, ?)"), {types[i], i + 1}))
            return false;
    for (const FixtureFeature& f : kFixtureFeatures) {
        const bool tycho = QString::fromUtf8(f.name) == QStringLiteral("Tycho");
        if (!InsertFixtureFeature(c, f, tycho && edition >= 2 ? 86.0 : f.diameter)) return false;
    }
    if (edition >= 2 && !InsertFixtureFeature(c, kFixturePlato, kFixturePlato.diameter)) return false;
    for (const char* n : {"Copernicus", "Copernicus A"})
        if (!c.Exec(QStringLiteral("INSERT INTO RuklChart (name, chart) VALUES (?, 31)"), {QString::fromUtf8(n)}))
            return false;
    if (!c.Exec(QStringLiteral("INSERT INTO meteorshowers (mth, description, startdate, enddate, maxstartdate,"
                               " maxenddate, activity, url) VALUES (8, 'Perseids', 1707, 2408, 1208, 1308, 2, '')"))
        || !c.Exec(QStringLiteral("INSERT INTO Eyepieces (telescope, eyepiece, telescopefl, eyepiecefl, eyepieceappfov,"
                                  " power, fov) VALUES ('80mm Refractor', '25mm Plossl', 6000, 250, 52, 240, 1300)"))
        || !c.Exec(QStringLiteral("INSERT INTO Eyepieces (telescope, eyepiece, telescopefl, eyepiecefl, eyepieceappfov,"
                                  " power, fov) VALUES ('150mm Reflector', '9mm Wide Field', 12000, 90, 66, 1333, 297)")))
        return false;
    const auto digest = CatalogueDigest(c);
    return digest && WriteCatalogueStamp(c, *digest) && c.Exec(QStringLiteral("COMMIT"));
}

// The features database the build writes beside the program.
inline QString ShippedFeaturesDatabase() {
    return QString::fromStdString(RuntimeDir()) + QStringLiteral("/Data/FeaturesData.dat");
}

}  // namespace orbtest
