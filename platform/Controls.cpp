/*
 * Turns Qt widget signals and events into std::function handlers run through Guarded, and supplies
 * the drawing, colours and small data types around them. Mouse events reach the functions in
 * controls_detail, which convert position, button and modifiers and check between handlers that
 * the control and its window remain. Key, paste, drop and menu text for the one-line box goes
 * through one character filter before insertion. Cursor number and hint delay are process-wide
 * state shared by every form. Setters store a value and then resize, repaint or restart whatever
 * depends on it.
 */
#include "Controls.h"

#include "Pictures.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMap>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QResizeEvent>
#include <QToolButton>
#include <QStyle>

#include <algorithm>

// ---- cursors ----------------------------------------------------------------

namespace {
// Never destroyed: a cursor must not outlive the application object.
QMap<int, QCursor>& CustomCursors() {
    static auto* cursors = new QMap<int, QCursor>;
    return *cursors;
}
// The number last given to SetScreenCursor; crDefault means this code has put no override cursor
// in place.
int g_screenCursor = crDefault;
}  // namespace

// Registering a number again replaces its cursor. CursorFor looks here for positive numbers only,
// after its built-in cases.
void RegisterCursor(int number, const QCursor& cursor) { CustomCursors().insert(number, cursor); }

// Built-in numbers are tried first, then registered ones. crDefault, an unregistered positive
// number and an unknown negative one all end as the arrow, so callers get a usable cursor for
// every input.
QCursor CursorFor(int cursor) {
    switch (cursor) {
        case crArrow: return QCursor(Qt::ArrowCursor);
        case crHandPoint: return QCursor(Qt::PointingHandCursor);
        case crHourGlass: return QCursor(Qt::WaitCursor);
        case crCross: return QCursor(Qt::CrossCursor);
        case crIBeam: return QCursor(Qt::IBeamCursor);
        case crSizeAll: return QCursor(Qt::SizeAllCursor);
        default: break;
    }
    if (cursor > 0 && CustomCursors().contains(cursor)) return CustomCursors().value(cursor);
    return QCursor(Qt::ArrowCursor);
}

// Works on Qt's stack of override cursors but keeps to one entry of its own. From crDefault,
// crHourGlass pushes an entry, a following crCross changes that entry in place, and crDefault
// removes it.
void SetScreenCursor(int cursor) {
    if (cursor == g_screenCursor) return;
    // Empties the whole stack, not just the top, so no override is left to cover the controls' own
    // cursors.
    if (cursor == crDefault) {
        while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    } else if (g_screenCursor == crDefault || !QGuiApplication::overrideCursor()) {
        // Also taken when a cursor number is remembered but the stack is empty, because something
        // else restored it: changing the top entry needs an entry to change.
        QGuiApplication::setOverrideCursor(CursorFor(cursor));
    } else {
        QGuiApplication::changeOverrideCursor(CursorFor(cursor));
    }
    g_screenCursor = cursor;
}

int ScreenCursor() { return g_screenCursor; }

// ---- hints ------------------------------------------------------------------

namespace {
int g_hintPause = -1;  // -1: the style's own delay

// Wraps the base style and answers only the tooltip delay itself. It reads g_hintPause at each
// query, so a later change of the pause needs no new style object.
class HintPauseStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay && g_hintPause >= 0) return g_hintPause;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
}  // namespace

