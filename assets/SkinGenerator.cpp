/*
 * Draws the programs' interface pictures with QPainter, from a text manifest to image files.
 * ParseSkinManifest turns the text into SkinEntry records, and WriteSkin walks them in order, has
 * DrawSkinPicture paint each one and saves the result. DrawSkinPicture picks a branch by the
 * entry's style name, then lays the entry's marks and its labels on top, whatever the style. The
 * small painters Bevel, Face, Caption and Glyph do the shared drawing and take their colours from
 * the constants below. Positions inside the pictures are mostly pixels, so several styles only
 * suit the picture size their window uses.
 */
#include "SkinGenerator.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSet>
#include <cmath>

namespace {

// The dark style: slate gradients, a bevel light from the top left, captions
// in pale blue.
const QColor kFaceTop(58, 64, 78), kFaceBottom(18, 20, 28);
// Captions beside live values: a quiet blue-grey that the values outshine.
const QColor kLabel(150, 166, 196);
// The bevel pair gives the edges their relief. kAccent, a warm yellow, marks the Sun, the arrow,
// menu headings and the other points meant to catch the eye.
const QColor kBevelLight(120, 132, 156), kBevelDark(6, 7, 10);
const QColor kCaption(208, 224, 255), kGlyph(226, 232, 244), kAccent(255, 210, 96);
const QString kFontFamily = QStringLiteral("Liberation Sans");

// Draws the raised edge as rings one pixel wide, working inwards from r. Each ring is fainter than
// the one outside it: a width of 3 gives light lines of alpha 200, 140 and 80 and dark ones of
// 220, 160 and 100. The colours are translucent, so the face must be painted first; it shines
// through the edge.
void Bevel(QPainter& p, const QRect& r, int width) {
    for (int i = 0; i < width; ++i) {
        const QRect b = r.adjusted(i, i, -i - 1, -i - 1);
        QColor light = kBevelLight, dark = kBevelDark;
        light.setAlpha(200 - 60 * i);
        dark.setAlpha(220 - 60 * i);
        p.setPen(light);
        p.drawLine(b.topLeft(), b.topRight());
        p.drawLine(b.topLeft(), b.bottomLeft());
        // The dark pair is drawn second, so it ends on top at the two corners where light and dark
        // lines meet.
        p.setPen(dark);
        p.drawLine(b.bottomLeft(), b.bottomRight());
        p.drawLine(b.topRight(), b.bottomRight());
    }
}

// Fills r with a two-colour gradient: a at the top and b at the bottom when vertical, else a at
// the left and b at the right. It covers whatever was there, so it comes before captions, bevels
// and glyphs.
void Face(QPainter& p, const QRect& r, bool vertical, QColor a = kFaceTop, QColor b = kFaceBottom) {
    QLinearGradient g(r.topLeft(), vertical ? r.bottomLeft() : r.topRight());
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(r, g);
}

// Writes bold text centred in r. It does not restore the painter: its font and pen stay set
// afterwards, so code that draws other text or lines next has to choose its own. An empty text
// returns early and leaves the painter untouched.
void Caption(QPainter& p, const QRect& r, const QString& text, int pixelSize) {
    if (text.isEmpty()) return;
    QFont f(kFontFamily);
    f.setPixelSize(pixelSize);
    f.setBold(true);
    p.setFont(f);
    // The translucent black copy, one pixel down and to the right, is a shadow that keeps the pale
    // text readable on the lighter faces. It has to go under the coloured copy.
    p.setPen(QColor(0, 0, 0, 160));
    p.drawText(r.translated(1, 1), Qt::AlignCenter, text);
    p.setPen(kCaption);
    p.drawText(r, Qt::AlignCenter, text);
}

// Simple line glyphs on a 32 x 32 grid, scaled to the icon. A disabled
// glyph is drawn faint.
void Glyph(QPainter& p, const QString& g, int w, int h, bool disabled = false) {
    // The branches below change scale, opacity, pen and brush freely. None of them returns early,
    // so the restore at the end is always reached and undoes all of it for the caller. A new
    // branch must keep to that.
    p.save();
    // From here coordinates run 0..32 both ways and pen widths scale along: on a 16 x 16 icon the
    // 2.0 pen comes out one pixel wide. An icon that is not square stretches its glyph.
    p.scale(w / 32.0, h / 32.0);
    p.setRenderHint(QPainter::Antialiasing);
    if (disabled) p.setOpacity(0.3);
    QPen pen(kGlyph, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Clears the brush when done, so that the outlines a branch draws afterwards are not filled.
    // The pen is left as it was.
    auto moon = [&](QPointF c, double r, bool full) {
        p.setBrush(full ? QColor(200, 204, 212) : Qt::NoBrush);
        p.drawEllipse(c, r, r);
        p.setBrush(Qt::NoBrush);
    };
    // The eight rays stand 45 degrees apart and run from r + 3 to r + 6. With r = 6 at the centre
    // (16,16) they reach 12 units out, to 28, which stays inside the grid. Pen and brush are put
    // back afterwards because the shared pen is not yellow.
    auto sun = [&](QPointF c, double r) {
        p.setPen(QPen(kAccent, 2.0, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(kAccent);
        p.drawEllipse(c, r, r);
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * (r + 3), c + QPointF(std::cos(a), std::sin(a)) * (r + 6));
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(pen);
    };
    auto cross = [&](QPointF a, QPointF b) { p.drawLine(a, b); p.drawLine(QPointF(a.x(), b.y()), QPointF(b.x(), a.y())); };
    // Turns the tube about the grid's centre. QPainter turns clockwise for positive angles, so -25
    // lifts the right-hand end, the one with the cross line. The inner save and restore keep the
    // legs, drawn by the caller afterwards, upright.
    auto tube = [&](double angle) {
        p.save();
        p.translate(16, 16);
        p.rotate(angle);
        p.drawRect(QRectF(-11, -3, 20, 6));
        p.drawLine(QPointF(9, -4), QPointF(9, 4));
        p.restore();
    };
    if (g == "printer") {
        p.drawRect(QRectF(6, 13, 20, 10));
        p.drawRect(QRectF(10, 6, 12, 7));
        p.drawRect(QRectF(10, 20, 12, 7));
    } else if (g == "database") {  // a stack of discs
        p.drawEllipse(QRectF(8, 6, 16, 6));
        p.drawLine(QPointF(8, 9), QPointF(8, 23));
        p.drawLine(QPointF(24, 9), QPointF(24, 23));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
        // Starting at 180 and spanning 180 gives the lower half of the ellipse, the front rim of a
        // disc.
        p.drawArc(QRectF(8, 13, 16, 6), 180 * 16, 180 * 16);
        p.drawArc(QRectF(8, 20, 16, 6), 180 * 16, 180 * 16);
    } else if (g == "exit") {
        cross(QPointF(9, 9), QPointF(23, 23));
    } else if (g == "minimise") {
        p.drawLine(QPointF(8, 22), QPointF(24, 22));
    } else if (g == "save") {
        p.drawRect(QRectF(7, 7, 18, 18));
        p.drawRect(QRectF(11, 7, 10, 6));
        p.drawRect(QRectF(10, 17, 12, 8));
    } else if (g == "binoculars") {
        p.drawEllipse(QPointF(10, 20), 5, 5);
        p.drawEllipse(QPointF(22, 20), 5, 5);
        p.drawRect(QRectF(7, 8, 6, 8));
        p.drawRect(QRectF(19, 8, 6, 8));
        p.drawLine(QPointF(13, 12), QPointF(19, 12));
    } else if (g == "telescope") {
        tube(-25);
        p.drawLine(QPointF(16, 18), QPointF(11, 28));
        p.drawLine(QPointF(16, 18), QPointF(21, 28));
    } else if (g == "diagonal" || g == "refractordiag") {
        tube(g == "diagonal" ? -25 : 0);
        p.drawLine(QPointF(6, 16), QPointF(6, 8));
        p.drawRect(QRectF(4, 5, 4, 3));
        p.drawLine(QPointF(16, 19), QPointF(16, 28));
    } else if (g == "table") {
        p.drawRect(QRectF(6, 7, 20, 18));
        for (int y = 13; y < 25; y += 6) p.drawLine(QPointF(6, y), QPointF(26, y));
        p.drawLine(QPointF(14, 7), QPointF(14, 25));
    } else if (g == "links") {
        p.drawEllipse(QRectF(5, 11, 13, 10));
        p.drawEllipse(QRectF(14, 11, 13, 10));
    } else if (g == "clock") {
        p.drawEllipse(QPointF(16, 16), 10, 10);
        p.drawLine(QPointF(16, 16), QPointF(16, 9));
        p.drawLine(QPointF(16, 16), QPointF(21, 18));
    } else if (g == "reports") {
        for (int y = 9; y <= 23; y += 7) {
            p.drawLine(QPointF(12, y), QPointF(26, y));
            // A point drawn with the round-capped pen comes out as a dot as wide as the pen, here
            // the bullet before each of the three lines.
            p.drawPoint(QPointF(7, y));
        }
    } else if (g == "explorer") {
        moon(QPointF(15, 15), 9, true);
        p.drawLine(QPointF(21, 21), QPointF(27, 27));
    } else if (g == "eclipse") {
        moon(QPointF(16, 16), 10, true);
        p.setBrush(QColor(150, 40, 30));
        p.setPen(Qt::NoPen);
        // The red disc is drawn over the Moon's and set off to the upper right, so a grey edge of
        // the Moon stays visible at the lower left.
        p.drawEllipse(QPointF(20, 14), 9, 9);
    } else if (g == "home") {
        QPainterPath path;
        path.moveTo(6, 16); path.lineTo(16, 7); path.lineTo(26, 16);
        p.drawPath(path);
        p.drawRect(QRectF(9, 16, 14, 10));
    } else if (g == "config") {
        p.drawEllipse(QPointF(16, 16), 5, 5);
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(16 + 7 * std::cos(a), 16 + 7 * std::sin(a)), QPointF(16 + 10 * std::cos(a), 16 + 10 * std::sin(a)));
        }
    } else if (g == "help" || g == "about") {
        p.drawEllipse(QPointF(16, 16), 11, 11);
        QFont f(kFontFamily);
        f.setPixelSize(16);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, g == "help" ? QStringLiteral("?") : QStringLiteral("i"));
    } else if (g == "shop") {
        p.drawLine(QPointF(5, 8), QPointF(9, 8));
        p.drawLine(QPointF(9, 8), QPointF(12, 20));
        p.drawLine(QPointF(12, 20), QPointF(25, 20));
        p.drawLine(QPointF(10, 12), QPointF(27, 12));
        p.drawLine(QPointF(27, 12), QPointF(25, 20));
        p.drawEllipse(QPointF(13, 25), 2, 2);
        p.drawEllipse(QPointF(23, 25), 2, 2);
    } else if (g == "night") {
        QPainterPath c;
        c.addEllipse(QPointF(16, 16), 10, 10);
        QPainterPath bite;
        bite.addEllipse(QPointF(21, 12), 9, 9);
        p.setBrush(QColor(200, 204, 212));
        // Cutting the second circle out of the first leaves a crescent open to the upper right.
        // Subtracting paths, rather than painting over in a face colour, lets the icon's gradient
        // show through the bite.
        p.drawPath(c.subtracted(bite));
    } else if (g == "day") {
        sun(QPointF(16, 16), 6);
    } else if (g == "gridon" || g == "gridoff") {
        for (int i = 8; i <= 24; i += 8) {
            p.drawLine(QPointF(i, 6), QPointF(i, 26));
            p.drawLine(QPointF(6, i), QPointF(26, i));
        }
        if (g == "gridoff") {
            // The grid is drawn the same for both names; the red stroke has to follow it to lie on
            // top.
            p.setPen(QPen(QColor(230, 80, 70), 2.5));
            p.drawLine(QPointF(6, 26), QPointF(26, 6));
        }
    } else if (g == "moonon" || g == "moonoff") {
        moon(QPointF(16, 16), 9, g == "moonon");
    } else if (g == "sunon" || g == "sunoff") {
        if (g == "sunon") sun(QPointF(16, 16), 6);
        else p.drawEllipse(QPointF(16, 16), 6, 6);
    } else if (g == "ok") {
        QPainterPath tick;
        tick.moveTo(8, 17); tick.lineTo(14, 23); tick.lineTo(25, 9);
        p.setPen(QPen(kGlyph, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
    } else if (g == "libration") {
        // The disc and the point its libration turns towards.
        p.drawEllipse(QPointF(16, 16), 11, 11);
        p.drawLine(QPointF(5, 16), QPointF(27, 16));
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawEllipse(QPointF(22, 9), 4, 4);
    } else if (g == "swap") {
        p.drawLine(QPointF(6, 11), QPointF(25, 11));
        p.drawLine(QPointF(25, 11), QPointF(20, 6));
        p.drawLine(QPointF(7, 21), QPointF(26, 21));
        p.drawLine(QPointF(7, 21), QPointF(12, 26));
    } else if (g.startsWith("geo") || g.startsWith("topo")) {
        // Only the ending is tested, so a name starting with geo or topo that does not end in yes
        // gets the red ring. The prefix tests come after the exact names above; a new glyph whose
        // name starts with either prefix needs its branch before this one.
        const bool yes = g.endsWith("yes");
        if (g.startsWith("geo")) {
            p.drawEllipse(QPointF(16, 16), 9, 9);
            p.drawLine(QPointF(7, 16), QPointF(25, 16));
            p.drawEllipse(QRectF(12, 7, 8, 18));
        } else {
            p.drawLine(QPointF(5, 22), QPointF(27, 22));
            p.drawLine(QPointF(16, 22), QPointF(16, 10));
            p.drawLine(QPointF(12, 14), QPointF(16, 10));
            p.drawLine(QPointF(20, 14), QPointF(16, 10));
        }
        p.setPen(QPen(yes ? QColor(110, 220, 120) : QColor(230, 80, 70), 2.5));
        p.drawEllipse(QPointF(16, 16), 14, 14);
    } else if (g == "sphere") {  // a globe with its meridians and equator
        p.drawEllipse(QPointF(16, 16), 11, 11);
        p.drawEllipse(QRectF(10.5, 5, 11, 22));
        p.drawLine(QPointF(5, 16), QPointF(27, 16));
    } else if (g == "flatmap") {  // a flat map with its grid
        p.drawRect(QRectF(5, 7, 22, 18));
        p.drawLine(QPointF(12.3, 7), QPointF(12.3, 25));
        p.drawLine(QPointF(19.6, 7), QPointF(19.6, 25));
        p.drawLine(QPointF(5, 16), QPointF(27, 16));
    } else if (g == "nhemisphere" || g == "shemisphere") {  // the observer's hemisphere lit
        const bool north = g == "nhemisphere";
        p.setBrush(QColor(200, 204, 212));
        // Starting at 0 the half turn anticlockwise covers the upper half of the disc, starting at
        // 180 the lower half.
        p.drawChord(QRectF(5, 5, 22, 22), north ? 0 : 180 * 16, 180 * 16);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(16, 16), 11, 11);
    } else if (g == "nearside" || g == "farside") {  // the disc with its maria, or with many craters
        moon(QPointF(16, 16), 11, true);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 96, 110));
        if (g == "nearside") {
            p.drawEllipse(QPointF(12, 12), 4, 3);
            p.drawEllipse(QPointF(19, 13), 3, 4);
            p.drawEllipse(QPointF(14, 20), 5, 3);
        } else {
            for (const QPointF c : {QPointF(11, 11), QPointF(19, 10), QPointF(21, 18), QPointF(13, 20), QPointF(16, 15)})
                p.drawEllipse(c, 1.8, 1.8);
        }
        // Later drawing in this call would otherwise have neither outline nor the right fill.
        p.setBrush(Qt::NoBrush);
        p.setPen(pen);
    } else if (g == "terminator" || g == "noterminator") {  // the phase shown, or the whole disc lit
        p.drawEllipse(QPointF(16, 16), 11, 11);
        p.setBrush(QColor(200, 204, 212));
        // From -90 degrees, six o'clock, half a turn anticlockwise passes three o'clock, so the
        // right half of the disc is the lit one.
        if (g == "terminator") p.drawChord(QRectF(5, 5, 22, 22), -90 * 16, 180 * 16);
        else p.drawEllipse(QPointF(16, 16), 11, 11);
        p.setBrush(Qt::NoBrush);
    } else if (g == "libanim") {  // the disc rocking, and a start mark
        moon(QPointF(14, 16), 8, true);
        // Two arcs of 60 degrees to the left of the disc, from 100 to 160 degrees above and
        // mirrored below. A negative span runs clockwise.
        p.drawArc(QRectF(3, 4, 22, 24), 100 * 16, 60 * 16);
        p.drawArc(QRectF(3, 4, 22, 24), -100 * 16, -60 * 16);
        p.setBrush(kAccent);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(22, 19), QPointF(29, 23.5), QPointF(22, 28)}));
        p.setBrush(Qt::NoBrush);
        p.setPen(pen);
    } else if (g == "libstop") {  // a stop mark
        p.setBrush(QColor(230, 80, 70));
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(9, 9, 14, 14));
        p.setBrush(Qt::NoBrush);
        p.setPen(pen);
    } else if (g == "resize") {  // a small frame and a large one round it
        p.drawRect(QRectF(5, 5, 22, 22));
        p.drawRect(QRectF(5, 15, 12, 12));
        p.drawLine(QPointF(14, 18), QPointF(23, 9));
        p.drawLine(QPointF(23, 9), QPointF(18, 9));
        p.drawLine(QPointF(23, 9), QPointF(23, 14));
    } else if (g == "labels") {  // a name tag on the Moon
        moon(QPointF(11, 20), 7, true);
        p.drawRect(QRectF(13, 6, 15, 8));
        p.drawLine(QPointF(13, 14), QPointF(11, 18));
    } else if (g == "stdview") {  // the disc centred in a frame
        p.drawRect(QRectF(5, 5, 22, 22));
        moon(QPointF(16, 16), 7, true);
        p.drawLine(QPointF(16, 5), QPointF(16, 8));
        p.drawLine(QPointF(16, 24), QPointF(16, 27));
        p.drawLine(QPointF(5, 16), QPointF(8, 16));
        p.drawLine(QPointF(24, 16), QPointF(27, 16));
    } else if (g == "centre") {  // a cross-hair with the pointer's right button
        p.drawEllipse(QPointF(13, 13), 7, 7);
        p.drawLine(QPointF(13, 3), QPointF(13, 9));
        p.drawLine(QPointF(13, 17), QPointF(13, 23));
        p.drawLine(QPointF(3, 13), QPointF(9, 13));
        p.drawLine(QPointF(17, 13), QPointF(23, 13));
        p.setBrush(kAccent);
        p.drawRoundedRect(QRectF(20, 20, 9, 9), 2, 2);
    } else if (g == "measure") {  // two points joined, and a ruler's ticks
        p.setBrush(kAccent);
        p.drawEllipse(QPointF(7, 9), 2.5, 2.5);
        p.drawEllipse(QPointF(25, 17), 2.5, 2.5);
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(7, 9), QPointF(25, 17));
        p.drawLine(QPointF(4, 26), QPointF(28, 26));
        for (int x = 4; x <= 28; x += 6) p.drawLine(QPointF(x, 26), QPointF(x, 22));
    } else if (g == "libdiagram") {  // axes and the libration's loop
        p.drawLine(QPointF(16, 4), QPointF(16, 28));
        p.drawLine(QPointF(4, 16), QPointF(28, 16));
        p.setPen(QPen(kAccent, 2.0));
        p.drawEllipse(QPointF(17, 14), 9, 6);
    } else {
        // A name that matches no branch is not an error: its first three letters are written in
        // its place. A misspelt glyph in the manifest therefore shows up only in the picture.
        QFont f(kFontFamily);
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, g.left(3));
    }
    p.restore();
}

}  // namespace

