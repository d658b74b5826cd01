#include "fSplash.h"

#include "fFactino.h"
#include "fMain.h"

#include <QCoreApplication>
#include <QPainter>
#include <QRadialGradient>
#include <QRegion>

#include <cmath>

QImage SplashPicture() {
    QImage img(400, 400, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient sky(200, 200, 200);
    sky.setColorAt(0.0, QColor(20, 30, 70));
    sky.setColorAt(1.0, QColor(0, 0, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawEllipse(0, 0, 400, 400);
    // A fixed scatter of stars (a small linear congruential sequence).
    unsigned s = 12345;
    auto next = [&s] { s = s * 1103515245u + 12345u; return (s >> 8) & 0xFFFF; };
    p.setBrush(QColor(230, 230, 255));
    for (int i = 0; i < 120; ++i) {
        const double x = next() % 400, y = next() % 400;
        if ((x - 200) * (x - 200) + (y - 200) * (y - 200) > 190.0 * 190.0) continue;
        p.drawEllipse(QPointF(x, y), 0.9, 0.9);
    }
    // The Moon: a lit disc with a few darker seas.
    QRadialGradient moon(150, 130, 110, 130, 110);
    moon.setColorAt(0.0, QColor(250, 250, 235));
    moon.setColorAt(1.0, QColor(170, 170, 160));
    p.setBrush(moon);
    p.drawEllipse(QPointF(200, 165), 90, 90);
    p.setBrush(QColor(140, 140, 135, 150));
    p.drawEllipse(QPointF(175, 140), 25, 18);
    p.drawEllipse(QPointF(225, 175), 20, 26);
    p.drawEllipse(QPointF(190, 200), 14, 10);
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(40);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(255, 255, 176));
    p.drawText(QRect(0, 270, 400, 50), Qt::AlignCenter, QStringLiteral("Orbelline Pro"));
    QFont sub(QStringLiteral("Arial"));
    sub.setPixelSize(14);
    p.setFont(sub);
    p.setPen(QColor(0, 255, 255));
    p.drawText(QRect(0, 318, 400, 24), Qt::AlignCenter, QStringLiteral("A Lunar Almanac"));
    return img;
}

TSplash::TSplash() : TSkinForm(QStringLiteral("Splash"), 400, 400) {
    SetCaption(QStringLiteral("Orbelline Pro"));
    imgSplash = new TImage(this);
    imgSplash->SetBounds(0, 0, 400, 400);
    imgSplash->SetPicture(SplashPicture());
}

void TSplash::FormCreate() {
    // The window is the ellipse inside (1,1)-(width-1,height-1): a circle.
    const int w = imgSplash->Picture().width(), h = imgSplash->Picture().height();
    setMask(QRegion(1, 1, w - 2, h - 2, QRegion::Ellipse));
}

void TSplash::FormShow() {
    const QSize screen = Services().ScreenSize();
    SetBounds((screen.width() - Width()) / 2, (screen.height() - Height()) / 2, Width(), Height());
    // The facts are counted under the program's folder, whatever the current
    // folder is.
    MoonFactCount = static_cast<int>(ReadFactLines(FactsFilePath(AppDir)).size());
}

void TSplash::FormActivate() {
    repaint();
}
