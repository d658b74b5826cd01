// The number boxes of the list windows as a user meets them: a wrong entry
// is refused once, in words that say what is allowed; the box keeps what was
// typed; leaving the box to put it right brings no second message, and the
// box clicked into keeps the keys typed next.
#include "DateListWindows.h"
#include "ToolWindows.h"
#include "fApoPerigee.h"
#include "fCrescentMoon.h"
#include "fEclipseReport.h"
#include "fListWindow.h"
#include "fMeteors.h"
#include "fSimilarIllumination.h"
#include "orb_main_window_fixture.h"
#include "orb_qt_events.h"

#include <QApplication>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// ---- the boxes read as requests ------------------------------------------------------------

TEST(ListYearBoxes, YearsFromOneTo9999) {
    struct Case { const char* text; bool ok; int year; } const cases[] = {
        {"2026", true, 2026}, {" 1 ", true, 1}, {"9999", true, 9999}, {"0001", true, 1},
        {"", false, 0},       {"  ", false, 0}, {"0", false, 0},       {"10000", false, 0},
        {"-5", false, 0},     {"20x6", false, 0}, {"2026.5", false, 0},
    };
    for (const Case& c : cases) {
        int year = -7;
        EXPECT_EQ(ParseYearBox(c.text, year), c.ok) << "'" << c.text << "'";
        EXPECT_EQ(year, c.ok ? c.year : -7) << "'" << c.text << "': untouched when refused";
    }
    EXPECT_EQ(YearBoxMessage("From"), "Error: The \"From\" year must be a whole number from 1 to 9999.");
}

TEST(ListYearBoxes, EachWindowsRangeAndItsMessages) {
    const std::string fromYear = YearBoxMessage("From"), toYear = YearBoxMessage("To");
    struct Case { const char *from, *to; bool fromBox; std::string apsis, eclipse; } const cases[] = {
        {"2026", "2027", true, "", ""},
        {"2026", "2026", false, "", ""},
        {"2027", "2026", true, std::string(kApsisFromAfterToMessage), std::string(kEclipseYearsOrderMessage)},
        {"2027", "2026", false, std::string(kApsisToBeforeFromMessage), std::string(kEclipseYearsOrderMessage)},
        {"", "2026", false, fromYear, fromYear},     // an emptied box: what it needs, not a program's words
        {"2026", "", false, toYear, toYear},
        {"0", "0", true, fromYear, fromYear},        // there was no year 0
        {"", "", true, fromYear, fromYear},          // the From box first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.to);
        const ApsisYearsCheck a = ReadApsisYears(c.from, c.to, c.fromBox);
        EXPECT_EQ(a.Message, c.apsis);
        const EclipseYearsCheck e = ReadEclipseYears(c.from, c.to);
        EXPECT_EQ(e.Message, c.eclipse);
        if (a.Ok()) EXPECT_EQ(a.Request.ToYear, std::atoi(c.to));
    }
    // The meteor showers: To before From lists From; the minimum is a
    // percentage.
    struct MeteorCase { const char *from, *to, *minimum; std::string message; int toYear; } const meteors[] = {
        {"2026", "2027", "50", "", 2027},
        {"2027", "2026", "50", "", 2027},
        {"2026", "2026", "0", "", 2026},
        {"2026", "2026", "100", "", 2026},
        {"2026", "2026", "999", std::string(kMeteorIlluminationMessage), 0},
        {"2026", "2026", "101", std::string(kMeteorIlluminationMessage), 0},
        {"2026", "2026", "", std::string(kMeteorIlluminationMessage), 0},
        {"", "2026", "50", fromYear, 0},
        {"2026", "0", "50", toYear, 0},
    };
    for (const MeteorCase& c : meteors) {
        SCOPED_TRACE(std::string(c.from) + " " + c.to + " " + c.minimum);
        const MeteorRequestCheck m = ReadMeteorRequest(c.from, c.to, c.minimum);
        EXPECT_EQ(m.Message, c.message);
        if (m.Ok()) {
            EXPECT_EQ(m.Request.ToYear, c.toYear);
            EXPECT_EQ(m.Request.ToYearCorrected, c.toYear != std::atoi(c.to));
        }
    }
}

