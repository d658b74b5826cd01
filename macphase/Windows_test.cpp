// The windows on the offscreen platform, and the phase pictures built for them.
#include "DesktopMoon.h"
#include "RangeAlertBox.h"
#include "TestFakes.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QApplication>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

using namespace tidepost;
using namespace tidepost::testing;

namespace {
bool AnyLabelReads(const QWidget& w, const QString& text) {
    for (const QLabel* l : w.findChildren<QLabel*>())
        if (l->text() == text) return true;
    return false;
}
}  // namespace

TEST(Windows, InformationWindowShowsTheControllerAndRoutesClicks) {
    AppFixture f;
    MainAppController& app = f.make();
    app.displayInformationWindow();
    InformationController& c = *app.informationController();
    auto* window = new InformationWindow(c, app);
    window->show();
    EXPECT_TRUE(AnyLabelReads(*window, "Todays Moon Information"));
    EXPECT_TRUE(AnyLabelReads(*window, "Phase: Waxing Gibbous"));
    // The day stepper's up arrow: custom mode, one day on.
    QList<QToolButton*> arrows;
    for (QToolButton* b : window->findChildren<QToolButton*>())
        if (b->arrowType() == Qt::UpArrow || b->arrowType() == Qt::DownArrow) arrows << b;
    ASSERT_EQ(arrows.size(), 10);
    arrows[4]->click();  // year, month, then the day's up arrow
    EXPECT_FALSE(app.currentDateAndTimeMode());
    EXPECT_EQ(c.customDay, "16");
    EXPECT_TRUE(AnyLabelReads(*window, "Custom Date Moon Information"));
    const auto fields = window->findChildren<QLineEdit*>();
    ASSERT_EQ(fields.size(), 5);
    EXPECT_EQ(fields[2]->text(), "16");
    EXPECT_TRUE(fields[2]->isEnabled());
    window->close();
    EXPECT_EQ(app.informationController(), nullptr);
    AppFixture::flushDeletes();
}

namespace {

bool WaitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Keys as the desktop sends them: to the widget with the focus.
void TypeInto(QWidget* w, const QString& text) {
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (ch.unicode() - '0'), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
    }
}

void PressReturn(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(w, &press);
}

// A widget's rectangle in its window's coordinates.
QRect InWindow(const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

}  // namespace

// A date typed into the fields is taken on Enter or when a changed field is
// left; a wrong one is told once, and the field keeps what was typed.
TEST(Windows, InformationWindowTakesTypedDates) {
    AppFixture f;  // 2005-06-15, Berlin
    MainAppController& app = f.make();
    app.displayInformationWindow();
    InformationController& c = *app.informationController();
    c.customDateAndTime();
    auto* window = new InformationWindow(c, app);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(WaitUntil([window] { return window->isActiveWindow(); }));
    const auto fields = window->findChildren<QLineEdit*>();
    ASSERT_EQ(fields.size(), 5);
    QLineEdit *year = fields[0], *month = fields[1], *day = fields[2];
    const QTimeZone berlin("Europe/Berlin");

    year->setFocus(Qt::MouseFocusReason);
    year->selectAll();
    TypeInto(year, "2007");
    EXPECT_EQ(year->text(), "2007") << "typed keys are kept";
    PressReturn(year);
    EXPECT_EQ(app.customDate().toTimeZone(berlin).date(), QDate(2007, 6, 15));
    EXPECT_TRUE(f.platform.messages.empty());

    // Month 20, then a click into Day: told once; going back and away again
    // unchanged says nothing more; the field keeps its 20.
    month->setFocus(Qt::MouseFocusReason);
    month->selectAll();
    TypeInto(month, "20");
    day->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(f.platform.messages.size(), 1u);
    EXPECT_EQ(f.platform.messages[0], "Month must be a whole number from 1 to 12.");
    EXPECT_EQ(month->text(), "20");
    EXPECT_EQ(QApplication::focusWidget(), day);
    month->setFocus(Qt::MouseFocusReason);
    day->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(f.platform.messages.size(), 1u);
    // Enter asks again; then the mended month is taken and shown in full.
    month->setFocus(Qt::MouseFocusReason);
    PressReturn(month);
    EXPECT_EQ(f.platform.messages.size(), 2u);
    month->selectAll();
    TypeInto(month, "7");
    PressReturn(month);
    EXPECT_EQ(f.platform.messages.size(), 2u);
    EXPECT_EQ(app.customDate().toTimeZone(berlin).date(), QDate(2007, 7, 15));
    EXPECT_EQ(month->text(), "07");
    window->close();
    AppFixture::flushDeletes();
}

