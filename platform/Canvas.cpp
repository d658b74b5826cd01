/*
 * Turns drawing calls into QPainter work on one of two surfaces: a picture fetched afresh through
 * target_, or a painter the caller keeps open. The drawing methods, SetPixel apart, hand a lambda
 * to Paint, which opens or saves the painter, runs the lambda and, for a picture, tells the owner
 * through changed_. Pen, Brush and Font are applied inside the lambda, so no painter state lingers
 * between calls. The pen position is kept in the canvas itself, and after TextOut it is worked out
 * only on demand.
 */
#include "Canvas.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstdlib>

QFont TFont::ToQFont() const {
    QFont f(Name);
    // QFont accepts only point sizes above zero, so zero and negative sizes become 1.
    f.setPointSize(Size > 0 ? Size : 1);
    f.setBold(Bold);
    f.setItalic(Italic);
    f.setUnderline(Underline);
    f.setStrikeOut(StrikeOut);
    return f;
}

TCanvas::TCanvas(std::function<QImage*()> target, std::function<void()> changed)
    : target_(std::move(target)), changed_(std::move(changed)) {}

TCanvas::TCanvas(QImage* image) : target_([image] { return image; }) {}

TCanvas::TCanvas(QPainter* painter) : painter_(painter) {}

// Asks target_ again each time, so the pointer should not be kept across calls: the owner may have
// replaced the picture. It is null on a painter canvas, which is why Pixel gives black there and
// CopyRect from such a canvas does nothing.
QImage* TCanvas::Image() const {
    if (painter_ || !target_) return nullptr;
    QImage* img = target_();
    return img && !img->isNull() ? img : nullptr;
}

int TCanvas::Width() const {
    if (painter_) return painter_->device() ? painter_->device()->width() : 0;
    const QImage* img = Image();
    return img ? img->width() : 0;
}

int TCanvas::Height() const {
    if (painter_) return painter_->device() ? painter_->device()->height() : 0;
    const QImage* img = Image();
    return img ? img->height() : 0;
}

// One drawing call: on a picture a painter lives only for the call, so the
// picture can be copied, resized or replaced freely between calls; on a
// caller's painter its state is saved and restored around the call.
template <class F>
void TCanvas::Paint(F&& f) {
    if (painter_) {
        painter_->save();
        f(*painter_);
        painter_->restore();
        return;
    }
    QImage* img = Image();
    if (!img) return;
    // QPainter cannot draw on an indexed picture, and a two-colour one could not hold the pen's
    // colours. The result is assigned through the pointer, so the owner's own picture changes to
    // RGB32.
    if (img->format() == QImage::Format_Indexed8 || img->format() == QImage::Format_Mono ||
        img->format() == QImage::Format_MonoLSB || img->format() == QImage::Format_Invalid)
        *img = img->convertToFormat(QImage::Format_RGB32);
    {
        // The inner block ends this painter before changed_ runs, so the owner is free to copy or
        // show the finished picture.
        QPainter p(img);
        f(p);
    }
    if (changed_) changed_();
}

void TCanvas::ApplyPen(QPainter& p) const {
    if (Pen.Style == TPenStyle::Clear) {
        p.setPen(Qt::NoPen);
        return;
    }
    // The mode stays set for the rest of the lambda, so a fill drawn after ApplyPen in the same
    // call is XORed too.
    if (Pen.Mode == TPenMode::Xor) p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen pen(Pen.Color);
    pen.setWidth(Pen.Width <= 1 ? 0 : Pen.Width);  // 0: one-pixel cosmetic pen
    switch (Pen.Style) {
        case TPenStyle::Dash: pen.setStyle(Qt::DashLine); break;
        case TPenStyle::Dot: pen.setStyle(Qt::DotLine); break;
        case TPenStyle::DashDot: pen.setStyle(Qt::DashDotLine); break;
        default: pen.setStyle(Qt::SolidLine); break;
    }
    p.setPen(pen);
}

void TCanvas::ApplyBrush(QPainter& p) const {
    if (Brush.Style == TBrushStyle::Clear) p.setBrush(Qt::NoBrush);
    else p.setBrush(QBrush(Brush.Color));
}

