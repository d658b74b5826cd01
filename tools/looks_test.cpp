// How the tool windows look, by numbers: each window opened as the main
// window opens it, for a southern observer (negative altitudes and
// librations) in September (the longest month name) of 2025, 9999 and 2,
// then checked for clickable spots that show nothing, texts that do not
// stand out from their background and texts wider than their boxes or
// running into the next column.
//
// ORB_LOOKS_DIR=<folder> keeps a picture of every window there, to look at.
#include "DateListWindows.h"
#include "ToolWindows.h"
#include "fApoPerigee.h"
#include "fCrescentMoon.h"
#include "fDateHandOver.h"
#include "fDailyView.h"
#include "fDateInfo.h"
#include "fEclipseReport.h"
#include "fEquinox.h"
#include "fLibrationDiagram.h"
#include "fDailyView.h"
#include "fMeteors.h"
#include "fObservingAid.h"
#include "fReportMenu.h"
#include "fWebMenu.h"
#include "fSimilarIllumination.h"
#include "looks_test_support.h"
#include "orb_dates_fixture.h"
#include "orb_main_window_fixture.h"
#include "orb_qt_events.h"

#include <QDir>
#include <QPointer>
#include <QStyle>
#include <gtest/gtest.h>

#include <functional>

namespace {

class ToolLooksTest : public orbtest::MainWindowFixture {
protected:
    void SetUp() override {
        orbtest::MainWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        RegisterToolWindows();
        WriteSettings(orbtest::SecondRunSettings("South", "24", true) +
                      QStringLiteral("[HKEY_ORBEL_LINE]\nMain=100,50\nNewsServer=http://127.0.0.1:9\n"));
        clockJD = 2460939.3541666665;  // 20 September 2025, 20:30 UT: the total eclipse of the 7th
        main = Start();
        ASSERT_TRUE(main && !main->Released());
        CreateStartToolWindows();
    }
    // Saves the window's picture where ORB_LOOKS_DIR asks (to look at it).
    static void Keep(QWidget* w, const QString& name) {
        const QString dir = qEnvironmentVariable("ORB_LOOKS_DIR");
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    TSkinForm* Open(TWindowKind kind, const DateTimeRec& date) {
        WindowOpenArgs a;
        a.Caller = QStringLiteral("Main");
        a.Position = QPoint(main->Left() + 40, main->Top() + 48);
        a.Date = date;
        TSkinForm* w = OpenWindow(kind, a);
        QCoreApplication::processEvents();
        return w;
    }
    ScopedWindowOpeners openers;
    QPointer<TMain> main;
};

// Spots with the hand cursor that do nothing when clicked: a hand promises
// a click.
QStringList DeadSpots(QWidget* window) {
    QStringList dead;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->cursor().shape() != Qt::PointingHandCursor) continue;
        const auto* e = dynamic_cast<TControlEvents*>(w);
        if (e && !e->OnClick && !e->OnDblClick && !e->OnMouseDown && !e->OnMouseUp)
            dead << QStringLiteral("%1 at %2,%3 (\"%4\") does nothing").arg(w->objectName()).arg(w->x()).arg(w->y()).arg(w->toolTip());
    }
    return dead;
}

// Clickable spots that partly cover one another: the one on top takes
// clicks meant for the other. (A spot that lies wholly over another, like a
// link shown over a list, is an overlay the user sees as such; the monthly
// phases' spot beside its save icon saves as the icon does.)
QStringList OverlappingSpots(QWidget* window) {
    QList<QWidget*> spots;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const auto* e = dynamic_cast<TControlEvents*>(w);
        if (w->isVisibleTo(window) && e && (e->OnClick || e->OnDblClick) &&
            w->toolTip() != QStringLiteral("Save image to disk"))
            spots << w;
    }
    QStringList out;
    for (int i = 0; i < spots.size(); ++i)
        for (int j = i + 1; j < spots.size(); ++j) {
            const QRect a(spots[i]->mapTo(window, QPoint(0, 0)), spots[i]->size());
            const QRect b(spots[j]->mapTo(window, QPoint(0, 0)), spots[j]->size());
            if (a.intersects(b) && !a.contains(b) && !b.contains(a))
                out << QStringLiteral("%1 at %2,%3 and %4 at %5,%6 overlap")
                           .arg(spots[i]->toolTip()).arg(a.x()).arg(a.y()).arg(spots[j]->toolTip()).arg(b.x()).arg(b.y());
        }
    return out;
}

