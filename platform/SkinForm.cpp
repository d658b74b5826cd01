#include "SkinForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QShowEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cstdint>
#include <limits>

#include <malloc.h>

namespace {

// Opening a window allocates and frees blocks of a few MiB (a long list's
// texts, the window's pictures and backing store). The C library hands a
// block above its mmap threshold back to the system when it is freed and
// raises the threshold only once such a block is freed, which the program's
// kept pictures seldom are: every opening then faults in fresh pages, which
// on a busy machine costs more than the window's own work. A fixed
// threshold keeps those blocks in the heap for the next window.
const bool kHeapKeepsWindowBlocks = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    return true;
}();

// Never destroyed: forms may outlive the program's static objects.
QList<TSkinForm*>& Registry() {
    static auto* forms = new QList<TSkinForm*>;
    return *forms;
}
TSkinForm* g_mainForm = nullptr;
}  // namespace

const QList<TSkinForm*>& OpenForms() { return Registry(); }

bool IsLiveForm(const void* form) {
    if (!form) return false;
    for (const TSkinForm* f : Registry())
        if (static_cast<const void*>(f) == form) return true;
    return false;
}

TSkinForm* FindForm(const QString& name) {
    for (TSkinForm* f : Registry())
        if (f->Name().compare(name, Qt::CaseInsensitive) == 0) return f;
    return nullptr;
}

TSkinForm* MainForm() { return g_mainForm; }

void SetMainForm(TSkinForm* form) {
    g_mainForm = form;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        app->setQuitOnLastWindowClosed(false);
}

void DestroyAllForms() {
    while (!Registry().isEmpty()) delete Registry().takeLast();
}

TSkinForm::TSkinForm(const QString& name, int width, int height)
    : TControlT<QWidget>(nullptr),
      canvas_([this] { return Surface(); }, [this] {
          if (canvasRepaintsHeld_ == 0) update();
      }) {
    setObjectName(name);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // paintEvent fills every pixel it is asked for, so the window's
    // background is not filled first as well.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setFixedSize(std::max(width, 1), std::max(height, 1));
    move(0, 0);
    Registry().append(this);
}

TSkinForm::~TSkinForm() {
    Registry().removeAll(this);
    if (g_mainForm == this) g_mainForm = nullptr;
    if (keyPreview_) qApp->removeEventFilter(this);
}

void TSkinForm::RunCreate() { Guarded([this] { FormCreate(); }); }

void TSkinForm::SetClientSize(int width, int height) {
    const QSize before = size();
    setFixedSize(std::max(width, 1), std::max(height, 1));
    if (!surface_.isNull() && surface_.size() != size()) {
        QImage grown(size(), QImage::Format_RGB32);
        grown.fill(color_);
        QPainter(&grown).drawImage(0, 0, surface_);
        surface_ = grown;
    }
    if (isVisible() && (size().width() > before.width() || size().height() > before.height())) KeepOnScreen();
}

void TSkinForm::SetBounds(int left, int top, int width, int height) {
    move(left, top);
    SetClientSize(width, height);
}

void TSkinForm::KeepOnScreen() {
    const QPoint from = pos();
    const QPoint at = KeptOnScreen(from, size(), ScreenAreaFor(from, size()));
    if (at != from) move(at);
}

