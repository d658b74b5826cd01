// Builds the classic edition's feature data files beside the programs, from
// the IAU lunar nomenclature and the shipped catalogue tables.
//
//   orb_classicdatabuilder --nomenclature nomenclature.dat --out <runtime dir> [--stamp file]
#include "ClassicFeatureFiles.h"
#include "FeatureCatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <cstdio>

namespace {

// Only prints and hands back the exit code 1. It does not end the process, so main has to write
// "return Die(...)" for the run to stop.
int Die(const QString& msg) {
    std::fprintf(stderr, "orb_classicdatabuilder: %s\n", qPrintable(msg));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString nomenclature, out, stamp;
    const QStringList args = app.arguments();
    // Options are read in name and value pairs. A last option without its value is never looked
    // at, so a line ending in a bare --out reaches the usage message below.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString& k = args[i];
        const QString& v = args[i + 1];
        if (k == "--nomenclature") nomenclature = v;
        else if (k == "--out") out = v;
        else if (k == "--stamp") stamp = v;
        else return Die("unknown option " + k);
    }
    if (nomenclature.isEmpty() || out.isEmpty())
        return Die("usage: --nomenclature F --out DIR [--stamp F]");
    const QString appDir = QDir(out).absolutePath();
    if (!QDir(appDir).mkpath("Data"))
        return Die("cannot create " + appDir + "/Data");

    std::vector<NomenclatureRow> rows;
    const QString nomError = LoadNomenclature(nomenclature, &rows);
    if (!nomError.isEmpty())
        return Die(nomError);
    // A name that finds no row is fatal here, before any feature file is written.
    QStringList missing;
    const auto features = ShippedFeatures(rows, &missing);
    if (!missing.isEmpty())
        return Die("Lunar 100 names not in the nomenclature: " + missing.join(", "));
    ClassicFileStats stats;
    const QString error = WriteClassicFeatureFiles(appDir, features, &stats);
    if (!error.isEmpty())
        return Die(error);
    std::printf("classic feature files: %d sets, %d records, %d comments cut\n", stats.files, stats.records,
                stats.commentsCut);

    // The stamp comes last, so a run that failed earlier writes none. QSaveFile puts it in place
    // only at commit, and 3 is the byte count of "ok\n".
    if (!stamp.isEmpty()) {
        QSaveFile f(stamp);
        if (!f.open(QIODevice::WriteOnly) || f.write("ok\n") != 3 || !f.commit())
            return Die("cannot write " + stamp);
    }
    return 0;
}
