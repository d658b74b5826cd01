#pragma once
// A drawing surface with the conventions every window's drawing code relies on.
//
// - State persists between calls: Pen, Brush, Font, CopyMode and the pen
//   position stay as last set until changed.
// - TextOut(x, y) puts the TOP-LEFT corner of the text cell at (x, y): the
//   baseline lies at y + ascent. With a solid brush the cell (TextWidth x
//   TextHeight) is first filled with the brush colour; with a clear brush
//   only the glyphs are drawn. Text is drawn in Font.Color, not the pen's.
// - Rectangle, FillRect, Ellipse take (left, top, right, bottom) and cover
//   columns left..right-1 and rows top..bottom-1: the right and bottom
//   edges are excluded. Rectangle fills with the brush and outlines with
//   the pen; FillRect fills with the brush only.
// - MoveTo/LineTo draw with the pen from the pen position; LineTo moves it.
// - CopyRect copies a rectangle of another canvas's picture with CopyMode:
//   plain copy, AND, OR, XOR or inverted copy (per colour channel bits),
//   stretching when the rectangles differ in size. A destination given by
//   its edges with right < left (bottom < top) mirrors the copy left to
//   right (top to bottom). On a printer, which has no bitwise operations,
//   AND draws the picture with its white parts left out and OR with its
//   black parts left out: the same result on white paper.
// - Font sizes are in points of the target's resolution; the caller scales
//   them by the program's DpiScale where a size is meant for the screen.
//
// A canvas draws on a picture (QImage) held by a control or a form, or on a
// QPainter that the caller keeps open (the printer's, across its pages).
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class QPainter;

enum class TPenStyle { Solid, Dash, Dot, DashDot, Clear };
enum class TBrushStyle { Solid, Clear };
// How the pen's colour meets the picture: plain, or XOR of the colour bits
// (drawing the same line twice restores the picture).
enum class TPenMode { Copy, Xor };
// Bitwise copy modes of CopyRect.
enum class TCopyMode { SrcCopy, SrcAnd, SrcPaint /* OR */, SrcInvert /* XOR */, NotSrcCopy };

struct TPen {
    QColor Color = Qt::black;
    int Width = 1;
    TPenStyle Style = TPenStyle::Solid;
    TPenMode Mode = TPenMode::Copy;
};

struct TBrush {
    QColor Color = Qt::white;
    TBrushStyle Style = TBrushStyle::Solid;
};

struct TFont {
    QString Name = QStringLiteral("Arial");
    int Size = 8;  // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    QColor Color = Qt::black;

    QFont ToQFont() const;
};

class TCanvas {
public:
    // Draws into the picture that target() returns (it may create one on
    // demand; null means "nothing to draw on"); changed() runs after each
    // drawing call so the owner can repaint.
    TCanvas(std::function<QImage*()> target, std::function<void()> changed = {});
    // Draws into an image that outlives the canvas.
    explicit TCanvas(QImage* image);
    // Draws through a painter that the caller keeps active (a printer's).
    explicit TCanvas(QPainter* painter);

    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen Pen;
    TBrush Brush;
    TFont Font;
    TCopyMode CopyMode = TCopyMode::SrcCopy;

    QPoint PenPos() const;
    void MoveTo(int x, int y) {
        penPos_ = QPoint(x, y);
        penAfterText_.reset();
    }
    void LineTo(int x, int y);
    void Polyline(const QVector<QPoint>& points);
    void Polygon(const QVector<QPoint>& points);

    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const QRect& r) { Rectangle(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()); }
    void FillRect(int left, int top, int right, int bottom);
    void FillRect(const QRect& r) { FillRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()); }
    void FrameRect(int left, int top, int right, int bottom);  // brush colour, 1 pixel
    void Ellipse(int left, int top, int right, int bottom);
    // Pie and Arc of the ellipse in (left, top, right, bottom), counter-
    // clockwise from the ray towards (x3, y3) to the ray towards (x4, y4).
    void Pie(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4);
    void Arc(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4);

    void TextOut(int x, int y, const QString& text);
    // Text with its cell's top-left at (x, y), clipped to clip.
    void TextRect(const QRect& clip, int x, int y, const QString& text);
    // Text turned counter-clockwise by angleDegrees about (x, y), the top-left
    // of its (turned) cell. The canvas font itself is not changed.
    void TextOutAngle(double angleDegrees, int x, int y, const QString& text);
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;

    QColor Pixel(int x, int y) const;  // black outside the picture
    void SetPixel(int x, int y, const QColor& c);

    void Draw(int x, int y, const QImage& picture);
    void StretchDraw(const QRect& dest, const QImage& picture);
    // Copies source's picture rectangle sourceRect onto dest with CopyMode.
    void CopyRect(const QRect& dest, const TCanvas& source, const QRect& sourceRect);
    // The same with rectangles given by their edges (right and bottom
    // excluded); a reversed destination mirrors.
    void CopyRect(int left, int top, int right, int bottom, const TCanvas& source, int sourceLeft, int sourceTop,
                  int sourceRight, int sourceBottom);

    // The picture drawn on, when this canvas draws on one (else null).
    QImage* Image() const;
    // Size of the surface (the picture's, or the painter device's).
    int Width() const;
    int Height() const;

private:
    template <class F> void Paint(F&& f);
    void ApplyPen(QPainter& p) const;
    void ApplyBrush(QPainter& p) const;
    void DrawTextCell(QPainter& p, int x, int y, const QString& text) const;

    std::function<QImage*()> target_;
    std::function<void()> changed_;
    QPainter* painter_ = nullptr;
    mutable QPoint penPos_;
    // After TextOut the pen stands at the end of the text, measured only
    // when the position is next needed: measuring a text takes as long as
    // drawing it, and few callers ask.
    struct PenAfterText {
        QPoint start;
        QString text;
        QFont font;  // as the canvas's device measures it
    };
    mutable std::optional<PenAfterText> penAfterText_;
};
