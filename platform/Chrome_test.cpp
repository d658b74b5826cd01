// Controls, forms, the handler guard and picture lookup.
#include "Controls.h"
#include "Guard.h"
#include "Pictures.h"
#include "Services.h"
#include "SkinForm.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "orb_qt_events.h"

#include <stdexcept>

namespace {

using orbtest::Click;
using orbtest::FlushDeletes;
using orbtest::Key;
using orbtest::MoveMouse;
using orbtest::SendMouse;
using orbtest::Type;

// Keeps digits only, in the manner of a number box's key filter.
void DigitsOnly(QChar& k) {
    // Nulling the referenced character is how a filter swallows a key. Characters 8 and 13 pass so
    // that Backspace and Return still work. isDigit accepts decimal digits of other scripts too,
    // not just 0 to 9.
    if (!(k.isDigit() || k.unicode() == 8 || k.unicode() == 13)) k = QChar();
}

// A 200 x 100 form that writes down each hook as it runs, so a test can check which hooks ran and
// in what order. The two public settings steer the hooks and must be set before the Show or Close
// they are meant to affect.
class Recorder : public TSkinForm {
public:
    explicit Recorder(const QString& name) : TSkinForm(name, 200, 100) {}
    QStringList calls;
    // With the default caFree, a closed form deletes itself later, so a test that closes it should
    // hold it through a QPointer. A test that picks caHide or caNone, or never closes the form,
    // deletes it itself.
    TCloseAction closeWith = caFree;
    bool throwOnShow = false;

protected:
    void FormCreate() override { calls << "create"; }
    void FormShow() override {
        // Recorded before the throw, so the call is listed even when the hook fails.
        calls << "show";
        if (throwOnShow) throw std::runtime_error("show failed");
    }
    void FormActivate() override { calls << "activate"; }
    void FormDeactivate() override { calls << "deactivate"; }
    void FormClose(TCloseAction& a) override {
        calls << "close";
        // The action is passed by reference, and what is left in it decides whether Close releases
        // the form, hides it or leaves it open.
        a = closeWith;
    }
};

}  // namespace

// ---- guard ------------------------------------------------------------------

TEST(Guard, ReportsTheMessageWithTheApplicationTitleAndGoesOn) {
    ScopedMessageLog log;
    EXPECT_FALSE(Guarded([] { throw std::runtime_error("disk on fire"); }));
    // A thrown int carries no message text, yet it has to be caught and reported as well. It
    // accounts for the second of the two messages counted below.
    EXPECT_FALSE(Guarded([] { throw 42; }));
    EXPECT_TRUE(Guarded([] {}));
    ASSERT_EQ(log.Messages().size(), 2u);
    EXPECT_EQ(log.Messages()[0].Text, QStringLiteral("disk on fire"));
    EXPECT_EQ(log.Messages()[0].Caption, ApplicationTitle());
    EXPECT_EQ(log.Messages()[0].Buttons, int(mbOK));
}

TEST(Guard, NamesTheProgramsOwnAndStandardExceptionClasses) {
    // Names are expected readable, not mangled: the program's own classes stand bare, the standard
    // ones keep their std:: prefix.
    EXPECT_EQ(ExceptionClassName(EPictureFileError(QStringLiteral("x"))), QStringLiteral("EPictureFileError"));
    EXPECT_EQ(ExceptionClassName(EPictureFormatError(QStringLiteral("x"))), QStringLiteral("EPictureFormatError"));
    EXPECT_EQ(ExceptionClassName(std::runtime_error("x")), QStringLiteral("std::runtime_error"));
    // The umlaut and the sharp s must survive the way into the exception and back out again.
    EXPECT_EQ(ExceptionMessage(EOrbError(QStringLiteral("Größe"))), QStringLiteral("Größe"));
}

TEST(Guard, AnExceptionInAClickHandlerNeverReachesQt) {
    ScopedMessageLog log;
    TImage img(nullptr);
    img.resize(20, 20);
    int after = 0;
    // Qt does not support exceptions passing through its event dispatch, so the control has to
    // catch this one itself. The counter in OnMouseUp shows that the release is still reported
    // although the click handler failed.
    img.OnClick = [] { throw std::logic_error("bad click"); };
    img.OnMouseUp = [&](TMouseButton, TShiftState, int, int) { ++after; };
    Click(&img, Qt::LeftButton, QPoint(5, 5));
    EXPECT_EQ(after, 1);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].Text, QStringLiteral("bad click"));
}

// ---- controls ---------------------------------------------------------------

TEST(Controls, ImageReportsClicksPressesAndMovesWithCoordinates) {
    TImage img(nullptr);
    img.SetBounds(0, 0, 50, 40);
    QStringList got;
    img.OnClick = [&] { got << "click"; };
    img.OnMouseDown = [&](TMouseButton b, TShiftState s, int x, int y) {
        // The shift state names the button held down as well, so a right press yields "right R",
        // while a left press yields "left -" because ssRight is not set.
        got << QStringLiteral("down %1 %2 %3,%4").arg(b == mbRight ? "right" : "left").arg((s & ssRight) ? "R" : "-").arg(x).arg(y);
    };
    img.OnMouseMove = [&](TShiftState, int x, int y) { got << QStringLiteral("move %1,%2").arg(x).arg(y); };

    SendMouse(&img, QEvent::MouseButtonPress, Qt::RightButton, QPoint(7, 9));
    SendMouse(&img, QEvent::MouseButtonRelease, Qt::RightButton, QPoint(7, 9));  // no click for the right button
    MoveMouse(&img, QPoint(12, 30));
    Click(&img, Qt::LeftButton, QPoint(3, 4));
    // Released outside the control: no click.
    SendMouse(&img, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(3, 4));
    // x = 80 lies beyond the control's width of 50. The list therefore ends with a "down" that has
    // no "click" after it.
    SendMouse(&img, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(80, 4));

    const QStringList want = {"down right R 7,9", "move 12,30", "down left - 3,4", "click", "down left - 3,4"};
    EXPECT_EQ(got, want) << got.join(" | ").toStdString();
}

