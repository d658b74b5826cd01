#pragma once
// The program's windows: borderless, fixed-size forms painted with skin
// pictures, placed at absolute screen positions, with controls at absolute
// positions on them.
//
// How a window is built:
//
//   class TAbout : public TSkinForm {
//   public:
//       TAbout() : TSkinForm("About", 400, 300) {
//           imgBack = new TImage(this);   // controls belong to the form
//           lblTitle = new TLabel(this);
//           lblTitle->SetBounds(10, 4, 200, 20);
//           BindTitle(this, *lblTitle);    // drag; position saved on release
//       }
//       void FormCreate() override { ... load the pictures ... }
//       void FormShow() override { RestoreFormPosition(this); }
//       TImage* imgBack; TLabel* lblTitle;
//   };
//   auto* about = CreateForm<TAbout>();   // constructs, then runs FormCreate
//   about->Show();
//
// A window that opens (is shown) or grows is kept wholly on its screen
// (KeptOnScreen with Services().ScreenArea at its middle); a drag by its
// title is not held.
//
// Hooks (all run guarded, see Guard.h): FormCreate once after construction
// (through CreateForm), FormShow at every showing, FormActivate and
// FormDeactivate when the window gains or loses the focus, FormCloseQuery
// and FormClose when it is closed. Closing does what the close action says:
// caFree (the default) hides the form and deletes it once the current event
// and every handler on the stack are done (a handler waiting in a message
// box or dialog keeps its closed window, and the window's controls, alive); caHide only hides it, for windows that are reused; caMinimize
// minimises it; caNone keeps it open. A released form cannot be shown again.
// Forms are made with new (or CreateForm), never on the stack, because a
// release deletes them.
//
// Every live form is in the open-forms list (creation order) until it is
// released; the main form is the one whose closing ends the program.
#include "Canvas.h"
#include "Controls.h"
#include "Services.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

class QEventLoop;

enum TCloseAction { caNone, caHide, caFree, caMinimize };

class TSkinForm : public TControlT<QWidget>, public TReleasableWindow {
public:
    // A form named name (its settings name, e.g. "TimesList"), of the given
    // fixed client size, at (0,0) until placed.
    TSkinForm(const QString& name, int width, int height);
    ~TSkinForm() override;

    QString Name() const { return objectName(); }
    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& c) { setWindowTitle(c); }
    // Changes the fixed client size.
    void SetClientSize(int width, int height);
    void SetBounds(int left, int top, int width, int height);
    QColor Color() const { return color_; }
    void SetColor(const QColor& c);
    // A disabled window takes no input (its controls neither).
    void SetEnabled(bool e) { setEnabled(e); }
    bool Enabled() const { return isEnabled(); }

    // The form's own surface, drawn beneath its controls and kept between
    // repaints; it takes the form's size and colour when first drawn on.
    TCanvas& Canvas() { return canvas_; }
    // Drawing on the canvas repaints the whole window, except while a
    // TCanvasRepaint of the form lives (see there).

    // Shows the form without waiting (and brings it to the front).
    void Show();
    // Closes the form as the exit icon does (see the close actions above).
    void Close();
    // Shows the form modally and waits until it closes or ModalResult is set;
    // returns ModalResult (mrCancel when closed without one).
    int ShowModal();
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int r);
    bool InModal() const { return modalLoop_ != nullptr; }

    void Minimise();
    bool Minimised() const;
    // Raises the window above the others and gives it the focus; a hidden or
    // minimised window stays so.
    void BringToFront();

    // Lets only the ellipse inside (left, top) - (right, bottom), edges
    // excluded, take part in the window (a round window).
    void SetEllipseRegion(int left, int top, int right, int bottom);
    // Puts the window above all windows that are not topmost, or back into
    // the normal order; the window keeps its place and size and is shown
    // without being activated.
    void SetStayOnTop(bool onTop);
    bool StayOnTop() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

    // What closing does unless FormClose says otherwise.
    TCloseAction CloseAction() const { return closeAction_; }
    void SetCloseAction(TCloseAction a) { closeAction_ = a; }
    // True once the form has been released (it is then deleted shortly).
    bool Released() const override { return released_; }

    // Title drag: DragX, DragY are the mouse position inside the title when
    // the drag began; Dragging is true between press and release.
    int DragX = 0;
    int DragY = 0;
    bool Dragging = false;
    void TitleMouseDown(int x, int y);
    void TitleMouseMove(int x, int y);
    void TitleMouseUp();
    // Makes the control the form's title: a press of any button starts a
    // drag, moves follow the mouse, the release ends the drag and runs onDrop
    // (the window stores its position there). Handlers the control already
    // had run after the drag's.
    void BindTitleDrag(TControlEvents& title, std::function<void()> onDrop);

    // With KeyPreview the form's OnKeyDown and OnKeyPress see every key typed
    // into any of its controls first, and may swallow (0 / null) or change it.
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool v);
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    // A pop-up (a menu, a picker) closes when Escape is pressed while it has
    // the focus: EscapeClose says how. Off for other windows.
    bool ClosesOnEscape() const { return closesOnEscape_; }
    void SetClosesOnEscape(bool v) { closesOnEscape_ = v; }

    // Wheel over the form or any control that does not use the wheel itself;
    // delta is positive when turned away from the user.
    std::function<void(TShiftState shift, int delta, QPoint pos, bool& handled)> OnMouseWheel;

    // Runs FormCreate (guarded); CreateForm calls it once.
    void RunCreate();

