// The globals unit's helpers: window placement, pictures, number boxes,
// list scrolling and drawing.
#include "fGlobals.h"

#include "Pictures.h"
#include "Services.h"
#include "SettingsStore.h"
#include "fConfigData.h"
#include "orb_program_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Builds the "(x,y)" text that the failure messages stream, since a QPoint has no stream output of
// its own.
QString Pt(QPoint p) { return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y()); }

// Sends one key press per character straight to the widget, without a window system or focus.
// sendEvent returns after the widget has handled the event, so a caller can read the resulting
// text at once.
void Type(QWidget* w, const QString& text) {
    for (QChar c : text) {
        // The key code is 0, so the event's text is what carries the character; a handler that
        // looked at the key code would see nothing here.
        QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &e);
    }
}

// A bare window whose name is chosen by the test. The name matters: SaveFormPosition and
// RestoreFormPosition use it as the name of the stored value.
class PlainForm : public TSkinForm {
public:
    PlainForm(const QString& name, int w, int h) : TSkinForm(name, w, h) {}
};

// A settings file of its own for each test; the settings key exists unless
// the test removes it.
class SettingsFixture : public ::testing::Test {
protected:
    // The file path has to be set before the key is created, so that the key lands in this test's
    // own file. A fatal failure here makes googletest skip the test body, so no test runs without
    // its settings file.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ProgramSettings().SetFilePath(dir_.filePath(QStringLiteral("settings.ini")));
        ASSERT_TRUE(ProgramSettings().CreateKey(SettingsKeyName));
    }
    // Members are built in this order and destroyed in reverse: the temporary folder is removed
    // first, and state_ goes last.
    orbtest::ScopedProgramState state_;
    QTemporaryDir dir_;
};

}  // namespace

// ---- placement --------------------------------------------------------------

// A window opens wholly on its screen: every edge held inside the area
// that windows may take (a window that opened reaching past the bottom or
// right edge hid its controls there).
TEST(FormPosition, RestoredPositionIsHeldWhollyOnTheScreen) {
    const QRect screen(0, 0, 1024, 768);
    const QRect main(100, 50, 800, 600);
    struct Case { const char* stored; QSize window; QRect main; QPoint want; const char* why; };
    // With a 300x200 window on the 1024x768 screen the largest position is 1024-300=724 and
    // 768-200=568. Centring on main gives 100+(800-300)/2=350 and 50+(600-200)/2=250. The odd case
    // is 400+(200-301)/2, where -101/2 truncates to -50 and gives 350; rounding down would give
    // 349. In the long number the cut at 25 characters loses the top, so the window is centred.
    // For a window larger than the screen the left and top limits win over the right and bottom
    // ones, hence (0,0).
    const Case cases[] = {
        {"149,73", {300, 200}, main, {149, 73}, "stored value used as it is"},
        {"-30,5000", {300, 200}, main, {0, 568}, "left below 0, bottom edge held on the screen"},
        {"900,10", {300, 200}, main, {724, 10}, "right edge held on the screen"},
        {"-5,-7", {300, 200}, main, {0, 0}, "negative top"},
        {"10,700", {300, 200}, main, {10, 568}, "bottom beyond the screen"},
        {"10,568", {300, 200}, main, {10, 568}, "touching the bottom edge stays"},
        {"724,568", {300, 200}, main, {724, 568}, "in the bottom-right corner stays"},
        {"150,", {300, 200}, main, {350, 250}, "nothing after the comma: centred on the main window"},
        {"150", {300, 200}, main, {350, 250}, "no comma: centred"},
        {"", {300, 200}, main, {350, 250}, "no value: centred"},
        {"abc,5", {300, 200}, main, {350, 250}, "not a whole number: centred"},
        {" 12,34", {300, 200}, main, {12, 34}, "spaces around a number are allowed"},
        {"", {301, 201}, {400, 300, 200, 100}, {350, 250}, "odd negative halves truncate toward zero"},
        {"", {300, 200}, {-500, -400, 300, 200}, {0, 0}, "centre off the screen is held on it"},
        {"", {800, 600}, main, {100, 50}, "the main window centred on itself stays"},
        {"", {300, 200}, {600, 500, 800, 600}, {724, 568}, "centred on a main window in the corner"},
        {"1,2,3", {300, 200}, main, {350, 250}, "a second comma makes the top no whole number"},
        {"0000000000000000000000001,5", {300, 200}, main, {350, 250}, "only 25 characters are read"},
        {"2147483647,2147483647", {300, 200}, main, {724, 568}, "numbers at the int limit are held on the screen"},
        {"-2147483648,-2147483648", {300, 200}, main, {0, 0}, "numbers at the negative int limit"},
        {"200,100", {1100, 800}, main, {0, 0}, "larger than the screen: top-left corner on it"},
    };
    for (const Case& k : cases) {
        // Each window starts at (0,0) and differs in its size, so an expected position other than
        // the origin has to come from the stored text or the centring.
        const QPoint got =
            RestoredFormPosition(QString::fromLatin1(k.stored), QRect(QPoint(0, 0), k.window), k.main, screen);
        EXPECT_EQ(got, k.want) << k.why << ": stored \"" << k.stored << "\" want " << Pt(k.want).toStdString()
                               << " got " << Pt(got).toStdString();
    }
    // The area is the screen's part that windows may take, anywhere on the
    // desktop: a second screen right of a 1600-pixel first one, with a
    // 24-pixel panel along its top.
    const QRect second(1600, 24, 1280, 1000);
    struct AreaCase { const char* stored; QPoint want; const char* why; };
    // The limits now start at the area's own corner: the largest left is 1600+1280-300=2580 and
    // the largest top is 24+1000-200=824. Code that assumed an area starting at (0,0) would pass
    // the cases above and fail here.
    const AreaCase areaCases[] = {
        {"1700,100", {1700, 100}, "inside"},
        {"1550,10", {1600, 24}, "past its left edge and under the panel"},
        {"2800,990", {2580, 824}, "past its right and bottom edges"},
    };
    for (const AreaCase& k : areaCases)
        EXPECT_EQ(RestoredFormPosition(QString::fromLatin1(k.stored), QRect(0, 0, 300, 200), main, second), k.want)
            << k.why;
}