TEST(Controls, CanvasOfAnEmptyImageGetsABitmapOfTheControlsSize) {
    TImage img(nullptr);
    img.resize(30, 20);
    EXPECT_TRUE(img.PictureEmpty());
    // Asking for the canvas is what creates the bitmap, at the control's size of that moment. That
    // is why the resize to 30 x 20 comes first.
    img.Canvas().Brush.Color = Qt::white;
    img.Canvas().FillRect(0, 0, 5, 5);
    ASSERT_FALSE(img.PictureEmpty());
    EXPECT_EQ(img.Picture().size(), QSize(30, 20));
    EXPECT_EQ(img.Picture().pixelColor(4, 4), QColor(Qt::white));
    // Pixels of the new bitmap that nobody has drawn on start out black. The fill covers 0 to 4 in
    // both directions, so (4,4) is its last white pixel and (10,10) is untouched.
    EXPECT_EQ(img.Picture().pixelColor(10, 10), QColor(Qt::black));
}

TEST(Controls, LabelFitsItsTextAndKeepsItsEvents) {
    TLabel lbl(nullptr);
    TFont f;
    f.Size = 12;
    lbl.SetFont(f);
    // Switched on before the captions are set, so that each SetCaption refits the width. The two
    // widths are only compared with each other, because the real numbers depend on the fonts
    // installed.
    lbl.SetAutoSize(true);
    lbl.SetCaption(QStringLiteral("Short"));
    const int shortWidth = lbl.Width();
    lbl.SetCaption(QStringLiteral("A much longer caption"));
    EXPECT_GT(lbl.Width(), shortWidth);
    lbl.SetHint(QStringLiteral("Select a Different Month"));
    EXPECT_EQ(lbl.toolTip(), QStringLiteral("Select a Different Month"));
    lbl.SetCursor(crHandPoint);
    EXPECT_EQ(lbl.cursor().shape(), Qt::PointingHandCursor);
    int clicks = 0;
    lbl.OnClick = [&] { ++clicks; };
    Click(&lbl, Qt::LeftButton, QPoint(1, 1));
    EXPECT_EQ(clicks, 1);
}

TEST(Controls, ScreenCursorOverridesAndTheHourglassRestoresTheDefault) {
    SetScreenCursor(crHandPoint);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    {
        // The hourglass does not put back the cursor that was there before it. When it goes out of
        // scope the screen cursor is crDefault, and the hand set earlier is gone.
        THourglass busy;
        EXPECT_EQ(ScreenCursor(), int(crHourGlass));
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(ScreenCursor(), int(crDefault));
    // No override may be left on the application's cursor stack. One that stayed would outlive
    // this test, because the stack belongs to the whole application.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Controls, EditKeyFilterSeesTypedAndPastedCharacters) {
    TEdit edit(nullptr);
    // The filter is asked once for each character: of "1a2.3" it nulls the letter and the point,
    // and 1, 2 and 3 are inserted.
    edit.OnKeyPress = DigitsOnly;
    Type(&edit, QStringLiteral("1a2.3"));
    EXPECT_EQ(edit.Text(), QStringLiteral("123"));
    Key(&edit, Qt::Key_Backspace);  // Backspace passes the filter as character 8
    EXPECT_EQ(edit.Text(), QStringLiteral("12"));

    // Pasted text is filtered character by character too. From "x4-5\n6" only 4, 5 and 6 remain,
    // and they are added after the "12" already there.
    edit.PasteText(QStringLiteral("x4-5\n6"));
    EXPECT_EQ(edit.Text(), QStringLiteral("12456"));
    // A pasted backspace, return or escape is not a key and not text either.
    edit.PasteText(QStringLiteral("\b7\r\x1b" "8\t"));
    // DigitsOnly lets characters 8 and 13 through, so the edit itself has to drop them from pasted
    // text; otherwise the backspace would count as a key. The literal above is split in two
    // because "\x1b8" would be read as one longer hex escape.
    EXPECT_EQ(edit.Text(), QStringLiteral("1245678"));

    // The paste shortcut goes through the same filter.
    edit.SetText(QString());
    QGuiApplication::clipboard()->setText(QStringLiteral("7 seven 8"));
    // Checked first, so that a clipboard that does not work on the test machine is not mistaken
    // for a fault in the filter.
    ASSERT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("7 seven 8"));
    // Ctrl+V arrives with the control character 0x16 as its text. It must trigger the paste and
    // not be typed: "7 seven 8" comes out as "78".
    Key(&edit, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    EXPECT_EQ(edit.Text(), QStringLiteral("78"));

    // So does the middle button's paste of the selection, where the desktop has one.
    int ups = 0;
    // Adds 1 only for the middle button. The paste must not swallow the release, so exactly one is
    // expected.
    edit.OnMouseUp = [&](TMouseButton b, TShiftState, int, int) { ups += b == mbMiddle; };
    edit.SetText(QString());
    QGuiApplication::clipboard()->setText(QStringLiteral("9 nine 0"), QClipboard::Selection);
    Click(&edit, Qt::MiddleButton, QPoint(2, 2));
    EXPECT_EQ(ups, 1);
    // Without a selection clipboard there is nothing to paste and the box stays empty; with one,
    // "9 nine 0" is filtered down to "90".
    EXPECT_EQ(edit.Text(), QGuiApplication::clipboard()->supportsSelection() ? QStringLiteral("90") : QString());
}

TEST(Controls, EditKeyFilterMayReplaceACharacter) {
    TEdit edit(nullptr);
    edit.OnKeyPress = [](QChar& k) {
        // The character is passed by reference, and whatever the filter leaves in it is what gets
        // inserted.
        if (k == QLatin1Char(',')) k = QLatin1Char('.');
    };
    Type(&edit, QStringLiteral("1,5"));
    EXPECT_EQ(edit.Text(), QStringLiteral("1.5"));
}

TEST(Controls, ScrollBarLetsOnScrollChangeTheProposedPosition) {
    TScrollBar bar(nullptr);
    bar.SetMax(10);
    EXPECT_EQ(bar.LargeChange(), 1);
    EXPECT_EQ(bar.Width(), 17);
    int changes = 0;
    bar.OnChange = [&] { ++changes; };
    std::vector<std::pair<TScrollCode, int>> seen;
    // The position arrives as a proposal that the handler may change; the bar then holds the
    // result within its range. The pair is recorded before the change, so it shows what the bar
    // proposed and not where it ended up.
    bar.OnScroll = [&](TScrollCode code, int& pos) {
        seen.emplace_back(code, pos);
        if (code == scPageDown) pos += 4;
    };
    // From 0 the page step proposes 1, the handler adds 4, and the bar lands on 5. The line step
    // after it is left alone and goes to 6.
    bar.Step(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar.Position(), 5);
    bar.Step(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar.Position(), 6);
    bar.Step(QAbstractSlider::SliderPageStepAdd);  // 7 + 4 = 11, held at Max
    EXPECT_EQ(bar.Position(), 10);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(scPageDown, 1));
    EXPECT_EQ(seen[1], std::make_pair(scLineDown, 6));
    // One OnChange for each step, also where the handler moved the position further: the proposal
    // and the corrected value do not count as two changes.
    EXPECT_EQ(changes, 3);
}