protected:
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormActivate() {}
    virtual void FormDeactivate() {}
    virtual void FormCloseQuery(bool& canClose) { (void)canClose; }
    virtual void FormClose(TCloseAction& action) { (void)action; }
    // What Escape does to a window that closes on it.
    virtual void EscapeClose() { Close(); }

    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QImage* Surface();
    void Release();
    // Moves the window wholly onto its screen.
    void KeepOnScreen();
    // True when the key was swallowed; key/text may be changed in place.
    bool PreviewKey(int& key, Qt::KeyboardModifiers mods, QString& text);

    friend class TCanvasRepaint;

    QColor color_ = Qt::black;
    QImage surface_;
    TCanvas canvas_;
    int canvasRepaintsHeld_ = 0;  // TCanvasRepaint scopes alive
    TCloseAction closeAction_ = caFree;
    bool released_ = false;
    bool releasePending_ = false;
    bool keyPreview_ = false;
    bool closesOnEscape_ = false;
    int modalResult_ = 0;
    QEventLoop* modalLoop_ = nullptr;
};

// A window that redraws a few parts of its canvas (a readout whose text
// changed) repaints only those: while a TCanvasRepaint lives, drawing on the
// form's canvas repaints nothing by itself; the drawer names each rectangle
// it changed, and when the scope ends the window repaints those and nothing
// else (controls over them included).
//
//   TCanvasRepaint repaint(*this);
//   canvas.TextOut(...);                 // drawn into the surface only
//   repaint.Changed(QRect(x, y, w, h));  // repainted when `repaint` ends
class TCanvasRepaint {
public:
    explicit TCanvasRepaint(TSkinForm& form) : form_(form) { ++form_.canvasRepaintsHeld_; }
    ~TCanvasRepaint() {
        --form_.canvasRepaintsHeld_;
        if (!changed_.isEmpty()) form_.update(changed_);
    }
    TCanvasRepaint(const TCanvasRepaint&) = delete;
    TCanvasRepaint& operator=(const TCanvasRepaint&) = delete;

    void Changed(const QRect& r) { changed_ += r; }

private:
    TSkinForm& form_;
    QRegion changed_;
};

// Where a window of the given size whose top-left corner is at `at` stands
// to lie wholly inside `area` (the part of its screen that windows may
// take): moved in from every edge it passes. A window wider or taller than
// the area keeps its left or top edge on the area's, so that its title
// stays in reach. Sums are taken in 64 bits (`at` may come from a
// hand-edited stored position).
QPoint KeptOnScreen(const QPoint& at, const QSize& size, const QRect& area);
// The area of the screen (Services().ScreenArea) under the middle of a
// window of the given size at `at`.
QRect ScreenAreaFor(const QPoint& at, const QSize& size);

// Constructs a form and runs its FormCreate hook.
template <class F, class... A>
F* CreateForm(A&&... args) {
    F* form = new F(std::forward<A>(args)...);
    form->RunCreate();
    return form;
}

// The live forms in creation order (released forms are gone from it).
const QList<TSkinForm*>& OpenForms();
// True when the object at this address is one of the live forms. The
// address is only compared, never followed, so a stale pointer is safe.
bool IsLiveForm(const void* form);
// The first live form with this name (case-insensitive), or null.
TSkinForm* FindForm(const QString& name);

// The program's main window: closing it ends the program. Setting it also
// stops Qt from ending the program when the last visible window closes
// (windows hide to the notification area).
TSkinForm* MainForm();
void SetMainForm(TSkinForm* form);

// Deletes every live form, newest first (at the end of the program, while
// the application object still exists).
void DestroyAllForms();
