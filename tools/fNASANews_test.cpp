// The NASA news window: above the others on request without taking the
// focus, back to the normal order, and its refusal on a damaged skin.
#include "fNASANews.h"

#include "Services.h"
#include "fGlobals.h"
#include "orb_program_state.h"
#include "orb_test_env.h"

#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

class NASANewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppDir = QString::fromStdString(orbtest::RuntimeDir());
        InterfaceMissing = false;
    }
    orbtest::ScopedProgramState state;
    ScopedMessageLog messages;
};

TEST_F(NASANewsTest, StaysOnTopWithoutTakingTheFocusBackAndReturnsToNormal)
{
    QPointer<TNASANews> w = CreateForm<TNASANews>();
    ASSERT_TRUE(w);
    w->Show();
    w->Label1Click();
    EXPECT_TRUE(w->StayOnTop());
    EXPECT_TRUE(w->Timer1.Enabled());
    EXPECT_TRUE(w->isVisible());
    // The user goes on in another window; the ticks leave the focus there.
    auto* other = new TSkinForm(QStringLiteral("Other"), 200, 100);
    other->Show();
    other->activateWindow();
    QApplication::processEvents();
    QWidget* active = QApplication::activeWindow();
    ASSERT_EQ(active, other);
    for (int i = 0; i < 3; ++i) {
        w->Timer1Timer();  // the one-second tick
        QApplication::processEvents();
    }
    EXPECT_EQ(QApplication::activeWindow(), active);  // the focus stays where the user put it
    EXPECT_TRUE(w->Timer1.Enabled());

    w->Label2Click();
    EXPECT_FALSE(w->StayOnTop());
    EXPECT_FALSE(w->Timer1.Enabled());
    EXPECT_TRUE(w->isVisible());

    // Minimised, the tick stops itself.
    w->Label1Click();
    w->Minimise();
    w->Timer1Timer();
    EXPECT_FALSE(w->Timer1.Enabled());
    EXPECT_TRUE(messages.Messages().empty());
    delete other;
    delete w.data();
}

// "TV Schedule" opens the schedule page in the browser (a click of the
// window's own spot, as the user gives it).
TEST_F(NASANewsTest, TvScheduleOpensTheSchedulePage)
{
    QStringList urls;
    PlatformServices s;
    s.OpenUrl = [&urls](const QString& url) { urls << url; };
    ScopedServices services(s);
    QPointer<TNASANews> w = CreateForm<TNASANews>();
    ASSERT_TRUE(w);
    w->Show();
    ASSERT_TRUE(w->lblNTV->OnClick);
    w->lblNTV->OnClick();
    ASSERT_EQ(urls.size(), 1);
    EXPECT_EQ(urls[0], kNasaTvSchedulePage);
    EXPECT_TRUE(urls[0].startsWith(QStringLiteral("https://")));
    delete w.data();
}

TEST_F(NASANewsTest, RefusesToOpenOnADamagedSkin)
{
    InterfaceMissing = true;
    QPointer<TNASANews> w = CreateForm<TNASANews>();
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].Text.toStdString(),
              "Unable to open NASANews screen due to missing/damaged files.");
    EXPECT_TRUE(!w || w->Released());
    QApplication::processEvents();
}

}  // namespace
