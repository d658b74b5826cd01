/*
 * Keeps scrolling lists of text rows drawn on a picture, and the number boxes beside them with
 * their checks. Rows enter through SetRows, which copies their texts into Grid, lays out the
 * scroll bar and ends in Redraw; SortByKey reorders the same rows and refills the grid. Redraw
 * sets ShownRows, and the hit test behind clicks, hints and the hand cursor relies on that count
 * and on the scroll position. Free functions hold the sorting, hit-test and wheel arithmetic,
 * apart from any widget. TBoxChecks shares the text of the last refusal between a window's checks,
 * so that a repeated mistake can stay silent.
 */
#include "fListWindow.h"

#include "fEdition.h"
#include "Guard.h"
#include "fGlobals.h"
#include "fSkinParts.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <cmath>

void SortListRows(std::vector<ListRowRec>& rows, int key) {
    const auto value = [key](const ListRowRec& r, double& v) {
        if (key < 0 || key >= static_cast<int>(r.Keys.size())) return false;
        v = r.Keys[static_cast<std::size_t>(key)];
        // NaN compares false with every number, which would break the consistent ordering
        // stable_sort requires, so it counts as no key. Keys 3, NaN, 1 come out as 1, 3, NaN.
        return !std::isnan(v);
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const ListRowRec& a, const ListRowRec& b) {
        double va = 0.0, vb = 0.0;
        const bool ha = value(a, va), hb = value(b, vb);
        if (ha != hb) return ha;  // rows with a key first
        // Here both rows have a key or neither has; two rows without one compare as equal and keep
        // their order.
        return ha && va < vb;
    });
}

int ListEntryAt(int x, int y, int pictureLeft, int pictureWidth, int listTop, int rowHeight, int shownRows,
                int scrollPosition) {
    if (rowHeight <= 0) return -1;
    // With a list top of 82, 12 rows of 19 and a scroll position of 5, y = 120 gives 38 / 19 + 5 =
    // entry 7. The lower edge, 310, is excluded, so the division never yields a row past the last
    // one shown.
    const bool inside = pictureLeft < x && x < pictureLeft + pictureWidth - 1 && listTop < y &&
                        y < listTop + rowHeight * shownRows;
    return inside ? (y - listTop) / rowHeight + scrollPosition : -1;
}

// Two calls make one step: from 5 with a negative delta the first gives 6 and sets the toggle, the
// second leaves 6 and clears it. A delta of 0 moves nothing but still flips the toggle.
int ListWheelStep(int position, int delta, bool& toggle, int maxPosition) {
    if (!toggle) {
        const int sign = (delta > 0) - (delta < 0);
        position -= sign;
        toggle = true;
    } else {
        toggle = false;
    }
    // std::clamp needs its upper bound to be no less than its lower one, hence the floor of 0
    // under maxPosition.
    return std::clamp(position, 0, std::max(maxPosition, 0));
}

// ---------------------------------------------------------------------------

TLabel* ListCaption(TSkinForm* window, const QString& text, int x, int y, bool bold) {
    return SkinCaption(window, text, x, y, ArialFont(8, bold, kListCaptionColour));
}

TEdit* ListNumberBox(TSkinForm* window, int x, int y, int width, int maxLength) {
    auto* e = new TEdit(window);
    e->SetBounds(x, y, width, 18);
    e->SetMaxLength(maxLength);
    e->SetFont(ArialFont(8, false, Qt::black));
    return e;
}

TBoxChecks::TBoxChecks(TSkinForm* window, std::vector<TEdit*> boxes) : QObject(window), window_(window) {
    for (TEdit* b : boxes) boxes_.emplace_back(b);
}

void TBoxChecks::CheckOnLeaving(TEdit* box, std::function<void()> check) {
    // The inner lambda takes its own copy of the check, since it runs after this handler has
    // returned. Passing this as the timer's context drops the pending call if these checks are
    // destroyed first.
    box->OnExit = [this, check = std::move(check)] {
        // The box is left while the focus moves on: the check waits until
        // the control clicked into has it, so that a message leaves the
        // focus (and the user's next keys) there.
        QTimer::singleShot(0, this, [this, check] {
            if (!window_->isVisible() || window_->Released()) return;
            Guarded(check);
        });
    };
}

