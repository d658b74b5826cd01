#pragma once
// Checks by numbers of how a window looks, for the window tests: whether a
// spot shows anything, how well a text stands out from what lies behind it.
#include "Controls.h"
#include "fListWindow.h"

#include <QAbstractItemView>
#include <QColor>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <vector>

namespace looks {

// Relative luminance of an sRGB colour (0 black .. 1 white), as the web's
// accessibility guidelines define it.
inline double Luminance(const QColor& c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// Contrast ratio of two colours, 1 (none) to 21 (black on white). Text is
// readable from 4.5 on.
inline double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The mean colour of a rectangle of a picture (clipped to the picture).
inline QColor MeanColour(const QImage& img, QRect r) {
    r = r.intersected(img.rect());
    if (r.isEmpty()) return QColor();
    double red = 0, green = 0, blue = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c(img.pixel(x, y));
            red += c.red();
            green += c.green();
            blue += c.blue();
        }
    const double n = double(r.width()) * r.height();
    return QColor(int(red / n), int(green / n), int(blue / n));
}

// The spread of grey values inside a rectangle (0 for a flat patch): a spot
// that shows a mark has a spread well above the gradient of a face.
inline int GreySpread(const QImage& img, QRect r) {
    r = r.intersected(img.rect());
    int lo = 255, hi = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const int g = qGray(img.pixel(x, y));
            lo = std::min(lo, g);
            hi = std::max(hi, g);
        }
    return r.isEmpty() ? 0 : hi - lo;
}

// Where a label's text stands in the window: its caption's width (at most
// the label's) placed as the label aligns it, one line of its font high.
inline QRect LabelTextRect(QWidget* window, const TLabel* l) {
    const QFontMetrics fm(l->Font().ToQFont());
    const int width = std::min(fm.horizontalAdvance(l->Caption()), l->width());
    int left = 0;
    if (l->Alignment() == TAlignment::Center) left = (l->width() - width) / 2;
    if (l->Alignment() == TAlignment::Right) left = l->width() - width;
    return QRect(l->mapTo(window, QPoint(left, 0)), QSize(width, std::min(fm.height(), l->height())));
}

// Texts that run out of their window or into one another: every shown
// label with a caption lies inside the window and clear of every other,
// by `gap` pixels along a line (two texts closer than that read as one).
inline QStringList TextOverlaps(QWidget* window, int gap = 0) {
    QList<const TLabel*> labels;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (const auto* l = dynamic_cast<const TLabel*>(w);
            l && w->isVisibleTo(window) && !l->Caption().trimmed().isEmpty())
            labels << l;
    QStringList out;
    for (int i = 0; i < labels.size(); ++i) {
        const QRect a = LabelTextRect(window, labels[i]);
        if (!window->rect().contains(a)) out << QStringLiteral("\"%1\" runs out of the window").arg(labels[i]->Caption());
        for (int j = i + 1; j < labels.size(); ++j)
            if (a.adjusted(-gap, 0, gap, 0).intersects(LabelTextRect(window, labels[j])))
                out << QStringLiteral("\"%1\" and \"%2\" overlap").arg(labels[i]->Caption(), labels[j]->Caption());
    }
    return out;
}

// Clickable spots that partly cover one another (the one on top takes the
// other's clicks); a spot wholly inside another is an overlay seen as such.
inline QStringList OverlappingSpots(QWidget* window) {
    QList<QWidget*> spots;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const auto* e = dynamic_cast<TControlEvents*>(w);
        if (w->isVisibleTo(window) && e && (e->OnClick || e->OnDblClick || e->OnMouseUp)) spots << w;
    }
    QStringList out;
    for (int i = 0; i < spots.size(); ++i)
        for (int j = i + 1; j < spots.size(); ++j) {
            const QRect a(spots[i]->mapTo(window, QPoint(0, 0)), spots[i]->size());
            const QRect b(spots[j]->mapTo(window, QPoint(0, 0)), spots[j]->size());
            if (a.intersects(b) && !a.contains(b) && !b.contains(a))
                out << QStringLiteral("%1 at %2,%3 and %4 at %5,%6 overlap")
                           .arg(spots[i]->objectName()).arg(a.x()).arg(a.y()).arg(spots[j]->objectName()).arg(b.x()).arg(b.y());
        }
    return out;
}