QRect ScreenAreaFor(const QPoint& at, const QSize& size) {
    // The middle in 64 bits, held to the int range.
    const auto mid = [](int from, int length) {
        return static_cast<int>(std::clamp<std::int64_t>(std::int64_t(from) + length / 2,
                                                         std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
    };
    return Services().ScreenArea(QPoint(mid(at.x(), size.width()), mid(at.y(), size.height())));
}

QPoint KeptOnScreen(const QPoint& at, const QSize& size, const QRect& area) {
    const auto keep = [](std::int64_t from, std::int64_t length, std::int64_t areaFrom, std::int64_t areaLength) {
        if (from + length > areaFrom + areaLength) from = areaFrom + areaLength - length;
        if (from < areaFrom) from = areaFrom;
        return static_cast<int>(from);  // now between areaFrom and the area's far edge
    };
    return {keep(at.x(), size.width(), area.x(), area.width()), keep(at.y(), size.height(), area.y(), area.height())};
}

void TSkinForm::SetColor(const QColor& c) {
    color_ = c;
    update();
}

QImage* TSkinForm::Surface() {
    if (surface_.isNull()) {
        surface_ = QImage(size(), QImage::Format_RGB32);
        surface_.fill(color_);
    }
    return &surface_;
}

void TSkinForm::paintEvent(QPaintEvent* e) {
    // Once over the part asked for: the surface where there is one (it has
    // the window's size), else the window's colour.
    QPainter p(this);
    const QRect part = e->rect();
    if (!surface_.rect().contains(part)) p.fillRect(part, color_);
    if (!surface_.isNull()) p.drawImage(part.topLeft(), surface_, part);
}

void TSkinForm::Show() {
    if (released_) return;
    show();
    raise();
    activateWindow();
}

void TSkinForm::Close() {
    if (released_) return;
    close();
}

void TSkinForm::Release() {
    if (released_) return;
    released_ = true;
    Registry().removeAll(this);
    if (g_mainForm == this) g_mainForm = nullptr;
    // Inside ShowModal the deletion waits until the modal loop has returned,
    // and in any case until the handlers on the stack have (one of them may
    // be this form's own, waiting in a nested loop).
    if (modalLoop_) releasePending_ = true;
    else DeleteWhenHandlersReturn(this);
}

int TSkinForm::ShowModal() {
    if (released_ || modalLoop_) return mrCancel;
    modalResult_ = mrNone;
    const Qt::WindowModality oldModality = windowModality();
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    modalLoop_ = &loop;
    Show();
    if (isVisible()) loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    setWindowModality(oldModality);
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    const int result = modalResult_;
    if (releasePending_) {
        releasePending_ = false;
        DeleteWhenHandlersReturn(this);
    }
    return result;
}

void TSkinForm::SetModalResult(int r) {
    modalResult_ = r;
    if (r != mrNone && modalLoop_) close();
}

void TSkinForm::SetEllipseRegion(int left, int top, int right, int bottom) {
    setMask(QRegion(QRect(left, top, std::max(right - left, 0), std::max(bottom - top, 0)), QRegion::Ellipse));
}

void TSkinForm::SetStayOnTop(bool onTop) {
    if (released_ || StayOnTop() == onTop) return;
    const QPoint place = pos();
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);  // hides the window
    move(place);
    if (wasVisible) {
        const bool noActivate = testAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_ShowWithoutActivating, true);
        show();
        setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
    }
}

void TSkinForm::Minimise() { showMinimized(); }

bool TSkinForm::Minimised() const { return windowState() & Qt::WindowMinimized; }

void TSkinForm::BringToFront() {
    if (released_ || !isVisible()) return;
    raise();
    if (!Minimised()) activateWindow();
}

void TSkinForm::showEvent(QShowEvent* e) {
    TControlT<QWidget>::showEvent(e);
    if (e->spontaneous()) return;
    Guarded([this] { FormShow(); });
    // After the window has placed itself, before the screen shows it.
    KeepOnScreen();
}

void TSkinForm::closeEvent(QCloseEvent* e) {
    bool canClose = true;
    Guarded([&] { FormCloseQuery(canClose); });
    TCloseAction action = closeAction_;
    if (canClose) Guarded([&] { FormClose(action); });
    if (!canClose || action == caNone) {
        e->ignore();
        if (modalLoop_) modalResult_ = mrNone;
        return;
    }
    if (action == caMinimize) {
        e->ignore();
        Minimise();
        return;
    }
    e->accept();
    Dragging = false;
    const bool endsProgram = this == g_mainForm;
    if (modalLoop_) modalLoop_->quit();
    if (action == caFree) Release();
    if (endsProgram) QCoreApplication::quit();
}

bool TSkinForm::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) Guarded([this] { FormActivate(); });
    else if (e->type() == QEvent::WindowDeactivate) Guarded([this] { FormDeactivate(); });
    return TControlT<QWidget>::event(e);
}

// ---- title drag -------------------------------------------------------------

void TSkinForm::TitleMouseDown(int x, int y) {
    DragX = x;
    DragY = y;
    Dragging = true;
}

