// Drawing conventions of TCanvas, checked by sampling pixels of small pictures.
#include "Canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QTemporaryDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QImage White(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

QString Rgb(QColor c) { return QStringLiteral("(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue()); }

// Rows and columns holding any pixel darker than mid grey.
QRect InkBounds(const QImage& img) {
    // Starts as a null rectangle, which united() ignores, so the first dark pixel sets the bounds.
    // A picture without ink returns the null rectangle, and the text tests assert against that
    // first.
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) r = r.united(QRect(x, y, 1, 1));
    return r;
}

}  // namespace

// The rectangle covers 5 by 4 pixels with its outline inside that area. Samples lie on both sides
// of the right and bottom edges, (5, 2) against (6, 2) and (3, 4) against (3, 5), so a size wrong
// by one pixel fails at a named point.
TEST(Canvas, RectanglesExcludeTheirRightAndBottomEdge) {
    QImage img = White(10, 10);
    TCanvas c(&img);
    c.Pen.Color = Qt::black;
    c.Brush.Color = Qt::red;
    c.Rectangle(1, 1, 6, 5);  // covers columns 1..5, rows 1..4

    struct Case { int x, y; QColor want; const char* what; };
    const Case cases[] = {
        {1, 1, Qt::black, "top-left corner of the outline"},
        {5, 4, Qt::black, "bottom-right corner is right-1, bottom-1"},
        {5, 2, Qt::black, "right outline column"},
        {3, 4, Qt::black, "bottom outline row"},
        {6, 2, Qt::white, "right edge itself excluded"},
        {3, 5, Qt::white, "bottom edge itself excluded"},
        {2, 2, Qt::red, "inside filled with the brush"},
        {4, 3, Qt::red, "inside filled with the brush"},
        {0, 0, Qt::white, "outside untouched"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(img.pixelColor(k.x, k.y), k.want)
            << k.what << " at (" << k.x << "," << k.y << "): got " << Rgb(img.pixelColor(k.x, k.y)).toStdString();
}

// FillRect runs here with the default solid black pen. The pixel (2, 2) is the last corner of the
// filled area, so finding it blue shows that no outline was drawn over it.
TEST(Canvas, FillRectUsesTheBrushOnlyAndClearStylesDrawNothing) {
    QImage img = White(8, 8);
    TCanvas c(&img);
    c.Brush.Color = Qt::blue;
    c.FillRect(0, 0, 3, 3);
    EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(3, 3), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(0, 3), QColor(Qt::white));

    // A clear brush and a clear pen leave the picture as it was.
    c.Brush.Style = TBrushStyle::Clear;
    c.Pen.Style = TPenStyle::Clear;
    c.Rectangle(4, 4, 8, 8);
    EXPECT_EQ(img.pixelColor(4, 4), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::white));
}

TEST(Canvas, StateSetOncePersistsAcrossCalls) {
    QImage img = White(12, 4);
    TCanvas c(&img);
    c.Pen.Style = TPenStyle::Clear;
    c.Brush.Color = QColor(0, 128, 0);
    c.Rectangle(0, 0, 4, 4);
    c.Rectangle(8, 0, 12, 4);  // nothing set again
    c.MoveTo(0, 0);
    EXPECT_EQ(img.pixelColor(1, 1), QColor(0, 128, 0));
    EXPECT_EQ(img.pixelColor(9, 1), QColor(0, 128, 0));

    c.Pen.Style = TPenStyle::Solid;
    c.Pen.Color = Qt::black;
    c.MoveTo(0, 3);
    c.LineTo(5, 3);
    c.LineTo(11, 3);  // continues from the pen position with the same pen
    EXPECT_EQ(c.PenPos(), QPoint(11, 3));
    // x = 2 lies on the first line and x = 8 only on the second, so the two samples show that both
    // LineTo calls drew.
    EXPECT_EQ(img.pixelColor(2, 3), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(8, 3), QColor(Qt::black));
}