TEST(Controls, TimerFiresGuardedWhileEnabled) {
    ScopedMessageLog log;
    // Created disabled, so that OnTimer and its counter are in place before the first tick can
    // come.
    TTimer timer(5, false);
    int ticks = 0;
    timer.OnTimer = [&] {
        // Only the second tick throws. The third one, which the loop waits for, proves that a
        // failed handler does not stop the timer.
        if (++ticks == 2) throw std::runtime_error("tick failed");
    };
    timer.SetEnabled(true);
    QEventLoop loop;
    QTimer stop;
    // A second timer polls the counter and ends the loop, so the handler under test has nothing to
    // do with stopping the wait.
    QObject::connect(&stop, &QTimer::timeout, [&] {
        if (ticks >= 3) loop.quit();
    });
    stop.start(1);
    QTimer::singleShot(orbtest::kLongWaitMs, &loop, &QEventLoop::quit);  // only if the ticks never come
    loop.exec();
    timer.SetEnabled(false);
    EXPECT_GE(ticks, 3);
    // Just one message however many ticks came, since only tick number 2 threw.
    EXPECT_EQ(log.Messages().size(), 1u);
}

TEST(Controls, StringGridKeepsItsCellsWhenResized) {
    // Columns come first, both here and in the cell calls: with 3 columns and 2 rows, (2, 1) is
    // the last cell. Writing to (5, 5) is outside the grid and has no effect.
    TStringGrid g(3, 2);
    g.SetCell(2, 1, QStringLiteral("x"));
    g.SetCell(5, 5, QStringLiteral("ignored"));
    g.SetRowCount(10);
    EXPECT_EQ(g.Cell(2, 1), QStringLiteral("x"));
    EXPECT_EQ(g.Cell(0, 9), QString());
    g.SetColCount(2);
    // Column 2 no longer exists, and reading outside the grid gives an empty text, not an error.
    EXPECT_EQ(g.Cell(2, 1), QString());
    g.SetColCount(3);
    // Narrowing the grid throws the cut texts away. Adding the column again must not bring the old
    // "x" back.
    EXPECT_EQ(g.Cell(2, 1), QString());
    // Rows dropped and added again come back empty; the rows kept stay.
    g.SetCell(1, 0, QStringLiteral("kept"));
    g.SetCell(1, 1, QStringLiteral("dropped"));
    g.SetRowCount(1);
    g.SetRowCount(3);
    EXPECT_EQ(g.Cell(1, 0), QStringLiteral("kept"));
    EXPECT_EQ(g.Cell(1, 1), QString());
    EXPECT_EQ(g.RowCount(), 3);
}

TEST(Controls, StringGridRowsShareTheirTextsUntilACellChanges) {
    TStringGrid g(3, 3);
    // One text more than the grid has columns: "past" must never become readable as a cell.
    QStringList texts = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("past")};
    g.SetRow(0, texts);
    g.SetRow(1, {QStringLiteral("short")});
    g.SetRow(7, texts);  // outside the grid: ignored
    EXPECT_EQ(g.Cell(2, 0), QStringLiteral("c"));
    EXPECT_EQ(g.Cell(3, 0), QString());  // past the last column
    EXPECT_EQ(g.Cell(1, 1), QString());  // past the row's own texts
    // A change to the grid leaves the list it came from alone, and the
    // other way round.
    g.SetCell(0, 0, QStringLiteral("changed"));
    texts[1] = QStringLiteral("changed too");
    EXPECT_EQ(texts.first(), QStringLiteral("a"));
    EXPECT_EQ(g.Cell(1, 0), QStringLiteral("b"));
    // A cell written past a short row's end, and an empty one that needs
    // no room.
    g.SetCell(2, 1, QStringLiteral("end"));
    g.SetCell(2, 2, QString());
    EXPECT_EQ(g.Cell(1, 1), QString());
    EXPECT_EQ(g.Cell(2, 1), QStringLiteral("end"));
    // Fewer columns drop the cells past the last, also from shared rows.
    g.SetColCount(1);
    // Widened again so that columns 1 and 2 can be read. Texts that had only been hidden by the
    // narrower grid would show up here.
    g.SetColCount(3);
    EXPECT_EQ(g.Cell(1, 0), QString());
    EXPECT_EQ(g.Cell(2, 1), QString());
    EXPECT_EQ(g.Cell(0, 1), QStringLiteral("short"));
    // Clear empties the cells but leaves the grid's dimensions alone, hence still 3 rows
    // afterwards.
    g.Clear();
    EXPECT_EQ(g.Cell(0, 1), QString());
    EXPECT_EQ(g.RowCount(), 3);
}