// Settles the end of a pending text first: a text begun at (20, 20) and 70 pixels wide gives (90,
// 20). Clearing penAfterText_ then lets later calls return the stored point without measuring
// again.
QPoint TCanvas::PenPos() const {
    if (penAfterText_) {
        penPos_ = penAfterText_->start +
                  QPoint(QFontMetrics(penAfterText_->font).horizontalAdvance(penAfterText_->text), 0);
        penAfterText_.reset();
    }
    return penPos_;
}

void TCanvas::LineTo(int x, int y) {
    // Besides giving the start point, PenPos clears any pending text here; left in place, that
    // text's end would later override the position set below.
    const QPoint from = PenPos();
    Paint([&](QPainter& p) {
        ApplyPen(p);
        p.drawLine(from, QPoint(x, y));
    });
    penPos_ = QPoint(x, y);
}

void TCanvas::Polyline(const QVector<QPoint>& points) {
    if (points.isEmpty()) return;
    Paint([&](QPainter& p) {
        ApplyPen(p);
        p.drawPolyline(points.constData(), int(points.size()));
    });
}

void TCanvas::Polygon(const QVector<QPoint>& points) {
    if (points.isEmpty()) return;
    Paint([&](QPainter& p) {
        ApplyPen(p);
        ApplyBrush(p);
        p.drawPolygon(points.constData(), int(points.size()));
    });
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    Paint([&](QPainter& p) {
        // The fill goes first and without ApplyPen, so an XOR pen affects the outline alone, and
        // the outline is drawn over the fill's border pixels.
        if (Brush.Style != TBrushStyle::Clear)
            p.fillRect(QRect(left, top, right - left, bottom - top), Brush.Color);
        if (Pen.Style != TPenStyle::Clear) {
            ApplyPen(p);
            p.setBrush(Qt::NoBrush);
            // A cosmetic outline of QRect(x, y, w, h) covers x..x+w, so the
            // rectangle one pixel smaller ends on right-1 and bottom-1.
            p.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
        }
    });
}

void TCanvas::FillRect(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top || Brush.Style == TBrushStyle::Clear) return;
    Paint([&](QPainter& p) { p.fillRect(QRect(left, top, right - left, bottom - top), Brush.Color); });
}

// The frame is a cosmetic pen in the brush's colour. Neither Pen nor Brush.Style is consulted, so
// a clear brush still gives a frame.
void TCanvas::FrameRect(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    Paint([&](QPainter& p) {
        p.setPen(QPen(Brush.Color, 0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
    });
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    Paint([&](QPainter& p) {
        ApplyPen(p);
        ApplyBrush(p);
        p.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
    });
}

namespace {
// Qt angles: sixteenths of a degree, counter-clockwise from 3 o'clock, with
// y growing downwards on the surface.
int RayAngle16(const QRect& box, int x, int y) {
    const double cx = box.left() + box.width() / 2.0;
    const double cy = box.top() + box.height() / 2.0;
    // cy - y turns the downward y axis up again. In a box at (0, 0), 100 pixels wide and high, the
    // point (50, 0) gives atan2(50, 0), which is 90 degrees and is returned as 1440.
    double deg = qRadiansToDegrees(std::atan2(cy - y, x - cx));
    // atan2 answers in -180..180; a ray pointing straight down comes out as -90 and becomes 270.
    if (deg < 0) deg += 360.0;
    return int(std::nearbyint(deg * 16.0));
}

int Span16(int start, int end) {
    int span = end - start;
    // Keeps the sweep positive, which Qt draws counter-clockwise. From 4320 (270 degrees) to 1440
    // (90 degrees) the difference is -2880, which becomes 2880, half a turn. Equal angles give
    // 5760, the whole ellipse.
    if (span <= 0) span += 360 * 16;
    return span;
}
}  // namespace

void TCanvas::Pie(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4) {
    if (right <= left || bottom <= top) return;
    const QRect box(left, top, right - left - 1, bottom - top - 1);
    // Only the directions of the two points from the centre count; they need not lie on the
    // ellipse.
    const int a = RayAngle16(box, x3, y3);
    const int span = Span16(a, RayAngle16(box, x4, y4));
    Paint([&](QPainter& p) {
        ApplyPen(p);
        ApplyBrush(p);
        p.drawPie(box, a, span);
    });
}

void TCanvas::Arc(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4) {
    if (right <= left || bottom <= top) return;
    const QRect box(left, top, right - left - 1, bottom - top - 1);
    const int a = RayAngle16(box, x3, y3);
    const int span = Span16(a, RayAngle16(box, x4, y4));
    Paint([&](QPainter& p) {
        ApplyPen(p);
        p.drawArc(box, a, span);
    });
}

void TCanvas::DrawTextCell(QPainter& p, int x, int y, const QString& text) const {
    const QFont f = Font.ToQFont();
    p.setFont(f);
    // Measured for the painter's device, so that the filled cell and the baseline follow the
    // resolution of the picture or printer.
    const QFontMetrics fm(f, p.device());
    if (Brush.Style != TBrushStyle::Clear)
        p.fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), Brush.Color);
    p.setPen(Font.Color);
    p.drawText(QPoint(x, y + fm.ascent()), text);
}