void TBoxChecks::Asked(const std::function<void()>& check) {
    // The earlier value is put back rather than false, so an Asked nested in another leaves the
    // outer one still marked as asked. The scope guard does this even when the check throws, and
    // skips it when the check has destroyed this object.
    const bool outer = asked_;
    asked_ = true;
    const QPointer<TBoxChecks> alive(this);
    const auto reset = qScopeGuard([this, outer, alive] {
        if (alive) asked_ = outer;
    });
    check();
}

QString TBoxChecks::Mistake(const QString& caption) const {
    // The boxes' texts make the mistake, whichever box's words tell it
    // (From after To is one mistake, told from either box).
    QStringList parts{caption};
    for (const QPointer<TEdit>& b : boxes_) parts << (b ? b->Text() : QString());
    // The null character keeps the boxes apart: "1" and "23" make a different mistake from "12"
    // and "3". A box already deleted counts as empty.
    return parts.join(QChar(0));
}

void TBoxChecks::Refuse(const QString& text, const QString& caption) {
    const QString mistake = Mistake(caption);
    // With at least one box the joined text holds a separator, so it can't equal the told_ that
    // Accept cleared, and the next refusal is shown.
    if (!asked_ && mistake == told_) return;
    // Stored before the message opens, because this object may no longer exist when it closes.
    told_ = mistake;
    QPointer<QWidget> focus = QApplication::focusWidget();
    const QPointer<TBoxChecks> alive(this);
    ShowMessageBox(text, caption, mbOK);
    // The window may have gone while the box was open (and these checks
    // with it).
    if (!alive) return;
    // Back to the control that had the focus, once the box has gone (the
    // desktop may hand it to another window meanwhile).
    if (focus && focus->window() == window_ && window_->isVisible() && focus->isVisible() && !focus->hasFocus())
        focus->setFocus(Qt::OtherFocusReason);
}

void TBoxChecks::Refuse(const QString& text) { Refuse(text, ApplicationTitle()); }

// A text that is too wide is cut by binary search on its length: beginnings up to lo are taken to
// fit and those longer than hi not to. When no beginning fits, lo stays 0 and the ellipsis stands
// alone.
QString CutToWidth(const TCanvas& canvas, const QString& text, int width) {
    if (canvas.TextWidth(text) <= width) return text;
    const QString ellipsis = QStringLiteral("\u2026");
    // The longest beginning that fits with the ellipsis after it.
    int lo = 0, hi = int(text.size());
    while (lo < hi) {
        // Rounded up so the loop ends: with lo = 3 and hi = 4, rounding down would give mid = 3
        // and lo = mid would change nothing.
        const int mid = (lo + hi + 1) / 2;
        if (canvas.TextWidth(text.left(mid).trimmed() + ellipsis) <= width) lo = mid;
        else hi = mid - 1;
    }
    return lo > 0 ? text.left(lo).trimmed() + ellipsis : ellipsis;
}