// ---- the windows -----------------------------------------------------------------------------

// A message box as the desktop shows one: a window of its own that takes the
// focus while it is open; when it is answered the desktop gives the focus
// back to the window that had it.
struct DesktopMessageBoxes {
    DesktopMessageBoxes() {
        PlatformServices s;
        s.MessageBox = [this](const MessageBoxRequest& r) {
            shown.push_back(r);
            QPointer<QWidget> before = QApplication::activeWindow();
            {
                QWidget box;
                box.setWindowTitle(r.Caption);
                box.show();
                box.activateWindow();
                EXPECT_TRUE(orbtest::WaitFor([&] { return box.isActiveWindow(); })) << "the box never took the focus";
            }
            if (before) {
                before->activateWindow();
                EXPECT_TRUE(orbtest::WaitFor([&] { return !before || before->isActiveWindow(); }))
                    << "the focus never came back";
            }
            return static_cast<int>(mrOk);
        };
        scope = std::make_unique<ScopedServices>(s);
    }
    std::vector<MessageBoxRequest> shown;
    std::unique_ptr<ScopedServices> scope;
};

class BoxChecks : public orbtest::MainWindowFixture {
protected:
    void SetUp() override {
        orbtest::MainWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        PlatformServices s;
        s.TimeZone = [] { return QTimeZone("Europe/London"); };
        zone = std::make_unique<ScopedServices>(s);
        RegisterDateListWindows();
        RegisterToolWindows();
        WriteSettings(orbtest::SecondRunSettings("North", "24", true));
        main = Start();
        ASSERT_TRUE(main && !main->Released());
    }
    void TearDown() override {
        messages.reset();
        zone.reset();
        orbtest::MainWindowFixture::TearDown();
    }

    // The window in front with the focus, as after the user's first click.
    template <class W>
    W* Front(TWindowKind kind) {
        auto* w = dynamic_cast<W*>(OpenWindow(kind));
        if (!w) return nullptr;
        w->activateWindow();
        EXPECT_TRUE(orbtest::WaitFor([w] { return w->isActiveWindow(); }));
        messages = std::make_unique<DesktopMessageBoxes>();
        return w;
    }
    // A click into a box: the focus moves there as the desktop's click gives
    // it, then the press and release; the checks that leaving the other box
    // started have run when it returns.
    void ClickInto(TEdit* box) {
        box->setFocus(Qt::MouseFocusReason);
        orbtest::Click(box, Qt::LeftButton, QPoint(3, 5));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Keys as the desktop sends them: to the control with the focus.
    static void TypeKeys(const QString& text) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        for (QChar c : text) orbtest::Type(focus, QString(c));
    }
    static void Enter(TEdit* box) { orbtest::Key(box, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); }
    std::size_t Told() const { return messages->shown.size(); }
    QString LastTold() const { return messages->shown.empty() ? QString() : messages->shown.back().Text; }

    QPointer<TMain> main;
    ScopedWindowOpeners openers;
    std::unique_ptr<ScopedServices> zone;
    std::unique_ptr<DesktopMessageBoxes> messages;
};