// The style is installed only when the pause goes from unset to set; later calls just change the
// number it reads. A negative ms becomes 0, since a negative g_hintPause stands for the style's
// own delay.
void SetHintPause(int ms) {
    const bool installed = g_hintPause >= 0;
    g_hintPause = std::max(ms, 0);
    // Styles belong to a widgets application, so without a QApplication only the number is stored.
    // QApplication takes ownership of the new style.
    if (!installed && qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setStyle(new HintPauseStyle(QApplication::style()->name()));
}

int HintPause() { return g_hintPause; }

// The proxy style stays installed; with a negative pause it passes the query on to its base style.
void ResetHintPause() { g_hintPause = -1; }

// ---- mouse dispatch ---------------------------------------------------------

TShiftState ShiftStateOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
    // Combines independent bits: Shift with the left button held gives 1 | 8 = 9. Qt's buttons()
    // includes the button just pressed on a press but no longer the one let go on a release, so
    // ssLeft is set in a left press and absent from its release.
    TShiftState s = 0;
    if (mods & Qt::ShiftModifier) s |= ssShift;
    if (mods & Qt::AltModifier) s |= ssAlt;
    if (mods & Qt::ControlModifier) s |= ssCtrl;
    if (buttons & Qt::LeftButton) s |= ssLeft;
    if (buttons & Qt::RightButton) s |= ssRight;
    if (buttons & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

namespace {
// Returns false for buttons beyond the three known ones and leaves out unset, so callers must
// return before reading it.
bool ButtonOf(Qt::MouseButton b, TMouseButton& out) {
    switch (b) {
        case Qt::LeftButton: out = mbLeft; return true;
        case Qt::RightButton: out = mbRight; return true;
        case Qt::MiddleButton: out = mbMiddle; return true;
        default: return false;
    }
}
QPoint Pos(QMouseEvent* e) { return e->position().toPoint(); }

// The control still exists and its window was not closed by a handler that
// has just run.
bool StillThere(const QPointer<QWidget>& control) {
    // QPointer turns null when the widget is deleted. A window that is not a TReleasableWindow
    // can't report a release and counts as still there.
    if (!control) return false;
    const auto* window = dynamic_cast<const TReleasableWindow*>(control->window());
    return !window || !window->Released();
}

}  // namespace

namespace controls_detail {

// Notes the left press before running the handler, because Release later needs it to decide on a
// click. Other buttons reach OnMouseDown but never arm a click.
void Press(TControlEvents& ev, bool& pressed, QMouseEvent* e) {
    TMouseButton b;
    if (!ButtonOf(e->button(), b)) return;
    if (b == mbLeft) pressed = true;
    e->accept();
    if (ev.OnMouseDown) {
        const QPoint p = Pos(e);
        const TShiftState s = ShiftStateOf(e->modifiers(), e->buttons());
        Guarded([&] { ev.OnMouseDown(b, s, p.x(), p.y()); });
    }
}

// Runs OnMouseUp and then, for a completed left click, OnClick. The click needs a left press noted
// earlier and a release inside the control: on a control 100 wide, x = 99 still clicks, while x =
// 100 gives OnMouseUp alone.
void Release(TControlEvents& ev, bool& pressed, QWidget* self, QMouseEvent* e) {
    TMouseButton b;
    if (!ButtonOf(e->button(), b)) return;
    e->accept();
    const QPoint p = Pos(e);
    // The handlers may close the form; keep what is needed before calling them.
    const bool click = b == mbLeft && pressed && self->rect().contains(p);
    // Cleared before the handlers, as the flag lives in the control they may close. Releasing the
    // right button leaves it alone, so a left press still being held can yet become a click.
    if (b == mbLeft) pressed = false;
    // Spans both handlers, so a form closed in OnMouseUp is not deleted before this function has
    // finished with it.
    const THandlerScope running;
    const QPointer<QWidget> alive(self);
    if (ev.OnMouseUp) {
        const TShiftState s = ShiftStateOf(e->modifiers(), e->buttons());
        Guarded([&] { ev.OnMouseUp(b, s, p.x(), p.y()); });
    }
    if (click && StillThere(alive) && ev.OnClick) Guarded([&] { ev.OnClick(); });
}

void Move(TControlEvents& ev, QMouseEvent* e) {
    e->accept();
    if (!ev.OnMouseMove) return;
    const QPoint p = Pos(e);
    const TShiftState s = ShiftStateOf(e->modifiers(), e->buttons());
    Guarded([&] { ev.OnMouseMove(s, p.x(), p.y()); });
}

// Qt delivers a double click in place of the second press, so OnMouseDown is raised from here too,
// after OnDblClick and only if that handler left the control and its window in place. OnDblClick
// is for the left button; OnMouseDown runs for all three.
void DoubleClick(TControlEvents& ev, bool& pressed, QWidget* self, QMouseEvent* e) {
    TMouseButton b;
    if (!ButtonOf(e->button(), b)) return;
    e->accept();
    pressed = false;  // the second release of a double click is no click
    const THandlerScope running;
    const QPointer<QWidget> alive(self);
    if (b == mbLeft && ev.OnDblClick) Guarded([&] { ev.OnDblClick(); });
    if (!StillThere(alive)) return;
    if (ev.OnMouseDown) {
        const QPoint p = Pos(e);
        // With the left button held and no modifiers this is 8 | 64 = 72, which lets a handler
        // tell the second press from the first.
        const TShiftState s = ShiftStateOf(e->modifiers(), e->buttons()) | ssDouble;
        Guarded([&] { ev.OnMouseDown(b, s, p.x(), p.y()); });
    }
}

// Must be called after the control was hidden, since it tests visibility as it then stands.
// isVisibleTo(window) also reports false when a parent in between is hidden, and it works before
// the window itself is shown. A hidden top-level window is left alone.
void DropHiddenFocus(QWidget* hidden) {
    if (hidden->isWindow()) return;
    QWidget* window = hidden->window();
    QWidget* focus = window->focusWidget();
    // Qt moves the focus on to the next visible control when there is one;
    // when there is none it stays on the hidden one.
    if (focus && focus != window && !focus->isVisibleTo(window)) window->setFocus(Qt::OtherFocusReason);
}

}  // namespace controls_detail

// ---- TImage -----------------------------------------------------------------

TImage::TImage(QWidget* parent)
    : TControlT<QWidget>(parent), canvas_([this] { return CanvasTarget(); }, [this] { update(); }) {}

// Creates the bitmap lazily, at the control's size at that moment. With a zero width or height the
// picture stays null, and the pointer returned is still that of picture_, never nullptr. RGB32 has
// no transparency, so the form no longer shows through the area it covers.
QImage* TImage::CanvasTarget() {
    if (picture_.isNull() && width() > 0 && height() > 0) {
        picture_ = QImage(width(), height(), QImage::Format_RGB32);
        picture_.fill(Qt::black);
    }
    return &picture_;
}

// An empty picture leaves the control's size as it was, even with AutoSize on, so the control
// doesn't collapse to nothing.
void TImage::SetPicture(const QImage& picture) {
    picture_ = picture;
    if (autoSize_ && !picture_.isNull()) resize(picture_.size());
    update();
}

void TImage::ClearPicture() {
    picture_ = QImage();
    update();
}

// The file is loaded before SetPicture is entered, so an exception from the loader passes by
// without touching picture_.
void TImage::LoadFromFile(const QString& path) { SetPicture(LoadPictureFile(path)); }

// Negative sizes count as 0. A zero side makes a null QImage, which has nothing to fill and acts
// as an empty picture. With AutoSize on, the control takes the new bitmap's size.
void TImage::NewBitmap(int w, int h) {
    QImage img(std::max(w, 0), std::max(h, 0), QImage::Format_RGB32);
    if (!img.isNull()) img.fill(Qt::black);
    SetPicture(img);
}

void TImage::SetAutoSize(bool v) {
    autoSize_ = v;
    if (v && !picture_.isNull()) resize(picture_.size());
}

// Stretch wins over Center when both are set. Centring a picture 40 wide in a control 100 wide
// starts it at x = 30; one 140 wide starts at -20 and loses 20 pixels on each side.
void TImage::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPainter p(this);
    if (stretch_) {
        p.drawImage(rect(), picture_);
    } else if (center_) {
        p.drawImage(QPoint((width() - picture_.width()) / 2, (height() - picture_.height()) / 2), picture_);
    } else {
        p.drawImage(QPoint(0, 0), picture_);
    }
}

// ---- TLabel -----------------------------------------------------------------

TLabel::TLabel(QWidget* parent) : TControlT<QWidget>(parent) {}

void TLabel::SetCaption(const QString& text) {
    caption_ = text;
    if (autoSize_) FitToText();
    update();
}

void TLabel::SetFont(const TFont& font) {
    font_ = font;
    if (autoSize_) FitToText();
    update();
}

// Colour does not alter the text's measurements, so unlike SetFont this needs no refit.
void TLabel::SetFontColor(const QColor& c) {
    font_.Color = c;
    update();
}

void TLabel::SetAutoSize(bool v) {
    autoSize_ = v;
    if (v) FitToText();
}

// Measures a single line, with the same font and device as paintEvent, so the fitted size matches
// what is drawn. An empty caption still gets a width of 1.
void TLabel::FitToText() {
    const QFontMetrics fm(font_.ToQFont(), this);
    resize(std::max(fm.horizontalAdvance(caption_), 1), fm.height());
}

void TLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!transparent_) p.fillRect(rect(), color_);
    const QFont f = font_.ToQFont();
    p.setFont(f);
    p.setPen(font_.Color);
    const QFontMetrics fm(f, this);
    const int w = fm.horizontalAdvance(caption_);
    int x = 0;
    // In a label 100 wide, text 60 wide starts at 40 when right-aligned and at 20 when centred.
    // Text wider than the label gives a negative x and is cut on the left.
    if (alignment_ == TAlignment::Right) x = width() - w;
    else if (alignment_ == TAlignment::Center) x = (width() - w) / 2;
    // drawText takes the baseline, so going down by the ascent puts the top of the text cell at y
    // = 0.
    p.drawText(QPoint(x, fm.ascent()), caption_);
}