// How well a line of text drawn in the rectangle stands out: the pixel
// farthest in colour from the ground (the mean of the rectangle's right
// end, where a left-aligned text leaves the ground bare) against that
// ground.
inline double TextContrastIn(const QImage& img, QRect r, QColor* inkOut = nullptr, QColor* groundOut = nullptr) {
    r = r.intersected(img.rect());
    if (r.width() < 8 || r.height() < 3) return 0.0;
    const QColor ground = MeanColour(img, QRect(r.right() - 4, r.top() + 1, 4, r.height() - 2));
    QColor ink = ground;
    int farthest = -1;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right() - 6; ++x) {
            const QColor c(img.pixel(x, y));
            const int d = std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green())
                        + std::abs(c.blue() - ground.blue());
            if (d > farthest) {
                farthest = d;
                ink = c;
            }
        }
    if (inkOut) *inkOut = ink;
    if (groundOut) *groundOut = ground;
    return Contrast(ink, ground);
}

// Drop-down lists whose open list does not read: for each shown drop-down
// with two items or more, its list is opened and an item other than the
// current one checked: its text (the pixel that stands out most from the
// ground at the row's right end) against that ground by at least 4.5 : 1.
inline QStringList DropDownProblems(QWidget* window) {
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        auto* box = dynamic_cast<TComboBox*>(w);
        if (!box || !w->isVisibleTo(window) || box->ItemCount() < 2) continue;
        box->showPopup();
        QCoreApplication::processEvents();
        QAbstractItemView* view = box->view();
        const int row = box->ItemIndex() == 0 ? 1 : 0;
        const QImage list = view->viewport()->grab().toImage();
        const QRect r = view->visualRect(view->model()->index(row, 0)).intersected(list.rect());
        box->hidePopup();
        if (r.isEmpty()) continue;
        QColor ink, ground;
        const double contrast = TextContrastIn(list, r, &ink, &ground);
        if (contrast < 4.5)
            out << QStringLiteral("%1's list: \"%2\" %3 on %4, contrast %5")
                       .arg(w->objectName(), box->itemText(row), ink.name(), ground.name())
                       .arg(contrast, 0, 'f', 2);
    }
    return out;
}

// One text of a list row as drawn: its x and whether x is its right edge.
struct TextPieceRec {
    int X = 0;
    bool RightEdge = false;
    QString Text;
};

// What is wrong with the columns of one list row, each column made of one
// or more pieces (a place's degrees, minutes, seconds and direction): each
// column ends `gap` pixels before the next one begins, and the last one
// before `end` (0: no end).
inline QStringList RowColumnProblems(const std::vector<std::vector<TextPieceRec>>& columns, const QFontMetrics& fm,
                                     int gap = 4, int end = 0) {
    struct Extent { int left, right; QString text; };
    std::vector<Extent> extents;
    for (const auto& column : columns) {
        Extent e{INT_MAX, INT_MIN, QString()};
        for (const TextPieceRec& p : column) {
            if (p.Text.isEmpty()) continue;
            const int w = fm.horizontalAdvance(p.Text);
            e.left = std::min(e.left, p.RightEdge ? p.X - w : p.X);
            e.right = std::max(e.right, p.RightEdge ? p.X : p.X + w);
            e.text += p.Text;
        }
        if (e.left <= e.right) extents.push_back(e);
    }
    QStringList out;
    for (std::size_t i = 0; i < extents.size(); ++i) {
        if (i + 1 < extents.size() && extents[i].right + gap > extents[i + 1].left)
            out << QStringLiteral("\"%1\" ends at %2, \"%3\" begins at %4")
                       .arg(extents[i].text).arg(extents[i].right).arg(extents[i + 1].text).arg(extents[i + 1].left);
        if (end > 0 && extents[i].right > end)
            out << QStringLiteral("\"%1\" ends at %2, past %3").arg(extents[i].text).arg(extents[i].right).arg(end);
    }
    return out;
}

