#pragma once
// The list of a list window: a hidden grid of texts, a picture on which the
// visible rows are drawn in stripes, its scroll bar, the mouse wheel, the
// hover cursor and the clicks. A window keeps one TListView per list, gives
// it rows and columns and reacts to the entry clicked; the view draws and
// routes the events (the list helpers of fGlobals do the scroll-bar and
// cursor arithmetic).
//
//   // in the window's constructor (picture at 27,82, 407 x 228, 19 per row):
//   List = new TListView(this, QRect(27, 82, 407, 228), 19);
//   List->Columns = {{0, 10, Qt::white}, {1, 130, QColor(0, 255, 255)},
//                    {2, 310, kListValueColour}};
//   List->OnEntryDblClick = [this](int entry) { SelectEclipse(List->Row(entry).Tag); };
//   List->AttachWheel(this);                 // the form's wheel scrolls this list
//
//   // after a search:
//   std::vector<ListRowRec> rows;
//   for (int i = 0; i < int(Items.size()); ++i)
//       rows.push_back({{TypeName(Items[i]), Items[i].Text, Items[i].Visibility}, {Items[i].Date.JD}, i});
//   List->SetRows(std::move(rows));           // grid, scroll bar, redraw
//
//   // a heading click sorting by a number:
//   List->SortByKey(0);
//
// Drawing (Redraw): ShownRows = min(PageRows, entries); the picture filled
// black; row i (entry e = i + scroll position) filled from (0, i x RowHeight)
// to (width - 1, (i + 1) x RowHeight) in RGB(0,0,96) when e is the selected
// entry, else RGB(70,70,70) for odd e and black for even e; the texts drawn
// with a clear brush at each column's x and y = i x RowHeight + TextTop.
#include "Controls.h"
#include "SkinForm.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The row colours of every list.
inline const QColor kListOddRowColour(70, 70, 70);
inline const QColor kListEvenRowColour(0, 0, 0);
inline const QColor kListSelectedRowColour(0, 0, 96);
// Text colours the lists use: value texts, secondary texts, highlighted names.
inline const QColor kListValueColour(255, 255, 176);
inline const QColor kListSecondaryColour(255, 255, 230);
inline const QColor kListHighlightColour(0, 245, 255);
// The captions and headings on a list window's frame.
inline const QColor kListCaptionColour(208, 224, 255);

// One column of the list picture: which text of the row, where and in
// which colour it is drawn.
struct ListColumnRec {
    int Text = 0;                       // index into the row's texts (grid column)
    int X = 0;                          // left of the text in the list picture
    QColor Colour = kListValueColour;
    int MaxWidth = 0;                   // pixels the text may take (CutToWidth); 0: no limit
};

// A text cut at its end with an ellipsis so that it takes at most `width`
// pixels on the canvas in the canvas's font; the whole text when it fits.
QString CutToWidth(const TCanvas& canvas, const QString& text, int width);

// One entry of the list: its texts (the grid's columns), the numbers it is
// sorted by, and the window's own index of the entry's data (kept through
// sorting).
struct ListRowRec {
    QStringList Texts;
    std::vector<double> Keys;
    int Tag = 0;
};

// The rows ordered by Keys[key], ascending, equal keys keeping their order
// (a stable sort on the numbers, never on texts). A row without that key
// (or with a NaN there) goes after all rows that have one.
void SortListRows(std::vector<ListRowRec>& rows, int key);

// The entry under a point of the window, or -1: x strictly inside the
// picture's left and right edges (pictureLeft < x < pictureLeft + width -
// 1) and y strictly between listTop and listTop + rowHeight x shownRows;
// entry = (y - listTop) div rowHeight + scrollPosition.
int ListEntryAt(int x, int y, int pictureLeft, int pictureWidth, int listTop, int rowHeight, int shownRows,
                int scrollPosition);

// The wheel step of a list with its toggle: when the toggle is clear the
// position moves one entry against the sign of delta (a positive delta
// moves towards the top) and the toggle is set; when it is set it is
// cleared and the position stays. Gives the new position, held within
// 0..maxPosition.
int ListWheelStep(int position, int delta, bool& toggle, int maxPosition);

// A caption on a list window's frame: Arial 8 (bold or not) in
// kListCaptionColour, sized to its text, its top-left corner at (x, y).
TLabel* ListCaption(TSkinForm* window, const QString& text, int x, int y, bool bold = false);

// A number box of a list window's top bar (years, limits): w x 18 at
// (x, y), at most maxLength characters, Arial 8 in black.
TEdit* ListNumberBox(TSkinForm* window, int x, int y, int width, int maxLength = 4);