// Texts that run out of their window or into another text: each label with
// a caption, at the width its text takes, lies inside the window and clear
// of every other such label.
QStringList CrowdedTexts(QWidget* window) {
    struct Text { QString caption; QRect box; };
    QList<Text> texts;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const auto* l = dynamic_cast<TLabel*>(w);
        if (!l || !w->isVisibleTo(window) || l->Caption().trimmed().isEmpty()) continue;
        const QFontMetrics fm(l->Font().ToQFont());
        const int width = std::min(fm.horizontalAdvance(l->Caption()), w->width());
        int left = 0;
        if (l->Alignment() == TAlignment::Center) left = (w->width() - width) / 2;
        if (l->Alignment() == TAlignment::Right) left = w->width() - width;
        const QPoint at = w->mapTo(window, QPoint(left, 0));
        texts.push_back({l->Caption(), QRect(at, QSize(width, std::min(fm.height(), w->height())))});
    }
    QStringList out;
    // A text under a control stacked over it (its siblings come in stacking
    // order, the last on top): a picture, a box or a list hides part of it.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const auto* l = dynamic_cast<TLabel*>(w);
        if (!l || !w->isVisibleTo(window) || l->Caption().trimmed().isEmpty() || !w->parentWidget()) continue;
        const QObjectList siblings = w->parentWidget()->children();
        const QRect box(w->pos(), QSize(std::min(QFontMetrics(l->Font().ToQFont()).horizontalAdvance(l->Caption()),
                                                 w->width()),
                                        w->height()));
        for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
            auto* over = qobject_cast<QWidget*>(siblings[i]);
            if (!over || !over->isVisibleTo(window) || dynamic_cast<TLabel*>(over)) continue;
            if (over->geometry().intersects(box))
                out << QStringLiteral("\"%1\" runs under a control at %2,%3").arg(l->Caption()).arg(over->x()).arg(over->y());
        }
    }
    for (int i = 0; i < texts.size(); ++i) {
        if (!window->rect().contains(texts[i].box))
            out << QStringLiteral("\"%1\" runs out of the window").arg(texts[i].caption);
        for (int j = i + 1; j < texts.size(); ++j)
            if (texts[i].box.intersects(texts[j].box))
                out << QStringLiteral("\"%1\" and \"%2\" overlap").arg(texts[i].caption, texts[j].caption);
    }
    return out;
}

// Boxes to type into that cannot show the longest value they take: a box
// of n characters shows n of the widest digit inside its frame.
QStringList NarrowBoxes(QWidget* window) {
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        auto* e = dynamic_cast<TEdit*>(w);
        if (!e || !w->isVisibleTo(window) || e->MaxLength() > 10) continue;
        QString widest;
        for (int i = 0; i < e->MaxLength(); ++i) widest += QLatin1Char('8');
        const int frame = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e);
        const int needed = e->fontMetrics().horizontalAdvance(widest) + 2 * frame + 4;
        if (needed > e->width())
            out << QStringLiteral("a box of %1 characters at %2,%3 is %4 wide, needs %5")
                       .arg(e->MaxLength()).arg(e->x()).arg(e->y()).arg(e->width()).arg(needed);
    }
    return out;
}

// A window, and what it is given besides opening (year ranges that reach
// the last year the calendar shows).
struct WindowCaseRec {
    const char* Name;
    TWindowKind Kind;
    std::function<void(TSkinForm*, int year)> Fill;
};

