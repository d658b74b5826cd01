#pragma once
// The controls that skinned forms are built from, over Qt widgets.
//
// Every control sits at an absolute position on its form (SetBounds) and
// carries its events as plain std::function members:
//   OnClick          left button released over the control after a press on it
//   OnDblClick       second left press of a double click
//   OnMouseDown/Up   any button, with the shift state and the position in the
//                    control's own coordinates
//   OnMouseMove      every move over the control (mouse tracking is on)
// Each handler runs inside Guarded (Guard.h): an exception shows the error
// box and the program goes on. A disabled picture or label lets the mouse
// fall through to the form beneath it.
//
// Cursors: a control's own Cursor shows while the mouse is over it; the
// screen cursor (SetScreenCursor) overrides every control while it is set.
#include "Canvas.h"
#include "Guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class QMouseEvent;

// ---- events -----------------------------------------------------------------

enum TMouseButton { mbLeft, mbRight, mbMiddle };

using TShiftState = unsigned;
inline constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16,
                             ssMiddle = 32, ssDouble = 64;

using TNotifyEvent = std::function<void()>;
using TMouseEvent = std::function<void(TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TShiftState shift, int x, int y)>;
// Key is the typed character; setting it to QChar() (null) swallows the key,
// another character types that one instead. Backspace arrives as 8, Return
// as 13, Escape as 27.
using TKeyPressEvent = std::function<void(QChar& key)>;
// Key is a Qt::Key code; setting it to 0 swallows the key.
using TKeyEvent = std::function<void(int& key, TShiftState shift)>;

// ---- cursors ----------------------------------------------------------------

// Built-in cursors are negative; the program's own cursors are registered
// under positive numbers (1 is the explorer's "target").
enum TCursor : int {
    crDefault = 0,
    crArrow = -1,
    crHandPoint = -2,
    crHourGlass = -3,
    crCross = -4,
    crIBeam = -5,
    crSizeAll = -6,
};

void RegisterCursor(int number, const QCursor& cursor);
QCursor CursorFor(int cursor);

// The screen cursor: while it is not crDefault it shows everywhere in the
// program, over every control.
void SetScreenCursor(int cursor);
int ScreenCursor();

// How long the mouse must rest before a control's hint shows (milliseconds).
void SetHintPause(int ms);
// -1 while the style's own delay holds (before any SetHintPause).
int HintPause();
// The style's own delay again, as before any SetHintPause (tests that end
// as they began).
void ResetHintPause();

// The hourglass for as long as it lives; the default cursor afterwards.
class THourglass {
public:
    THourglass() { SetScreenCursor(crHourGlass); }
    ~THourglass() { SetScreenCursor(crDefault); }
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;
};

// ---- control base -----------------------------------------------------------

struct TControlEvents {
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
};

TShiftState ShiftStateOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons);

// A window that a control's handler may release (close for good) while the
// control's events are still being delivered, as the skinned forms are. The
// mouse dispatch below asks it before running the next handler.
class TReleasableWindow {
public:
    virtual bool Released() const = 0;

protected:
    ~TReleasableWindow() = default;
};

namespace controls_detail {
// Mouse dispatch shared by every control; they return true when the control
// consumed the event.
void Press(TControlEvents& ev, bool& pressed, QMouseEvent* e);
// A handler may close the control's window (or delete the control): the
// handlers that would follow it then do not run.
void Release(TControlEvents& ev, bool& pressed, QWidget* self, QMouseEvent* e);
void Move(TControlEvents& ev, QMouseEvent* e);
void DoubleClick(TControlEvents& ev, bool& pressed, QWidget* self, QMouseEvent* e);
// After a control was hidden: when its window's focus was left on a control
// that cannot be seen, the window itself takes the focus.
void DropHiddenFocus(QWidget* hidden);
}  // namespace controls_detail

// Adds position, hint, cursor and mouse events to a Qt widget class. A plain
// QWidget base consumes its mouse events (a picture or label never passes a
// click on to the form); the input widgets keep their own behaviour too.
template <class Base>
class TControlT : public Base, public TControlEvents {
public:
    explicit TControlT(QWidget* parent) : Base(parent) { this->setMouseTracking(true); }