void TCanvas::TextOut(int x, int y, const QString& text) {
    Paint([&](QPainter& p) { DrawTextCell(p, x, y, text); });
    // The font resolved for the device, as TextWidth measures with it.
    const QFont f = Font.ToQFont();
    const QPaintDevice* device = painter_ ? painter_->device() : Image();
    // Recorded even if there was nothing to draw on. The text and font are kept with it because
    // Font may change before PenPos measures them.
    penAfterText_ = PenAfterText{QPoint(x, y), text, device ? QFont(f, device) : f};
}

void TCanvas::TextRect(const QRect& clip, int x, int y, const QString& text) {
    Paint([&](QPainter& p) {
        // The clip lasts for this call only, as Paint restores the caller's painter or ends its
        // own. Unlike TextOut, this leaves the pen position alone.
        p.setClipRect(clip);
        DrawTextCell(p, x, y, text);
    });
}

void TCanvas::TextOutAngle(double angleDegrees, int x, int y, const QString& text) {
    Paint([&](QPainter& p) {
        // The origin moves to (x, y) before the turn, so the cell drawn at (0, 0) turns about its
        // own top-left corner.
        p.translate(x, y);
        p.rotate(-angleDegrees);  // counter-clockwise on a y-down surface
        DrawTextCell(p, 0, 0, text);
    });
}

// Measures with the same font and device as DrawTextCell, so the width matches the cell that is
// drawn. Without a picture the device is left to Qt's default.
int TCanvas::TextWidth(const QString& text) const {
    const QFont f = Font.ToQFont();
    if (painter_) return QFontMetrics(f, painter_->device()).horizontalAdvance(text);
    const QImage* img = Image();
    return img ? QFontMetrics(f, img).horizontalAdvance(text) : QFontMetrics(f).horizontalAdvance(text);
}

int TCanvas::TextHeight(const QString&) const {
    const QFont f = Font.ToQFont();
    if (painter_) return QFontMetrics(f, painter_->device()).height();
    const QImage* img = Image();
    return img ? QFontMetrics(f, img).height() : QFontMetrics(f).height();
}

QColor TCanvas::Pixel(int x, int y) const {
    const QImage* img = Image();
    if (!img || !img->valid(x, y)) return QColor(Qt::black);
    return img->pixelColor(x, y);
}

// Writes into the picture without a painter, so it has to repeat Paint's format conversion and its
// changed_ call. Each pixel set therefore notifies the owner once.
void TCanvas::SetPixel(int x, int y, const QColor& c) {
    QImage* img = Image();
    if (!img || !img->valid(x, y)) return;
    if (img->format() == QImage::Format_Indexed8 || img->format() == QImage::Format_Mono ||
        img->format() == QImage::Format_MonoLSB)
        *img = img->convertToFormat(QImage::Format_RGB32);
    img->setPixelColor(x, y, c);
    if (changed_) changed_();
}

