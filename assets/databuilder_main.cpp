// Builds the runtime data beside the programs: the features database, the
// facts file, the help page, the application icon, the Moon maps and
// pictures, and the skin pictures and icons.
//
//   orb_databuilder --nomenclature nomenclature.dat --albedo moon_4k.jpg
//                   --manifest skin_manifest.txt --out <runtime dir> [--stamp file]
#include "FeatureCatalogue.h"
#include "MoonFacts.h"
#include "MoonPictures.h"
#include "MoonSphere.h"
#include "SkinGenerator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <cstdio>

namespace {

int Die(const QString& msg) {
    std::fprintf(stderr, "orb_databuilder: %s\n", qPrintable(msg));
    return 1;
}

// Makes the parent folder first, since QSaveFile does not. The result of write needs no check of
// its own: QSaveFile remembers a failed write, commit then returns false, and a file already at
// that path keeps its old content.
bool WriteText(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(text.toUtf8());
    return f.commit();
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the QGuiApplication below, which picks its platform plugin while it is
    // constructed. With "offscreen" the build runs without a display; a value already set in the
    // environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QString nomenclature, albedo, manifest, out, stamp;
    const QStringList args = app.arguments();
    // Qt has already taken its own options, such as -platform, out of this list, so they do not
    // upset the pairing of names and values.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString& k = args[i];
        const QString& v = args[i + 1];
        if (k == "--nomenclature") nomenclature = v;
        else if (k == "--albedo") albedo = v;
        else if (k == "--manifest") manifest = v;
        else if (k == "--out") out = v;
        else if (k == "--stamp") stamp = v;
        else return Die("unknown option " + k);
    }
    if (nomenclature.isEmpty() || albedo.isEmpty() || manifest.isEmpty() || out.isEmpty())
        return Die("usage: --nomenclature F --albedo F --manifest F --out DIR [--stamp F]");
    QElapsedTimer clock;
    clock.start();
    const QDir root(out);
    // mkpath also succeeds for a folder that exists, so a second run into the same place gets past
    // this.
    if (!root.mkpath("Data") || !root.mkpath("Docs"))
        return Die("cannot create folders under " + out);

    // Features database.
    std::vector<NomenclatureRow> rows;
    int skipped = 0, notFinite = 0;
    const QString nomError = LoadNomenclature(nomenclature, &rows, &skipped, &notFinite);
    if (!nomError.isEmpty())
        return Die(nomError);
    CatalogueStats stats;
    // The missing names come back in the statistics of this call, so the database step has already
    // run when the check below ends the program.
    const QString dbError = BuildFeaturesDatabase(root.filePath("Data/FeaturesData.dat"), rows, &stats);
    if (!dbError.isEmpty())
        return Die(dbError);
    if (!stats.missing.isEmpty())
        return Die("Lunar 100 names not in the nomenclature: " + stats.missing.join(", "));
    std::printf("features database: %d rows (%zu from the nomenclature, %d malformed skipped, of them %d with a"
                " position or size that is not a finite number), %d chart links\n",
                stats.features, rows.size(), skipped, notFinite, stats.chartLinks);

    // Facts and help.
    if (!WriteText(root.filePath("Data/MoonFacts.rec"), MoonFactsFileText())
        || !WriteText(root.filePath("Docs/orbelline.htm"), HelpPageHtml()))
        return Die("cannot write the facts file or the help page");

    // Application icon: several sizes in one icon file, and a PNG.
    {
        QImageWriter ico(root.filePath("OrbellinePro.ico"), "ICO");
        if (!ico.write(DrawAppIcon(64)) || !DrawAppIcon(256).save(root.filePath("OrbellinePro.png"), "PNG"))
            return Die("cannot write the application icon: " + ico.errorString());
    }

    // Moon maps and pictures.
    QImageReader reader(albedo);
    // The limit is in megabytes and, being static in Qt, holds for every QImageReader of the
    // process. A 16384 x 8192 map at 4 bytes a pixel takes exactly 512; a larger one makes read
    // return a null image, reported below.
    reader.setAllocationLimit(512);
    const QImage map = reader.read();
    if (map.isNull())
        return Die("cannot read the albedo map " + albedo + ": " + reader.errorString());
    const MoonSphere sphere(map);
    QString picError;
    // An empty list is the sign of failure, with the reason in picError.
    const QStringList pictures = WriteMoonPictures(sphere, out, &picError);
    if (pictures.isEmpty())
        return Die(picError);

    // Skin.
    QFile mf(manifest);
    if (!mf.open(QIODevice::ReadOnly))
        return Die("cannot read " + manifest);
    QString skinError;
    // No entries can mean a parse error or a manifest that lists nothing; skinError tells the two
    // apart.
    const auto entries = ParseSkinManifest(QString::fromUtf8(mf.readAll()), &skinError);
    if (entries.empty())
        return Die(skinError.isEmpty() ? "the skin manifest is empty" : skinError);
    // Has to run before WriteSkin: on a file system that ignores case, two such names are one file
    // and the second would replace the first.
    const QStringList clashes = CaseCollisions(entries);
    if (!clashes.isEmpty())
        return Die("skin names differ only in letter case: " + clashes.join(", "));
    if (!WriteSkin(entries, out, &skinError))
        return Die(skinError);

    std::printf("%lld pictures and %zu skin files written in %.1f s\n", (long long)pictures.size(), entries.size(),
                clock.elapsed() / 1000.0);
    // Written after all other output, so a new stamp means that every step above succeeded.
    if (!stamp.isEmpty() && !WriteText(stamp, QStringLiteral("ok\n")))
        return Die("cannot write " + stamp);
    return 0;
}