    int Left() const { return this->x(); }
    int Top() const { return this->y(); }
    int Width() const { return this->width(); }
    int Height() const { return this->height(); }
    void SetLeft(int v) { this->move(v, this->y()); }
    void SetTop(int v) { this->move(this->x(), v); }
    void SetWidth(int v) { this->resize(v, this->height()); }
    void SetHeight(int v) { this->resize(this->width(), v); }
    void SetBounds(int left, int top, int width, int height) { this->setGeometry(left, top, width, height); }

    bool Visible() const { return !this->isHidden(); }
    // A hidden control never keeps the keyboard: typed keys go to the window
    // instead of to a box the user cannot see.
    void SetVisible(bool v) {
        this->setVisible(v);
        if (!v) controls_detail::DropHiddenFocus(this);
    }
    QString Hint() const { return this->toolTip(); }
    void SetHint(const QString& h) { this->setToolTip(h); }
    int Cursor() const { return cursor_; }
    void SetCursor(int c) {
        cursor_ = c;
        if (c == crDefault) this->unsetCursor();
        else this->setCursor(CursorFor(c));
    }
    bool Enabled() const { return enabled_; }
    // A disabled picture or label is transparent for the mouse; other
    // controls are greyed and take no input.
    void SetEnabled(bool e) {
        enabled_ = e;
        if constexpr (std::is_same_v<Base, QWidget>) this->setAttribute(Qt::WA_TransparentForMouseEvents, !e);
        else this->setEnabled(e);
    }

protected:
    static constexpr bool kConsumes = std::is_same_v<Base, QWidget>;

    // Every event of a control or form counts as a running handler, so that
    // nothing its handlers close is deleted before it has returned.
    bool event(QEvent* e) override {
        const THandlerScope running;
        return Base::event(e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        controls_detail::Press(*this, pressed_, e);
        if constexpr (!kConsumes) Base::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if constexpr (!kConsumes) Base::mouseReleaseEvent(e);
        controls_detail::Release(*this, pressed_, this, e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        controls_detail::Move(*this, e);
        if constexpr (!kConsumes) Base::mouseMoveEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        controls_detail::DoubleClick(*this, pressed_, this, e);
        if constexpr (!kConsumes) Base::mouseDoubleClickEvent(e);
    }

private:
    bool pressed_ = false;
    bool enabled_ = true;
    int cursor_ = crDefault;
};

// ---- picture ----------------------------------------------------------------

// A picture control. Its Picture is shown at (0,0) (or stretched / centred);
// an empty picture shows nothing, so the form shows through. Drawing on the
// Canvas of an empty picture first gives it a black bitmap of the control's
// size.
class TImage : public TControlT<QWidget> {
public:
    explicit TImage(QWidget* parent);

    const QImage& Picture() const { return picture_; }
    QImage& PictureRef() { return picture_; }
    void SetPicture(const QImage& picture);
    void ClearPicture();
    bool PictureEmpty() const { return picture_.isNull(); }
    // Loads a picture file as it is (case-insensitive path lookup); throws
    // EPictureFileError / EPictureFormatError and leaves the picture alone.
    void LoadFromFile(const QString& path);
    // Gives the picture a bitmap of the given size (black), keeping nothing.
    void NewBitmap(int width, int height);

    TCanvas& Canvas() { return canvas_; }

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v) { stretch_ = v; update(); }
    bool Center() const { return center_; }
    void SetCenter(bool v) { center_ = v; update(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage* CanvasTarget();

    QImage picture_;
    TCanvas canvas_;
    bool autoSize_ = false;
    bool stretch_ = false;
    bool center_ = false;
};

// ---- label ------------------------------------------------------------------

enum class TAlignment { Left, Right, Center };

// A text label. Transparent by default (the form's picture shows behind the
// text); AutoSize fits the label to its text whenever text or font change.
// The text's cell is anchored at the top, aligned left, right or centred.
class TLabel : public TControlT<QWidget> {
public:
    explicit TLabel(QWidget* parent);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& text);
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font);
    // Colour of the text (shorthand for the font's colour).
    void SetFontColor(const QColor& c);
    QColor Color() const { return color_; }
    void SetColor(const QColor& c) { color_ = c; update(); }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v) { transparent_ = v; update(); }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a) { alignment_ = a; update(); }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void FitToText();

    QString caption_;
    TFont font_;
    QColor color_ = Qt::black;
    bool transparent_ = true;
    bool autoSize_ = false;
    TAlignment alignment_ = TAlignment::Left;
};