// Reads one picture per line, as in "icons/a.png|32x32|icon:save|" with an optional fifth field
// for labels and marks. The first bad line rejects the whole manifest: *error is set and the
// result is empty. A text with only blank lines and comments also gives an empty result but leaves
// *error alone, so an empty result by itself does not prove a failure. error is written without a
// null check and must point to a string.
std::vector<SkinEntry> ParseSkinManifest(const QString& text, QString* error) {
    std::vector<SkinEntry> out;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // Trimming also removes the carriage return of a file with Windows line ends.
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('|'));
        // value(1) yields an empty string when the field is missing, so a line without any bar
        // does not index past the list; it fails the size test further down instead.
        const QStringList size = f.value(1).split(QLatin1Char('x'));
        SkinEntry e;
        // The size flags start false, so a line with the wrong number of fields fails without a
        // test of its own. okLabels starts true because the fifth field may be left out.
        bool okW = false, okH = false, okLabels = true;
        if ((f.size() == 4 || f.size() == 5) && size.size() == 2) {
            e.path = f[0].trimmed();
            e.width = size[0].toInt(&okW);
            e.height = size[1].toInt(&okH);
            e.style = f[2].trimmed();
            e.caption = f[3].trimmed();
        }
        if (f.size() == 5) {
            // x,y,text;x,y,text;@x,y,w,h,kind[,text]
            for (const QString& item : f[4].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                if (item.trimmed().startsWith(QLatin1Char('@'))) {
                    // mid(1) drops the @ that tells a mark from a label.
                    const QStringList part = item.trimmed().mid(1).split(QLatin1Char(','));
                    SkinEntry::Mark m;
                    bool ok[4] = {false, false, false, false};
                    if (part.size() >= 5) {
                        m.x = part[0].trimmed().toInt(&ok[0]);
                        m.y = part[1].trimmed().toInt(&ok[1]);
                        m.width = part[2].trimmed().toInt(&ok[2]);
                        m.height = part[3].trimmed().toInt(&ok[3]);
                        m.kind = part[4].trimmed();
                        // The text may itself hold commas, so the pieces from the sixth on are
                        // joined again: "@5,5,60,20,button,Rise, set" gives the text "Rise, set".
                        m.text = part.mid(5).join(QLatin1Char(',')).trimmed();
                    }
                    // DrawMark treats whatever is not a well, a field or a button as a glyph, so
                    // unknown kinds have to be stopped here. A button needs a text, and "glyph:",
                    // six characters long, needs a name behind it, though the name itself is not
                    // checked. A new kind has to be added here as well as there.
                    const bool known = m.kind == QLatin1String("well") || m.kind == QLatin1String("field") ||
                                       (m.kind == QLatin1String("button") && !m.text.isEmpty()) ||
                                       (m.kind.startsWith(QLatin1String("glyph:")) && m.kind.size() > 6);
                    // Only the size must be positive. The position is not held against the
                    // picture's size, and what falls outside the picture is cut off when drawn.
                    if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || m.width <= 0 || m.height <= 0 || !known)
                        okLabels = false;
                    // A faulty mark is stored too, which does no harm: okLabels is then false and
                    // the whole line is refused below.
                    e.marks.push_back(m);
                    continue;
                }
                const QStringList part = item.split(QLatin1Char(','));
                bool okX = false, okY = false;
                SkinEntry::Label l;
                if (part.size() >= 3) {
                    l.x = part[0].trimmed().toInt(&okX);
                    l.y = part[1].trimmed().toInt(&okY);
                    // Commas inside a label survive in the same way as in a mark's text.
                    l.text = part.mid(2).join(QLatin1Char(',')).trimmed();
                }
                if (!okX || !okY || l.text.isEmpty()) okLabels = false;
                e.labels.push_back(l);
            }
        }
        // WriteSkin joins the path to the runtime folder. QDir::filePath returns an absolute path
        // unchanged and two dots could climb out of the folder, so both are refused. The test
        // looks for two dots anywhere, so a file name such as "a..b.png" fails as well.
        const bool safePath = !e.path.isEmpty() && !e.path.startsWith(QLatin1Char('/')) && !e.path.contains(QStringLiteral(".."));
        // An empty caption is allowed, an empty style is not. Whether the style is a known one is
        // not checked here; DrawSkinPicture paints a plain face for those it does not know.
        if (!okW || !okH || !okLabels || e.width <= 0 || e.height <= 0 || !safePath || e.style.isEmpty()) {
            *error = QStringLiteral("skin manifest line %1 is not 'path|WxH|style|caption[|x,y,label;@x,y,w,h,mark;...]': %2")
                         .arg(i + 1)
                         .arg(line);
            // Entries already read are dropped, so the caller never gets half a manifest.
            return {};
        }
        out.push_back(e);
    }
    return out;
}