TEST(FormPosition, PlaceOverMainFormKeepsTheWholeWindowOnTheScreen) {
    const QRect screen(0, 0, 1024, 768);
    struct Case { QRect main; QSize window; QPoint want; };
    // A 640x480 window may go as far as 1024-640=384 and 768-480=288, which is where a main window
    // at (600,400) sends it. The 1100x800 window fits in neither direction and ends in the
    // top-left corner.
    const Case cases[] = {
        {{100, 50, 800, 600}, {640, 480}, {100, 50}},
        {{-20, -10, 800, 600}, {640, 480}, {0, 0}},
        {{600, 400, 800, 600}, {640, 480}, {384, 288}},
        {{600, 400, 800, 600}, {1100, 800}, {0, 0}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(PlacedOverMainForm(QRect(QPoint(0, 0), k.window), k.main, screen), k.want)
            << "main at " << Pt(k.main.topLeft()).toStdString();
}

TEST_F(SettingsFixture, PositionIsSavedOnDropAndRestoredByName) {
    // Fixes the screen at 1024x768 for the length of the test, so that the expected positions
    // don't depend on the machine that runs it. ScreenArea ignores the point it is given and
    // answers with the same area for any position.
    PlatformServices s;
    s.ScreenSize = [] { return QSize(1024, 768); };
    s.ScreenArea = [](const QPoint&) { return QRect(0, 0, 1024, 768); };
    ScopedServices screen(s);

    auto* main = new PlainForm(QStringLiteral("Main"), 800, 600);
    // RestoreFormPosition centres on the registered main window, so the window has to be
    // registered and moved to its place before the first restore.
    SetMainForm(main);
    main->move(100, 50);
    auto* w = new PlainForm(QStringLiteral("TimesList"), 300, 200);
    auto* title = new TLabel(w);
    title->SetBounds(0, 0, 100, 20);
    // Ties the label to the window's dragging. Without this the mouse release further down would
    // not write the position.
    BindTitle(w, *title);

    // Nothing stored yet: centred on the main window.
    RestoreFormPosition(w);
    // 100+(800-300)/2=350 and 50+(600-200)/2=250.
    EXPECT_EQ(w->pos(), QPoint(350, 250));

    // Press and release happen at the same point (4,4), so the drag moves nothing and the position
    // saved on release is the one set here.
    w->move(149, 73);
    w->TitleMouseDown(4, 4);
    title->OnMouseUp(mbLeft, 0, 4, 4);
    EXPECT_EQ(ProgramSettings().ReadValue(SettingsKeyName, QStringLiteral("TimesList")), QStringLiteral("149,73"));

    // Moves the window away first, so that the next check can pass through the restore alone.
    w->move(0, 0);
    RestoreFormPosition(w);
    EXPECT_EQ(w->pos(), QPoint(149, 73));

    // Names match whatever their letter case; minus signs are written.
    w->move(-40, 12);
    SaveFormPosition(w);
    EXPECT_EQ(ProgramSettings().ReadValue(SettingsKeyName, QStringLiteral("timeslist")), QStringLiteral("-40,12"));
    RestoreFormPosition(w);
    EXPECT_EQ(w->pos(), QPoint(0, 12));

    delete w;
    delete main;
}

TEST_F(SettingsFixture, WithoutTheSettingsKeyNothingIsWrittenOrMoved) {
    // The fixture has created the key, so it is removed again to reach the case where opening it
    // fails.
    ASSERT_TRUE(ProgramSettings().DeleteKey(SettingsKeyName));
    auto* w = new PlainForm(QStringLiteral("Configuration"), 300, 200);
    w->move(33, 44);
    SaveFormPosition(w);
    // Saving must not bring the key back as a side effect.
    EXPECT_FALSE(ProgramSettings().KeyExists(SettingsKeyName));
    RestoreFormPosition(w);
    // A window without a settings key keeps its place; it is not centred on the main window, as it
    // would be with a key that holds no value.
    EXPECT_EQ(w->pos(), QPoint(33, 44));
    delete w;
}

TEST(FormOpen, OnlyLiveWindowsAreOpen) {
    QPointer<PlainForm> w = CreateForm<PlainForm>(QStringLiteral("About"), 100, 100);
    EXPECT_TRUE(IsFormOpen(w.data()));
    EXPECT_FALSE(IsFormOpen(nullptr));
    // The address of an int is a fair argument because the pointer is compared with the live
    // windows and not followed. An implementation that cast it and called into it would break
    // here.
    int local = 0;
    EXPECT_FALSE(IsFormOpen(&local));
    // Closing takes the window off the list of live windows at once, while the object itself is
    // deleted later. The two steps are checked one after the other.
    w->Close();  // releases it
    EXPECT_FALSE(IsFormOpen(w.data()));
    // No event loop runs in the test, so the pending deletion is carried out by hand. After it the
    // QPointer reads null, and the last check passes that null on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_FALSE(IsFormOpen(w.data()));
}

TEST(FeatureTypes, AreAppendedInOrderWithoutClearing) {
    TComboBox cmb(nullptr);
    // The entry put in beforehand must still stand first afterwards; windows may add an entry of
    // their own before the feature types.
    cmb.AddItem(QStringLiteral("All Features"));
    CopyFeatureTypes(&cmb, {QStringLiteral("Craters"), QStringLiteral("Maria")});
    EXPECT_EQ(cmb.Items(), QStringList({"All Features", "Craters", "Maria"}));
}

// ---- pictures and error boxes -----------------------------------------------

class PictureFixture : public ::testing::Test {
protected:
    // Builds a small skin folder with one good JPEG, one good bitmap and one damaged file. The
    // folders come first because QImage::save does not create them. The letter case of the names
    // matters, as the tests ask for the same files in other spellings.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path();
        ASSERT_TRUE(QDir(root_).mkpath(QStringLiteral("interface")));
        ASSERT_TRUE(QDir(root_).mkpath(QStringLiteral("Icons")));
        QImage pic(7, 5, QImage::Format_RGB32);
        pic.fill(QColor(200, 30, 30));
        ASSERT_TRUE(pic.save(root_ + QStringLiteral("/interface/RiseSetTimes.jpg"), "JPG", 95));
        ASSERT_TRUE(pic.save(root_ + QStringLiteral("/Icons/exit.bmp"), "BMP"));
        QFile bad(root_ + QStringLiteral("/interface/Damaged.JPG"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        // The file exists and opens but does not decode, which separates a damaged picture
        // (EPictureFormatError) from an absent one (EPictureFileError). The space after the last
        // escape ends it; a hex digit in that place would be read as part of the escape.
        bad.write("\xFF\xD8\xFF\xE0 not a picture at all");
        bad.close();
        // InterfaceMissing is a global that the loaders set and do not clear, so a value left by
        // an earlier test would spoil the checks. TearDown resets it for the tests that follow,
        // and runs even when the test has failed.
        InterfaceMissing = false;
    }
    void TearDown() override { InterfaceMissing = false; }
    QTemporaryDir dir_;
    QString root_;
};

TEST_F(PictureFixture, JpegLoadsIntoABitmapOfItsSizeWhateverTheLetterCase) {
    TImage img(nullptr);
    // Starts at a size unlike the picture's, so that the 7x5 checked below must come from the
    // load.
    img.resize(100, 100);
    LoadJpegIntoImage(root_ + QStringLiteral("/Interface/risesettimes.JPG"), &img);
    EXPECT_EQ(img.size(), QSize(7, 5));
    ASSERT_EQ(img.Picture().size(), QSize(7, 5));
    const QColor c = img.Picture().pixelColor(3, 2);
    // JPEG is lossy, so the colour read back may differ a little from the 200 and 30 that were
    // saved; hence the tolerance of 12.
    EXPECT_NEAR(c.red(), 200, 12);
    EXPECT_NEAR(c.green(), 30, 12);
    // The bitmap can be drawn on.
    img.Canvas().Brush.Color = Qt::blue;
    // The rectangle covers the single pixel (0,0), which is then compared exactly, as it is drawn
    // and has not gone through the JPEG coding.
    img.Canvas().FillRect(0, 0, 1, 1);
    EXPECT_EQ(img.Picture().pixelColor(0, 0), QColor(Qt::blue));
}

// Two windows showing the same skin picture share it until one draws on its
// bitmap; what that one draws is its own, and the next window gets the clean
// picture.
TEST_F(PictureFixture, AWindowDrawingOnItsBitmapLeavesTheOthersAlone) {
    const QString file = root_ + QStringLiteral("/interface/RiseSetTimes.jpg");
    TImage drawnOn(nullptr), shown(nullptr), icon(nullptr);
    LoadJpegIntoImage(file, &drawnOn);
    ASSERT_TRUE(LoadSkinPicture(&shown, file, TPictureRole::Background));
    // Equal addresses prove that both images use the same pixels, where equal colours would also
    // fit two separate copies. constBits is needed, because bits() would detach the picture and
    // give it memory of its own.
    EXPECT_EQ(drawnOn.Picture().constBits(), shown.Picture().constBits());
    // copy() makes a deep copy. A plain assignment would go on sharing the pixels, and a drawing
    // that wrongly reached the shared picture would then change the reference too.
    const QImage clean = shown.Picture().copy();
    drawnOn.Canvas().Brush.Color = Qt::blue;
    drawnOn.Canvas().FillRect(0, 0, 7, 5);
    EXPECT_EQ(drawnOn.Picture().pixelColor(3, 2), QColor(Qt::blue));
    EXPECT_EQ(shown.Picture(), clean);
    // A load after the drawing shows that the picture kept for sharing was not touched either,
    // through both the bitmap loader and LoadSkinImage.
    TImage later(nullptr);
    ASSERT_TRUE(LoadSkinBitmap(&later, file, TPictureRole::Background));
    EXPECT_EQ(later.Picture(), clean);
    EXPECT_EQ(LoadSkinImage(file), clean);
    EXPECT_FALSE(InterfaceMissing);
}

// A picture with transparent parts is laid on black, as a window's bitmap
// has always been.
TEST_F(PictureFixture, ATransparentPictureIsLaidOnBlack) {
    QImage half(4, 4, QImage::Format_ARGB32);
    // The transparent pixels are white underneath. A loader that merely dropped the alpha would
    // show white at (0,0), while laying the picture on black gives black. The opaque red pixel
    // must come through unchanged, and PNG is lossless, so exact colours can be compared.
    half.fill(QColor(255, 255, 255, 0));
    half.setPixelColor(1, 1, QColor(255, 0, 0));
    ASSERT_TRUE(half.save(root_ + QStringLiteral("/interface/Mark.png"), "PNG"));
    TImage img(nullptr);
    LoadJpegIntoImage(root_ + QStringLiteral("/interface/Mark.png"), &img);
    EXPECT_EQ(img.Picture().format(), QImage::Format_RGB32);
    EXPECT_EQ(img.Picture().pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(img.Picture().pixelColor(1, 1), QColor(Qt::red));
}

TEST_F(PictureFixture, LoadErrorsReachTheCallerAndLeaveTheImageAlone) {
    TImage img(nullptr);
    // The 3x3 bitmap marks the state before the load. Its size after both errors shows that the
    // image was neither cleared nor resized.
    img.NewBitmap(3, 3);
    EXPECT_THROW(LoadJpegIntoImage(root_ + QStringLiteral("/interface/Damaged.jpg"), &img), EPictureFormatError);
    EXPECT_THROW(LoadJpegIntoImage(root_ + QStringLiteral("/interface/Nothing.jpg"), &img), EPictureFileError);
    EXPECT_EQ(img.Picture().size(), QSize(3, 3));
}

TEST_F(PictureFixture, FailedBackgroundsSetInterfaceMissingAndIconsDoNot) {
    struct Case { const char* file; TPictureRole role; bool loads; bool missingAfter; };
    // The damaged file appears in both roles: as an icon it is cleared and nothing more, as a
    // background it also sets InterfaceMissing. Several paths differ in letter case from the files
    // on disk, so the good ones also pass through the search that ignores case.
    const Case cases[] = {
        {"/interface/RiseSetTimes.jpg", TPictureRole::Background, true, false},
        {"/icons/Exit.bmp", TPictureRole::Icon, true, false},
        {"/icons/Printer.bmp", TPictureRole::Icon, false, false},
        {"/interface/damaged.jpg", TPictureRole::Icon, false, false},
        {"/interface/Damaged.jpg", TPictureRole::Background, false, true},
        {"/interface/Absent.jpg", TPictureRole::Background, false, true},
    };
    for (const Case& k : cases) {
        // The flag is reset before each load because a success leaves it as it is; without this
        // the first failing background would decide the cases after it.
        InterfaceMissing = false;
        TImage img(nullptr);
        // Gives the image a picture beforehand, so that an empty one after a failure shows that it
        // was cleared.
        img.NewBitmap(2, 2);
        const bool ok = LoadSkinPicture(&img, root_ + QString::fromLatin1(k.file), k.role);
        EXPECT_EQ(ok, k.loads) << k.file;
        EXPECT_EQ(img.PictureEmpty(), !k.loads) << k.file;
        EXPECT_EQ(InterfaceMissing, k.missingAfter) << k.file;

        InterfaceMissing = false;
        TImage bmp(nullptr);
        EXPECT_EQ(LoadSkinBitmap(&bmp, root_ + QString::fromLatin1(k.file), k.role), k.loads) << k.file;
        EXPECT_EQ(InterfaceMissing, k.missingAfter) << k.file;
    }
    // Once set, a later good picture does not clear it.
    InterfaceMissing = true;
    TImage img(nullptr);
    EXPECT_TRUE(LoadSkinBitmap(&img, root_ + QStringLiteral("/interface/RiseSetTimes.jpg"), TPictureRole::Background));
    EXPECT_TRUE(InterfaceMissing);
}

TEST_F(PictureFixture, ReportingWindowsShowTheExceptionBox) {
    ScopedMessageLog log;
    TImage img(nullptr);
    img.NewBitmap(2, 2);
    // The lambda loads into the same image that is handed over for clearing. The file does not
    // exist, so the error starts inside Load and has to be caught by LoadPictureReporting.
    EXPECT_FALSE(LoadPictureReporting(&img, [&] { img.LoadFromFile(root_ + QStringLiteral("/icons/none.bmp")); }));
    EXPECT_TRUE(img.PictureEmpty());
    EXPECT_TRUE(InterfaceMissing);
    // A fatal check, because the next line takes the first message and would read past the end of
    // an empty log.
    ASSERT_EQ(log.Messages().size(), 1u);
    const MessageBoxRequest& m = log.Messages()[0];
    EXPECT_EQ(m.Caption, QStringLiteral("Orbelline Pro Error"));
    // Compares the beginning of the text, which is enough to pin the class name, the line break
    // and the start of the message.
    EXPECT_TRUE(m.Text.startsWith(QStringLiteral("Exception: EPictureFileError\r\nException Message: Cannot open file")))
        << m.Text.toStdString();
}

TEST(ExceptionBox, ClearsThePictureShowsClassAndMessageAndReturnsTrue) {
    ScopedMessageLog log;
    TImage img(nullptr);
    img.NewBitmap(4, 4);
    // The result is true whether the flag handed in is false, as here, or true, as in the second
    // call. The second call also passes a null image, which must be skipped while the box is still
    // shown.
    EXPECT_TRUE(ShowExceptionBox(&img, false, std::runtime_error("Access denied")));
    EXPECT_TRUE(img.PictureEmpty());
    EXPECT_TRUE(ShowExceptionBox(nullptr, true, EOrbError(QStringLiteral("x"))));
    ASSERT_EQ(log.Messages().size(), 2u);
    // The class name is expected in readable form with its namespace, which the bare typeid name
    // does not give on every compiler.
    EXPECT_EQ(log.Messages()[0].Text,
              QStringLiteral("Exception: std::runtime_error\r\nException Message: Access denied"));
    EXPECT_EQ(log.Messages()[0].Caption, QStringLiteral("Orbelline Pro Error"));
    EXPECT_EQ(log.Messages()[0].Buttons, int(mbOK));
    EXPECT_EQ(log.Messages()[1].Text, QStringLiteral("Exception: EOrbError\r\nException Message: x"));
}

TEST(Refusal, WindowRefusesToOpenWhileInterfaceMissing) {
    ScopedMessageLog log;
    // With the flag clear the window must be left alone and no box shown. The window is therefore
    // still alive and is deleted by the test itself, unlike the refused one below.
    InterfaceMissing = false;
    QPointer<PlainForm> ok = CreateForm<PlainForm>(QStringLiteral("RSSNews"), 100, 100);
    EXPECT_FALSE(RefuseIfInterfaceMissing(ok.data()));
    EXPECT_TRUE(log.Messages().empty());
    delete ok.data();

    InterfaceMissing = true;
    QPointer<PlainForm> w = CreateForm<PlainForm>(QStringLiteral("RSSNews"), 100, 100);
    // The caption differs from the window's name, so the message shows which of the two it uses.
    w->SetCaption(QStringLiteral("NASA News"));
    EXPECT_TRUE(RefuseIfInterfaceMissing(w.data()));
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].Text, QStringLiteral("Unable to open NASA News screen due to missing/damaged files."));
    EXPECT_EQ(log.Messages()[0].Caption, QStringLiteral("Orbelline Pro Error"));
    // The window is released at this point but not yet deleted, so w can still be used for the
    // next checks. A caller that goes on to Show() after a refusal must not bring the window up.
    EXPECT_TRUE(w->Released());
    w->Show();
    EXPECT_FALSE(w->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    InterfaceMissing = false;
}

// ---- number boxes -----------------------------------------------------------

TEST(NumberBox, KeyFilterModes) {
    struct Case { char16_t key; int mode; bool kept; };
    // 8 is Backspace, 13 is Return and 27 is Escape, which is swallowed. The same "." is dropped
    // in mode 0 and kept in mode 1. Modes 2 and 255 stand for the other modes, which let even a
    // letter through.
    const Case cases[] = {
        {u'0', 0, true}, {u'9', 0, true}, {8, 0, true}, {13, 0, true}, {u'.', 0, false}, {u'-', 0, false},
        {u'a', 0, false}, {u' ', 0, false}, {27, 0, false}, {u'5', 1, true}, {u'.', 1, true}, {u'-', 1, true},
        {u'+', 1, false}, {u',', 1, false}, {u'a', 2, true}, {u'.', 255, true},
    };
    for (const Case& k : cases) {
        QChar key(k.key);
        FilterNumericKey(key, std::uint8_t(k.mode));
        // A swallowed key is expected as the null character QChar(), not as a blank.
        EXPECT_EQ(key, k.kept ? QChar(k.key) : QChar()) << "key " << int(k.key) << " mode " << k.mode;
    }
}

TEST(NumberBox, FilteredBoxKeepsOnlyAllowedCharactersTypedOrPasted) {
    struct Case { int mode; const char* typed; const char* pasted; const char* want; };
    // In the first case typing leaves "12" and the paste adds "345". In the second the filter
    // itself would keep Backspace and Return, so the box has to drop them from a paste: "1" plus
    // "2" gives "12" and nothing is erased. In the third the "e" goes, and the second minus stays
    // because the filter judges single characters and not the number as a whole.
    const Case cases[] = {
        {0, "1a2", "x3-4.5 ", "12345"},
        {0, "1", "\b2\r", "12"},  // a pasted backspace or return is not kept
        {1, "-1.", "2e-3", "-1.2-3"},
    };
    for (const Case& k : cases) {
        TEdit edit(nullptr);
        const std::uint8_t mode = std::uint8_t(k.mode);
        // The handler has to be in place before the typing starts. It takes the mode by value and
        // serves typed and pasted characters alike.
        edit.OnKeyPress = [mode](QChar& key) { FilterNumericKey(key, mode); };
        Type(&edit, QString::fromLatin1(k.typed));
        edit.PasteText(QString::fromLatin1(k.pasted));
        EXPECT_EQ(edit.Text(), QString::fromLatin1(k.want)) << "mode " << k.mode;
    }
}

TEST(NumberBox, PadWithZeros) {
    struct Case { const char* text; int width; const char* want; };
    // A text longer than the width gives an empty result, as "123" does for width 2 and "5" for
    // width 0. In the last case "1234567" is cut to "123456", padded to "00123456" and then held
    // to its first six characters, "001234".
    const Case cases[] = {
        {"7", 2, "07"}, {"123", 2, ""}, {"12", 2, "12"}, {"", 2, "00"}, {"5", 0, ""},
        {"5", 4, "0005"}, {"1234567", 8, "001234"},  // text cut to 6, result holds 6
    };
    for (const Case& k : cases) {
        // Starts from other text, so that a case which should give an empty result fails when the
        // result is left unwritten.
        QString got = QStringLiteral("junk");
        PadWithZeros(QString::fromLatin1(k.text), k.width, got);
        EXPECT_EQ(got, QString::fromLatin1(k.want)) << "\"" << k.text << "\" width " << k.width;
    }
}

TEST(NumberBox, ZeroPadEdit) {
    struct Case { const char* text; const char* want; };
    // The width of two is a minimum here: "123" passes unchanged, where PadWithZeros with width 2
    // would empty it. Blanks are trimmed before the padding, so " 7 " becomes "07" and a box of
    // blanks counts as empty.
    const Case cases[] = {{"", "00"}, {" 7 ", "07"}, {"5", "05"}, {"123", "123"}, {"   ", "00"}, {"42", "42"}};
    for (const Case& k : cases) {
        TEdit edit(nullptr);
        edit.SetText(QString::fromLatin1(k.text));
        QString result;
        ZeroPadEdit(&edit, result);
        EXPECT_EQ(edit.Text(), QString::fromLatin1(k.want)) << "\"" << k.text << "\"";
        EXPECT_EQ(result, QString::fromLatin1(k.want)) << "\"" << k.text << "\"";
    }
}

TEST(NumberBox, ValidatorsPadGoodValuesAndRejectBadOnes) {
    enum Kind { Degrees, Minutes, Seconds };
    struct Case { Kind kind; int max; const char* text; const char* want; const char* message; const char* caption; };
    const char* lat = "Orbelline Pro Warning: Invalid Latitude";
    const char* lon = "Orbelline Pro Warning: Invalid Longitude";
    const char* min = "Orbelline Pro Warning: Invalid Minutes";
    const char* sec = "Orbelline Pro Warning: Invalid Seconds";
    // The max column counts for degrees alone; minutes and seconds have fixed limits and carry 0.
    // The same "5" becomes "005" with 180 and "05" with 90. "+9", "+5" and "-0" are numbers to an
    // ordinary integer conversion but are refused, as only digits are accepted. An empty minutes
    // box is refused and not turned into "00", so the check has to come before the padding.
    const Case cases[] = {
        {Degrees, 180, "5", "005", nullptr, nullptr},
        {Degrees, 90, "5", "05", nullptr, nullptr},
        {Degrees, 180, "12", "012", nullptr, nullptr},
        {Degrees, 180, "180", "180", nullptr, nullptr},
        {Degrees, 90, "90", "90", nullptr, nullptr},
        {Degrees, 90, "95", "", "Degrees must be between 0 and 90!", lat},
        {Degrees, 180, "181", "", "Degrees must be between 0 and 180!", lon},
        {Degrees, 90, "4x", "", "Degrees must be between 0 and 90!", lat},
        {Degrees, 180, "-5", "", "Degrees must be between 0 and 180!", lon},
        {Degrees, 180, "+9", "", "Degrees must be between 0 and 180!", lon},
        {Degrees, 90, " 7 ", "07", nullptr, nullptr},
        {Minutes, 0, "+5", "", "Minutes must be between 0 and 59!", min},
        {Seconds, 0, "-0", "", "Seconds must be between 0 and 59!", sec},
        {Minutes, 0, "7", "07", nullptr, nullptr},
        {Minutes, 0, "59", "59", nullptr, nullptr},
        {Minutes, 0, "60", "", "Minutes must be between 0 and 59!", min},
        {Minutes, 0, "", "", "Minutes must be between 0 and 59!", min},
        {Seconds, 0, "0", "00", nullptr, nullptr},
        {Seconds, 0, "75", "", "Seconds must be between 0 and 59!", sec},
    };
    for (const Case& k : cases) {
        // The log is new for each case, so the count of one message below belongs to this case and
        // not to an earlier one.
        ScopedMessageLog log;
        TEdit edit(nullptr);
        edit.SetText(QString::fromLatin1(k.text));
        switch (k.kind) {
            case Degrees: ValidateDegreesEdit(&edit, k.max); break;
            case Minutes: ValidateMinutesEdit(&edit); break;
            case Seconds: ValidateSecondsEdit(&edit); break;
        }
        EXPECT_EQ(edit.Text(), QString::fromLatin1(k.want)) << "\"" << k.text << "\" max " << k.max;
        // A good value must be accepted silently; the checks on the message's text would have
        // nothing to read.
        if (!k.message) {
            EXPECT_TRUE(log.Messages().empty()) << "\"" << k.text << "\"";
            continue;
        }
        ASSERT_EQ(log.Messages().size(), 1u) << "\"" << k.text << "\"";
        EXPECT_EQ(log.Messages()[0].Text, QString::fromLatin1(k.message));
        EXPECT_EQ(log.Messages()[0].Caption, QString::fromLatin1(k.caption));
        EXPECT_EQ(log.Messages()[0].Buttons, int(mbOK));
    }
}

TEST(Texts, StripFeaturesSuffix) {
    struct Case { const char* text; const char* want; };
    // The cut comes at the first " Features", so a doubled suffix goes as a whole. The match needs
    // the leading blank and the exact letter case, so "Features" alone and "crater features" stay.
    // The long text is cut to 25 characters and keeps the blank it then ends with.
    const Case cases[] = {
        {"Crater Features", "Crater"},
        {"Mare Features Features", "Mare"},
        {"Craters", "Craters"},
        {"crater features", "crater features"},
        {"Features", "Features"},
        {"A very long feature type name here", "A very long feature type "},
    };
    for (const Case& k : cases) {
        QString got;
        StripFeaturesSuffix(QString::fromLatin1(k.text), got);
        EXPECT_EQ(got, QString::fromLatin1(k.want)) << k.text;
    }
}

// ---- lists ------------------------------------------------------------------

TEST(ListScroll, PageStepsMoveOnePageLessOneEntry) {
    struct Case { int entries; int pageRows; std::vector<QAbstractSlider::SliderAction> steps; std::vector<int> want; int max; };
    using A = QAbstractSlider;
    // For 100 entries the grid has 101 rows and Max is 101-27-1=73. A page down adds 27-2=25 and
    // the bar's own step adds 1, so 0 goes to 26; a page up from 52 gives 52-25-1=26. For 40
    // entries Max is 41-27-1=13, so the first page down already stops there.
    const Case cases[] = {
        // 100 entries, 27 rows: a page down from the top shows entries 26 to 52.
        {100, 27, {A::SliderPageStepAdd, A::SliderPageStepAdd, A::SliderPageStepSub, A::SliderPageStepSub}, {26, 52, 26, 0}, 73},
        {100, 27, {A::SliderToMaximum, A::SliderPageStepAdd, A::SliderSingleStepSub, A::SliderSingleStepAdd}, {73, 73, 72, 73}, 73},
        // 3 entries in 27 rows: nothing beyond the bar's own range.
        {3, 27, {A::SliderPageStepAdd, A::SliderPageStepSub}, {0, 0}, 0},
        // Exactly one page: Max 0.
        {27, 27, {A::SliderPageStepAdd}, {0}, 0},
        {40, 27, {A::SliderPageStepAdd, A::SliderPageStepAdd}, {13, 13}, 13},
    };
    for (const Case& k : cases) {
        // One row more than the entries: the grid's first row is not an entry, and the shown count
        // below subtracts it again.
        TStringGrid grid(2, k.entries + 1);
        TImage img(nullptr);
        img.SetBounds(10, 20, 300, 27 * 16);
        TScrollBar bar(nullptr);
        InitListScrollBar(&bar, grid, &img, k.pageRows);
        EXPECT_EQ(bar.Max(), k.max) << k.entries << " entries";
        // With fewer entries than a page this is less than pageRows, which is what makes
        // ScrollListPage leave the position alone.
        const int shown = std::min(k.pageRows, grid.RowCount() - 1);
        // The handler gets the position by reference, so the value that ScrollListPage writes
        // becomes the bar's new position.
        bar.OnScroll = [&](TScrollCode code, int& pos) { ScrollListPage(&bar, code, pos, shown, k.pageRows, grid); };
        for (std::size_t i = 0; i < k.steps.size(); ++i) {
            bar.Step(k.steps[i]);
            EXPECT_EQ(bar.Position(), k.want[i]) << k.entries << " entries, step " << i;
        }
    }
}

TEST(ListScroll, InitListScrollBarResetsAndPlacesTheBar) {
    TStringGrid grid(2, 101);
    TImage img(nullptr);
    img.SetBounds(10, 20, 300, 200);
    TScrollBar bar(nullptr);
    // Leaves the bar as a longer list would have left it. The maximum is raised before the
    // position, so that 300 lies within the range when it is set.
    bar.SetMax(500);
    bar.SetPosition(300);
    InitListScrollBar(&bar, grid, &img, 10);
    EXPECT_EQ(bar.Position(), 0);
    // 101 rows less 10 for the page less 1 gives 90.
    EXPECT_EQ(bar.Max(), 90);
    // The bar's left edge is 10+300-17+3=296, so its 17 pixels reach 3 past the picture's right
    // edge; its height is one less than the picture's 200.
    EXPECT_EQ(bar.geometry(), QRect(10 + 300 - 17 + 3, 20, 17, 199));
}

TEST(ListScroll, HandCursorOnlyStrictlyInsideTheDrawnRows) {
    TImage img(nullptr);
    img.SetBounds(10, 20, 300, 200);
    TScrollBar bar(nullptr);
    // The place InitListScrollBar gives the bar for a picture with these bounds.
    bar.SetBounds(296, 20, 17, 199);
    struct Case { int x, y; bool hand; };
    // Three rows of 16 pixels below the top edge at 20 end at 20+3*16=68, so y=67 is inside while
    // 20 and 68 are not. Across, x=10 is the picture's first column and x=309 its last, and
    // neither counts as inside.
    const Case cases[] = {
        {11, 21, true}, {10, 21, false}, {308, 21, true}, {309, 21, false},
        {100, 20, false}, {100, 67, true}, {100, 68, false},
    };
    for (const Case& k : cases) {
        SetRowHoverCursor(&img, k.x, k.y, &bar, 16, 3);
        EXPECT_EQ(ScreenCursor(), k.hand ? int(crHandPoint) : int(crDefault)) << "(" << k.x << "," << k.y << ")";
    }
    // The cursor belongs to the whole program, so it is put back for the tests that follow.
    SetScreenCursor(crDefault);
}

// ---- drawing ----------------------------------------------------------------

TEST(Gradient, FlatGradientStepsRoundHalvesToEven) {
    TImage img(nullptr);
    img.resize(6, 40);
    // Red 225 -> 128 over H = 40 (step 2.425); blue 0 -> 60 (step -1.5, exact
    // halves); expected values worked by hand: start - round(i x step).
    FillGradient(&img, 0, 225, 0, 0, 128, 0, 60);
    struct Case { int row, red, blue; };
    const Case cases[] = {
        {0, 225, 0}, {1, 223, 2}, {2, 220, 3}, {3, 218, 4}, {5, 213, 8}, {21, 174, 32}, {39, 130, 58},
    };
    for (const Case& k : cases) {
        const QColor c = img.Picture().pixelColor(3, k.row);
        EXPECT_EQ(c.red(), k.red) << "row " << k.row;
        EXPECT_EQ(c.blue(), k.blue) << "row " << k.row;
        EXPECT_EQ(c.green(), 0) << "row " << k.row;
        // At angle 0 a line is level, so the first column must match the column checked above.
        EXPECT_EQ(img.Picture().pixelColor(0, k.row), c) << "row " << k.row << " is one colour";
    }
}

// The skins' backgrounds: 30 degrees over a window-sized picture leave no
// pixel of what was there before (no seams between neighbouring lines).
TEST(Gradient, ThirtyDegreesOverAWindowLeavesNoSeams) {
    TImage img(nullptr);
    img.resize(540, 420);
    img.NewBitmap(540, 420);
    // The gradient runs between greys, so a magenta pixel found afterwards can only be one that no
    // line has covered.
    img.Canvas().Brush.Color = Qt::magenta;
    img.Canvas().FillRect(0, 0, 540, 420);
    FillGradient(&img, 30, 225, 225, 225, 128, 128, 128);
    int untouched = 0;
    for (int y = 0; y < 420; ++y)
        for (int x = 0; x < 540; ++x)
            if (img.Picture().pixelColor(x, y) == QColor(Qt::magenta)) ++untouched;
    EXPECT_EQ(untouched, 0);
}

TEST(Gradient, SlantedLinesCoverThePictureAndSteepNegativeAnglesDrawNothing) {
    TImage img(nullptr);
    img.resize(20, 10);
    img.NewBitmap(20, 10);
    img.Canvas().Brush.Color = Qt::magenta;
    img.Canvas().FillRect(0, 0, 20, 10);
    FillGradient(&img, 45, 0, 0, 0, 0, 0, 250);  // blue steps of 25 a line
    int untouched = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            if (img.Picture().pixelColor(x, y) == QColor(Qt::magenta)) ++untouched;
    EXPECT_EQ(untouched, 0);
    EXPECT_EQ(img.Picture().pixelColor(0, 0).blue(), 0);
    // Rising to the right: the top-right corner is drawn by a later line.
    EXPECT_GT(img.Picture().pixelColor(19, 0).blue(), 200);
    // Lines past H continue past the end colour, wrapping in 8 bits.
    const int wrapped = img.Picture().pixelColor(19, 9).blue();
    EXPECT_TRUE(wrapped == ((18 * 25) & 0xFF) || wrapped == ((19 * 25) & 0xFF) || wrapped == ((20 * 25) & 0xFF))
        << "blue " << wrapped;

    // The brush is still magenta from above, so this wipes out the first gradient before the steep
    // negative one is tried.
    img.Canvas().FillRect(0, 0, 20, 10);
    FillGradient(&img, -80, 0, 0, 0, 0, 0, 250);
    EXPECT_EQ(img.Picture().pixelColor(5, 5), QColor(Qt::magenta));
}

TEST(Gradient, RightAngleEndsWithoutOverflow) {
    // tan 90 degrees is about 1.6e16: the line count and end points must
    // still be whole numbers in range.
    TImage img(nullptr);
    img.NewBitmap(2, 1);
    FillGradient(&img, 90, 0, 0, 0, 0, 0, 250);  // the sanitizers report any overflow
    // The colours are left open here; what counts is that the call returns and leaves the bitmap's
    // size as it was.
    EXPECT_EQ(img.Picture().size(), QSize(2, 1));
}

TEST(DmsText, PartsAreDrawnWhereTheLayoutSays) {
    // Draws the value both ways (with the helper and part by part) and
    // compares the two pictures pixel by pixel.
    DmsTextRec v;
    v.Sign = "  ";
    v.Degrees = "123";
    v.Minutes = "45";
    v.Seconds = "06";
    struct Case { int mode; int secondsX; };
    const Case cases[] = {{0, 150}, {0, -1}, {1, 150}, {2, 150}};
    for (const Case& k : cases) {
        // Both pictures start white and both canvases get the same font size and a clear brush, so
        // that a difference can only come from the text or its place.
        QImage a(220, 30, QImage::Format_RGB32), b(220, 30, QImage::Format_RGB32);
        a.fill(Qt::white);
        b.fill(Qt::white);
        TCanvas ca(&a), cb(&b);
        for (TCanvas* c : {&ca, &cb}) {
            c->Font.Size = 10;
            c->Brush.Style = TBrushStyle::Clear;
        }
        DrawDmsText(ca, 40, 90, k.secondsX, 5, v, k.mode);
        EXPECT_EQ(ca.Font.Size, 10) << "font size restored";

        // The sign goes to 40-8=32 in size 10-2=8. It is drawn in each mode, and in mode 2 nothing
        // else follows.
        cb.Font.Size = 8;
        cb.TextOut(32, 5, QStringLiteral("  "));
        cb.Font.Size = 10;
        if (k.mode == 0) {
            cb.TextOut(33, 5, QStringLiteral("123"));  // three digits move 7 to the left
            // The width has to be measured before the font grows to 11 for the degree sign;
            // measured afterwards it would move the sign to the right.
            const int degreesWidth = cb.TextWidth(QStringLiteral("123"));
            cb.Font.Size = 11;
            cb.TextOut(33 + degreesWidth, 5, QString(QChar(0xB0)));
            cb.Font.Size = 10;
            cb.TextOut(90, 5, QStringLiteral("45 '"));
            if (k.secondsX >= 0) cb.TextOut(150, 5, QStringLiteral("06 \""));
        } else if (k.mode == 1) {
            // Hours stay at 40: the shift of 7 for three digits belongs to the degrees of mode 0.
            cb.TextOut(40, 5, QStringLiteral("123h"));
            cb.TextOut(90, 5, QStringLiteral("45m"));
            cb.TextOut(150, 5, QStringLiteral("06s"));
        }
        EXPECT_TRUE(a == b) << "mode " << k.mode << " seconds at " << k.secondsX;
    }
}

TEST(RotatedText, DrawsTurnedAndLeavesTheCanvasFontAlone) {
    QImage img(60, 60, QImage::Format_RGB32);
    img.fill(Qt::white);
    TCanvas c(&img);
    c.Font.Size = 10;
    c.Font.Bold = true;
    c.Brush.Style = TBrushStyle::Clear;
    // Turned by 90 degrees counter-clockwise, the text runs upwards from (20,55) and the height of
    // its letters extends to the right. Its pixels are therefore expected at x from 20 and y up to
    // 55.
    TextOutRotated(c, 90, 20, 55, QStringLiteral("WWW"));
    EXPECT_EQ(c.Font.Size, 10);
    EXPECT_TRUE(c.Font.Bold);
    int above = 0, below = 0;
    // Counts the dark pixels, leaving out the pale ones that smoothing puts at the edges of
    // letters. The conditional picks which counter is raised, and "below" takes everything outside
    // the expected part, to the left as well as underneath.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if (qGray(img.pixel(x, y)) < 128) (y <= 55 && x >= 20 ? above : below)++;
    EXPECT_GT(above, 10);
    EXPECT_EQ(below, 0);
}

#ifdef ORB_HAS_DOWNLOAD
TEST(Download, FailedDownloadLeavesTheBarAndCreatesNoFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("moon.rss"));
    TProgressBar bar(nullptr);
    // The range is the caller's to set. The position must stay at 0, since it follows the bytes
    // received and none arrive.
    bar.SetMax(1000);
    // Port 1 on the local machine: nothing listens there.
    EXPECT_FALSE(DownloadUrlToFile(QStringLiteral("http://127.0.0.1:1/moon.rss"), file, &bar));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(bar.Position(), 0);
}
#endif