// However the window is sized, each field's arrows stay beside it, one
// above the other, level with it.
TEST(Windows, InformationWindowKeepsArrowsBesideTheirFields) {
    AppFixture f;
    MainAppController& app = f.make();
    app.displayInformationWindow();
    auto* window = new InformationWindow(*app.informationController(), app);
    window->show();
    QCoreApplication::processEvents();
    const auto fields = window->findChildren<QLineEdit*>();
    QList<QToolButton*> arrows;
    for (QToolButton* b : window->findChildren<QToolButton*>())
        if (b->arrowType() == Qt::UpArrow || b->arrowType() == Qt::DownArrow) arrows << b;
    ASSERT_EQ(fields.size(), 5);
    ASSERT_EQ(arrows.size(), 10);
    const QSize first = window->size();
    for (const QSize size : {first, first + QSize(700, 400), first + QSize(60, 0)}) {
        window->resize(size);
        QCoreApplication::processEvents();
        SCOPED_TRACE(std::to_string(window->width()) + "x" + std::to_string(window->height()));
        for (int i = 0; i < 5; ++i) {
            const QRect field = InWindow(fields[i]), up = InWindow(arrows[2 * i]), down = InWindow(arrows[2 * i + 1]);
            EXPECT_GE(up.left() - field.right(), 1) << "field " << i;
            EXPECT_LE(up.left() - field.right(), 6) << "field " << i;
            EXPECT_EQ(down.left(), up.left());
            EXPECT_EQ(down.top(), up.bottom() + 1) << "the two arrows touch";
            EXPECT_LE(std::abs((up.top() + down.bottom()) / 2 - field.center().y()), 3) << "field " << i;
            if (i > 0) EXPECT_LE(field.left() - InWindow(arrows[2 * i - 1]).right(), 60) << "groups keep together";
        }
    }
    window->close();
    AppFixture::flushDeletes();
}

TEST(Windows, PreferencesWindowWritesDefaults) {
    AppFixture f;
    f.settings.setValue("defaultPrefTab", "dateLocation");
    MainAppController& app = f.make();
    app.displayPreferenceWindow();
    auto* window = new PreferencesWindow(*app.preferenceController(), app);
    window->show();
    const auto* tabs = window->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->currentIndex(), 1);
    for (QRadioButton* b : window->findChildren<QRadioButton*>())
        if (b->text().startsWith("Southern")) b->click();
    EXPECT_EQ(f.settings.value("viewingLocation").toString(), "southernHemisphere");
    EXPECT_EQ(app.userMoonViewNamePreferences(), "southernmoon");
    window->close();
    EXPECT_EQ(app.preferenceController(), nullptr);
    AppFixture::flushDeletes();
}

TEST(Windows, DesktopMoonFollowsItsController) {
    AppFixture f;
    MainAppController& app = f.make();
    app.setMoonDisplay();
    app.displayDesktopMoon();
    DesktopMoonController& c = *app.desktopMoonController();
    auto* window = new DesktopMoon(c, app);
    window->show();
    EXPECT_EQ(window->geometry().size(), QSize(108, 108));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowStaysOnTopHint);  // normal level
    c.level = MoonLevel::Over;
    c.alpha = 0.3;
    emit c.changed();
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_NEAR(window->windowOpacity(), 0.3, 0.01);
    window->grab();  // paints the picture and its shadow
    app.closeDesktopMoon();
    EXPECT_EQ(app.desktopMoonController(), nullptr);
    AppFixture::flushDeletes();
}

// The mouse events as the window system delivers them: a double click is
// press, release, double-click press, release.
TEST(Windows, DesktopMoonMouseEvents) {
    for (const bool drag : {false, true}) {
        AppFixture f;
        MainAppController& app = f.make();
        app.displayDesktopMoon();
        DesktopMoon window(*app.desktopMoonController(), app);
        window.show();
        window.setGeometry(400, 300, 108, 108);
        auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
            QMouseEvent e(type, QPointF(local), QPointF(window.mapToGlobal(local)),
                          Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(&window, &e);
        };
        const QPoint at(50, 50);
        send(QEvent::MouseButtonPress, at, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at, Qt::NoButton);
        send(QEvent::MouseButtonDblClick, at, Qt::LeftButton);
        if (drag) send(QEvent::MouseMove, at + QPoint(30, 10), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at + (drag ? QPoint(30, 10) : QPoint()), Qt::NoButton);
        EXPECT_EQ(f.platform.informationShown, drag ? 0 : 1) << "drag " << drag;
        EXPECT_EQ(window.pos(), drag ? QPoint(430, 310) : QPoint(400, 300));
    }
}