// Finds paths that would be the same file on a file system that ignores case, as on Windows, where
// the later picture would overwrite the earlier one. Each clash is reported as "first / later";
// three spellings of one path give two reports, both naming the first. An exact repeat counts as a
// clash too.
QStringList CaseCollisions(const std::vector<SkinEntry>& entries) {
    QStringList out;
    QHash<QString, QString> seen;
    for (const SkinEntry& e : entries) {
        const QString key = e.path.toLower();
        if (seen.contains(key))
            out << seen[key] + QStringLiteral(" / ") + e.path;
        else
            seen.insert(key, e.path);
    }
    return out;
}

// Gives the largest pixel size, from 3/5 of the box's height downwards, at which the text fits the
// width. A box 20 high with largest 14 starts at 12; one 30 high with largest 16 works out at 18
// and is held to 16. The search ends at 7 without measuring, so a very long text may still be
// wider than its box.
int FittingCaptionPixelSize(const QString& text, int boxWidth, int boxHeight, int largest) {
    int size = std::min(largest, std::max(7, boxHeight * 3 / 5));
    for (; size > 7; --size) {
        // Family and weight have to match those in Caption, or the width measured here is not the
        // width drawn there.
        QFont f(kFontFamily);
        f.setPixelSize(size);
        f.setBold(true);
        // The 6 leaves three pixels free on either side of the centred text.
        if (QFontMetrics(f).horizontalAdvance(text) + 6 <= boxWidth) break;
    }
    return size;
}