// Glyph shapes vary with the font the system supplies, so the limits are loose: ink has to begin
// in the upper half of the cell and within 3 pixels of its left edge.
TEST(Canvas, TextIsAnchoredAtTheTopLeftOfItsCell) {
    QImage img = White(80, 60);
    TCanvas c(&img);
    c.Font.Size = 14;
    c.Font.Color = Qt::black;
    c.Brush.Style = TBrushStyle::Clear;
    c.TextOut(20, 20, QStringLiteral("HH"));
    const QRect ink = InkBounds(img);
    ASSERT_FALSE(ink.isNull());
    const int h = c.TextHeight(QStringLiteral("HH"));
    // Capital letters start a little below the cell's top and end above its
    // bottom; no ink above or left of the anchor.
    EXPECT_GE(ink.top(), 20) << "ink top " << ink.top();
    EXPECT_LT(ink.top(), 20 + h / 2) << "ink top " << ink.top() << ", cell height " << h;
    EXPECT_LE(ink.bottom(), 20 + h) << "ink bottom " << ink.bottom();
    EXPECT_GE(ink.left(), 20);
    EXPECT_LE(ink.left(), 23);
    EXPECT_LE(ink.right(), 20 + c.TextWidth(QStringLiteral("HH")));
    // PenPos measures the pending text at this point and has to agree with TextWidth. Its y is the
    // top of the cell, not the baseline.
    EXPECT_EQ(c.PenPos(), QPoint(20 + c.TextWidth(QStringLiteral("HH")), 20));
}

// The pen stands where the text ended in the font and on the picture it was
// drawn with, however the font changes before the position is asked for; a
// picture of twice the usual resolution takes twice the room for it.
TEST(Canvas, ThePenEndsAfterATextInItsOwnFont) {
    // 3780 dots per metre are about 96 per inch (3780 x 0.0254), so the second pass runs at about
    // 192. A size in points covers more pixels there.
    for (int dotsPerMetre : {3780, 2 * 3780}) {
        QImage img = White(400, 60);
        img.setDotsPerMeterX(dotsPerMetre);
        img.setDotsPerMeterY(dotsPerMetre);
        TCanvas c(&img);
        c.Font.Size = 14;
        c.Font.Color = Qt::black;
        const int width = c.TextWidth(QStringLiteral("Copernicus"));
        c.TextOut(20, 20, QStringLiteral("Copernicus"));
        c.Font.Size = 30;
        // Guards the next check: if both font sizes gave the same width, PenPos could be using the
        // wrong font without being noticed.
        ASSERT_NE(c.TextWidth(QStringLiteral("Copernicus")), width);
        EXPECT_EQ(c.PenPos(), QPoint(20 + width, 20)) << dotsPerMetre;
        // A line goes on from there; a second text and a move replace it.
        c.Pen.Color = Qt::black;
        c.TextOut(10, 40, QStringLiteral("A"));
        // LineTo has to use up the pending text position; otherwise PenPos would go on reporting
        // the end of the text instead of (390, 5).
        c.LineTo(390, 5);
        EXPECT_EQ(c.PenPos(), QPoint(390, 5));
        c.TextOut(10, 40, QStringLiteral("Tycho"));
        // MoveTo discards the pending text without measuring it, so the end of the text must not
        // come back in PenPos.
        c.MoveTo(3, 4);
        EXPECT_EQ(c.PenPos(), QPoint(3, 4));
    }
}

// Spaces have a width but no ink, so the samples show the brush colour alone. Offsets w - 1 and h
// - 1 reach the last pixel of the cell, while offset w and the row above y = 6 are just outside
// it.
TEST(Canvas, TextWithASolidBrushFillsItsCell) {
    QImage img = White(60, 40);
    TCanvas c(&img);
    c.Font.Size = 10;
    c.Brush.Color = Qt::blue;
    c.TextOut(5, 6, QStringLiteral("  "));
    const int w = c.TextWidth(QStringLiteral("  "));
    const int h = c.TextHeight(QStringLiteral("  "));
    ASSERT_GT(w, 2);
    EXPECT_EQ(img.pixelColor(5, 6), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(5 + w - 1, 6 + h - 1), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(5 + w, 6), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::white));
}