// ---- forms ------------------------------------------------------------------

TEST(SkinForm, HooksRunAndClosingReleasesTheForm) {
    // The QPointer turns null once the form is deleted, so the test can look for the moment of
    // deletion without touching a dead object.
    QPointer<Recorder> f = CreateForm<Recorder>(QStringLiteral("Releasing"));
    EXPECT_TRUE(OpenForms().contains(f.data()));
    // The form was named "Releasing"; the lookup by name ignores letter case.
    EXPECT_EQ(FindForm(QStringLiteral("releasing")), f.data());
    f->Show();
    QEvent activate(QEvent::WindowActivate);
    // Sent by hand, because whether and when a real activation comes is up to the window system.
    // For the same reason "activate" is only looked for somewhere in the list, not at a fixed
    // place.
    QCoreApplication::sendEvent(f.data(), &activate);
    f->Close();
    ASSERT_FALSE(f.isNull());  // deleted only after the current event
    EXPECT_TRUE(f->Released());
    EXPECT_FALSE(f->isVisible());
    // The form leaves the live list as soon as it is released, while the object itself still
    // exists.
    EXPECT_FALSE(IsLiveForm(f.data()));
    EXPECT_EQ(f->calls.mid(0, 2), QStringList({"create", "show"}));
    EXPECT_TRUE(f->calls.contains("activate"));
    EXPECT_EQ(f->calls.last(), QStringLiteral("close"));
    f->Show();  // a released form stays hidden
    EXPECT_FALSE(f->isVisible());
    // Runs the deletions still pending. Without it the form would stay, as no event loop is
    // running here.
    FlushDeletes();
    EXPECT_TRUE(f.isNull());
}

TEST(SkinForm, HideOnCloseKeepsTheFormAndNoneKeepsItOpen) {
    auto* f = CreateForm<Recorder>(QStringLiteral("Hiding"));
    f->closeWith = caHide;
    f->Show();
    f->Close();
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(IsLiveForm(f));
    f->Show();
    EXPECT_TRUE(f->isVisible());
    // FormShow runs at every showing, not just the first, so hiding and showing again makes it
    // two.
    EXPECT_EQ(f->calls.count("show"), 2);
    f->closeWith = caNone;
    f->Close();
    EXPECT_TRUE(f->isVisible());
    delete f;
    // The pointer is stale by now and serves only as a value to look up. IsLiveForm has to answer
    // without dereferencing it.
    EXPECT_FALSE(IsLiveForm(f));
}

TEST(SkinForm, ErrorInAHookIsReportedAndTheFormStillShows) {
    ScopedMessageLog log;
    auto* f = CreateForm<Recorder>(QStringLiteral("Throwing"));
    f->throwOnShow = true;
    f->Show();
    // The error in FormShow ends up as a message, and Show carries on to make the window visible.
    EXPECT_TRUE(f->isVisible());
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].Text, QStringLiteral("show failed"));
    delete f;
}

TEST(SkinForm, ShowModalWaitsForTheModalResult) {
    QPointer<Recorder> f = CreateForm<Recorder>(QStringLiteral("Modal"));
    // Queued before ShowModal blocks and run from inside its event loop, the one place where
    // InModal can be seen as true. Without a result set here the call would go on waiting.
    QTimer::singleShot(0, f.data(), [&] {
        EXPECT_TRUE(f->InModal());
        f->SetModalResult(mrOk);
    });
    EXPECT_EQ(f->ShowModal(), int(mrOk));
    // The form released itself on closing but outlives ShowModal's return.
    ASSERT_FALSE(f.isNull());
    EXPECT_TRUE(f->Released());
    FlushDeletes();
    EXPECT_TRUE(f.isNull());

    auto* g = CreateForm<Recorder>(QStringLiteral("ModalClosed"));
    // With caHide the form survives its closing, so the test has to delete it at the end.
    g->closeWith = caHide;
    QTimer::singleShot(0, g, [g] { g->Close(); });
    // A modal form that is closed without a result having been set returns mrCancel.
    EXPECT_EQ(g->ShowModal(), int(mrCancel));
    delete g;
}

TEST(SkinForm, TitleDragMovesTheFormAndReportsTheDrop) {
    auto* f = CreateForm<Recorder>(QStringLiteral("Dragged"));
    f->move(100, 100);
    auto* title = new TLabel(f);
    title->SetBounds(10, 2, 120, 20);
    int drops = 0;
    int ownUps = 0;
    title->OnMouseUp = [&](TMouseButton, TShiftState, int, int) { ++ownUps; };
    // The label already has an OnMouseUp of its own when the drag is bound. The binding must add
    // to it and not replace it: one release raises both ownUps and drops to 1.
    f->BindTitleDrag(*title, [&] { ++drops; });

    SendMouse(title, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 6));
    EXPECT_TRUE(f->Dragging);
    EXPECT_EQ(f->DragX, 5);
    EXPECT_EQ(f->DragY, 6);
    // The form moves by the distance from the press point: (25,16) less (5,6) is (20,10), which
    // takes it from (100,100) to (120,110). The coordinates are the label's own, and the label
    // travels with the form.
    MoveMouse(title, QPoint(25, 16));
    EXPECT_EQ(f->pos(), QPoint(120, 110));
    // Written as an offset from the press point: 120 - 400 = -280 and 110 - 300 = -190.
    MoveMouse(title, QPoint(5 - 400, 6 - 300));  // no screen bounds while dragging
    EXPECT_EQ(f->pos(), QPoint(-280, -190));
    SendMouse(title, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(5, 6));
    EXPECT_FALSE(f->Dragging);
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(ownUps, 1);
    MoveMouse(title, QPoint(50, 50));  // no drag without a press
    EXPECT_EQ(f->pos(), QPoint(-280, -190));
    delete f;
}

