// The replaceable services: a test's replacements hold for their scope and
// the program's own come back afterwards; the program's message box is wide
// enough for its caption.
#include "Services.h"

#include "orb_qt_events.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

TEST(Services, DialogsAndZoneAreReplacedForAScope) {
    const QTimeZone before = Services().TimeZone();
    ASSERT_TRUE(Services().OpenDialog);
    ASSERT_TRUE(Services().FontDialog);
    {
        std::vector<OpenDialogRequest> asked;
        PlatformServices s;
        s.OpenDialog = [&](const OpenDialogRequest& r) {
            asked.push_back(r);
            return QStringLiteral("/pictures/crater.jpg");
        };
        s.FontDialog = [](const QFont& initial) -> std::optional<QFont> {
            QFont f = initial;
            f.setPointSize(14);
            return f;
        };
        s.TimeZone = [] { return QTimeZone("Australia/Sydney"); };
        ScopedServices scope(s);
        OpenDialogRequest r;
        r.Title = QStringLiteral("Add Picture");
        r.Filter = QStringLiteral("JPEG pictures (*.jpg *.jpeg)");
        EXPECT_EQ(Services().OpenDialog(r), QStringLiteral("/pictures/crater.jpg"));
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].Title, QStringLiteral("Add Picture"));
        const std::optional<QFont> f = Services().FontDialog(QFont(QStringLiteral("Arial"), 9));
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->pointSize(), 14);
        EXPECT_EQ(f->family(), QStringLiteral("Arial"));
        EXPECT_EQ(Services().TimeZone().id(), QByteArray("Australia/Sydney"));
        // Members left empty keep the services in use.
        EXPECT_TRUE(Services().SaveDialog);
    }
    EXPECT_EQ(Services().TimeZone(), before);
    // The computer's zone follows the system's (the tests run on UTC).
    EXPECT_EQ(Services().TimeZone(), QTimeZone::systemTimeZone());
}

// The title bar shows the caption and, beside it, the window manager's
// buttons: the width grows with the caption by its width in the title
// font, drawn bold, and an empty caption still leaves room for the buttons.
TEST(MessageBoxWidth, WholeCaptionAndTheTitleBarsButtons) {
    const QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics regular(font), drawn(bold);
    const int buttons = MessageBoxMinimumWidth(QString(), font);
    EXPECT_GE(buttons, 4 * drawn.height()) << "room for four buttons as wide as the bar is high";
    const char* captions[] = {"Orbelline Pro", "Orbelline Pro: Invalid Hours",
                              "Orbelline Pro Error - Missing Longitude Degrees"};
    int last = buttons;
    for (const char* c : captions) {
        const QString caption = QString::fromLatin1(c);
        const int w = MessageBoxMinimumWidth(caption, font);
        EXPECT_EQ(w, buttons + drawn.horizontalAdvance(caption)) << c;
        EXPECT_GE(w - buttons, regular.horizontalAdvance(caption)) << c << ": a bold title is no narrower";
        EXPECT_GT(w, last) << c << ": a longer caption, a wider box";
        last = w;
    }
    QFont larger = font;
    larger.setPointSizeF(font.pointSizeF() * 2);
    EXPECT_GT(MessageBoxMinimumWidth(QString::fromLatin1(captions[1]), larger),
              MessageBoxMinimumWidth(QString::fromLatin1(captions[1]), font));
}

// The program's own box, shown, is at least as wide as its caption needs,
// whatever its text.
TEST(MessageBoxWidth, TheShownBoxTakesTheWidth) {
    const QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    struct Case { const char* text; const char* caption; } const cases[] = {
        {"Hours must be between 0 and 23!", "Orbelline Pro: Invalid Hours"},
        {"Please enter Longitude Degrees for the feature).", "Orbelline Pro Error - Missing Longitude Degrees"},
        {"OK", "Orbelline Pro"},
    };
    for (const Case& c : cases) {
        int shownWidth = 0;
        auto watch = orbtest::WhenModalShows([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            shownWidth = box->width();
            box->button(QMessageBox::Ok)->click();
        });
        MessageBoxRequest r;
        r.Text = QString::fromLatin1(c.text);
        r.Caption = QString::fromLatin1(c.caption);
        r.Icon = TMsgIcon::Warning;
        EXPECT_EQ(DefaultServices().MessageBox(r), mrOk) << c.caption;
        EXPECT_GE(shownWidth, MessageBoxMinimumWidth(r.Caption, font)) << c.caption;
    }
}

}  // namespace