template <class F>
std::function<void(TSkinForm*, int)> As(std::function<void(F*, int)> fill) {
    return [fill](TSkinForm* w, int year) { fill(static_cast<F*>(w), year); };
}

QString Year(int y) { return QString::number(y); }

const WindowCaseRec kWindows[] = {
    {"ReportMenu", TWindowKind::ReportMenu, {}},
    {"WebMenu", TWindowKind::WebMenu, {}},
    {"ShopMenu", TWindowKind::ShopMenu, {}},
    {"DateInformation", TWindowKind::DateInformation, {}},
    {"Equinoxes", TWindowKind::Equinoxes, {}},
    {"Easter", TWindowKind::Easter, {}},
    {"LunarData", TWindowKind::LunarData, {}},
    {"RssNews", TWindowKind::RssNews, {}},
    {"NasaNews", TWindowKind::NasaNews, {}},
    {"EclipseDetails", TWindowKind::EclipseDetails, {}},
    {"EclipseList", TWindowKind::EclipseList, As<TEclipseReport>([](TEclipseReport* w, int year) {
         w->txtFromYear->SetText(Year(year - 1));
         w->txtToYear->SetText(Year(year));
         w->lblCalculateClick();
     })},
    {"ApoPerigee", TWindowKind::ApoPerigee, As<TApoPerigee>([](TApoPerigee* w, int year) {
         w->txtYearFrom->SetText(Year(year));
         w->txtYearTo->SetText(Year(year));
         w->DisplayTimes();
     })},
    {"MeteorShowers", TWindowKind::MeteorShowers, As<TMeteors>([](TMeteors* w, int year) {
         w->txtYearFrom->SetText(Year(year));
         w->txtYearTo->SetText(Year(year));
         w->LoadMeteorList();
     })},
    {"CrescentVisibility", TWindowKind::CrescentVisibility, As<TCrescentMoon>([](TCrescentMoon* w, int year) {
         w->txtYearFrom->SetText(Year(year - 1));
         w->txtYearTo->SetText(Year(year - 1));
         w->DisplayCrescentData();
     })},
    {"SimilarIllumination", TWindowKind::SimilarIllumination, {}},
    {"LibrationDiagram", TWindowKind::LibrationDiagram, {}},
    {"MonthlyPhases", TWindowKind::MonthlyPhases, {}},
    {"LunarVisibility", TWindowKind::LunarVisibility, {}},
    {"DailyView", TWindowKind::DailyView, {}},
    {"SunPositions", TWindowKind::SunPositions, {}},
    {"MoonPositions", TWindowKind::MoonPositions, {}},
};

// Every window in September 2025, 9999 and 2 (year-range windows from the
// year before): each clickable
// spot shows a mark, each label reads on what lies behind it and fits its
// box, and each list's texts keep clear of the next column.
TEST_F(ToolLooksTest, EveryWindowShowsItsSpotsAndReadsItsTexts) {
    for (const int year : {2025, 9999, 2}) {
        if (year != 2025) ASSERT_TRUE(HandDateToMain(orbtest::Date(year, 9, 30, 23, 59, 59)));
        for (const WindowCaseRec& c : kWindows) {
            SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(year));
            boxes.clear();
            TSkinForm* w = Open(c.Kind, Observer.SelectedDate);
            ASSERT_NE(w, nullptr);
            if (c.Fill) c.Fill(w, year);
            for (const auto& b : boxes) ADD_FAILURE() << "box: " << b.Text.toStdString();
            QCoreApplication::processEvents();
            Keep(w, QStringLiteral("%1-%2").arg(QLatin1String(c.Name)).arg(year));
            QStringList problems = looks::WindowLookProblems(w) + DeadSpots(w) + OverlappingSpots(w) + CrowdedTexts(w) +
                                  NarrowBoxes(w);
            for (QObject* o : w->findChildren<QObject*>())
                if (const auto* list = dynamic_cast<TListView*>(o)) problems << looks::ListLookProblems(*list);
            EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
            w->Close();
            orbtest::FlushDeletes();
        }
    }
}

}  // namespace