// Unturned, three capitals in a row are wider than tall, so ink that is taller than wide shows the
// quarter turn. Its place above y = 70 shows that the turn went counter-clockwise; a clockwise one
// would run down from the anchor.
TEST(Canvas, RotatedTextTurnsCounterClockwiseAboutItsAnchor) {
    QImage img = White(80, 80);
    TCanvas c(&img);
    c.Font.Size = 12;
    c.Brush.Style = TBrushStyle::Clear;
    const TFont before = c.Font;
    c.TextOutAngle(90, 30, 70, QStringLiteral("HHH"));
    const QRect ink = InkBounds(img);
    ASSERT_FALSE(ink.isNull());
    // Turned by 90 degrees the text runs upwards from (30,70) and its cell
    // lies to the right of x = 30.
    EXPECT_LE(ink.bottom(), 70);
    EXPECT_GE(ink.left(), 30);
    EXPECT_GT(ink.height(), ink.width()) << "ink " << ink.width() << "x" << ink.height();
    EXPECT_EQ(c.Font.Size, before.Size);
}

// The two colours are chosen so that the modes give different results. For the channels 0F, F0, 55
// under FF, 0F, 50: AND gives 0F, 00, 50; OR gives FF, FF, 55; XOR gives F0, FF, 05; and the
// inverted source is 00, F0, AF.
TEST(Canvas, CopyModesCombineTheColourBits) {
    const QColor dst(0x0F, 0xF0, 0x55);
    const QColor src(0xFF, 0x0F, 0x50);
    struct Case { TCopyMode mode; QColor want; const char* name; };
    const Case cases[] = {
        {TCopyMode::SrcCopy, QColor(0xFF, 0x0F, 0x50), "copy"},
        {TCopyMode::SrcAnd, QColor(0x0F, 0x00, 0x50), "and"},
        {TCopyMode::SrcPaint, QColor(0xFF, 0xFF, 0x55), "or"},
        {TCopyMode::SrcInvert, QColor(0xF0, 0xFF, 0x05), "xor"},
        {TCopyMode::NotSrcCopy, QColor(0x00, 0xF0, 0xAF), "not source"},
    };
    for (const Case& k : cases) {
        QImage a(4, 4, QImage::Format_RGB32);
        a.fill(dst);
        QImage b(4, 4, QImage::Format_RGB32);
        b.fill(src);
        TCanvas ca(&a);
        TCanvas cb(&b);
        ca.CopyMode = k.mode;
        // Only the 2 x 2 block at (1, 1) is written, so the pixel at (0, 0) has to keep the
        // destination colour.
        ca.CopyRect(QRect(1, 1, 2, 2), cb, QRect(0, 0, 2, 2));
        const QColor got = QColor::fromRgb(a.pixel(1, 1));
        EXPECT_EQ(got.rgb() & 0xFFFFFF, k.want.rgb() & 0xFFFFFF)
            << k.name << ": want " << Rgb(k.want).toStdString() << " got " << Rgb(got).toStdString();
        EXPECT_EQ(QColor::fromRgb(a.pixel(0, 0)).rgb() & 0xFFFFFF, dst.rgb() & 0xFFFFFF) << k.name << " outside";
    }
}

// A 2 x 1 source goes to a 4 x 2 destination, so each source pixel grows to a 2 x 2 block: red on
// columns 4..5 and green on 6..7, both on rows 4..5. The canvas can be its own source because
// CopyRect copies the part out before it paints.
TEST(Canvas, CopyRectStretchesAndMayCopyWithinOnePicture) {
    QImage img = White(8, 8);
    TCanvas c(&img);
    c.SetPixel(0, 0, Qt::red);
    c.SetPixel(1, 0, Qt::green);
    c.CopyRect(QRect(4, 4, 4, 2), c, QRect(0, 0, 2, 1));
    EXPECT_EQ(img.pixelColor(4, 4), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(6, 4), QColor(Qt::green));
    EXPECT_EQ(img.pixelColor(7, 5), QColor(Qt::green));
}

// One painter and one canvas serve both pages; the font set before the first page still applies
// after newPage.
TEST(Canvas, DrawsOnAPrinterThroughTheCallersPainter) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    {
        // The enclosing block ends the painter, which finishes the PDF before its size is read.
        QPainter painter(&printer);
        TCanvas c(&painter);
        c.Font.Size = 12;
        EXPECT_GT(c.Width(), 1000);
        // Points follow the printer's resolution: 12 pt is far taller than on the screen.
        EXPECT_GT(c.TextHeight(QStringLiteral("Jan")), 60);
        c.Rectangle(100, 100, 600, 400);
        c.TextOut(120, 120, QStringLiteral("January"));
        printer.newPage();
        c.TextOut(120, 120, QStringLiteral("February"));
    }
    EXPECT_GT(QFileInfo(pdf).size(), 0);
}