// ---- text boxes -------------------------------------------------------------

namespace {

// The font and text colour of a one-line or many-line text box.
void SetBoxFont(QWidget* box, const TFont& font) {
    // A QFont carries no colour, so the colour goes into the palette. SetBoxColors writes the same
    // Text role: whichever is called last decides the text colour.
    box->setFont(font.ToQFont());
    QPalette pal = box->palette();
    pal.setColor(QPalette::Text, font.Color);
    box->setPalette(pal);
}

// Base is the palette role behind the text in entry fields. Working on a copy of the current
// palette keeps its other roles.
void SetBoxColors(QWidget* box, const QColor& text, const QColor& background) {
    QPalette pal = box->palette();
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::Base, background);
    box->setPalette(pal);
}

}  // namespace

// ---- TEdit ------------------------------------------------------------------

TEdit::TEdit(QWidget* parent) : TControlT<QLineEdit>(parent) {
    setFrame(false);
    setDragEnabled(false);
    // textChanged also follows SetText, so a handler that sets a different text is entered again
    // from within itself.
    QObject::connect(this, &QLineEdit::textChanged, [this](const QString&) {
        if (OnChange) Guarded([&] { OnChange(); });
    });
}

void TEdit::SetFont(const TFont& font) { SetBoxFont(this, font); }