// The first time, the information window is centred on the screen by the
// program; the date-range alert stands centred over it (or over the screen
// without it), above the floating desktop moon, and comes back in front
// when the moon is reset over it.
TEST(Windows, RangeAlertStandsOverItsWindowAndInFrontOfTheMoon) {
    AppFixture f;  // screen 1000 x 800
    MainAppController& app = f.make();
    app.displayInformationWindow();
    auto* info = new InformationWindow(*app.informationController(), app);
    info->show();
    QCoreApplication::processEvents();
    EXPECT_LE((info->geometry().center() - QPoint(500, 400)).manhattanLength(), 2)
        << info->geometry().x() << "," << info->geometry().y();

    for (bool withWindow : {true, false}) {
        SCOPED_TRACE(withWindow ? "over its window" : "over the screen");
        if (withWindow) info->move(120, 90);
        RangeAlertBox alert;
        std::vector<AlertAnswer> answers;
        alert.open(DateRangeAlert(), withWindow ? info : nullptr, f.platform.screenRect(),
                   [&answers](AlertAnswer a) { answers.push_back(a); });
        QCoreApplication::processEvents();
        QMessageBox* box = alert.box();
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        const QPoint want = withWindow ? info->frameGeometry().center() : QPoint(500, 400);
        // (A few pixels for the frame the platform adds.)
        EXPECT_LE((box->frameGeometry().center() - want).manhattanLength(), 8)
            << box->frameGeometry().x() << "," << box->frameGeometry().y();
        // The desktop moon reset to the screen's middle, floating, and
        // activated over the alert: the alert comes back in front.
        app.displayDesktopMoon();
        app.displayPreferenceWindow();
        app.preferenceController()->resetMoonLocation();
        auto* moon = new DesktopMoon(*app.desktopMoonController(), app);
        moon->show();
        moon->activateWindow();
        QCoreApplication::processEvents();
        alert.keepInFront();
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), box);
        box->buttons().first()->click();  // Quit
        QCoreApplication::processEvents();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0], AlertAnswer::Quit);
        delete moon;
        AppFixture::flushDeletes();
    }
    EXPECT_EQ(CentredFrame(QSize(300, 100), QRect(900, 700, 200, 200), QRect(0, 0, 1000, 800)),
              QRect(700, 700, 300, 100));
    delete info;
    AppFixture::flushDeletes();
}

// The pictures beside the program: every name the program can ask for, a
// transparent corner, dark at new moon, bright at full moon, and the waxing
// Moon lit on the right seen from the north and on the left from the south.
TEST(PhasePictures, BuiltBesideTheProgram) {
    const QDir dir(RuntimeDir() + "/tidepost_pictures");
    auto meanGrey = [](const QImage& img, int x0, int x1) {
        double sum = 0;
        int n = 0;
        for (int y = img.height() / 4; y < img.height() * 3 / 4; ++y)
            for (int x = x0; x < x1; ++x) {
                const QRgb p = img.pixel(x, y);
                if (qAlpha(p) == 255) {
                    sum += qGray(p);
                    ++n;
                }
            }
        return n ? sum / n : 0.0;
    };
    for (const char* prefix : {"northernmoon", "southernmoon"}) {
        for (int n = 0; n <= 40; ++n) {
            const QString name = QString("%1%2.png").arg(prefix).arg(n);
            const QImage img(dir.filePath(name));
            ASSERT_FALSE(img.isNull()) << name.toStdString();
            EXPECT_TRUE(img.hasAlphaChannel()) << name.toStdString();
            EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << name.toStdString();
        }
    }
    const QImage newMoon(dir.filePath("northernmoon0.png")), full(dir.filePath("northernmoon20.png"));
    const int w = full.width();
    EXPECT_LT(meanGrey(newMoon, 0, w), 30.0);
    EXPECT_GT(meanGrey(full, 0, w), 60.0);
    const QImage north(dir.filePath("northernmoon8.png")), south(dir.filePath("southernmoon8.png"));
    EXPECT_GT(meanGrey(north, w * 3 / 4, w), meanGrey(north, 0, w / 4) + 30.0);
    EXPECT_GT(meanGrey(south, 0, w / 4), meanGrey(south, w * 3 / 4, w) + 30.0);
}
