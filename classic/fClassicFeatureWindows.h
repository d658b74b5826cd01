#pragma once
// The classic edition's features list and rise and set windows: the main
// program's windows reading the sets of the feature data files
// (fFeatureGrids.h) where those read the features database.
//
// The features list is made at start and kept (ClassicWindows.h): its show
// only restores its place, and every activation reads the chosen set again.
#include "fFeatureGrids.h"
#include "fFeatures.h"
#include "fFeaturesDB.h"

class TClassicFeaturesDB : public TFeaturesDB {
public:
    explicit TClassicFeaturesDB(ExplorerContext context);
    // As the main program's, and the chosen set read at once (a shown window
    // may not be activated again).
    void Display(int Index);
    void FormActivate() override;

protected:
    void FormShow() override;
    void ReadRows(const QString& type, FeatureListRows& rows) override;

private:
    FeatureFileReport report_;
};

class TClassicFeatures : public TFeatures {
public:
    using TFeatures::TFeatures;

protected:
    void ReadPlaces(const QString& type, std::vector<FeaturePlaceRec>& places) override;

private:
    FeatureFileReport report_;
};