// From 2027, To 2026, Enter: one message; a click into To to put it right
// says nothing more, and the year typed there lands in To.
TEST_F(BoxChecks, ApogeePerigeeYearsOneMessageAndTheClickedBoxKeepsItsKeys) {
    TApoPerigee* w = Front<TApoPerigee>(TWindowKind::ApoPerigee);
    ASSERT_TRUE(w);
    const int perigees = w->Perigees->EntryCount();
    ASSERT_GT(perigees, 0);

    w->txtYearFrom->setFocus(Qt::MouseFocusReason);
    w->txtYearFrom->SetText(QStringLiteral("2027"));
    w->txtYearTo->SetText(QStringLiteral("2026"));
    Enter(w->txtYearFrom);
    ASSERT_EQ(Told(), 1u);
    EXPECT_EQ(LastTold(), Q(kApsisFromAfterToMessage));
    EXPECT_EQ(w->Perigees->EntryCount(), perigees) << "the lists stay";

    ClickInto(w->txtYearTo);
    EXPECT_EQ(Told(), 1u) << "leaving From with the same mistake says nothing more";
    EXPECT_EQ(QApplication::focusWidget(), w->txtYearTo);
    // Leaving To tells the same mistake in To's words: not again either.
    ClickInto(w->txtYearFrom);
    ClickInto(w->txtYearTo);
    EXPECT_EQ(Told(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), w->txtYearTo);
    w->txtYearTo->selectAll();
    TypeKeys(QStringLiteral("2028"));
    EXPECT_EQ(w->txtYearTo->Text(), QStringLiteral("2028"));
    Enter(w->txtYearTo);
    EXPECT_EQ(Told(), 1u);
    EXPECT_GE(w->Perigees->EntryCount(), 24) << "2027 and 2028";

    // A new mistake made by leaving a box is told once, after the focus has
    // reached the box clicked into, which keeps it.
    w->txtYearTo->SetText(QString());
    ClickInto(w->txtYearFrom);
    ASSERT_EQ(Told(), 2u);
    EXPECT_EQ(LastTold(), Q(YearBoxMessage("To")));
    EXPECT_EQ(w->txtYearTo->Text(), QString()) << "the box keeps what was typed";
    EXPECT_EQ(QApplication::focusWidget(), w->txtYearFrom);
    ClickInto(w->txtYearTo);
    EXPECT_EQ(Told(), 2u);
    // Enter asks again: the same mistake is told again.
    Enter(w->txtYearTo);
    EXPECT_EQ(Told(), 3u);
}

// The percentages: Min% above Max% is told once; clicking into Max% to put
// it right takes the keys there.
TEST_F(BoxChecks, CrescentPercentagesOneMessageAndTheClickedBoxKeepsItsKeys) {
    TCrescentMoon* w = Front<TCrescentMoon>(TWindowKind::CrescentVisibility);
    ASSERT_TRUE(w);
    const int evenings = w->List->EntryCount();
    w->txtMinPercent->setFocus(Qt::MouseFocusReason);
    w->txtMinPercent->SetText(QStringLiteral("20"));
    Enter(w->txtMinPercent);
    ASSERT_EQ(Told(), 1u);
    EXPECT_EQ(LastTold(), Q(kCrescentPercentRangeMessage));
    EXPECT_TRUE(LastTold().contains(QLatin1String("less than 100")));
    EXPECT_EQ(w->txtMinPercent->Text(), QStringLiteral("20"));
    EXPECT_EQ(w->List->EntryCount(), evenings);

    ClickInto(w->txtMaxPercent);
    EXPECT_EQ(Told(), 1u);
    w->txtMaxPercent->selectAll();
    TypeKeys(QStringLiteral("25"));
    EXPECT_EQ(w->txtMaxPercent->Text(), QStringLiteral("25"));
    ClickInto(w->txtMinPercent);  // leaving Max% searches with the mended limits
    EXPECT_EQ(Told(), 1u);
    EXPECT_NE(w->List->EntryCount(), evenings);
}

