#pragma once
// The classic edition's feature data files, written from the shipped
// catalogue: one file per feature type of the label settings (types 1 to 20,
// "Albedo" to "Vallis"; the user's own features and the atlas charts have no
// file), named after the type, so the sets list in label order. Each holds
// the type's features without the extended set (the classic edition has
// none), in the features database's list order (by the name without its
// accents). A type without features gets an empty file, so that every set
// keeps its place in the list.
#include "FeatureCatalogue.h"
#include "fFeatureFiles.h"

#include <QString>
#include <optional>
#include <vector>

// The record of one catalogue feature: its name, its place as the features
// database's texts, its diameter and its comment (cut at 255 bytes on a
// character boundary). Nothing when the name does not fit its field.
std::optional<FeatureFileRec> ClassicFeatureRecord(const CatalogueFeature& feature);

struct ClassicFileStats {
    int files = 0;
    int records = 0;
    int commentsCut = 0;
};

// Writes the files into AppDir/Data (which must exist). "" on success, else
// what went wrong (a name too long for its field fails the whole build).
QString WriteClassicFeatureFiles(const QString& AppDir, const std::vector<CatalogueFeature>& features,
                                 ClassicFileStats* stats = nullptr);