void TSkinForm::TitleMouseMove(int x, int y) {
    if (!Dragging) return;
    move(Left() + x - DragX, Top() + y - DragY);  // no screen bounds while dragging
}

void TSkinForm::TitleMouseUp() { Dragging = false; }

void TSkinForm::BindTitleDrag(TControlEvents& title, std::function<void()> onDrop) {
    TMouseEvent oldDown = title.OnMouseDown;
    TMouseMoveEvent oldMove = title.OnMouseMove;
    TMouseEvent oldUp = title.OnMouseUp;
    title.OnMouseDown = [this, oldDown](TMouseButton b, TShiftState s, int x, int y) {
        TitleMouseDown(x, y);
        if (oldDown) oldDown(b, s, x, y);
    };
    title.OnMouseMove = [this, oldMove](TShiftState s, int x, int y) {
        TitleMouseMove(x, y);
        if (oldMove) oldMove(s, x, y);
    };
    title.OnMouseUp = [this, oldUp, onDrop](TMouseButton b, TShiftState s, int x, int y) {
        const bool wasDragging = Dragging;
        TitleMouseUp();
        if (wasDragging && onDrop) onDrop();
        if (oldUp) oldUp(b, s, x, y);
    };
}

// ---- keys and wheel ---------------------------------------------------------

void TSkinForm::SetKeyPreview(bool v) {
    if (v == keyPreview_) return;
    keyPreview_ = v;
    if (v) qApp->installEventFilter(this);
    else qApp->removeEventFilter(this);
}

bool TSkinForm::PreviewKey(int& key, Qt::KeyboardModifiers mods, QString& text) {
    if (OnKeyDown) {
        const TShiftState s = ShiftStateOf(mods, Qt::NoButton);
        if (!Guarded([&] { OnKeyDown(key, s); }) || key == 0) return true;
    }
    if (!OnKeyPress) return false;
    QChar ch;
    if (key == Qt::Key_Backspace) ch = QChar(8);
    else if (key == Qt::Key_Return || key == Qt::Key_Enter) ch = QChar(13);
    else if (key == Qt::Key_Escape) ch = QChar(27);
    else if (text.size() == 1 && text.at(0).isPrint()) ch = text.at(0);
    if (ch.isNull()) return false;
    QChar k = ch;
    if (!Guarded([&] { OnKeyPress(k); }) || k.isNull()) return true;
    if (k != ch && k.isPrint()) text = QString(k);
    return false;
}

bool TSkinForm::eventFilter(QObject* watched, QEvent* e) {
    if (!keyPreview_ || e->type() != QEvent::KeyPress || watched == this) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // Only the focus widget's event, once, for widgets on this form.
    if (!w || w->window() != this || w != QApplication::focusWidget()) return false;
    auto* ke = static_cast<QKeyEvent*>(e);
    int key = ke->key();
    QString text = ke->text();
    if (PreviewKey(key, ke->modifiers(), text)) return true;
    if (key != ke->key() || text != ke->text()) {
        QKeyEvent changed(QEvent::KeyPress, key, ke->modifiers(), text, ke->isAutoRepeat(), ke->count());
        // Deliver the changed key without previewing it again.
        keyPreview_ = false;
        QCoreApplication::sendEvent(watched, &changed);
        keyPreview_ = true;
        return true;
    }
    return false;
}

void TSkinForm::keyPressEvent(QKeyEvent* e) {
    // Keys typed while the form itself has the focus (no control has it), or
    // that the control with the focus left alone.
    if (closesOnEscape_ && e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        Guarded([this] { EscapeClose(); });
        return;
    }
    if (keyPreview_) {
        int key = e->key();
        QString text = e->text();
        PreviewKey(key, e->modifiers(), text);
    }
    e->accept();
}

void TSkinForm::wheelEvent(QWheelEvent* e) {
    if (!OnMouseWheel) {
        e->ignore();
        return;
    }
    bool handled = false;
    const int delta = e->angleDelta().y();
    const QPoint pos = e->position().toPoint();
    const TShiftState s = ShiftStateOf(e->modifiers(), e->buttons());
    Guarded([&] { OnMouseWheel(s, delta, pos, handled); });
    e->accept();
}