TListView::TListView(TSkinForm* window, const QRect& picture, int rowHeight)
    : QObject(window), Grid(1, 1), RowHeight(std::max(rowHeight, 1)), window_(window) {
    // Divides by the member, which is held to at least 1, and not by the parameter. A height of
    // 228 with rows of 19 gives 12.
    PageRows = std::max(picture.height() / RowHeight, 1);
    Font = ArialFont(9, false, kListValueColour);
    Picture = new TImage(window);
    Picture->setObjectName(QStringLiteral("imgData"));
    Picture->SetBounds(picture.x(), picture.y(), picture.width(), picture.height());
    Picture->NewBitmap(picture.width(), picture.height());
    ScrollBar = new TScrollBar(window);
    ScrollBar->setObjectName(QStringLiteral("ScrollBar1"));
    ScrollBar->SetLargeChange(1);
    ScrollBar->SetSmallChange(1);
    // OnChange is not set yet, so position changes made by this layout don't reach Redraw through
    // it.
    LayScrollBar();
    ScrollBar->raise();

    ScrollBar->OnChange = [this] {
        SetScreenCursor(crDefault);
        Redraw();
    };
    ScrollBar->OnScroll = [this](TScrollCode code, int& pos) {
        ScrollListPage(ScrollBar, code, pos, ShownRows, PageRows, Grid);
    };
    // Mouse events arrive in picture coordinates; adding the picture's corner gives the window
    // coordinates that MouseMove and EntryAt expect.
    Picture->OnMouseMove = [this](TShiftState, int x, int y) { MouseMove(x + Picture->Left(), y + Picture->Top()); };
    Picture->OnMouseDown = [this](TMouseButton b, TShiftState, int x, int y) {
        const int wx = x + Picture->Left(), wy = y + Picture->Top();
        // OnClick and OnDblClick carry no position, so they look up this point. It is stored
        // before the early return, so that a press beside the rows can't leave an older entry to
        // be clicked.
        lastPress_ = QPoint(wx, wy);
        const int e = EntryAt(wx, wy);
        if (e < 0) return;
        if (b == mbLeft && KeepsSelection) Select(e);
        if (OnEntryMouseDown) OnEntryMouseDown(b, e, wx, wy);
    };
    Picture->OnClick = [this] {
        // The entry is looked up afresh, so if the list scrolled since the press, the one now
        // under the point is reported.
        const int e = EntryAt(lastPress_.x(), lastPress_.y());
        if (e >= 0 && OnEntryClick) OnEntryClick(e);
    };
    Picture->OnDblClick = [this] {
        const int e = EntryAt(lastPress_.x(), lastPress_.y());
        if (e >= 0 && OnEntryDblClick) OnEntryDblClick(e);
    };
    // Leaving the list takes the hand cursor away with it.
    Picture->installEventFilter(this);
}

bool TListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Picture && event->type() == QEvent::Leave) SetScreenCursor(crDefault);
    return QObject::eventFilter(watched, event);
}

// The constructor runs this before a window can set ScrollBarBounds, so those bounds take effect
// at the next SetRows or Clear.
void TListView::LayScrollBar() {
    InitListScrollBar(ScrollBar, Grid, Picture, PageRows);
    if (ScrollBarBounds) ScrollBar->SetBounds(ScrollBarBounds->x(), ScrollBarBounds->y(), ScrollBarBounds->width(),
                                              ScrollBarBounds->height());
}

void TListView::FillGrid() {
    int cols = 1;
    for (const ListRowRec& r : rows_) cols = std::max(cols, static_cast<int>(r.Texts.size()));
    // The grid is as wide as the longest row and has one row more than there are entries: rows of
    // 2, 4 and 3 texts give 4 columns and 4 rows. Redraw and HintOf subtract that extra row again.
    Grid = TStringGrid(cols, EntryCount() + 1);
    for (int i = 0; i < EntryCount(); ++i) Grid.SetRow(i, rows_[static_cast<std::size_t>(i)].Texts);
}

void TListView::SetRows(std::vector<ListRowRec> rows) {
    rows_ = std::move(rows);
    // The grid comes before LayScrollBar, which passes it to InitListScrollBar.
    FillGrid();
    Selected = -1;
    WheelToggle = false;
    // The bar's position moves to 0 before its range shrinks, so its change
    // event draws once at most; the list is drawn afresh below in any case.
    LayScrollBar();
    Redraw();
}

// The selected entry is found again by its Tag, so tags should be unique within a list; with
// duplicates the first match after sorting is selected. The number of entries doesn't change, so
// the scroll bar is not laid out again.
void TListView::SortByKey(int key) {
    const int selectedTag = Selected >= 0 && Selected < EntryCount() ? Row(Selected).Tag : -1;
    const bool hadSelection = Selected >= 0;
    SortListRows(rows_, key);
    FillGrid();
    if (hadSelection) {
        Selected = -1;
        for (int i = 0; i < EntryCount(); ++i)
            if (rows_[static_cast<std::size_t>(i)].Tag == selectedTag) {
                Selected = i;
                break;
            }
    }
    Redraw();
}