void TEdit::SetColors(const QColor& text, const QColor& background) { SetBoxColors(this, text, background); }

// Filters the whole text first and inserts once. With a handler that nulls letters, "12a3"
// followed by a line break goes in as "123". During filtering the box still holds its old text,
// and a handler that throws abandons the entire paste.
void TEdit::PasteText(const QString& text) {
    // insert() works on a read-only box too, so the check has to be made here.
    if (isReadOnly()) return;
    QString kept;
    for (QChar c : text) {
        // One line of text only: pasted control characters (line breaks, a
        // backspace or escape) are neither keys nor text.
        if (c.category() == QChar::Other_Control) continue;
        QChar k = c;
        if (OnKeyPress && !Guarded([&] { OnKeyPress(k); })) return;
        if (!k.isNull()) kept += k;
    }
    // insert() first deletes the selected text; skipping it when nothing was kept saves the
    // selection from a fully rejected paste.
    if (!kept.isEmpty()) insert(kept);
}

// Handles a key in stages: the paste shortcut goes to PasteText before OnKeyDown can see it, then
// OnKeyDown may swallow the key, then OnKeyPress may swallow or replace its character. A handler
// that throws swallows the key as well.
void TEdit::keyPressEvent(QKeyEvent* e) {
    if (e->matches(QKeySequence::Paste)) {
        PasteText(QGuiApplication::clipboard()->text());
        e->accept();
        return;
    }
    if (OnKeyDown) {
        // A copy for the handler: only 0 has an effect, and any other value written to it is
        // ignored because the code below reads the event again.
        int key = e->key();
        const TShiftState s = ShiftStateOf(e->modifiers(), Qt::NoButton);
        if (!Guarded([&] { OnKeyDown(key, s); }) || key == 0) {
            e->accept();
            return;
        }
    }
    QChar ch;
    switch (e->key()) {
        case Qt::Key_Backspace: ch = QChar(8); break;
        case Qt::Key_Return:
        case Qt::Key_Enter: ch = QChar(13); break;
        case Qt::Key_Escape: ch = QChar(27); break;
        default:
            // Keys without a single printable character, such as the arrows, leave ch null and go
            // straight to QLineEdit without OnKeyPress.
            if (e->text().size() == 1 && e->text().at(0).isPrint()) ch = e->text().at(0);
            break;
    }
    if (ch.isNull() || !OnKeyPress) {
        TControlT<QLineEdit>::keyPressEvent(e);
        return;
    }
    QChar k = ch;
    if (!Guarded([&] { OnKeyPress(k); }) || k.isNull()) {
        e->accept();
        return;
    }
    // An unchanged character goes on as the original event, so Qt's normal key handling applies. A
    // replaced one is carried out here: '.' turned into ',' inserts ",", and 8 deletes backwards.
    // Other control characters as replacements do nothing.
    if (k == ch) {
        TControlT<QLineEdit>::keyPressEvent(e);
    } else if (k.unicode() == 8) {
        backspace();
    } else if (k.isPrint()) {
        insert(QString(k));
    }
    // Overrides what the base class decided, so a key that went through OnKeyPress, Return and
    // Escape included, does not travel on to the parent.
    e->accept();
}