// What is wrong with how a window looks, one line per fault, checked on the
// window as it is drawn now:
//  - every spot the user clicks (a control with a click handler, taking the
//    mouse) shows something: its area is no flat patch (grey spread >= 60);
//  - every label's text stands out from what lies behind it (the window
//    drawn without its labels) by a contrast of at least 4.5 : 1, and a
//    label that does not size itself to its text is at least as wide as it.
// `skip` leaves out controls that are not meant to be read or clicked so
// (a shadow of a text, a blank day cell).
inline QStringList WindowLookProblems(QWidget* window, const std::function<bool(QWidget*)>& skip = {}) {
    QStringList problems;
    const QImage shot = window->grab().toImage();
    // (The controls have no meta-object of their own: found by their C++ type.)
    QList<TLabel*> labels;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (auto* l = dynamic_cast<TLabel*>(w); l && l->isVisibleTo(window)) labels << l;
    for (TLabel* l : labels) l->hide();
    const QImage behind = window->grab().toImage();
    for (TLabel* l : labels) l->show();
    const auto where = [window](QWidget* w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); };
    const auto name = [](QWidget* w) {
        const auto* l = dynamic_cast<TLabel*>(w);
        return w->objectName() + (l ? QStringLiteral(" \"") + l->Caption() + QStringLiteral("\"") : QString());
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->testAttribute(Qt::WA_TransparentForMouseEvents) || (skip && skip(w))) continue;
        const auto* events = dynamic_cast<TControlEvents*>(w);
        if (!events || !(events->OnClick || events->OnMouseUp)) continue;
        const QRect r = where(w);
        if (GreySpread(shot, r) < 60)
            problems << QStringLiteral("%1 at %2,%3 shows nothing").arg(name(w)).arg(r.x()).arg(r.y());
    }
    for (TLabel* l : labels) {
        if (l->Caption().trimmed().isEmpty() || (skip && skip(l))) continue;
        const QColor bg = MeanColour(behind, where(l));
        const double contrast = Contrast(l->Font().Color, bg);
        if (contrast < 4.5)
            problems << QStringLiteral("%1 on %2: contrast %3").arg(name(l), bg.name()).arg(contrast, 0, 'f', 2);
        if (!l->AutoSize()) {
            const int width = QFontMetrics(l->Font().ToQFont()).horizontalAdvance(l->Caption());
            if (width > l->Width())
                problems << QStringLiteral("%1 is %2 wide in a box of %3").arg(name(l)).arg(width).arg(l->Width());
        }
    }
    return problems;
}

// What is wrong with the texts of a list: every entry's text of a column
// ends `gap` pixels before the next column starts, and the last column ends
// before the scroll bar that lies along the picture's right edge.
inline QStringList ListLookProblems(const TListView& list, int gap = 4) {
    QStringList problems;
    std::vector<ListColumnRec> columns = list.Columns;
    std::sort(columns.begin(), columns.end(), [](const ListColumnRec& a, const ListColumnRec& b) { return a.X < b.X; });
    const QFontMetrics fm(list.Font.ToQFont());
    const QRect bar(list.ScrollBar->mapTo(list.Window(), QPoint(0, 0)), list.ScrollBar->size());
    const int end = std::min(list.Picture->Width(), bar.left() - list.Picture->Left());
    for (int e = 0; e < list.EntryCount(); ++e) {
        const QStringList& texts = list.Row(e).Texts;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const QString text = texts.value(columns[c].Text);
            // A column with a width cuts its longer texts to it.
            const int width = fm.horizontalAdvance(text);
            const int right = columns[c].X + (columns[c].MaxWidth > 0 ? std::min(width, columns[c].MaxWidth) : width);
            const int limit = c + 1 < columns.size() ? columns[c + 1].X - gap : end;
            if (right > limit)
                problems << QStringLiteral("\"%1\" at %2 runs to %3, past %4").arg(text).arg(columns[c].X).arg(right).arg(limit);
        }
    }
    return problems;
}

}  // namespace looks