TEST(Canvas, XorPenDrawnTwiceRestoresThePicture) {
    QImage img = White(10, 10);
    img.setPixelColor(4, 5, QColor(10, 200, 30));
    const QImage before = img.copy();
    TCanvas c(&img);
    c.Pen.Color = QColor(255, 255, 255);
    c.Pen.Mode = TPenMode::Xor;
    c.MoveTo(0, 5);
    c.LineTo(9, 5);
    EXPECT_EQ(QColor::fromRgb(img.pixel(2, 5)).rgb() & 0xFFFFFF, 0u);  // white ^ white
    // White flips all the bits of a channel: 10 becomes 245, 200 becomes 55 and 30 becomes 225.
    EXPECT_EQ(QColor::fromRgb(img.pixel(4, 5)).rgb() & 0xFFFFFF, QColor(245, 55, 225).rgb() & 0xFFFFFF);
    c.MoveTo(0, 5);
    c.LineTo(9, 5);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(img.pixel(x, 5) & 0xFFFFFF, before.pixel(x, 5) & 0xFFFFFF) << "x " << x;
}

// Marking two opposite corners tells the two mirrorings apart: left to right sends red from (0, 0)
// to (2, 0), top to bottom sends it to (0, 1). Each copy covers the whole 3 x 2 picture, so
// nothing of the first result is left for the second check.
TEST(Canvas, ReversedDestinationMirrorsTheCopy) {
    QImage src = White(3, 2);
    src.setPixelColor(0, 0, Qt::red);    // top-left
    src.setPixelColor(2, 1, Qt::blue);   // bottom-right
    QImage dst = White(3, 2);
    TCanvas cs(&src), cd(&dst);
    cd.CopyRect(3, 0, 0, 2, cs, 0, 0, 3, 2);  // left to right
    EXPECT_EQ(dst.pixelColor(2, 0), QColor(Qt::red));
    EXPECT_EQ(dst.pixelColor(0, 1), QColor(Qt::blue));
    cd.CopyRect(0, 2, 3, 0, cs, 0, 0, 3, 2);  // top to bottom
    EXPECT_EQ(dst.pixelColor(0, 1), QColor(Qt::red));
    EXPECT_EQ(dst.pixelColor(2, 0), QColor(Qt::blue));
}

TEST(Canvas, AndAndOrCopiesWorkOnDevicesWithoutBitOperations) {
    // A recorded picture stands in for the printer: its paint engine has no
    // raster operations. Replayed onto a red page, AND must leave the
    // picture's white parts red and OR its black parts.
    QImage part(4, 1, QImage::Format_RGB32);
    part.setPixelColor(0, 0, Qt::white);
    part.setPixelColor(1, 0, Qt::black);
    part.setPixelColor(2, 0, Qt::white);
    part.setPixelColor(3, 0, Qt::black);
    TCanvas source(&part);
    // white and black are the page colours expected where the copied picture was white and where
    // it was black.
    struct Case { TCopyMode mode; QColor white, black; };
    const Case cases[] = {
        {TCopyMode::SrcAnd, Qt::red, Qt::black},
        {TCopyMode::SrcPaint, Qt::white, Qt::red},
        {TCopyMode::SrcCopy, Qt::white, Qt::black},
    };
    for (const Case& k : cases) {
        QPicture recorded;
        {
            // The painter has to end before the recording is replayed, hence the block. The
            // drawing canvas works through this painter, while source is a picture canvas, because
            // CopyRect reads its pixels from a picture.
            QPainter p(&recorded);
            TCanvas c(&p);
            c.CopyMode = k.mode;
            c.CopyRect(QRect(0, 0, 4, 1), source, QRect(0, 0, 4, 1));
        }
        QImage page(4, 1, QImage::Format_RGB32);
        // Red differs from both colours of the picture, so a pixel that was left out of the
        // drawing cannot be mistaken for a drawn one.
        page.fill(Qt::red);
        {
            QPainter p(&page);
            recorded.play(&p);
        }
        EXPECT_EQ(page.pixelColor(0, 0), k.white) << int(k.mode);
        EXPECT_EQ(page.pixelColor(1, 0), k.black) << int(k.mode);
    }
}
