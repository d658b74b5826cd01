#include "MoonPictures.h"

#include "MoonSphere.h"

#include <QDir>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kDeg = std::numbers::pi / 180.0;
}

QImage RenderHemisphereMap(const MoonSphere& sphere, HemisphereMap which, int size) {
    QImage out(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const double lat = 90.0 - (y + 0.5) * 180.0 / size;
        for (int x = 0; x < size; ++x) {
            const double lon = (x + 0.5) * 180.0 / size - 90.0;
            switch (which) {
            case HemisphereMap::Near: line[x] = sphere.Albedo(lat, lon); break;
            case HemisphereMap::Far: line[x] = sphere.Albedo(lat, lon + 180.0); break;
            case HemisphereMap::NorthPole:
            case HemisphereMap::SouthPole: {
                // Direction in the map's own frame: centre c, right r, up u.
                const double c = std::cos(lat * kDeg) * std::cos(lon * kDeg);
                const double r = std::cos(lat * kDeg) * std::sin(lon * kDeg);
                const double u = std::sin(lat * kDeg);
                const bool north = which == HemisphereMap::NorthPole;
                // North: centre +z, right +y (90 E), up -x (far side).
                // South: centre -z, right +y, up +x (near side).
                const double bx = north ? -u : u, by = r, bz = north ? c : -c;
                line[x] = sphere.Albedo(std::asin(std::clamp(bz, -1.0, 1.0)) / kDeg, std::atan2(by, bx) / kDeg);
                break;
            }
            }
        }
    }
    return out;
}

QImage RenderGlobeTexture(const MoonSphere& sphere, int width, bool mirrored) {
    const int height = width / 2;
    QImage out(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const double lat = 90.0 - (y + 0.5) * 180.0 / height;
        for (int x = 0; x < width; ++x) {
            const double lon = (x + 0.5) * 360.0 / width - 180.0;
            line[mirrored ? width - 1 - x : x] = sphere.Albedo(lat, lon);
        }
    }
    return out;
}

QImage RenderPhasePicture(const MoonSphere& sphere, int n, int size, bool southern) {
    MoonSphereParams p;
    p.width = p.height = size;
    p.radiusPx = size / 2.0 - 1.0;
    // Subsolar longitude over the lunation: 180 at new moon, 90 at first
    // quarter (east limb lit), 0 at full.
    const double f = n / 40.0;
    p.sunLongitude = 180.0 - 360.0 * f;
    p.ambient = 0.05;  // a trace of earthshine keeps the disc's outline
    p.diffuse = kPictureSunlightGain;
    p.positionAngle = southern ? 180.0 : 0.0;
    return sphere.Render(p);
}