void TCanvas::Draw(int x, int y, const QImage& picture) {
    if (picture.isNull()) return;
    Paint([&](QPainter& p) { p.drawImage(QPoint(x, y), picture); });
}

void TCanvas::StretchDraw(const QRect& dest, const QImage& picture) {
    if (picture.isNull()) return;
    Paint([&](QPainter& p) { p.drawImage(dest, picture); });
}

void TCanvas::CopyRect(const QRect& dest, const TCanvas& source, const QRect& sourceRect) {
    // QRect::right() is left + width - 1, so the excluded edges are derived from the size:
    // QRect(4, 4, 4, 2) is passed on as 4, 4, 8, 6.
    CopyRect(dest.left(), dest.top(), dest.left() + dest.width(), dest.top() + dest.height(), source,
             sourceRect.left(), sourceRect.top(), sourceRect.left() + sourceRect.width(),
             sourceRect.top() + sourceRect.height());
}

namespace {
// A picture with the pixels of one colour made transparent.
QImage WithoutColour(const QImage& img, QRgb colour) {
    // ARGB32 holds colours that are not scaled by alpha, so they can be compared directly. The
    // masks leave the alpha byte out of the comparison, and the value 0 is a fully transparent
    // pixel.
    QImage out = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (colour & 0xFFFFFF)) line[x] = 0;
    }
    return out;
}
}  // namespace

void TCanvas::CopyRect(int left, int top, int right, int bottom, const TCanvas& source, int sourceLeft,
                       int sourceTop, int sourceRight, int sourceBottom) {
    const QImage* src = source.Image();
    // A source that is empty or reversed is refused, but a destination only when empty: a reversed
    // one is mirrored below.
    if (!src || left == right || top == bottom || sourceRight <= sourceLeft || sourceBottom <= sourceTop) return;
    // A copy of the source part: the source may be this very picture.
    QImage part = src->copy(QRect(sourceLeft, sourceTop, sourceRight - sourceLeft, sourceBottom - sourceTop));
    if (part.format() != QImage::Format_RGB32 && part.format() != QImage::Format_ARGB32_Premultiplied)
        part = part.convertToFormat(part.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                           : QImage::Format_RGB32);
    const bool flipX = right < left;
    const bool flipY = bottom < top;
    // The part itself is mirrored because dest always gets a positive size: left 3 and right 0 set
    // flipX and give a dest that starts at 0 and is 3 wide.
    if (flipX || flipY) part = part.mirrored(flipX, flipY);
    const QRect dest(std::min(left, right), std::min(top, bottom), std::abs(right - left), std::abs(bottom - top));
    // Painting on a QImage uses Qt's raster engine, which has the bitwise modes; a caller's
    // painter has to be asked for its engine.
    const bool raster = !painter_ || (painter_->paintEngine() && painter_->paintEngine()->type() == QPaintEngine::Raster);
    Paint([&](QPainter& p) {
        if (!raster) {
            switch (CopyMode) {
                case TCopyMode::SrcAnd: p.drawImage(dest, WithoutColour(part, qRgb(255, 255, 255))); return;
                case TCopyMode::SrcPaint: p.drawImage(dest, WithoutColour(part, qRgb(0, 0, 0))); return;
                // part is this call's own copy, so inverting it in place leaves the source picture
                // as it was.
                case TCopyMode::NotSrcCopy: part.invertPixels(); break;
                default: break;
            }
            p.drawImage(dest, part);
            return;
        }
        switch (CopyMode) {
            // Source mode replaces the pixels, alpha included, where the painter's default mode
            // would blend a partly transparent picture with what lies below.
            case TCopyMode::SrcCopy: p.setCompositionMode(QPainter::CompositionMode_Source); break;
            case TCopyMode::SrcAnd: p.setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
            case TCopyMode::SrcPaint: p.setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
            case TCopyMode::SrcInvert: p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
            case TCopyMode::NotSrcCopy: p.setCompositionMode(QPainter::RasterOp_NotSource); break;
        }
        p.drawImage(dest, part);
    });
}
