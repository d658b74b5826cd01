// A window whose own handler closes it and then waits in a nested event
// loop (a message box, a dialog, a modal form): nothing of the window is
// deleted before the handler has returned, whatever the nested loop does
// meanwhile, and it is deleted once the handler has. Run under the address
// sanitizer, a window deleted too soon shows as a use after free.
#include "Controls.h"
#include "Guard.h"
#include "Services.h"
#include "SkinForm.h"

#include "orb_qt_events.h"

#include <QApplication>
#include <QPointer>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using orbtest::Click;
using orbtest::FlushDeletes;
using orbtest::WaitFor;
using orbtest::WhenModalShows;

enum class TLoop { MessageBox, PrintDialog, ModalForm };
// When the window closes: in its handler before the loop (a menu row that
// closes its menu, then prints), or inside the loop (a window that closes
// when the box takes its focus).
enum class TCloses { BeforeTheLoop, InsideTheLoop };
// Which handler does it: OnClick; OnMouseUp with an OnClick beside it; the
// drop of a title drag (its window's position stored) with the title's own
// OnMouseUp after it.
enum class THandler { Click, MouseUp, TitleDrop };

constexpr std::pair<TLoop, const char*> kLoops[] = {
    {TLoop::MessageBox, "message box"}, {TLoop::PrintDialog, "print dialog"}, {TLoop::ModalForm, "modal form"}};
constexpr std::pair<TCloses, const char*> kCloses[] = {
    {TCloses::BeforeTheLoop, "closed first"}, {TCloses::InsideTheLoop, "closed inside the loop"}};
constexpr std::pair<THandler, const char*> kHandlers[] = {
    {THandler::Click, "click"}, {THandler::MouseUp, "mouse up"}, {THandler::TitleDrop, "title drop"}};

// A modal form answered by its own OK button (a handler inside the door's).
class TModalAnswer : public TSkinForm {
public:
    TModalAnswer() : TSkinForm(QStringLiteral("ModalAnswer"), 120, 60) {
        btnOk = new TImage(this);
        btnOk->setObjectName(QStringLiteral("btnOk"));
        btnOk->SetBounds(10, 10, 60, 30);
        btnOk->OnClick = [this] { SetModalResult(mrOk); };
    }
    TImage* btnOk;
};

class NestedLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(tmp.filePath(QStringLiteral("out.pdf")));
    }
    void TearDown() override {
        DestroyAllForms();
        FlushDeletes();
    }

    // The real message box and print dialog, whatever a test set before.
    ScopedServices real{[] {
        PlatformServices s;
        s.MessageBox = DefaultServices().MessageBox;
        s.PrintDialog = DefaultServices().PrintDialog;
        return s;
    }()};
    QTemporaryDir tmp;
    QPrinter printer;
};

TEST_F(NestedLoopTest, WindowClosedByItsOwnHandlerOutlivesTheHandlersLoop) {
    for (const auto& [loop, loopName] : kLoops)
        for (const auto& [closes, closesName] : kCloses)
            for (const auto& [kind, kindName] : kHandlers) {
                SCOPED_TRACE(std::string(loopName) + ", " + closesName + ", " + kindName);
                QPointer<TSkinForm> door = CreateForm<TSkinForm>(QStringLiteral("Door"), 200, 100);
                auto* button = new TImage(door);
                button->SetBounds(20, 20, 80, 30);
                const QPointer<TImage> control(button);
                door->Show();
                QCoreApplication::processEvents();

                bool answered = false, aliveInLoop = false, releasedInLoop = false;
                int clicksAfterClosing = 0, titleUps = 0;
                const auto act = [&, closes = closes](QWidget* modal) {
                    if (closes == TCloses::InsideTheLoop && door) door->Close();
                    // What any nested loop may do with the windows released so far.
                    QCoreApplication::processEvents();
                    FlushDeletes();
                    aliveInLoop = door && control;
                    releasedInLoop = door && door->Released();
                    answered = true;
                    if (auto* form = dynamic_cast<TModalAnswer*>(modal)) Click(form->btnOk, Qt::LeftButton, QPoint(5, 5));
                    else modal->close();
                };
                const auto handler = [&, loop = loop, closes = closes] {
                    if (closes == TCloses::BeforeTheLoop) door->Close();
                    const std::unique_ptr<QTimer> watch = WhenModalShows(act);
                    switch (loop) {
                    case TLoop::MessageBox: ShowMessage(QStringLiteral("Something to read.")); break;
                    case TLoop::PrintDialog: Services().PrintDialog(printer); break;
                    case TLoop::ModalForm: CreateForm<TModalAnswer>()->ShowModal(); break;
                    }
                };
                switch (kind) {
                case THandler::Click: button->OnClick = handler; break;
                case THandler::MouseUp:
                    button->OnMouseUp = [&](TMouseButton, TShiftState, int, int) { handler(); };
                    button->OnClick = [&] { ++clicksAfterClosing; };
                    break;
                case THandler::TitleDrop:
                    button->OnMouseUp = [&](TMouseButton, TShiftState, int, int) { ++titleUps; };
                    door->BindTitleDrag(*button, handler);
                    break;
                }

                Click(button, Qt::LeftButton, QPoint(10, 10));

                EXPECT_TRUE(answered);
                EXPECT_TRUE(aliveInLoop) << "the window or its control deleted while its handler waited";
                EXPECT_TRUE(releasedInLoop);
                EXPECT_EQ(clicksAfterClosing, 0) << "a click handler ran on a window its mouse-up had closed";
                if (kind == THandler::TitleDrop) {
                    EXPECT_EQ(titleUps, 1);
                }
                EXPECT_EQ(HandlerDepth(), 0);
                EXPECT_TRUE(WaitFor([&] { return door.isNull() && control.isNull(); }))
                    << "the closed window was never deleted";
                EXPECT_EQ(FindForm(QStringLiteral("ModalAnswer")), nullptr);
            }
}

// Released outside any handler, a window is deleted as before: once the
// event loop runs again.
TEST_F(NestedLoopTest, WindowReleasedOutsideHandlersIsDeletedByTheEventLoop) {
    QPointer<TSkinForm> f = CreateForm<TSkinForm>(QStringLiteral("Plain"), 50, 50);
    f->Show();
    ASSERT_EQ(HandlerDepth(), 0);
    f->Close();
    ASSERT_FALSE(f.isNull());
    EXPECT_TRUE(WaitFor([&] { return f.isNull(); }));
}

}  // namespace