// A window that opens or grows ends wholly on its screen, on the screen
// under its middle (two screens side by side, each with a panel); while it
// is dragged, or when it shrinks, it is left where it is.
TEST(SkinForm, OpeningAndGrowingKeepTheWindowOnItsScreen) {
    // The second area starts at x = 1600 and y = 30 and ends at x = 2880 and y = 1024, so the two
    // differ in their top and bottom edges. A window held on the wrong screen would show in y as
    // well as in x.
    const QRect left(0, 0, 1600, 970), right(1600, 30, 1280, 994);
    PlatformServices s;
    // The screen is chosen by x alone, so a point left of 0 or below the edge still belongs to one
    // of the two.
    s.ScreenArea = [&](const QPoint& at) { return at.x() >= 1600 ? right : left; };
    ScopedServices screens(s);

    struct Case { QPoint at; QSize size; QPoint want; const char* why; };
    // The second case has its middle at x = 1550, so the first screen holds it: 1600 - 200 = 1400
    // and 970 - 100 = 870. The fourth starts at 1590, but its middle at 1690 makes it the second
    // screen's, whose corner is (1600,30). In the last case, holding the right and bottom edges
    // would give (-100,-30); the top-left corner wins and it becomes (0,0).
    const Case cases[] = {
        {{100, 100}, {200, 100}, {100, 100}, "inside: left alone"},
        {{1450, 900}, {200, 100}, {1400, 870}, "past the first screen's right and bottom edges"},
        {{-50, -40}, {200, 100}, {0, 0}, "past its left and top edges"},
        {{1590, 0}, {200, 100}, {1600, 30}, "middle on the second screen: under its panel, past its left edge"},
        {{2800, 1000}, {200, 100}, {2680, 924}, "past the second screen's right and bottom edges"},
        {{300, 200}, {1700, 1000}, {0, 0}, "larger than the screen: its top-left corner on it"},
    };
    for (const Case& k : cases) {
        auto* f = CreateForm<Recorder>(QStringLiteral("Placed"));
        f->SetClientSize(k.size.width(), k.size.height());
        f->move(k.at);
        f->Show();
        EXPECT_EQ(f->pos(), k.want) << k.why;
        delete f;
    }

    // Growing near the first screen's bottom-right corner.
    auto* f = CreateForm<Recorder>(QStringLiteral("Growing"));
    f->SetClientSize(800, 600);
    f->move(780, 350);
    f->Show();
    ASSERT_EQ(f->pos(), QPoint(780, 350));
    // The middle, at x = 780 + 512 = 1292, is on the first screen, so the larger window is pushed
    // back to 1600 - 1024 = 576 and 970 - 768 = 202.
    f->SetClientSize(1024, 768);
    EXPECT_EQ(f->geometry(), QRect(576, 202, 1024, 768));
    // Shrinking leaves it there; so does a drag past the edge.
    f->SetClientSize(800, 600);
    EXPECT_EQ(f->pos(), QPoint(576, 202));
    // The drag is driven directly, without mouse events: 576 + 500 = 1076. The window then reaches
    // to 1876, beyond the first screen, and is left there.
    f->TitleMouseDown(0, 0);
    f->TitleMouseMove(500, 0);
    f->TitleMouseUp();
    EXPECT_EQ(f->pos(), QPoint(1076, 202));
    // Placed and grown at once (SetBounds): held at the new place.
    f->SetBounds(1000, 500, 1024, 768);
    EXPECT_EQ(f->geometry(), QRect(576, 202, 1024, 768));
    delete f;

    // A hidden window is placed when it opens, not before.
    auto* hidden = CreateForm<Recorder>(QStringLiteral("Hidden"));
    hidden->move(1300, 900);
    hidden->SetClientSize(400, 300);
    EXPECT_EQ(hidden->pos(), QPoint(1300, 900));
    // Opening is what places the window: 1600 - 400 = 1200 and 970 - 300 = 670. Neither the move
    // nor the resize before it did so.
    hidden->Show();
    EXPECT_EQ(hidden->pos(), QPoint(1200, 670));
    delete hidden;
}

TEST(SkinForm, KeyPreviewSeesKeysBeforeTheControls) {
    auto* f = CreateForm<Recorder>(QStringLiteral("Keys"));
    auto* edit = new TEdit(f);
    edit->SetBounds(5, 5, 80, 20);
    QString seen;
    // The form's handler can change or null the character before the focused box gets it. It notes
    // the key first, so the swallowed "x" is in seen but not in the box.
    f->OnKeyPress = [&](QChar& k) {
        seen += k;
        if (k == QLatin1Char('x')) k = QChar();
    };
    f->SetKeyPreview(true);
    f->Show();
    // The window must be active before the box can hold the keyboard focus, which is why Show and
    // this call come before setFocus.
    QApplication::setActiveWindow(f);
    edit->setFocus();
    // GTEST_FAIL returns from the test at once, so the form has to be deleted before it.
    if (QApplication::focusWidget() != edit) {
        delete f;
        GTEST_FAIL() << "the box did not take the keyboard focus";
    }
    Type(edit, QStringLiteral("axb"));
    EXPECT_EQ(seen, QStringLiteral("axb"));
    EXPECT_EQ(edit->Text(), QStringLiteral("ab"));
    delete f;
}

TEST(SkinForm, FormCanvasPersistsBetweenDrawingCalls) {
    auto* f = CreateForm<Recorder>(QStringLiteral("Surface"));
    f->SetColor(Qt::black);
    f->Canvas().Brush.Color = Qt::red;
    f->Canvas().FillRect(0, 0, 10, 10);
    f->Canvas().Brush.Color = Qt::blue;
    f->Canvas().FillRect(10, 0, 20, 10);
    // Grabbing makes the form paint itself afresh. Both rectangles must appear, although they were
    // drawn by separate calls outside any paint event.
    const QImage shot = f->grab().toImage();
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(15, 5), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(50, 50), QColor(Qt::black));
    delete f;
}