namespace {

// The meteor window's activity boxes: a tick stands out from its white box
// as any text from its background.
TEST_F(ToolLooksTest, MeteorActivityTicksStandOutOnTheirBoxes) {
    auto* w = dynamic_cast<TMeteors*>(Open(TWindowKind::MeteorShowers, Observer.SelectedDate));
    ASSERT_NE(w, nullptr);
    for (TCheckBox* box : {w->chkMinor, w->chkModerate, w->chkMajor}) {
        ASSERT_TRUE(box->Checked());
        const QImage shot = box->grab().toImage();
        // The box is the square at the left; its darkest pixel is the tick's.
        const int side = std::min(shot.height(), 16);
        QColor darkest = Qt::white;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                if (qGray(shot.pixel(x, y)) < qGray(darkest.rgb())) darkest = QColor(shot.pixel(x, y));
        EXPECT_GE(looks::Contrast(darkest, Qt::white), 4.5) << box->Caption().toStdString();
    }
}

}  // namespace

namespace {

// Texts drawn on one line of a picture: each keeps `gap` pixels from the
// next and stays inside the picture's width.
QStringList ChartTextProblems(std::vector<ChartText> texts, const QFont& font, int width, int gap = 3) {
    const QFontMetrics fm(font);
    std::sort(texts.begin(), texts.end(), [](const ChartText& a, const ChartText& b) {
        return a.Y != b.Y ? a.Y < b.Y : a.X < b.X;
    });
    QStringList out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const int right = texts[i].X + fm.horizontalAdvance(texts[i].Text);
        if (texts[i].X < 0 || right > width) out << QStringLiteral("\"%1\" runs out of the picture").arg(texts[i].Text);
        if (i + 1 < texts.size() && texts[i + 1].Y == texts[i].Y && right + gap > texts[i + 1].X)
            out << QStringLiteral("\"%1\" runs into \"%2\"").arg(texts[i].Text, texts[i + 1].Text);
    }
    return out;
}

// The daily view's hourly table at its widest: an azimuth of 359.99° beside
// an altitude of -89.99° for both bodies in every row.
TEST(DailyViewLooks, TableTextsKeepApartAtTheirWidest) {
    std::vector<DailyTableRowRec> rows;
    for (int h = 0; h < 24; ++h)
        rows.push_back({h, QStringLiteral("%1:00:00").arg(h, 2, 10, QLatin1Char('0')), QStringLiteral("359.99\u00B0"),
                        QStringLiteral("-89.99\u00B0"), QStringLiteral("359.99\u00B0"), QStringLiteral("-89.99\u00B0")});
    const QFont font = ArialFont(9, false, Qt::white).ToQFont();
    const QFontMetrics fm(font);
    const DailyTableLayoutRec l = DailyTableLayout(749, rows, [&fm](const QString& s) { return fm.horizontalAdvance(s); });
    const QStringList problems = ChartTextProblems(l.Texts, font, 749);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// The libration window's list of extremes at its widest: a libration of
// 10.6 degrees (about the largest the Moon reaches) at 359.9 degrees on the
// 30th of September, in a row of 277 pixels: the kind (at 4), the size, the
// direction and the date keep apart.
TEST(LibrationListLooks, ExtremeTextsKeepApartAtTheirWidest) {
    LibrationExtremeRec e;
    e.Kind = "Max:";
    e.Size = 10.64;
    e.Direction = 359.94;
    e.When = orbtest::Date(2025, 9, 30, 23, 59);
    const QFont font = ArialFont(9, false, Qt::white).ToQFont();
    const QFontMetrics fm(font);
    const std::vector<ChartText> texts =
        LibrationListTexts({e}, QStringLiteral("."), [&fm](const QString& s) { return fm.horizontalAdvance(s); });
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1].Text.toStdString(), "10.6\u00B0  in P.A.:");
    const QStringList problems = ChartTextProblems(texts, font, 277);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// The windows in the states their controls put them in: the hover arrow of
