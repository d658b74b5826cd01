#include "fClassicFeatureWindows.h"

#include "Services.h"
#include "fGlobals.h"

TClassicFeaturesDB::TClassicFeaturesDB(ExplorerContext context) : TFeaturesDB(std::move(context)) {
    // The grid's 11 texts: the comment in the type's place, and every row
    // with its place and size.
    CommentColumn = kFeatureGridColumns - 1;
    ChartsWithoutPlace = false;
}

void TClassicFeaturesDB::Display(int Index) {
    TFeaturesDB::Display(Index);
    LoadFeatureData();
}

void TClassicFeaturesDB::FormShow() { RestoreFormPosition(this); }

void TClassicFeaturesDB::FormActivate() {
    TFeaturesDB::FormActivate();
    LoadFeatureData();
}

void TClassicFeaturesDB::ReadRows(const QString& type, FeatureListRows& list) {
    TStringGrid grid(kFeatureGridColumns, 1);
    report_.Tell(type, LoadFeatureDataFile(grid, type.left(25), Name(), AppDir));
    std::vector<QStringList> rows = FeatureGridRows(grid);
    // The diameter column has room for a tenth of a kilometre, as in the
    // main program's list; the file's full figure would run into the
    // longitude.
    const QLocale locale = Services().Locale();
    for (QStringList& row : rows) {
        bool ok = false;
        const double km = locale.toDouble(row[flDiameter], &ok);
        if (ok) row[flDiameter] = DiameterText(km);
    }
    list = FeatureListRows(std::move(rows));
}

void TClassicFeatures::ReadPlaces(const QString& type, std::vector<FeaturePlaceRec>& places) {
    TStringGrid grid(kFeatureGridColumns, 1);
    report_.Tell(type, LoadFeatureDataFile(grid, type.left(25), Name(), AppDir));
    for (int r = 0; r + 1 < grid.RowCount(); ++r)
        places.push_back({grid.Cell(0, r), FeatureGridAngle(grid, r, 1), FeatureGridAngle(grid, r, 5)});
}