// A window paints every pixel of itself, with nothing of the system's
// background: its colour where nothing has been drawn on it (also where it
// has grown since), what was drawn where it was, whole or in part.
TEST(SkinForm, PaintsItsColourOrItsSurfaceOverTheWholeWindow) {
    auto* f = CreateForm<Recorder>(QStringLiteral("Fill"));
    QPalette system = f->palette();
    // Green stands for the system's background. Any pixel painted with it would be missing from
    // the counts below.
    system.setColor(QPalette::Window, Qt::green);
    f->setPalette(system);
    const QColor colour(10, 20, 30);
    f->SetColor(colour);
    // The window drawn over a picture of another colour: what shows of it.
    const auto shown = [f](const QRegion& part = QRegion()) {
        QImage shot(f->size(), QImage::Format_RGB32);
        // Pixels that the form leaves unpainted keep this magenta. With the default empty region,
        // render draws the whole widget.
        shot.fill(Qt::magenta);
        f->render(&shot, QPoint(), part);
        return shot;
    };
    const auto count = [](const QImage& shot, const QColor& c) {
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) n += shot.pixelColor(x, y) == c;
        return n;
    };
    const QImage plain = shown();
    // The full 200 x 100 of the constructor: every pixel must have the form's colour, even though
    // nothing was drawn.
    EXPECT_EQ(count(plain, colour), 200 * 100);

    f->Canvas().Brush.Color = Qt::red;
    f->Canvas().FillRect(0, 0, 10, 10);
    // The window grows after it has been drawn on. The new strip to the right and below must get
    // the form's colour, while the 100 red pixels stay where they were.
    f->SetClientSize(230, 110);
    const QImage grown = shown();
    EXPECT_EQ(count(grown, Qt::red), 100);
    EXPECT_EQ(count(grown, colour), 230 * 110 - 100);
    // The part runs from 5 to 34 both ways and meets the red square in 5 x 5 = 25 pixels. The
    // other 875 of its 900 pixels have the form's colour, and all outside it stays magenta.
    const QImage part = shown(QRegion(5, 5, 30, 30));
    EXPECT_EQ(count(part, Qt::red), 25);
    EXPECT_EQ(count(part, colour), 30 * 30 - 25);
    EXPECT_EQ(count(part, Qt::magenta), 230 * 110 - 30 * 30);
    delete f;
}

// ---- pictures ---------------------------------------------------------------

TEST(Pictures, LookupIgnoresLetterCaseOfFoldersAndFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("interface")));
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Bitmaps")));
    QImage red(3, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(root + QStringLiteral("/interface/MoonView.jpg"), "JPG"));
    ASSERT_TRUE(red.save(root + QStringLiteral("/Bitmaps/DVSun.bmp"), "BMP"));

    struct Case { const char* asked; const char* found; };
    // A hit is returned in the spelling found on disk, not the one asked for, and backslashes
    // count as folder separators. A null entry means that nothing is found and the result is
    // empty.
    const Case cases[] = {
        {"/interface/MoonView.jpg", "/interface/MoonView.jpg"},
        {"/Interface/MoonView.jpg", "/interface/MoonView.jpg"},
        {"/INTERFACE/moonview.JPG", "/interface/MoonView.jpg"},
        {"/bitmaps/DVSun.bmp", "/Bitmaps/DVSun.bmp"},
        {"\\bitmaps\\dvsun.BMP", "/Bitmaps/DVSun.bmp"},
        {"/interface/Missing.jpg", nullptr},
        {"/icons/Exit.bmp", nullptr},
    };
    for (const Case& k : cases) {
        const QString got = FindFileCaseInsensitive(root + QString::fromLatin1(k.asked));
        const QString want = k.found ? root + QString::fromLatin1(k.found) : QString();
        EXPECT_EQ(got, want) << "asked " << k.asked;
    }
    // The bitmap is used for the pixel check because BMP keeps colours exactly, while a JPEG may
    // come back slightly off pure red.
    const QImage loaded = LoadPictureFile(root + QStringLiteral("/BITMAPS/dvsun.bmp"));
    EXPECT_EQ(loaded.size(), QSize(3, 2));
    EXPECT_EQ(loaded.pixelColor(1, 1), QColor(Qt::red));
}

TEST(Pictures, MissingAndDamagedFilesThrowTheirOwnErrors) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile bad(dir.filePath(QStringLiteral("Broken.jpg")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("\xFF\xD8\xFF\xE0 this is not really a picture");
    // Closed before loading, so that the bytes are written out and not still in the buffer.
    bad.close();
    // The name differs in case from the file on disk. The file must be found first and then fail
    // to decode, or the other error would be thrown.
    EXPECT_THROW(LoadPictureFile(dir.filePath(QStringLiteral("broken.JPG"))), EPictureFormatError);
    EXPECT_THROW(LoadPictureFile(dir.filePath(QStringLiteral("absent.jpg"))), EPictureFileError);
    EXPECT_THROW(LoadPictureFile(dir.path()), EPictureFileError);  // a folder is no picture file
}

// Skin pictures are decoded once and shared: every load of a file (however
// its path is spelt) gives the same pixels, and drawing on one copy leaves
// the kept picture as it was.
TEST(Pictures, SharedPicturesAreDecodedOnceAndCopiedOnlyWhenDrawnOn) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("interface")));
    QImage green(6, 4, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(dir.filePath(QStringLiteral("interface/Panel.bmp")), "BMP"));

    // Kept until the end of the test, so its pixel buffer stays allocated and its address cannot
    // be reused. The comparisons of addresses below rely on that.
    const QImage first = LoadSharedPictureFile(dir.filePath(QStringLiteral("interface/Panel.bmp")));
    QImage second = LoadSharedPictureFile(dir.filePath(QStringLiteral("Interface/PANEL.bmp")));
    ASSERT_EQ(first.size(), QSize(6, 4));
    // QImage shares its pixels between copies, so equal addresses mean one decoding served both
    // loads, although the second path is spelt differently.
    EXPECT_EQ(first.constBits(), second.constBits()) << "the file was decoded again";
    {
        // Opening a painter on the copy makes it take pixels of its own. The block ends the
        // painter before setPixel writes to the same image.
        QPainter p(&second);
        p.fillRect(0, 0, 6, 4, Qt::red);
    }
    second.setPixel(1, 1, qRgb(0, 0, 255));
    EXPECT_NE(first.constBits(), second.constBits());
    const QImage third = LoadSharedPictureFile(dir.filePath(QStringLiteral("interface/Panel.bmp")));
    EXPECT_EQ(third.constBits(), first.constBits());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) ASSERT_EQ(third.pixelColor(x, y), QColor(Qt::green)) << x << "," << y;
    // The plain loader still decodes a picture of its own.
    EXPECT_NE(LoadPictureFile(dir.filePath(QStringLiteral("interface/Panel.bmp"))).constBits(), first.constBits());
}

