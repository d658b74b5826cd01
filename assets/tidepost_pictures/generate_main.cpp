// Writes the phase-display program's 41 northern and 41 southern phase
// pictures, northernmoon0.png .. northernmoon40.png and southernmoon0.png ..
// southernmoon40.png, rendered from the Moon's albedo map.
//
//   tidepost_pictures_generate --albedo MAP.jpg --out DIR [--size PIXELS]
//
// Picture n is shown while P / 100 * 39 + 0.5 rounds to n (P, percent of
// lunation, 0 at new and 50 at full moon), so it is drawn for the middle of
// that span, P = (n - 0.5) * 100 / 39, kept within 0..100: 0 and 40 are new
// moons, 20 the full moon. Outside the disc the pictures are transparent.
#include "MoonPictures.h"
#include "MoonSphere.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Subsolar selenographic longitude (degrees) for percent of lunation P: the
// Sun's elongation is 3.6 P degrees; behind the Moon (180) at new moon, over
// the east limb (+90) at first quarter, 0 at full, -90 at last quarter.
double SunLongitudeForPercent(double percent) {
    double lon = 180.0 - 3.6 * percent;
    while (lon <= -180.0) lon += 360.0;
    while (lon > 180.0) lon -= 360.0;
    return lon;
}

// The picture with its background made transparent: rendered once on black
// and once on white, the difference gives each pixel's disc coverage.
QImage RenderPicture(const MoonSphere& sphere, int n, int size, bool southern) {
    MoonSphereParams p;
    p.width = p.height = size;
    p.radiusPx = size / 2.0 - 1.0;
    p.sunLongitude = SunLongitudeForPercent(std::clamp((n - 0.5) * 100.0 / 39.0, 0.0, 100.0));
    p.ambient = 0.05;  // a trace of earthshine keeps the new moon's outline
    p.diffuse = kPictureSunlightGain;
    p.positionAngle = southern ? 180.0 : 0.0;  // seen from the south: north down
    p.background = Qt::black;
    const QImage onBlack = sphere.Render(p).convertToFormat(QImage::Format_RGB32);
    p.background = Qt::white;
    const QImage onWhite = sphere.Render(p).convertToFormat(QImage::Format_RGB32);

    QImage out(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        const QRgb* b = reinterpret_cast<const QRgb*>(onBlack.constScanLine(y));
        const QRgb* w = reinterpret_cast<const QRgb*>(onWhite.constScanLine(y));
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < size; ++x) {
            const int diff = (qRed(w[x]) - qRed(b[x]) + qGreen(w[x]) - qGreen(b[x]) +
                              qBlue(w[x]) - qBlue(b[x])) / 3;
            const int alpha = std::clamp(255 - diff, 0, 255);
            if (alpha == 0) {
                o[x] = qRgba(0, 0, 0, 0);
                continue;
            }
            auto un = [alpha](int c) { return std::clamp(c * 255 / alpha, 0, 255); };
            o[x] = qRgba(un(qRed(b[x])), un(qGreen(b[x])), un(qBlue(b[x])), alpha);
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QString albedo, outDir;
    int size = 256;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--albedo") albedo = args[i + 1];
        else if (args[i] == "--out") outDir = args[i + 1];
        else if (args[i] == "--size") size = args[i + 1].toInt();
    }
    if (albedo.isEmpty() || outDir.isEmpty() || size < 16 || size > 2048) {
        std::fprintf(stderr, "usage: tidepost_pictures_generate --albedo MAP --out DIR [--size PIXELS]\n");
        return 2;
    }
    const QImage map(albedo);
    if (map.isNull()) {
        std::fprintf(stderr, "cannot read the Moon map %s\n", qPrintable(albedo));
        return 1;
    }
    const MoonSphere sphere(map);
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(outDir));
        return 1;
    }
    for (int n = 0; n <= 40; ++n) {
        for (const bool southern : {false, true}) {
            const QString path = QStringLiteral("%1/%2%3.png")
                                     .arg(outDir, southern ? "southernmoon" : "northernmoon")
                                     .arg(n);
            if (!RenderPicture(sphere, n, size, southern).save(path, "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
    }
    return 0;
}
