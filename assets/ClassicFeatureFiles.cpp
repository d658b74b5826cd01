/*
 * Turns the feature catalogue into one classic feature file per feature type. Features are grouped
 * by type and sorted, each is converted to a record with its angles as sign, degree, minute and
 * second texts, and each group goes to WriteFeatureFile. An empty result string means success; the
 * first error text ends the run.
 */
#include "ClassicFeatureFiles.h"

#include "Database.h"

#include <algorithm>
#include <map>

namespace {

DmsTextRec AngleBlock(const DmsTexts& t) {
    DmsTextRec a;
    a.Sign = t.dir.toStdString();
    a.Degrees = t.deg.toStdString();
    a.Minutes = t.min.toStdString();
    a.Seconds = t.sec.toStdString();
    return a;
}

}  // namespace

// The limit counts UTF-8 bytes, not characters, so an "é" uses two. An empty or overlong name
// gives nullopt, which the writer below turns into its error text.
std::optional<FeatureFileRec> ClassicFeatureRecord(const CatalogueFeature& f) {
    const QByteArray name = f.name.toUtf8();
    if (name.isEmpty() || std::size_t(name.size()) > kFeatureNameBytes)
        return std::nullopt;
    FeatureFileRec r;
    r.Name = std::string_view(name.constData(), std::size_t(name.size()));
    r.Latitude = AngleBlock(LatitudeTexts(StoredAngle(f.latitude)));
    r.Longitude = AngleBlock(LongitudeTexts(StoredAngle(f.longitude)));
    r.Diameter = f.diameter;
    const QByteArray comment = f.comment.toUtf8();
    r.Comment = std::string_view(comment.constData(), std::size_t(comment.size()));
    return r;
}

QString WriteClassicFeatureFiles(const QString& appDir, const std::vector<CatalogueFeature>& features,
                                 ClassicFileStats* stats) {
    // Type -> its features in list order: by the accent-free name as UTF-8
    // bytes (the database's order), catalogue order among equals.
    std::map<int, std::vector<const CatalogueFeature*>> byType;
    // Creating each key up front means a type without features still gets a WriteFeatureFile call,
    // with no records, and lets count() below drop features of types outside this range.
    for (int idx = 1; idx < kLunarPropertyTypeIdx; ++idx)
        byType[idx];
    for (const CatalogueFeature& f : features)
        if (!f.extended && byType.count(f.featureTypeIdx))
            byType[f.featureTypeIdx].push_back(&f);

    ClassicFileStats st;
    for (auto& [idx, list] : byType) {
        std::stable_sort(list.begin(), list.end(), [](const CatalogueFeature* a, const CatalogueFeature* b) {
            return a->alphaName.toUtf8() < b->alphaName.toUtf8();
        });
        std::vector<FeatureFileRec> records;
        records.reserve(list.size());
        for (const CatalogueFeature* f : list) {
            const auto r = ClassicFeatureRecord(*f);
            // Types are written in ascending order, so files of lower types are already written
            // when this stops the run.
            if (!r)
                return QStringLiteral("the name \"%1\" does not fit the %2 bytes of a feature file record")
                    .arg(f->name)
                    .arg(kFeatureNameBytes);
            // Only counts here: the record still carries the full comment. A comment of exactly
            // the limit is not counted.
            if (std::size_t(f->comment.toUtf8().size()) > kFeatureCommentBytes)
                ++st.commentsCut;
            records.push_back(*r);
        }
        const QString error = WriteFeatureFile(appDir, FeatureTypeName(idx), records);
        if (!error.isEmpty())
            return error;
        ++st.files;
        st.records += int(records.size());
    }
    // Filled only on full success; after an error the caller's stats keep their old values.
    if (stats)
        *stats = st;
    return {};
}