// A failure is never kept: a missing file that appears, or a damaged one
// that is mended, is read at the next load; a file changed on disk is read
// again.
TEST(Pictures, SharedPicturesKeepNoFailureAndFollowAChangedFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Frame.bmp"));
    EXPECT_THROW(LoadSharedPictureFile(path), EPictureFileError);
    {
        // The block closes the file, so the damaged bytes are on disk before the load below reads
        // them.
        QFile bad(path);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("BM not really a picture");
    }
    EXPECT_THROW(LoadSharedPictureFile(path), EPictureFormatError);
    QImage blue(5, 5, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(path, "BMP"));
    {  // older than the next save, whatever the file system's clock grain
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    }
    const QImage loaded = LoadSharedPictureFile(path);
    EXPECT_EQ(loaded.pixelColor(2, 2), QColor(Qt::blue));

    QImage wide(9, 5, QImage::Format_RGB32);
    wide.fill(Qt::yellow);
    // Saved over the same path, so the path alone no longer tells whether the kept blue picture is
    // current. The new size, 9 x 5 against 5 x 5, shows which one was given.
    ASSERT_TRUE(wide.save(path, "BMP"));
    const QImage changed = LoadSharedPictureFile(path);
    EXPECT_EQ(changed.size(), QSize(9, 5));
    EXPECT_EQ(changed.pixelColor(2, 2), QColor(Qt::yellow));
    EXPECT_EQ(loaded.pixelColor(2, 2), QColor(Qt::blue));  // a picture given out stays as it was
}

// The kept pictures stay within their limit: beyond it the least recently
// loaded is given up (and decoded afresh when asked again), the recently
// used ones are kept.
TEST(Pictures, SharedPicturesStayWithinTheirLimit) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 2048 x 2048 pictures of one colour: 16 MiB each once decoded, a few
    // kilobytes on disk.
    QImage plain(2048, 2048, QImage::Format_RGB32);
    // As many pictures as fit the limit, plus two, so the loop is sure to overrun it. With room
    // for 4, for example, it would make 6.
    const int count = int(kSharedPicturesBytes / plain.sizeInBytes()) + 2;
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        // Each picture gets its own shade, and number 0 is black. Red must stay within 255, so
        // this step of 20 serves up to i = 12; a limit with room for more pictures needs a smaller
        // one.
        plain.fill(QColor(i * 20, 0, 0));
        paths << dir.filePath(QStringLiteral("big%1.png").arg(i));
        ASSERT_TRUE(plain.save(paths.back(), "PNG"));
    }
    // Holding this copy keeps its buffer allocated even after the picture is given up. A fresh
    // decoding therefore cannot land at the same address, and the comparison at the end is
    // reliable.
    const QImage oldest = LoadSharedPictureFile(paths[0]);
    const QImage recent = LoadSharedPictureFile(paths[1]);
    // Picture 1 is asked for again after every new one and so is never the least recently used.
    // Picture 0 is not asked for again and is the first to go.
    for (int i = 2; i < count; ++i) {
        LoadSharedPictureFile(paths[i]);
        LoadSharedPictureFile(paths[1]);  // kept in use
    }
    EXPECT_EQ(LoadSharedPictureFile(paths[1]).constBits(), recent.constBits());
    const QImage again = LoadSharedPictureFile(paths[0]);
    EXPECT_NE(again.constBits(), oldest.constBits()) << "the oldest picture was kept beyond the limit";
    EXPECT_EQ(again.pixelColor(5, 5), QColor(0, 0, 0));
}

TEST(SkinForm, RoundRegionAndTopmostOrder) {
    auto* f = CreateForm<Recorder>(QStringLiteral("Splash"));
    f->SetClientSize(400, 400);
    // The ellipse is centred on (200,200) with a radius of 199. The point (5,5) is about 276 from
    // the centre and so lies outside the mask.
    f->SetEllipseRegion(1, 1, 399, 399);
    EXPECT_TRUE(f->mask().contains(QPoint(200, 200)));
    EXPECT_FALSE(f->mask().contains(QPoint(5, 5)));
    f->move(30, 40);
    f->Show();
    // Changing the window flags of a visible window makes Qt hide it. The form has to show itself
    // again, at the same place and size, and the checks below look for that.
    f->SetStayOnTop(true);
    EXPECT_TRUE(f->StayOnTop());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->pos(), QPoint(30, 40));
    EXPECT_EQ(f->size(), QSize(400, 400));
    f->SetStayOnTop(false);
    EXPECT_FALSE(f->StayOnTop());
    EXPECT_TRUE(f->isVisible());
    delete f;
}

TEST(Controls, HintPauseReachesTheStyle) {
    // The pause as it was, however the test ends.
    struct KeptHintPause {
        int ms = HintPause();
        // A negative value means that no pause of the program's own was set, so it is reset and
        // not set to that number. The old value was read when the object was made, before the test
        // changes it.
        ~KeptHintPause() { ms < 0 ? ResetHintPause() : SetHintPause(ms); }
    } kept;
    SetHintPause(750);
    EXPECT_EQ(HintPause(), 750);
    // Tooltips ask the style for their delay, so the setting has an effect only if it comes
    // through here.
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 750);
}

