// The replaceable services: a test's replacements hold for their scope and
// the program's own come back afterwards.
#include "Services.h"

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

}  // namespace