void TListView::Redraw() {
    ShownRows = std::min(PageRows, Grid.RowCount() - 1);
    if (ShownRows < 0) ShownRows = 0;
    const int w = Picture->Width(), h = Picture->Height();
    // The bitmap is made anew only when it is missing or the picture has changed size; otherwise
    // the old one is painted over.
    if (Picture->PictureEmpty() || Picture->Picture().size() != QSize(w, h)) Picture->NewBitmap(w, h);
    TCanvas& c = Picture->Canvas();
    c.Brush.Style = TBrushStyle::Solid;
    c.Brush.Color = Qt::black;
    c.FillRect(0, 0, w, h);
    const int top = ScrollPosition();
    for (int i = 0; i < ShownRows; ++i) {
        const int e = i + top;
        // The stripe goes by the entry and not by the row on screen, so it travels with its text:
        // at scroll position 3 the top row is entry 3 and gets the odd colour.
        const QColor band = KeepsSelection && e == Selected ? kListSelectedRowColour
                            : (e % 2 != 0)                  ? kListOddRowColour
                                                            : kListEvenRowColour;
        c.Pen = TPen{band, 1, TPenStyle::Solid, TPenMode::Copy};
        c.Brush.Style = TBrushStyle::Solid;
        c.Brush.Color = band;
        // From (0, i x RowHeight) to (width - 1, (i + 1) x RowHeight), its
        // outline in the same colour: the outline lies on the filled
        // pixels, so filling alone draws it (and spares a stroke per row).
        c.FillRect(0, i * RowHeight, w - 1, (i + 1) * RowHeight);
        c.Brush.Style = TBrushStyle::Clear;
        for (const ListColumnRec& col : Columns) {
            // Set again for each column, since the colour is changed on it and CutToWidth measures
            // with the canvas's current font.
            c.Font = Font;
            c.Font.Color = col.Colour;
            const QString text = Grid.Cell(col.Text, e);
            c.TextOut(col.X, i * RowHeight + TextTop, col.MaxWidth > 0 ? CutToWidth(c, text, col.MaxWidth) : text);
        }
        if (OnDrawRow) OnDrawRow(c, e, i * RowHeight);
    }
    c.Brush.Style = TBrushStyle::Solid;
    Picture->update();
}

// Before the first Redraw ShownRows is 0, so every point gives -1.
int TListView::EntryAt(int x, int y) const {
    return ListEntryAt(x, y, Picture->Left(), Picture->Width(), ScrollBar->Top(), RowHeight, ShownRows,
                       ScrollPosition());
}

void TListView::MouseMove(int x, int y) {
    SetRowHoverCursor(Picture, x, y, ScrollBar, RowHeight, ShownRows);
    const int e = EntryAt(x, y);
    Picture->SetHint(e >= 0 ? HintOf(e) : QString());
}

bool TListView::TextCut(const QString& text, int width) const {
    const QFont f = Font.ToQFont();
    const QImage& picture = Picture->Picture();
    // Measuring against the picture's image uses the resolution of the device the texts are drawn
    // on; without an image the plain font metrics serve.
    const int w = picture.isNull() ? QFontMetrics(f).horizontalAdvance(text)
                                   : QFontMetrics(f, &picture).horizontalAdvance(text);
    return w > width;
}

QString TListView::HintOf(int entry) const {
    if (entry < 0 || entry >= Grid.RowCount() - 1) return QString();
    // EntryHint replaces the column texts altogether, even when it returns an empty string.
    if (EntryHint) return EntryHint(entry);
    QStringList cut;
    for (const ListColumnRec& col : Columns) {
        const QString text = Grid.Cell(col.Text, entry);
        if (col.MaxWidth > 0 && TextCut(text, col.MaxWidth)) cut << text;
    }
    return cut.join(QLatin1Char('\n'));
}

void TListView::Wheel(int delta) {
    // At either end of the list, or on the event that only clears the toggle, the position is
    // unchanged and no change event would come, hence the direct Redraw below.
    const int pos = ListWheelStep(ScrollPosition(), delta, WheelToggle, ScrollBar->Max());
    if (pos != ScrollPosition()) ScrollBar->SetPosition(pos);  // its change event redraws
    else Redraw();
}

void TListView::AttachWheel(TSkinForm* window) {
    if (ClassicEdition()) return;  // the classic edition's lists scroll by their bars only
    // This assigns the form's wheel handler, so attaching a second list to the same window takes
    // the wheel from the first.
    window->OnMouseWheel = [this](TShiftState, int delta, QPoint, bool& handled) {
        Wheel(delta);
        handled = true;
    };
}

void TListView::Select(int entry) {
    // An entry out of range clears the selection. The list isn't scrolled to the entry, and its
    // colour shows only while KeepsSelection is set.
    Selected = entry >= 0 && entry < EntryCount() ? entry : -1;
    Redraw();
}