// The base class runs first so that the box is already in its focused state when the handler looks
// at it. OnEnter is raised for every focus reason, so coming back from a menu or another window
// raises it again without an OnExit in between.
void TEdit::focusInEvent(QFocusEvent* e) {
    TControlT<QLineEdit>::focusInEvent(e);
    if (OnEnter) Guarded([&] { OnEnter(); });
}

void TEdit::focusOutEvent(QFocusEvent* e) {
    TControlT<QLineEdit>::focusOutEvent(e);
    // Leaving the box means the focus going to another control of the same
    // window: neither its own context menu nor another window taking the
    // focus (a message box, a dialog, another program) leaves it.
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason) return;
    if (OnExit) Guarded([&] { OnExit(); });
}

void TEdit::contextMenuEvent(QContextMenuEvent* e) {
    // Qt leaves ownership of this menu to the caller; exec() blocks until it closes, after which
    // the menu and its actions are deleted.
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    // Pasting from the menu goes through the key filter like typed text.
    for (QAction* a : menu->actions()) {
        if (a->objectName() == QLatin1String("edit-paste")) {
            // Cuts the action off from QLineEdit's own paste, which would otherwise insert the
            // text unfiltered alongside PasteText.
            a->disconnect();
            QObject::connect(a, &QAction::triggered, [this] { PasteText(QGuiApplication::clipboard()->text()); });
        }
    }
    menu->exec(e->globalPos());
}

// The base class is not called, as it would insert the dropped text without the filter.
void TEdit::dropEvent(QDropEvent* e) {
    if (e->mimeData() && e->mimeData()->hasText()) PasteText(e->mimeData()->text());
    e->acceptProposedAction();
}