// ---- edit -------------------------------------------------------------------

// A one-line text box. OnKeyPress sees every typed character and also every
// character of pasted or dropped text, so a key filter keeps a number box
// clean whatever way the text arrives.
class TEdit : public TControlT<QLineEdit> {
public:
    explicit TEdit(QWidget* parent);

    QString Text() const { return text(); }
    void SetText(const QString& t) { setText(t); }
    int MaxLength() const { return maxLength(); }
    void SetMaxLength(int n) { setMaxLength(n > 0 ? n : 32767); }
    void SetFocus() { setFocus(Qt::OtherFocusReason); }
    void SetFont(const TFont& font);
    void SetColors(const QColor& text, const QColor& background);

    // Inserts text at the cursor as if typed: each character passes
    // OnKeyPress and only the characters it keeps are inserted. Control
    // characters in the text (line breaks, backspace, escape) are dropped.
    void PasteText(const QString& text);

    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyDown;
    TNotifyEvent OnChange;  // the text changed (typed or set)
    TNotifyEvent OnEnter;   // got the focus
    TNotifyEvent OnExit;    // lost the focus to another control of its window

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

// ---- combo box --------------------------------------------------------------

// A drop-down list of texts (not editable). OnChange fires when the user
// picks an entry.
class TComboBox : public TControlT<QComboBox> {
public:
    explicit TComboBox(QWidget* parent);

    QStringList Items() const;
    void AddItem(const QString& text) { addItem(text); }
    void ClearItems() { clear(); }
    int ItemCount() const { return count(); }
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int i) { setCurrentIndex(i); }
    QString Text() const { return currentText(); }

    TNotifyEvent OnChange;
};

// ---- check box --------------------------------------------------------------

// OnClick fires whenever Checked changes, by the user or by SetChecked.
class TCheckBox : public TControlT<QCheckBox> {
public:
    explicit TCheckBox(QWidget* parent);
    bool Checked() const { return isChecked(); }
    void SetChecked(bool v) { setChecked(v); }
    QString Caption() const { return text(); }
    void SetCaption(const QString& t) { setText(t); }
};

// ---- radio button -----------------------------------------------------------

// Radio buttons on the same parent exclude each other. OnClick fires when the
// button becomes checked, by the user or by SetChecked(true).
class TRadioButton : public TControlT<QRadioButton> {
public:
    explicit TRadioButton(QWidget* parent);
    bool Checked() const { return isChecked(); }
    void SetChecked(bool v) { setChecked(v); }
    QString Caption() const { return text(); }
    void SetCaption(const QString& t) { setText(t); }
};

// ---- panel ------------------------------------------------------------------

// A filled box with its caption centred (the direction boxes beside the
// latitude and longitude numbers).
class TPanel : public TControlT<QWidget> {
public:
    explicit TPanel(QWidget* parent);
    QString Caption() const { return caption_; }
    void SetCaption(const QString& text) { caption_ = text; update(); }
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font) { font_ = font; update(); }
    QColor Color() const { return color_; }
    void SetColor(const QColor& c) { color_ = c; update(); }
    // A sunken edge (dark outside, white inside) that shows the box on any
    // background and in any colour of its own.
    bool Bordered() const { return bordered_; }
    void SetBordered(bool v) { bordered_ = v; update(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString caption_;
    TFont font_;
    QColor color_ = Qt::lightGray;
    bool bordered_ = false;
};

// ---- spin button ------------------------------------------------------------

// Two small arrow buttons, up above down, filling the control.
class TSpinButton : public TControlT<QWidget> {
public:
    explicit TSpinButton(QWidget* parent);
    TNotifyEvent OnUpClick;
    TNotifyEvent OnDownClick;
    // The arrows as a user would press them (tests and keyboard use).
    void ClickUp();
    void ClickDown();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* up_;
    QWidget* down_;
};

// ---- memo -------------------------------------------------------------------

// A box of several lines with a vertical scroll bar; line breaks are kept.
class TMemo : public TControlT<QPlainTextEdit> {
public:
    explicit TMemo(QWidget* parent);
    QString Text() const { return toPlainText(); }
    void SetText(const QString& t) { setPlainText(t); }
    QStringList Lines() const;
    void AddLine(const QString& line) { appendPlainText(line); }
    void Clear() { clear(); }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool v) { setReadOnly(v); }
    void SetFont(const TFont& font);
    void SetColors(const QColor& text, const QColor& background);
    TNotifyEvent OnChange;  // the text changed (typed or set)
};