namespace {

// Draws one mark at its own place in the picture. Wells and fields are finished in their own
// branches and return; buttons and glyphs share the raised face below.
void DrawMark(QPainter& p, const SkinEntry::Mark& m) {
    const QRect r(m.x, m.y, m.width, m.height);
    if (m.kind == QLatin1String("well")) {
        // Recessed: shadowed along the top and left, lit along the bottom
        // and right, black inside.
        p.fillRect(r, Qt::black);
        p.setPen(QColor(6, 7, 10));
        // The edge lines run one pixel outside r, so the black area keeps the full width and
        // height given in the manifest. A well that touches the picture's border loses the edge on
        // that side.
        p.drawLine(r.topLeft() - QPoint(1, 1), r.topRight() + QPoint(1, -1));
        p.drawLine(r.topLeft() - QPoint(1, 1), r.bottomLeft() + QPoint(-1, 1));
        p.setPen(QColor(96, 108, 132));
        p.drawLine(r.bottomLeft() + QPoint(-1, 1), r.bottomRight() + QPoint(1, 1));
        p.drawLine(r.topRight() + QPoint(1, -1), r.bottomRight() + QPoint(1, 1));
        return;
    }
    if (m.kind == QLatin1String("field")) {
        // A pale band that dark text reads well on.
        p.fillRect(r, QColor(222, 226, 234));
        p.setPen(QColor(96, 108, 132));
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and
        // height, so the rectangle is made smaller by one to keep the outline on the field.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        return;
    }
    Face(p, r, true, QColor(84, 94, 116), QColor(34, 38, 50));
    Bevel(p, r, 1);
    if (m.kind == QLatin1String("button")) {
        Caption(p, r, m.text, FittingCaptionPixelSize(m.text, m.width, m.height, 14));
        return;
    }
    p.save();
    // Glyph draws from the painter's origin, so the origin is moved to the mark first. mid(6)
    // below takes off the "glyph:" prefix.
    p.translate(r.topLeft());
    Glyph(p, m.kind.mid(6), m.width, m.height);
    p.restore();
}

}  // namespace