void TEdit::mouseReleaseEvent(QMouseEvent* e) {
    // The middle button pastes the selection where the desktop has one; it
    // goes through the key filter like any other paste.
    if (e->button() == Qt::MiddleButton) {
        bool pressed = false;  // only left releases make clicks
        // The base class is bypassed because it would paste the selection itself. The click flag
        // of TControlT is private, so a local one stands in to raise OnMouseUp.
        controls_detail::Release(*this, pressed, this, e);
        const QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard->supportsSelection()) PasteText(clipboard->text(QClipboard::Selection));
        return;
    }
    TControlT<QLineEdit>::mouseReleaseEvent(e);
}

// ---- TComboBox --------------------------------------------------------------

TComboBox::TComboBox(QWidget* parent) : TControlT<QComboBox>(parent) {
    setEditable(false);
    // activated comes from the user's choice only, also when the same entry is picked again;
    // SetItemIndex does not raise OnChange.
    QObject::connect(this, &QComboBox::activated, [this](int) {
        if (OnChange) Guarded([&] { OnChange(); });
    });
}

QStringList TComboBox::Items() const {
    QStringList items;
    for (int i = 0; i < count(); ++i) items << itemText(i);
    return items;
}

// ---- TCheckBox --------------------------------------------------------------

TCheckBox::TCheckBox(QWidget* parent) : TControlT<QCheckBox>(parent) {
    QObject::connect(this, &QCheckBox::toggled, [this](bool) {
        if (OnClick) Guarded([&] { OnClick(); });
    });
}

// ---- TCheckListBox ----------------------------------------------------------

TCheckListBox::TCheckListBox(QWidget* parent) : TControlT<QListWidget>(parent) {
    setSelectionMode(QAbstractItemView::NoSelection);
    // itemChanged also follows changes made by code: SetChecked raises OnClickCheck when the state
    // really changes, and SetAllChecked does so once for each item it alters.
    QObject::connect(this, &QListWidget::itemChanged, [this](QListWidgetItem*) {
        if (OnClickCheck) Guarded([&] { OnClickCheck(); });
    });
}

void TCheckListBox::AddItem(const QString& text, bool checked) {
    // Setting the flags and check state below would emit itemChanged; blocking the list's signals
    // keeps OnClickCheck quiet while an item is added.
    const QSignalBlocker block(this);
    auto* item = new QListWidgetItem(text, this);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    // Needed for unticked items too: an item that has no check state shows no check box.
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

QString TCheckListBox::ItemText(int i) const {
    // item() returns null for an index outside the list, so such an index reads as empty text
    // here, as unticked in Checked, and is ignored by SetChecked.
    const QListWidgetItem* it = item(i);
    return it ? it->text() : QString();
}

bool TCheckListBox::Checked(int i) const {
    const QListWidgetItem* it = item(i);
    return it && it->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int i, bool checked) {
    if (QListWidgetItem* it = item(i)) it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TCheckListBox::SetAllChecked(bool checked) {
    for (int i = 0; i < count(); ++i) SetChecked(i, checked);
}

QStringList TCheckListBox::CheckedItems() const {
    QStringList out;
    for (int i = 0; i < count(); ++i)
        if (Checked(i)) out << ItemText(i);
    return out;
}

// The font's colour is not used here; the text colour comes from SetColors.
void TCheckListBox::SetFont(const TFont& font) { setFont(font.ToQFont()); }

void TCheckListBox::SetColors(const QColor& text, const QColor& background) {
    QPalette p = palette();
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Base, background);
    setPalette(p);
}

// ---- TRadioButton -----------------------------------------------------------

TRadioButton::TRadioButton(QWidget* parent) : TControlT<QRadioButton>(parent) {
    QObject::connect(this, &QRadioButton::toggled, [this](bool on) {
        // Checking one button makes its sibling emit toggled(false); testing on stops that change
        // from calling the sibling's handler here.
        if (on && OnClick) Guarded([&] { OnClick(); });
    });
}

// ---- TPanel -----------------------------------------------------------------

TPanel::TPanel(QWidget* parent) : TControlT<QWidget>(parent) {}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), color_);
    if (bordered_) {
        p.setPen(QColor(40, 40, 40));
        // A one-pixel pen makes drawRect cover one pixel more than the rectangle's size. In a
        // panel 20 wide the dark edge spans x = 0 to 19 and the white one 1 to 18.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.setPen(Qt::white);
        p.drawRect(rect().adjusted(1, 1, -2, -2));
    }
    p.setFont(font_.ToQFont());
    p.setPen(font_.Color);
    p.drawText(rect(), Qt::AlignCenter, caption_);
}