QStringList WriteMoonPictures(const MoonSphere& sphere, const QString& runtimeDir, QString* error) {
    QStringList written;
    const QDir root(runtimeDir);
    if (!root.mkpath(QStringLiteral("bitmaps"))) {
        *error = QStringLiteral("cannot create %1/bitmaps").arg(runtimeDir);
        return {};
    }
    auto save = [&](const QImage& img, const QString& rel, const char* format, int quality) {
        if (!img.save(root.filePath(rel), format, quality)) {
            *error = QStringLiteral("cannot write %1").arg(root.filePath(rel));
            return false;
        }
        written << rel;
        return true;
    };
    const struct { HemisphereMap which; const char* name; } maps[] = {
        {HemisphereMap::Near, "MoonNear"}, {HemisphereMap::Far, "MoonFar"},
        {HemisphereMap::NorthPole, "NorthPole"}, {HemisphereMap::SouthPole, "SouthPole"}};
    for (const auto& m : maps)
        for (const int size : {512, 1024, 2048})
            if (!save(RenderHemisphereMap(sphere, m.which, size),
                      QStringLiteral("bitmaps/%1%2.jpg").arg(QString::fromLatin1(m.name)).arg(size), "JPG", 90))
                return {};
    if (!save(RenderGlobeTexture(sphere, 2048, false), QStringLiteral("bitmaps/MoonTexture.jpg"), "JPG", 90)
        || !save(RenderGlobeTexture(sphere, 2048, true), QStringLiteral("bitmaps/MoonTextureMirror.jpg"), "JPG", 90))
        return {};
    // Pictures the windows carry themselves, as a northern observer sees them.
    if (!root.mkpath(QStringLiteral("bitmaps/forms/Main")) || !root.mkpath(QStringLiteral("bitmaps/forms/MonthlyPhases"))
        || !root.mkpath(QStringLiteral("bitmaps/forms/DailyView"))) {
        *error = QStringLiteral("cannot create %1/bitmaps/forms").arg(runtimeDir);
        return {};
    }
    auto phase = [&](double lunationFraction, int size) {
        return RenderPhasePicture(sphere, int(std::lround(lunationFraction * 40.0)), size, false);
    };
    // The main window's reference pictures and notification icons carry the
    // disc's rim, so the dark part of the Moon (the whole Moon at new moon)
    // shows on a dark face.
    auto rimmed = [](QImage img) {
        img = img.convertToFormat(QImage::Format_ARGB32);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(150, 156, 170), 1.2));
        p.setBrush(Qt::NoBrush);
        const double r = img.width() / 2.0 - 1.0;
        p.drawEllipse(QPointF(img.width() / 2.0, img.height() / 2.0), r - 0.2, r - 0.2);
        return img;
    };
    const struct { const char* name; double f; } reference[] = {
        {"imgNewMoon", 0.0}, {"imgFirstQuarter", 0.25}, {"imgFullMoon", 0.5}, {"imgLastQuarter", 0.75}};
    for (const auto& r : reference)
        if (!save(rimmed(phase(r.f, 48)), QStringLiteral("bitmaps/forms/Main/%1.png").arg(QLatin1String(r.name)), "PNG", -1))
            return {};
    QImage blue = phase(0.5, 48);
    for (int y = 0; y < blue.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(blue.scanLine(y));
        for (int x = 0; x < blue.width(); ++x)
            line[x] = qRgb(qRed(line[x]) * 3 / 5, qGreen(line[x]) * 4 / 5, std::min(255, qBlue(line[x]) + 40));
    }
    if (!save(rimmed(blue), QStringLiteral("bitmaps/forms/Main/imgBlueMoon.png"), "PNG", -1))
        return {};
    for (int k = 0; k < 8; ++k)  // the notification icons: new, waxing crescent, ..., waning crescent
        if (!save(rimmed(phase(k / 8.0, 32)), QStringLiteral("bitmaps/forms/Main/ImageList1_%1.png").arg(k), "PNG", -1))
            return {};
    MoonSphereParams full;
    full.width = full.height = 250;
    full.radiusPx = 106.5;  // the picture's disc: 213 pixels high
    full.lit = false;
    if (!save(sphere.Render(full), QStringLiteral("bitmaps/forms/Main/imgMoonOriginal.png"), "PNG", -1))
        return {};
    full.width = 50;
    full.height = 49;
    full.radiusPx = 24.0;
    if (!save(sphere.Render(full), QStringLiteral("bitmaps/forms/MonthlyPhases/imgOriginal.png"), "PNG", -1))
        return {};
    const char* dv[] = {"imgNM", "imgWaxCres", "imgFQ", "imgWaxGib", "imgFM", "imgWaneGib", "imgLQ", "imgWaneCres"};
    for (int k = 0; k < 8; ++k) {
        QImage img = phase(k / 8.0, 10);
        if (k == 0) {  // new moon: a grey ring
            img.fill(Qt::black);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(150, 150, 150), 1.0));
            p.drawEllipse(QRectF(0.5, 0.5, 9.0, 9.0));
        }
        if (!save(img, QStringLiteral("bitmaps/forms/DailyView/%1.png").arg(QLatin1String(dv[k])), "PNG", -1))
            return {};
    }
    // The daily view printout's phase pictures: on white, which its AND copy
    // leaves as the paper, the unlit side a dark grey in earthshine. The new
    // moon's two names (DVnm, DVNM) are one file, found whatever the case.
    const char* printed[] = {"DVNM", "DVWaxCres", "DVFQ", "DVWaxGib", "DVFM", "DVWaneGib", "DVLQ", "DVWaneCres"};
    for (int k = 0; k < 8; ++k) {
        MoonSphereParams paper;
        paper.width = paper.height = 100;
        paper.radiusPx = 48.0;
        paper.background = Qt::white;
        paper.sunLongitude = 180.0 - 360.0 * (k / 8.0);
        paper.ambient = 0.3;
        paper.diffuse = kPictureSunlightGain;
        if (!save(sphere.Render(paper), QStringLiteral("bitmaps/%1.bmp").arg(QLatin1String(printed[k])), "BMP", -1))
            return {};
    }
    return written;
}