// the menus, the chart's day view with its hour grid, the daily view
// without its bodies, a sorted list, a shower's web link, the libration
// window's second series and a chosen extreme.
struct StateCaseRec {
    const char* Name;
    TWindowKind Kind;
    std::function<void(TSkinForm*)> Act;
};

const StateCaseRec kStates[] = {
    {"ReportMenuHover", TWindowKind::ReportMenu,
     [](TSkinForm* w) { orbtest::MoveMouse(static_cast<TReportMenu*>(w)->VisibleRows().at(4), QPoint(60, 10)); }},
    {"WebMenuHover", TWindowKind::WebMenu,
     [](TSkinForm* w) { orbtest::MoveMouse(static_cast<TWebMenu*>(w)->Row(QStringLiteral("imgMoonViews")), QPoint(60, 10)); }},
    {"LunarVisibilityDayGrid", TWindowKind::LunarVisibility,
     [](TSkinForm* w) {
         auto* v = static_cast<TLunarVisibility*>(w);
         v->icoDayNightClick();
         v->icoGridClick();
     }},
    {"LunarVisibilityNightGrid", TWindowKind::LunarVisibility,
     [](TSkinForm* w) { static_cast<TLunarVisibility*>(w)->icoGridClick(); }},
    {"DailyViewBare", TWindowKind::DailyView,
     [](TSkinForm* w) {
         auto* d = static_cast<TDailyView*>(w);
         d->icoMoonClick();
         d->icoSunClick();
     }},
    {"ApoPerigeeByDistance", TWindowKind::ApoPerigee,
     [](TSkinForm* w) { static_cast<TApoPerigee*>(w)->lblPerigeeDist->OnClick(); }},
    {"MeteorLink", TWindowKind::MeteorShowers,
     [](TSkinForm* w) {
         auto* m = static_cast<TMeteors*>(w);
         orbtest::SendMouse(m->List->Picture, QEvent::MouseButtonPress, Qt::RightButton, QPoint(700, 18 + 8));
         orbtest::SendMouse(m->List->Picture, QEvent::MouseButtonRelease, Qt::RightButton, QPoint(700, 18 + 8));
     }},
    {"LibrationBothSeries", TWindowKind::LibrationDiagram,
     [](TSkinForm* w) {
         auto* l = static_cast<TLibrationDiagram*>(w);
         l->icoGeocentricClick();
         orbtest::Click(l->imgLibData, Qt::LeftButton, QPoint(100, 10));
     }},
};

TEST_F(ToolLooksTest, ControlsLeaveEveryWindowReadable) {
    for (const StateCaseRec& c : kStates) {
        SCOPED_TRACE(c.Name);
        TSkinForm* w = Open(c.Kind, Observer.SelectedDate);
        ASSERT_NE(w, nullptr);
        c.Act(w);
        QCoreApplication::processEvents();
        Keep(w, QString::fromLatin1(c.Name));
        Keep(main, QStringLiteral("Main-") + QString::fromLatin1(c.Name));
        const QStringList problems = looks::WindowLookProblems(w) + DeadSpots(w) + OverlappingSpots(w) + CrowdedTexts(w) +
                                  NarrowBoxes(w);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
        w->Close();
        orbtest::FlushDeletes();
    }
}