// ---- TSpinButton ------------------------------------------------------------

TSpinButton::TSpinButton(QWidget* parent) : TControlT<QWidget>(parent) {
    auto* up = new QToolButton(this);
    auto* down = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    // Holding an arrow down repeats clicked, and with it OnUpClick or OnDownClick.
    up->setAutoRepeat(true);
    down->setAutoRepeat(true);
    QObject::connect(up, &QToolButton::clicked, [this] { ClickUp(); });
    QObject::connect(down, &QToolButton::clicked, [this] { ClickDown(); });
    // Both must be set before the resize below, because resizeEvent places the buttons through
    // them.
    up_ = up;
    down_ = down;
    resize(15, 24);
}

void TSpinButton::ClickUp() {
    if (OnUpClick) Guarded([&] { OnUpClick(); });
}

void TSpinButton::ClickDown() {
    if (OnDownClick) Guarded([&] { OnDownClick(); });
}

void TSpinButton::resizeEvent(QResizeEvent* e) {
    // The lower button takes the odd pixel: a height of 25 gives 12 above and 13 below, leaving no
    // gap.
    const int half = e->size().height() / 2;
    up_->setGeometry(0, 0, e->size().width(), half);
    down_->setGeometry(0, half, e->size().width(), e->size().height() - half);
}

// ---- TMemo ------------------------------------------------------------------

TMemo::TMemo(QWidget* parent) : TControlT<QPlainTextEdit>(parent) {
    // A bar that is always there keeps the wrapping width the same however long the text grows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QObject::connect(this, &QPlainTextEdit::textChanged, [this] {
        if (OnChange) Guarded([&] { OnChange(); });
    });
}