TEST(Controls, RadioSpinMemoAndPanel) {
    QWidget parent;
    auto* a = new TRadioButton(&parent);
    auto* b = new TRadioButton(&parent);
    QStringList clicks;
    a->OnClick = [&] { clicks << "a"; };
    b->OnClick = [&] { clicks << "b"; };
    // Radio buttons with the same parent exclude each other, so checking the second unchecks the
    // first. OnClick comes for the button that gets checked, not for the one that loses its mark,
    // which leaves just "a" and "b".
    a->SetChecked(true);
    b->SetChecked(true);
    EXPECT_FALSE(a->Checked());
    EXPECT_EQ(clicks, QStringList({"a", "b"}));

    auto* spin = new TSpinButton(&parent);
    spin->resize(15, 24);
    QString direction = QStringLiteral("North");
    // Both arrows get the same toggle. An arrow that fired twice, or not at all, would leave the
    // direction unchanged and fail the check after its click.
    spin->OnUpClick = spin->OnDownClick = [&] {
        direction = direction == QLatin1String("North") ? QStringLiteral("South") : QStringLiteral("North");
    };
    const auto arrows = spin->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    arrows[0]->click();
    EXPECT_EQ(direction, QStringLiteral("South"));
    arrows[1]->click();
    EXPECT_EQ(direction, QStringLiteral("North"));

    auto* memo = new TMemo(&parent);
    // An empty memo has no lines at all, not one empty line.
    EXPECT_TRUE(memo->Lines().isEmpty());
    memo->SetText(QStringLiteral("first\nsecond"));
    memo->AddLine(QStringLiteral("third"));
    EXPECT_EQ(memo->Lines(), QStringList({"first", "second", "third"}));

    auto* panel = new TPanel(&parent);
    panel->resize(60, 20);
    panel->SetColor(Qt::white);
    TFont f;
    f.Size = 10;
    panel->SetFont(f);
    panel->SetCaption(QStringLiteral("North"));
    const QImage shot = panel->grab().toImage();
    EXPECT_EQ(shot.pixelColor(1, 1), QColor(Qt::white));
    bool ink = false;
    // Looks for one dark pixel in the middle of the 60 x 20 panel, x from 20 to 39 and y from 5 to
    // 14. The exact shapes depend on the font, so no single position can be expected.
    for (int x = 20; x < 40 && !ink; ++x)
        for (int y = 5; y < 15 && !ink; ++y) ink = qGray(shot.pixel(x, y)) < 128;
    EXPECT_TRUE(ink) << "caption drawn in the middle";
}

TEST(Services, AddressesToOpenKeepTheirKindAndLocalPathsBecomeFiles) {
    struct Case { const char* given; const char* scheme; const char* localFile; const char* web; };
    // A null entry is not checked for that case. The scheme is expected in lower case even when
    // the address was given as "HTTP".
    const Case cases[] = {
        {"file:///opt/orbelline/Docs/orbelline.htm", "file", "/opt/orbelline/Docs/orbelline.htm", nullptr},
        {"/opt/orbelline/Docs/orbelline.htm", "file", "/opt/orbelline/Docs/orbelline.htm", nullptr},
        {"/opt/my folder/page.htm", "file", "/opt/my folder/page.htm", nullptr},
        {"https://example.org/moon?a=1", "https", nullptr, "https://example.org/moon?a=1"},
        {"HTTP://example.org/", "http", nullptr, "http://example.org/"},
    };
    for (const Case& c : cases) {
        const QUrl u = UrlToOpen(QString::fromLatin1(c.given));
        EXPECT_EQ(u.scheme(), QString::fromLatin1(c.scheme)) << c.given;
        // Read back as a path, the address must show the blank in "my folder" as it was given.
        if (c.localFile) EXPECT_EQ(u.toLocalFile(), QString::fromLatin1(c.localFile)) << c.given;
        if (c.web) EXPECT_EQ(u.toString(), QString::fromLatin1(c.web)) << c.given;
    }
}

// Where the desktop has no browser, opening a page says so in a box with
// the address (a local file as its path); where it opens, nothing is said.
TEST(Services, PageThatCannotBeOpenedIsToldWithItsAddress) {
    struct Case { const char* given; bool opens; const char* shown; };
    const Case cases[] = {
        {"https://example.org/moon?a=1", false, "https://example.org/moon?a=1"},
        {"/opt/orbelline/Docs/orbelline.htm", false, "/opt/orbelline/Docs/orbelline.htm"},
        {"https://example.org/", true, nullptr},
    };
    for (const Case& c : cases) {
        ScopedMessageLog log;
        QList<QUrl> launched;
        PlatformServices s;
        s.LaunchUrl = [&](const QUrl& u) {
            launched << u;
            // The return value tells the caller whether the page opened; false is what brings up
            // the box.
            return c.opens;
        };
        // Declared after everything the launcher captures by reference, so the services are put
        // back before the list and the copy in s go away.
        ScopedServices scope(s);
        OpenUrlOrTell(QString::fromLatin1(c.given));
        // Must hold before launched[0] is read. It also shows that the launch is tried exactly
        // once, even when it fails.
        ASSERT_EQ(launched.size(), 1) << c.given;
        EXPECT_EQ(launched[0], UrlToOpen(QString::fromLatin1(c.given)));
        if (c.opens) {
            EXPECT_TRUE(log.Messages().empty()) << c.given;
            continue;
        }
        ASSERT_EQ(log.Messages().size(), 1u) << c.given;
        const MessageBoxRequest& box = log.Messages()[0];
        // Only parts of the text are compared, the address and the reason, so the words around
        // them may change without breaking the test.
        EXPECT_TRUE(box.Text.contains(QString::fromLatin1(c.shown))) << box.Text.toStdString();
        EXPECT_TRUE(box.Text.contains(QStringLiteral("no web browser"))) << box.Text.toStdString();
        EXPECT_EQ(box.Caption, ApplicationTitle());
    }
}