// ---- check list -------------------------------------------------------------

// A list of texts, each with its own check box (the feature types a search
// takes). OnClickCheck fires when the user ticks or unticks an item.
class TCheckListBox : public TControlT<QListWidget> {
public:
    explicit TCheckListBox(QWidget* parent);
    void AddItem(const QString& text, bool checked = false);
    void ClearItems() { clear(); }
    int ItemCount() const { return count(); }
    QString ItemText(int i) const;
    bool Checked(int i) const;
    void SetChecked(int i, bool checked);
    // Every item ticked or unticked.
    void SetAllChecked(bool checked);
    // The texts of the ticked items, in order.
    QStringList CheckedItems() const;
    void SetFont(const TFont& font);
    void SetColors(const QColor& text, const QColor& background);
    TNotifyEvent OnClickCheck;
};

// ---- scroll bar -------------------------------------------------------------

enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };

// A scroll bar (vertical unless made horizontal), 17 pixels wide, line and
// page steps of 1. OnScroll gets the position the user's action proposes
// (already within Min..Max) and may change it; the bar then limits it to
// Min..Max and moves there. OnChange fires whenever Position changes.
class TScrollBar : public TControlT<QScrollBar> {
public:
    explicit TScrollBar(QWidget* parent, Qt::Orientation orientation = Qt::Vertical);

    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    void SetMin(int v) { setMinimum(v); }
    void SetMax(int v) { setMaximum(v); }
    int Position() const { return value(); }
    void SetPosition(int v) { setValue(v); }
    int SmallChange() const { return singleStep(); }
    void SetSmallChange(int v) { setSingleStep(v); }
    int LargeChange() const { return pageStep(); }
    void SetLargeChange(int v) { setPageStep(v); }

    TNotifyEvent OnChange;
    std::function<void(TScrollCode code, int& scrollPos)> OnScroll;

    // Runs a user action as the bar does on a click (tests and keyboard use).
    void Step(QAbstractSlider::SliderAction action) { triggerAction(action); }

private:
    void ActionTriggered(int action);
};

// ---- progress bar -----------------------------------------------------------

class TProgressBar : public TControlT<QProgressBar> {
public:
    explicit TProgressBar(QWidget* parent);
    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    void SetMin(int v) { setMinimum(v); }
    void SetMax(int v) { setMaximum(v); }
    int Position() const { return value(); }
    // Values outside Min..Max are held at the nearer end.
    void SetPosition(int v);
};

// ---- timer ------------------------------------------------------------------

// A repeating timer on the user-interface thread. Changing Interval while
// enabled restarts the count. OnTimer runs guarded.
class TTimer {
public:
    explicit TTimer(int intervalMs = 1000, bool enabled = false);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    int Interval() const { return interval_; }
    void SetInterval(int ms);
    TNotifyEvent OnTimer;

private:
    void Apply();
    std::unique_ptr<QTimer> timer_;
    int interval_;
    bool enabled_;
};

// ---- hidden grid ------------------------------------------------------------

// The hidden table of texts behind a list picture: ColCount x RowCount cells,
// all empty when made. Changing a count keeps the cells that remain.
class TStringGrid {
public:
    TStringGrid(int colCount = 1, int rowCount = 1) { SetSize(colCount, rowCount); }
    int ColCount() const { return cols_; }
    int RowCount() const { return static_cast<int>(rows_.size()); }
    void SetColCount(int n) { SetSize(n, RowCount()); }
    void SetRowCount(int n) { SetSize(cols_, n); }
    // Empty text outside the grid; a write outside the grid is ignored.
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    // A whole row's cells from its first column on (those past the last
    // column dropped). The row shares the texts' list until one is changed,
    // so a long list is put into the grid without copying its texts.
    void SetRow(int row, const QStringList& texts);
    void Clear() { SetSize(cols_, RowCount(), true); }

private:
    void SetSize(int cols, int rows, bool clear = false);
    int cols_ = 0;
    // Each row's cells from the first column; a row may hold fewer than
    // ColCount (the rest are empty), never more.
    std::vector<QStringList> rows_;
};