QStringList TMemo::Lines() const {
    const QString text = toPlainText();
    // Splitting an empty string would give one empty line, so no text is reported as no lines. A
    // trailing line break does count: "a" and a break give "a" and "".
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TMemo::SetFont(const TFont& font) { SetBoxFont(this, font); }

void TMemo::SetColors(const QColor& text, const QColor& background) { SetBoxColors(this, text, background); }

// ---- TScrollBar -------------------------------------------------------------

TScrollBar::TScrollBar(QWidget* parent, Qt::Orientation orientation) : TControlT<QScrollBar>(parent) {
    setOrientation(orientation);
    setSingleStep(1);
    setPageStep(1);
    // Sets only the thickness; the length stays as it is until the form places the bar.
    if (orientation == Qt::Vertical) resize(17, height());
    else resize(width(), 17);
    QObject::connect(this, &QScrollBar::valueChanged, [this](int) {
        if (OnChange) Guarded([&] { OnChange(); });
    });
    QObject::connect(this, &QScrollBar::actionTriggered, [this](int action) { ActionTriggered(action); });
}

// Qt has already moved sliderPosition to where the action leads (within
// Min..Max); the handler may move it elsewhere before the value follows.
void TScrollBar::ActionTriggered(int action) {
    if (!OnScroll) return;
    TScrollCode code;
    switch (action) {
        case SliderSingleStepSub: code = scLineUp; break;
        case SliderSingleStepAdd: code = scLineDown; break;
        case SliderPageStepSub: code = scPageUp; break;
        case SliderPageStepAdd: code = scPageDown; break;
        case SliderToMinimum: code = scTop; break;
        case SliderToMaximum: code = scBottom; break;
        case SliderMove: code = scTrack; break;
        default: return;
    }
    int pos = sliderPosition();
    // If the handler throws, the position Qt proposed stays and the bar still moves there.
    if (!Guarded([&] { OnScroll(code, pos); })) return;
    // Sets the slider position rather than the value: Qt copies it into the value after this
    // signal, so OnChange follows OnScroll. With a range of 0 to 10, a handler's 14 ends as 10.
    setSliderPosition(std::clamp(pos, minimum(), maximum()));
}

// ---- TProgressBar -----------------------------------------------------------

TProgressBar::TProgressBar(QWidget* parent) : TControlT<QProgressBar>(parent) {
    setTextVisible(false);
    setRange(0, 100);
    setValue(0);
}

// QProgressBar ignores values outside its range, so without the clamp 150 on a 0 to 100 bar would
// leave the old position instead of a full bar.
void TProgressBar::SetPosition(int v) { setValue(std::clamp(v, minimum(), maximum())); }

// ---- TTimer -----------------------------------------------------------------

TTimer::TTimer(int intervalMs, bool enabled)
    : timer_(std::make_unique<QTimer>()), interval_(intervalMs), enabled_(enabled) {
    // The connection captures this, so a TTimer must stay at its address for as long as its QTimer
    // lives.
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
        if (OnTimer) Guarded([&] { OnTimer(); });
    });
    Apply();
}

void TTimer::SetEnabled(bool v) {
    // Enabling a timer that is already enabled must not restart its count.
    if (v == enabled_) return;
    enabled_ = v;
    Apply();
}

void TTimer::SetInterval(int ms) {
    interval_ = ms;
    Apply();
}

// start() on a running timer begins the interval anew. An interval of 0 or less stops the timer
// while enabled_ stays true, so a later positive interval sets it going again.
void TTimer::Apply() {
    if (enabled_ && interval_ > 0) timer_->start(interval_);
    else timer_->stop();
}

// ---- TStringGrid ------------------------------------------------------------

QString TStringGrid::Cell(int col, int row) const {
    if (col < 0 || row < 0 || col >= cols_ || row >= RowCount()) return {};
    // A row may be shorter than cols_; value() then yields an empty string instead of reading past
    // its end.
    return rows_[std::size_t(row)].value(col);
}

// Rows grow only when needed: writing column 4 of a row holding 2 cells extends it to 5, with
// columns 2 and 3 empty.
void TStringGrid::SetCell(int col, int row, const QString& text) {
    if (col < 0 || row < 0 || col >= cols_ || row >= RowCount()) return;
    QStringList& cells = rows_[std::size_t(row)];
    if (cells.size() <= col) {
        if (text.isEmpty()) return;  // past the row's end every cell is empty already
        cells.resize(col + 1);
    }
    cells[col] = text;
}

// Replaces the row rather than merging: with fewer texts than before, the old cells past them
// become empty. Five texts in a grid of three columns keep the first three.
void TStringGrid::SetRow(int row, const QStringList& texts) {
    if (row < 0 || row >= RowCount()) return;
    rows_[std::size_t(row)] = texts.size() > cols_ ? texts.first(cols_) : texts;
}

// Negative counts become 0. Added columns need no work, because short rows already read as empty
// there.
void TStringGrid::SetSize(int cols, int rows, bool clear) {
    cols = std::max(cols, 0);
    rows = std::max(rows, 0);
    if (clear) rows_.assign(std::size_t(rows), QStringList());
    else rows_.resize(std::size_t(rows));
    // Fewer columns drop the cells past the new last one.
    if (cols < cols_)
        for (QStringList& cells : rows_)
            if (cells.size() > cols) cells.resize(cols);
    // Updated last, since the test above compares the new count with the old one.
    cols_ = cols;
}