// The checks of a window's number boxes, each mistake told once.
//
// A window's check reads its boxes and either does its work (Accept) or
// refuses them in a message box (Refuse); the boxes keep what the user typed.
// A check the user asks for (Enter in a box, a Calculate button: Asked)
// always answers. Any other check (leaving a box, a click on a check box)
// stays silent when it finds the mistake told last, with the same texts in
// the boxes: leaving a box to put the mistake right brings no second message.
// A check on leaving a box runs once the focus has reached the control
// clicked into, and that control keeps the focus after the message, so the
// keys typed next land in it.
class TBoxChecks : public QObject {
public:
    // The boxes whose texts make a mistake the same one.
    TBoxChecks(TSkinForm* window, std::vector<TEdit*> boxes);

    // Runs check whenever the box is left for another control of the window
    // (not when the window closes or is hidden).
    void CheckOnLeaving(TEdit* box, std::function<void()> check);
    // Runs check as one the user asked for.
    void Asked(const std::function<void()>& check);
    // A check's refusal: the message with its caption, unless nobody asked
    // and the boxes hold the texts of the mistake told last (whichever
    // box's words told it).
    void Refuse(const QString& text, const QString& caption);
    void Refuse(const QString& text);  // captioned with the application's title
    // A check's acceptance: the next mistake is told again.
    void Accept() { told_.clear(); }

private:
    QString Mistake(const QString& caption) const;

    TSkinForm* window_;
    std::vector<QPointer<TEdit>> boxes_;
    QString told_;
    bool asked_ = false;
};

class TListView : public QObject {
public:
    // A list picture at `picture` (window coordinates) on the window, with
    // its scroll bar beside it; PageRows = picture height div rowHeight.
    TListView(TSkinForm* window, const QRect& picture, int rowHeight);

    TSkinForm* Window() const { return window_; }
    TImage* Picture;       // the list picture (imgData)
    TScrollBar* ScrollBar; // its scroll bar (ScrollBar1)
    TStringGrid Grid;      // the texts: one row per entry, then one empty row

    int RowHeight;
    int PageRows;          // entries that fit in the picture
    int ShownRows = 0;     // entries drawn by the last Redraw
    int TextTop = 1;       // y of the texts within their row
    TFont Font;            // the list's font (Arial 9, scaled, by default)
    std::vector<ListColumnRec> Columns;
    bool KeepsSelection = false;  // a click selects the entry (drawn in RGB(0,0,96))
    int Selected = -1;            // the selected entry (-1: none)
    bool WheelToggle = false;
    // Where the scroll bar goes after InitListScrollBar laid it along the
    // picture (windows whose bar stands elsewhere).
    std::optional<QRect> ScrollBarBounds;

    // The hint while the pointer is over an entry's row (the whole text of
    // what the row shows cut); without it, the whole texts of the columns
    // whose MaxWidth cuts them, one a line.
    std::function<QString(int entry)> EntryHint;
    // The hint of an entry as EntryHint, or the columns, give it.
    QString HintOf(int entry) const;
    // Whether a text takes more than `width` pixels in the list's font.
    bool TextCut(const QString& text, int width) const;

    // Draws more into an entry's row after its texts (markers, pictures):
    // the row's top in the picture is y.
    std::function<void(TCanvas& canvas, int entry, int y)> OnDrawRow;
    // Clicks on a drawn entry: a left click, a left double click (at the
    // preceding press), and the press of any button (window coordinates).
    std::function<void(int entry)> OnEntryClick;
    std::function<void(int entry)> OnEntryDblClick;
    std::function<void(TMouseButton button, int entry, int x, int y)> OnEntryMouseDown;

    // ---- rows ----
    // Fills the grid (texts of each row, then one empty row), resets the
    // selection, the wheel toggle and the scroll bar (InitListScrollBar) and
    // redraws.
    void SetRows(std::vector<ListRowRec> rows);
    void Clear() { SetRows({}); }
    int EntryCount() const { return static_cast<int>(rows_.size()); }
    const ListRowRec& Row(int entry) const { return rows_.at(static_cast<std::size_t>(entry)); }
    const std::vector<ListRowRec>& Rows() const { return rows_; }
    // Sorts the entries by one of their keys (SortListRows), keeps the
    // scroll position and redraws. The selection follows its entry.
    void SortByKey(int key);

    // ---- drawing and events ----
    void Redraw();
    int ScrollPosition() const { return ScrollBar->Position(); }
    // The entry under a point in window coordinates, or -1.
    int EntryAt(int x, int y) const;
    // The window's mouse moved to (x, y) (window coordinates): the hand
    // cursor over drawn rows (SetRowHoverCursor) and the row's hint (HintOf).
    void MouseMove(int x, int y);
    // One wheel event (the form's OnMouseWheel, or AttachWheel).
    void Wheel(int delta);
    // Lets every wheel event over the window scroll this list (not in the
    // classic edition, whose lists have no wheel scrolling).
    void AttachWheel(TSkinForm* window);
    // Selects an entry (or -1) and redraws.
    void Select(int entry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillGrid();
    void LayScrollBar();

    TSkinForm* window_;
    std::vector<ListRowRec> rows_;
    QPoint lastPress_{-1, -1};
};