// Paints one entry at its stated size. The style picks a single branch, tested from the top down
// by whole name or by prefix; marks follow, then labels, so a label can stand on a mark. The
// entry's width and height must be positive, as ParseSkinManifest makes sure.
QImage DrawSkinPicture(const SkinEntry& e) {
    // The small Moon symbol, the menus' hover arrow and the explorer's
    // pointer stand on whatever lies behind them (a row's own shading).
    const bool clear = e.style == QLatin1String("crescent") || e.style == QLatin1String("arrow")
                    || e.style == QLatin1String("cursor:target");
    // The three clear styles need an alpha channel. A JPG file cannot hold one, so their paths
    // should not end in .jpg.
    QImage img(e.width, e.height, clear ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before the painter starts. On a clear
    // picture, whatever the branch leaves alone stays transparent.
    img.fill(clear ? QColor(Qt::transparent) : kFaceBottom);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRect r = img.rect();
    const QString& s = e.style;
    if (s == "background" || s == "eclipsedetails") {
        Face(p, r, true);
        // The title bar is a quarter of the height but at most 40 pixels: 25 on a picture 100
        // high, 40 on one 350 high. The label colours near the end work out the same height again,
        // so the two must change together.
        const int bar = std::min(40, e.height / 4);
        Face(p, QRect(0, 0, e.width, bar), true, QColor(76, 84, 104), QColor(36, 40, 52));
        // A black line with a lighter one right below it reads as a groove between the title bar
        // and the face.
        p.setPen(QColor(0, 0, 0));
        p.drawLine(0, bar, e.width, bar);
        p.setPen(QColor(96, 108, 132));
        p.drawLine(0, bar + 1, e.width, bar + 1);
        Caption(p, QRect(0, 0, e.width, bar), e.caption, std::max(10, bar / 2));
        if (s == "eclipsedetails") {
            // A pale band for the navy heading (y 46..72) and a sunken well
            // round the shadow diagram (256,82, 349 x 243).
            const QRect band(20, 46, e.width - 40, 26);
            Face(p, band, true, QColor(214, 222, 238), QColor(176, 188, 212));
            Bevel(p, band, 1);
            // Three pixels of margin on each side of the diagram: 256 - 3 = 253 and 349 + 6 = 355
            // across, 82 - 3 = 79 and 243 + 6 = 249 down.
            const QRect well(253, 79, 355, 249);
            p.fillRect(well, Qt::black);
            Bevel(p, well.adjusted(-1, -1, 1, 1), 2);
        }
        // The frame comes last so that it runs over the ends of the title bar and the groove.
        Bevel(p, r, 3);
    } else if (s == "top" || s == "bottom" || s == "middle") {
        Face(p, r, true, s == "top" ? QColor(76, 84, 104) : kFaceTop, s == "top" ? QColor(30, 34, 44) : kFaceBottom);
        // The title keeps to the top 40 pixels of a tall piece. Its size is a third of the height,
        // held to 10..18: a height of 69 gives 23 and so 18, a height of 24 gives 8 and so 10.
        Caption(p, QRect(0, 0, e.width, std::min(e.height, 40)), e.caption, std::clamp(e.height / 3, 10, 18));
        Bevel(p, r, 2);
    } else if (s == "left" || s == "right") {
        // The two side pieces mirror each other: both are lightest at the outer edge and darken
        // towards the window's middle.
        Face(p, r, false, s == "left" ? kFaceTop : kFaceBottom, s == "left" ? kFaceBottom : kFaceTop);
        Bevel(p, r, 2);
    } else if (s == "button") {
        Face(p, r, true, QColor(70, 78, 96), QColor(28, 32, 42));
        Caption(p, r, e.caption, FittingCaptionPixelSize(e.caption, e.width, e.height, 16));
        Bevel(p, r, 1);
    } else if (s.startsWith(QStringLiteral("icon:"))) {
        // "icon:<glyph>:disabled" draws the glyph faint on a flatter face.
        QString glyph = s.mid(5);
        const bool disabled = glyph.endsWith(QStringLiteral(":disabled"));
        // ":disabled" is nine characters long. Left on, the name would match no glyph and Glyph
        // would write its first letters instead.
        if (disabled) glyph.chop(9);
        Face(p, r, true, disabled ? QColor(48, 52, 62) : QColor(64, 70, 86), QColor(22, 24, 32));
        // The edge grows with the icon, two pixels on one 32 wide, and is never less than one.
        Bevel(p, r, std::max(1, e.width / 16));
        Glyph(p, glyph, e.width, e.height, disabled);
    } else if (s == "strip") {
        // A pale bar that dark captions drawn over it read on.
        Face(p, r, true, QColor(214, 222, 236), QColor(170, 180, 200));
        Bevel(p, r, 1);
    } else if (s == "knob") {
        // This flat colour stays visible in the corners outside the rounded knob.
        img.fill(QColor(18, 20, 28));
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(255, 228, 150));
        g.setColorAt(1, QColor(200, 140, 40));
        p.setPen(QPen(QColor(60, 40, 10), 1));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(1.5, 1.5, e.width - 3.0, e.height - 3.0), 3, 3);
    } else if (s == "menurow" || s == "menuheading" || s == "menurow:greyed") {
        const bool heading = s == "menuheading";
        // A row that cannot be chosen: its caption in a quiet grey that
        // still reads on the face.
        const bool greyed = s == "menurow:greyed";
        Face(p, r, true, heading ? QColor(30, 36, 58) : QColor(52, 58, 72), heading ? QColor(16, 18, 30) : QColor(24, 26, 34));
        p.setPen(QColor(0, 0, 0));
        // The black line on the last pixel row parts this row from the one below when rows are
        // stacked.
        p.drawLine(0, e.height - 1, e.width, e.height - 1);
        QFont f(kFontFamily);
        // The size follows the height alone; the caption is not measured against the width, so a
        // long one is cut at the right.
        f.setPixelSize(std::max(9, e.height * 3 / 5));
        f.setBold(heading);
        p.setFont(f);
        p.setPen(heading ? kAccent : greyed ? QColor(150, 156, 170) : kCaption);
        // Rows leave room on the left for the hover arrow (15 pixels at x 5..7).
        p.drawText(r.adjusted(heading ? 8 : 27, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, e.caption);
    } else if (s == "arrow") {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        const double h = e.height, w = e.width;
        // A triangle pointing right, its tip halfway down, two pixels clear of the left and right
        // edges.
        p.drawPolygon(QPolygonF({QPointF(2, h * 0.2), QPointF(w - 2, h / 2), QPointF(2, h * 0.8)}));
    } else if (s == "monthnames") {
        // The twelve month names in rows of equal height, room on the left
        // for the hover arrow (x 10..21).
        img.fill(QColor(24, 26, 34));
        QFont f(kFontFamily);
        f.setPixelSize(13);
        f.setBold(true);
        p.setFont(f);
        const char* const names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
        // Whole pixels per row: a height that is not a multiple of 12 leaves a plain strip at the
        // bottom, 8 pixels on a height of 200 with its rows of 16. Code that turns a pointer
        // position into a month has to divide in the same way.
        const int row = e.height / 12;
        for (int i = 0; i < 12; ++i) {
            p.setPen(QColor(52, 58, 72));
            p.drawLine(0, (i + 1) * row - 1, e.width, (i + 1) * row - 1);
            p.setPen(QColor(255, 255, 176));
            // Text from x 24 on stays clear of the arrow's place.
            p.drawText(QRect(24, i * row, e.width - 24, row), Qt::AlignVCenter | Qt::AlignLeft, QString::fromLatin1(names[i]));
        }
    } else if (s == "field") {
        // A pale box to type into.
        img.fill(QColor(250, 250, 236));
        p.setPen(QColor(90, 96, 110));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(QColor(170, 174, 184));
        // The grey lines just inside the top and left borders make the box look sunken.
        p.drawLine(1, 1, e.width - 2, 1);
        p.drawLine(1, 1, 1, e.height - 2);
    } else if (s.startsWith(QStringLiteral("mark:"))) {
        // A list row's small marker on the row's own ground: "mark:camera:black"
        // (pictures) or "mark:notes:grey" (notes), black or grey rows.
        const QStringList part = s.split(QLatin1Char(':'));
        // value() gives an empty string for a missing part, so a style without a ground colour
        // gets black. In the same way, a second part other than camera is drawn as notes.
        img.fill(part.value(2) == QStringLiteral("grey") ? QColor(70, 70, 70) : QColor(0, 0, 0));
        p.setRenderHint(QPainter::Antialiasing);
        const double w = e.width, h = e.height;
        if (part.value(1) == QStringLiteral("camera")) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(200, 204, 212));
            p.drawRoundedRect(QRectF(0.5, h * 0.3, w - 1, h * 0.65), 1, 1);
            p.drawRect(QRectF(w * 0.3, h * 0.12, w * 0.35, h * 0.25));
            p.setBrush(QColor(30, 30, 30));
            p.drawEllipse(QPointF(w / 2, h * 0.62), h * 0.22, h * 0.22);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 176));
            p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
            p.setPen(QPen(QColor(90, 90, 90), 1));
            // Ruled lines every second pixel from y = 3, kept off the lower edge: a mark 12 high
            // gets them at 3, 5, 7 and 9.
            for (double y = 3; y < h - 1; y += 2) p.drawLine(QPointF(1.5, y), QPointF(w - 1.5, y));
        }
    } else if (s == "highlight") {
        img.fill(QColor(0, 0, 96));
        p.setPen(QPen(kAccent, 1));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    } else if (s.startsWith(QStringLiteral("radio:"))) {
        img.fill(QColor(128, 128, 128));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(0.5, 0.5, e.width - 1.0, e.height - 1.0));
        // "unset" ends in "set" as well, so it has to be ruled out separately or both states would
        // show the dot.
        if (s.endsWith(QStringLiteral("set")) && !s.endsWith(QStringLiteral("unset"))) {
            p.setBrush(QColor(20, 20, 20));
            p.setPen(Qt::NoPen);
            // The radii are a quarter of the width and height, so the dot is half as wide as the
            // button.
            p.drawEllipse(QPointF(e.width / 2.0, e.height / 2.0), e.width / 4.0, e.height / 4.0);
        }
    } else if (s == "splash" || s == "about" || s == "printoptions") {
        Face(p, r, true, QColor(40, 46, 70), QColor(8, 10, 20));
        p.setRenderHint(QPainter::Antialiasing);
        if (s == "splash") {
            // Sizes and places on the splash picture are fractions of its own size, so it can be
            // made larger freely. On a picture at least as wide as it is high, the icon takes half
            // the height and spans 0.18 to 0.68 of it, ending where the caption's box begins.
            const QImage icon = DrawAppIcon(std::min(e.width, e.height) / 2);
            p.drawImage(QPointF((e.width - icon.width()) / 2.0, e.height * 0.18), icon);
            Caption(p, QRect(0, int(e.height * 0.68), e.width, e.height / 8), e.caption, e.height / 14);
            Caption(p, QRect(0, int(e.height * 0.78), e.width, e.height / 12),
                    QStringLiteral("A lunar almanac"), e.height / 24);
        } else if (s == "about") {
            // Unlike the splash, this picture is laid out in fixed pixels. The icon ends at y 34 +
            // 56 = 90, two above the caption's box.
            const QImage icon = DrawAppIcon(56);
            p.drawImage(QPointF((e.width - 56) / 2.0, 34), icon);
            Caption(p, QRect(0, 92, e.width, 22), e.caption, 16);
            Caption(p, QRect(0, 112, e.width, 18), QStringLiteral("Lunar almanac and Moon explorer"), 10);
            // The OK button where the window's hot spot lies (54,138, 125 x 27).
            const QRect ok(54, 138, 125, 27);
            Face(p, ok, true, QColor(70, 78, 96), QColor(28, 32, 42));
            Caption(p, ok, QStringLiteral("OK"), 14);
            Bevel(p, ok, 1);
            // The close mark at the exit hot spot (204,12, 15 x 15).
            p.setPen(QPen(kGlyph, 2));
            // The strokes start three pixels in from the hot spot's corner, at 204 + 3 and 12 + 3.
            p.drawLine(207, 15, 216, 24);
            p.drawLine(216, 15, 207, 24);
            // The credits above the window's version label (which stands at
            // y 193..209).
            Caption(p, QRect(0, 168, e.width, 11), QStringLiteral("Moon data: IAU nomenclature,"), 9);
            Caption(p, QRect(0, 179, e.width, 11), QStringLiteral("public-domain albedo map"), 9);
        } else {
            Caption(p, QRect(0, 8, e.width, 30), e.caption, 16);
            // Caption has left its bold font on the painter, so a plain one is set before the
            // lines beside the boxes.
            QFont f(kFontFamily);
            f.setPixelSize(12);
            p.setFont(f);
            p.setPen(kCaption);
            // Captions beside the four check boxes (at 30,70 / 30,90 / 30,110 / 30,130) and the density box
            // (at 120,165).
            const char* rows[] = {"Daily phases", "Principal phases", "Moon rise, transit and set",
                                  "Sun rise, transit and set"};
            for (int i = 0; i < 4; ++i)
                p.drawText(QPointF(50, 83 + 20 * i), QString::fromLatin1(rows[i]));
            // drawText with a point takes the text's baseline, not its top. The captions therefore
            // lie 13 pixels below the tops of their check boxes (70 + 13 = 83), and this one 14
            // below the top of the density box.
            p.drawText(QPointF(30, 179), QStringLiteral("Shading (%):"));
            const QRect ok(62, 210, 99, 29);
            Face(p, ok, true, QColor(70, 78, 96), QColor(28, 32, 42));
            Caption(p, ok, QStringLiteral("OK"), 14);
            Bevel(p, ok, 1);
        }
        Bevel(p, r, 3);
    } else if (s == "printsun") {
        // The Sun for paper: on white, which the printout's AND copy leaves
        // as the paper; rays and a rim dark enough to print.
        img.fill(Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c(e.width / 2.0, e.height / 2.0);
        // This r hides the picture's rectangle within the branch. On 150 x 150 it is 45: the rays
        // run from about 53 to 70 from the centre, and with half the pen's width added they end
        // near 73, inside the 75 available.
        const double r = std::min(e.width, e.height) * 0.30;
        p.setPen(QPen(QColor(200, 120, 0), std::max(2.0, r / 8.0), Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 12; ++i) {
            const double a = i * M_PI / 6;
            const QPointF d(std::cos(a), std::sin(a));
            p.drawLine(c + d * (r * 1.18), c + d * (r * 1.55));
        }
        p.setPen(QPen(QColor(200, 120, 0), std::max(1.0, r / 12.0)));
        p.setBrush(QColor(255, 200, 40));
        p.drawEllipse(c, r, r);
    } else if (s == "sun" || s == "moon") {
        img.fill(Qt::black);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(s == "sun" ? kAccent : QColor(200, 204, 212));
        p.drawEllipse(QRectF(1, 1, e.width - 2, e.height - 2));
    } else if (s == "cursor:target") {
        // The explorer's pointer over the Moon: a ringed cross-hair, white
        // over a dark outline so that it shows on the lit and the dark
        // ground alike, its gap leaving the point itself clear.
        p.setRenderHint(QPainter::Antialiasing);
        // The sizes are given for a picture 32 wide and scaled by the width alone, so the pointer
        // should be square. At 32 the centre is 15.5, the ring's radius 9 and the arms run from 1
        // to 11 and from 20 to 30, which leaves a gap of 9 round the point.
        const double c = (e.width - 1) / 2.0, ring = e.width * 9.0 / 32.0;
        const double inner = e.width * 4.5 / 32.0, outer = e.width / 32.0;
        for (const QColor& colour : {QColor(0, 0, 0), QColor(255, 255, 255)}) {
            // Black goes first at width 3 and white over it at width 1, so one pixel of dark shows
            // on either side of each line. The other order would hide the white.
            p.setPen(QPen(colour, colour == QColor(0, 0, 0) ? 3.0 : 1.0));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(c, c), ring, ring);
            p.drawLine(QPointF(c, outer), QPointF(c, c - inner));
            p.drawLine(QPointF(c, c + inner), QPointF(c, e.width - 1 - outer));
            p.drawLine(QPointF(outer, c), QPointF(c - inner, c));
            p.drawLine(QPointF(c + inner, c), QPointF(e.width - 1 - outer, c));
        }
    } else if (s == "crescent") {
        // A waxing Moon: the dark disc with its rim and the lit part.
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF disc(1, 1, e.width - 2, e.height - 2);
        p.setPen(QPen(QColor(90, 96, 110), 1.0));
        p.setBrush(QColor(52, 56, 70));
        // The whole dark disc is painted first; the lit part then covers its right side, rim
        // included.
        p.drawEllipse(disc);
        QPainterPath lit;
        lit.addEllipse(disc);
        QPainterPath shade;
        // The same disc moved left by 0.38 of the width. What it does not cover is a crescent on
        // the right, at its widest 0.38 of the width: 7.6 pixels on a picture 20 wide.
        shade.addEllipse(disc.translated(-e.width * 0.38, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(236, 232, 212));
        p.drawPath(lit.subtracted(shade));
    } else {
        // Any style without a branch of its own ends here, so a misspelt style still gives a
        // picture, a plain face with the caption, and no error.
        Face(p, r, true);
        Caption(p, r, e.caption, 12);
    }
    // Marks wait until the style's branch is done because its face and frame would otherwise paint
    // over them.
    for (const SkinEntry::Mark& m : e.marks) DrawMark(p, m);
    if (!e.labels.empty()) {
        // The branch may have left a bold or larger font on the painter, so the labels set their
        // own.
        QFont f(kFontFamily);
        f.setPixelSize(12);
        p.setFont(f);
        // On a face's lighter title bar (its top 40 pixels at most) a label
        // takes the title's brighter colour, so that it reads there too; a
        // top frame piece is lighter at its top as well.
        const int bar = s == "background" || s == "eclipsedetails" ? std::min(40, e.height / 4)
                      : s == "top"                                ? std::min(40, e.height)
                                                                  : 0;
        for (const SkinEntry::Label& l : e.labels) {
            // The top of the label decides: with a bar of 40, a label at y 30 is bright and one at
            // y 60 quiet. For the other styles bar is 0, so a label inside the picture takes the
            // quiet colour.
            p.setPen(l.y < bar ? kCaption : kLabel);
            // The box runs to the picture's right edge and is 16 high, so a longer text is cut
            // there.
            p.drawText(QRect(l.x, l.y, e.width - l.x, 16), Qt::AlignLeft | Qt::AlignTop, l.text);
        }
    }
    return img;
}

// Writes the entries in order below runtimeDir, making folders as needed and replacing files that
// exist. It stops at the first failure, with *error set and false returned; the pictures written
// before that stay on disk. *error is untouched on success.
bool WriteSkin(const std::vector<SkinEntry>& entries, const QString& runtimeDir, QString* error) {
    const QDir root(runtimeDir);
    for (const SkinEntry& e : entries) {
        const QString file = root.filePath(e.path);
        // mkpath also succeeds when the folder is already there, so entries can share one.
        if (!QDir().mkpath(QFileInfo(file).path())) {
            *error = QStringLiteral("cannot create the folder of %1").arg(file);
            return false;
        }
        const QString ext = QFileInfo(file).suffix().toLower();
        // The format follows the ending in lower case: "A.JPG" is written as JPG, and an ending
        // that is none of jpg, jpeg or png gives a BMP.
        const char* format = ext == "jpg" || ext == "jpeg" ? "JPG" : ext == "png" ? "PNG" : "BMP";
        // A quality of -1 leaves the choice to Qt.
        if (!DrawSkinPicture(e).save(file, format, ext == "jpg" ? 92 : -1)) {
            *error = QStringLiteral("cannot write %1").arg(file);
            return false;
        }
    }
    return true;
}

// Draws the crescent on a rounded night-blue tile. All measures are fractions of size, so one
// drawing serves every icon size, and the area outside the tile's corners stays transparent.
// DrawSkinPicture lays it on the splash and about pictures. size must be positive, or there is no
// image to paint on.
QImage DrawAppIcon(int size) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts a one-pixel outline on whole pixels, so it stays sharp with
    // antialiasing.
    const QRectF tile(0.5, 0.5, size - 1.0, size - 1.0);
    QLinearGradient g(tile.topLeft(), tile.bottomLeft());
    g.setColorAt(0, QColor(40, 48, 80));
    g.setColorAt(1, QColor(8, 10, 24));
    p.setPen(QPen(kBevelLight, std::max(1.0, size / 32.0)));
    p.setBrush(g);
    p.drawRoundedRect(tile, size / 6.0, size / 6.0);
    QPainterPath disc;
    disc.addEllipse(QPointF(size * 0.5, size * 0.5), size * 0.34, size * 0.34);
    QPainterPath bite;
    // The bite sits up and to the left of the disc, which leaves the crescent on the right. At
    // size 100 the bite reaches x 66 and the disc x 84, so the crescent is about 18 wide there.
    bite.addEllipse(QPointF(size * 0.36, size * 0.42), size * 0.30, size * 0.30);
    // The gradient's bright centre lies near the crescent's inner edge, so the light falls off
    // towards the limb.
    QRadialGradient lit(QPointF(size * 0.66, size * 0.46), size * 0.4);
    lit.setColorAt(0, QColor(250, 246, 228));
    lit.setColorAt(1, QColor(178, 172, 150));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 76, 96));
    // The full disc in dull blue goes under the crescent, so the Moon's dark part stays faintly
    // visible against the tile.
    p.drawPath(disc);
    p.setBrush(lit);
    p.drawPath(disc.subtracted(bite));
    return img;
}