// Every clickable control of every window, clicked on a fresh window as a
// user would (press and release at its middle): nothing fails, no message
// box appears but the news window's word that its (local, silent) server
// gave nothing, the print and save dialogs are cancelled, web pages go to
// the URL opener. A click that closes its window (exit) is among them.
TEST_F(ToolLooksTest, EveryControlTakesItsClick) {
    PlatformServices s;
    s.PrintDialog = [](QPrinter&) { return false; };
    s.SaveDialog = [](const SaveDialogRequest&) { return QString(); };
    ScopedServices cancelling(s);
    for (const WindowCaseRec& c : kWindows) {
        TSkinForm* first = Open(c.Kind, Observer.SelectedDate);
        ASSERT_NE(first, nullptr) << c.Name;
        QStringList names;
        for (QWidget* w : first->findChildren<QWidget*>()) {
            const auto* e = dynamic_cast<TControlEvents*>(w);
            if (w->isVisibleTo(first) && e && e->OnClick) names << w->objectName();
        }
        const int count = static_cast<int>(names.size());
        first->Close();
        orbtest::FlushDeletes();
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(std::string(c.Name) + " control " + std::to_string(i));
            TSkinForm* w = Open(c.Kind, Observer.SelectedDate);
            ASSERT_NE(w, nullptr);
            QList<QWidget*> spots;
            for (QWidget* x : w->findChildren<QWidget*>()) {
                const auto* e = dynamic_cast<TControlEvents*>(x);
                if (x->isVisibleTo(w) && e && e->OnClick) spots << x;
            }
            ASSERT_EQ(spots.size(), count);
            boxes.clear();
            QPointer<QWidget> spot = spots[i];
            const QString hint = spot->toolTip();
            orbtest::Click(spot, Qt::LeftButton, QPoint(spot->width() / 2, spot->height() / 2));
            QCoreApplication::processEvents();
            // (Fetching the news from a server that does not answer says so.)
            for (const auto& b : boxes)
                if (!b.Text.contains(QStringLiteral("could not be fetched")))
                    ADD_FAILURE() << "\"" << hint.toStdString() << "\": " << b.Text.toStdString();
            if (OpenedWindow(c.Kind) == w) w->Close();
            orbtest::FlushDeletes();
        }
    }
}

// The date columns of the lists hold their longest texts, whatever rows a
// search happened to give: September of a four-digit year, the widest
// two-digit day, before the next column starts.
TEST_F(ToolLooksTest, ListDateColumnsHoldTheLongestDates) {
    struct Case {
        TWindowKind Kind;
        QString Widest;
    } const cases[] = {
        {TWindowKind::MeteorShowers, QStringLiteral("September 9999")},
        {TWindowKind::CrescentVisibility, QStringLiteral("30 September 9999")},
        {TWindowKind::SimilarIllumination, QStringLiteral("00:00  30 September 9999")},
        {TWindowKind::EclipseList, QStringLiteral("00:00  30 September 9999")},
        {TWindowKind::ApoPerigee, QStringLiteral("00:00  30 Sep 9999")},
    };
    for (const Case& c : cases) {
        TSkinForm* w = Open(c.Kind, Observer.SelectedDate);
        ASSERT_NE(w, nullptr);
        for (QObject* o : w->findChildren<QObject*>()) {
            const auto* list = dynamic_cast<TListView*>(o);
            if (!list) continue;
            std::vector<ListColumnRec> columns = list->Columns;
            std::sort(columns.begin(), columns.end(), [](const auto& a, const auto& b) { return a.X < b.X; });
            ASSERT_GE(columns.size(), 2u);
            // The date is the first column of every list but the eclipse
            // list's, whose second column it is.
            const std::size_t date = c.Kind == TWindowKind::EclipseList ? 1 : 0;
            // The similar-illumination list draws its libration degrees
            // (and their signs, 8 pixels ahead) from x 175.
            const int next = c.Kind == TWindowKind::SimilarIllumination ? 175 - 8 : columns[date + 1].X;
            const int right = columns[date].X + QFontMetrics(list->Font.ToQFont()).horizontalAdvance(c.Widest);
            EXPECT_LE(right + 4, next) << c.Widest.toStdString();
        }
        w->Close();
        orbtest::FlushDeletes();
    }
}

}  // namespace