// A window closed with a mistake in the box being edited: the box is left,
// but nobody is told about a window that has gone.
TEST_F(BoxChecks, ClosingWithAMistakeSaysNothing) {
    QPointer<TCrescentMoon> w = Front<TCrescentMoon>(TWindowKind::CrescentVisibility);
    ASSERT_TRUE(w);
    w->txtMinPercent->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    w->txtMinPercent->SetText(QStringLiteral("20"));
    w->Close();
    EXPECT_TRUE(orbtest::WaitFor([&] { return !w; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(Told(), 0u);
}

// A co-longitude above 360 degrees: one message for the mistake, though
// leaving each co-longitude box searches again.
TEST_F(BoxChecks, SimilarIlluminationColongitudeOneMessage) {
    TSimilarIllumination* w = Front<TSimilarIllumination>(TWindowKind::SimilarIllumination);
    ASSERT_TRUE(w);
    w->txtColongDeg->setFocus(Qt::MouseFocusReason);
    w->txtColongDeg->SetText(QStringLiteral("400"));
    Enter(w->txtColongDeg);
    ASSERT_EQ(Told(), 1u);
    EXPECT_EQ(LastTold(), Q(kSimilarColongitudeRangeMessage));
    ClickInto(w->txtColongMin);
    ClickInto(w->txtColongSec);
    EXPECT_EQ(Told(), 1u);
    EXPECT_EQ(w->txtColongDeg->Text(), QStringLiteral("400"));
    EXPECT_EQ(QApplication::focusWidget(), w->txtColongSec);
}

// From 0 To 0, or an emptied box: the message says which years the list
// takes (it listed nothing without a word before); Calculate asks each time.
TEST_F(BoxChecks, EclipseListYearsOutsideItsRange) {
    TEclipseReport* w = Front<TEclipseReport>(TWindowKind::EclipseList);
    ASSERT_TRUE(w);
    struct Case { QString from, to; std::string message; } const cases[] = {
        {"0", "0", YearBoxMessage("From")},
        {"", "2026", YearBoxMessage("From")},
        {"2026", "", YearBoxMessage("To")},
        {"2027", "2026", std::string(kEclipseYearsOrderMessage)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toStdString() + " " + c.to.toStdString());
        const std::size_t before = Told();
        w->txtFromYear->SetText(c.from);
        w->txtToYear->SetText(c.to);
        w->lblCalculateClick();
        w->lblCalculateClick();
        ASSERT_EQ(Told(), before + 2);
        EXPECT_EQ(LastTold(), Q(c.message));
        EXPECT_EQ(messages->shown.back().Caption, QStringLiteral("Orbelline Pro: Invalid Date"));
        EXPECT_EQ(w->txtFromYear->Text(), c.from);
        EXPECT_EQ(w->txtToYear->Text(), c.to);
        EXPECT_FALSE(w->Calculated);
    }
    w->txtFromYear->SetText(QStringLiteral("1"));
    w->txtToYear->SetText(QStringLiteral("1"));
    w->lblCalculateClick();
    EXPECT_TRUE(w->Calculated);
    EXPECT_GT(w->List->EntryCount(), 0) << "year 1 has its eclipses";
}

// A minimum illumination of 999 is refused (it marked nothing before); an
// emptied year box is refused rather than silently refilled.
TEST_F(BoxChecks, MeteorShowersMinimumAndYears) {
    TMeteors* w = Front<TMeteors>(TWindowKind::MeteorShowers);
    ASSERT_TRUE(w);
    const int rows = w->List->EntryCount();
    ASSERT_GT(rows, 0);
    const QString note = w->List->Grid.Cell(7, 0);

    w->txtMinIllum->setFocus(Qt::MouseFocusReason);
    w->txtMinIllum->SetText(QStringLiteral("999"));
    Enter(w->txtMinIllum);
    ASSERT_EQ(Told(), 1u);
    EXPECT_EQ(LastTold(), Q(kMeteorIlluminationMessage));
    EXPECT_EQ(w->txtMinIllum->Text(), QStringLiteral("999"));
    EXPECT_EQ(w->List->Grid.Cell(7, 0), note) << "the list stays";
    // Leaving the box, or a tick that reloads, adds nothing for the same mistake.
    ClickInto(w->txtYearFrom);
    w->chkMinor->SetChecked(false);
    EXPECT_EQ(Told(), 1u);
    EXPECT_EQ(w->List->EntryCount(), rows);
    w->chkMinor->SetChecked(true);

    w->txtMinIllum->SetText(QStringLiteral("0"));
    w->txtYearFrom->SetText(QString());
    Enter(w->txtYearFrom);
    ASSERT_EQ(Told(), 2u);
    EXPECT_EQ(LastTold(), Q(YearBoxMessage("From")));
    EXPECT_EQ(w->txtYearFrom->Text(), QString());
    w->txtYearFrom->SetText(w->txtYearTo->Text());
    Enter(w->txtYearFrom);
    EXPECT_EQ(Told(), 2u);
    EXPECT_EQ(w->List->Grid.Cell(7, 0).isEmpty(), false) << "a minimum of 0 marks every row";
}

}  // namespace
