// How the feature windows look, by numbers, on the real features database:
// the features list and the rise and set of features over every feature
// type, the feature menu, pictures (with a picture linked), notes, the
// user's features (with the longest values a feature can have) and the
// eyepiece combinations. Each is checked for clickable spots that show
// nothing or overlap, texts that do not stand out, overlap or run out of
// the window, and list columns too narrow for their values.
//
// ORB_LOOKS_DIR=<folder> keeps a picture of every window there, to look at.
#include "Database.h"
#include "ExplorerWindows.h"
#include "FeaturesUserCopy.h"
#include "fConfigData.h"
#include "fEyepieces.h"
#include "fFeatureEdit.h"
#include "fFeatureEditing.h"
#include "fFeatureImage.h"
#include "fFeatureLists.h"
#include "fFeatureMenu.h"
#include "fFeatureNotes.h"
#include "fFeatureWindows.h"
#include "fFeatures.h"
#include "fFeaturesDB.h"
#include "fGlobals.h"
#include "fMain.h"
#include "fObserver.h"
#include "looks_test_support.h"
#include "orb_features_fixture.h"
#include "orb_program_state.h"
#include "orb_qt_events.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FeatureWindowsLooks : public ::testing::Test {
protected:
    void SetUp() override {
        AppDir = QString::fromStdString(orbtest::RuntimeDir());
        if (!QFileInfo::exists(orbtest::ShippedFeaturesDatabase())
            || !QFileInfo::exists(AppDir + QStringLiteral("/interface/FeatureNotes.jpg")))
            GTEST_FAIL() << "features database or feature windows' skin missing in " << orbtest::RuntimeDir();
        ASSERT_TRUE(data.isValid());
        const UserFeaturesCopyRec r = PrepareUserFeaturesDatabase(orbtest::ShippedFeaturesDatabase(), data.path());
        ASSERT_TRUE(r.Ok);
        FeaturesConnectionString = r.Path;
        ConfigData.UseExtendedData = true;
        ConfigData.FeatureIdx = 2;
        InterfaceMissing = false;
        // 30 September 2026 (the longest month name), ten hours east.
        DateTimeRec selected{};
        selected.Day = 30;
        selected.Month = 9;
        selected.Year = 2026;
        selected.Hour = 10;
        selected.JD = JulianDayFromDate(selected);
        Observer.SelectedDate = selected;
        Observer.TZMinutes = 600;
        log = std::make_unique<ScopedMessageLog>();
    }
    void TearDown() override {
        DestroyAllForms();
        orbtest::FlushDeletes();
        log.reset();
    }
    // Saves the window's picture where ORB_LOOKS_DIR asks (to look at it).
    static void Keep(QWidget* w, const QString& name) {
        const QString dir = qEnvironmentVariable("ORB_LOOKS_DIR");
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        QCoreApplication::processEvents();
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    orbtest::ScopedProgramState state;
    QTemporaryDir data;
    std::unique_ptr<ScopedMessageLog> log;
};

// Every fault the window checks find, one per line.
std::string Faults(QWidget* w) {
    QStringList all = looks::WindowLookProblems(w);
    all << looks::TextOverlaps(w, 4) << looks::OverlappingSpots(w) << looks::DropDownProblems(w);
    return all.join(QLatin1Char('\n')).toStdString();
}

void Choose(TComboBox* c, const QString& text) {
    c->SetItemIndex(static_cast<int>(c->Items().indexOf(text)));
    c->OnChange();
}

// The columns of a features list row as FeatureRowTexts places them: the
// name, the latitude, the longitude, the diameter, the comment.
std::vector<std::vector<looks::TextPieceRec>> FeatureRowColumns(const std::vector<RowTextRec>& t) {
    std::vector<std::vector<looks::TextPieceRec>> columns(5);
    const auto piece = [&t](std::size_t i) { return looks::TextPieceRec{t[i].X, t[i].RightEdge, t[i].Text}; };
    if (t.size() < 13) return {{piece(0)}, {piece(t.size() - 1)}};
    columns[0] = {piece(0)};
    for (std::size_t i = 6; i <= 9; ++i) columns[1].push_back(piece(i));
    for (std::size_t i = 1; i <= 5; ++i) columns[2].push_back(piece(i));
    columns[3] = {piece(10), piece(11)};
    columns[4] = {piece(12)};
    return columns;
}

// What is wrong with the rows of the rise and set table as they are drawn
// (RiseSetRowTexts): each text, a name cut to its width, ends `gap` pixels
// before the next one begins, the last before the list's scroll bar.
QStringList RiseSetRowProblems(TFeatures& rs, int gap = 4) {
    const TListView& list = *rs.List;
    const QFontMetrics fm(list.Font.ToQFont());
    const QRect bar(list.ScrollBar->mapTo(list.Window(), QPoint(0, 0)), list.ScrollBar->size());
    const int end = std::min(list.Picture->Width(), bar.left() - list.Picture->Left());
    QStringList problems;
    for (int e = 0; e < list.EntryCount(); ++e) {
        const std::vector<RowTextRec> t = RiseSetRowTexts(rs.RowTexts(e));
        for (std::size_t c = 0; c < t.size(); ++c) {
            const int width = fm.horizontalAdvance(t[c].Text);
            const int right = t[c].X + (t[c].MaxWidth > 0 ? std::min(width, t[c].MaxWidth) : width);
            const int limit = c + 1 < t.size() ? t[c + 1].X - gap : end;
            if (right > limit)
                problems << QStringLiteral("\"%1\" at %2 runs to %3, past %4").arg(t[c].Text).arg(t[c].X).arg(right).arg(limit);
        }
    }
    return problems;
}

// The features list over every type with the extended set: every row's
// texts stand clear of the next column (the Moon's own 3474.8 km and the
// longest names among them), the headings and the window read.
TEST_F(FeatureWindowsLooks, FeaturesListFitsEveryType) {
    auto* db = CreateForm<TFeaturesDB>(MainWindowExplorerContext());
    db->Display(2);
    Keep(db, QStringLiteral("featuresdb"));
    EXPECT_EQ(Faults(db), "");
    const QFontMetrics fm(db->List->Font.ToQFont());
    QStringList problems;
    int rows = 0;
    for (const QString& type : db->cmbDataFiles->Items()) {
        Choose(db->cmbDataFiles, type);
        for (int e = 0; e < db->List->EntryCount(); ++e, ++rows)
            for (const QString& p : looks::RowColumnProblems(FeatureRowColumns(FeatureRowTexts(db->RowTexts(e), flComment, 0)), fm))
                problems << type + QStringLiteral(": ") + p;
    }
    EXPECT_GT(rows, 5000);
    EXPECT_TRUE(problems.isEmpty()) << problems.size() << ", first:\n" << problems.mid(0, 20).join('\n').toStdString();
    Choose(db->cmbDataFiles, QStringLiteral("Lunar 100"));
    Keep(db, QStringLiteral("featuresdb_l100"));
}

// Rise and set of every type's features in September: the names and both
// dates fit their columns, the last one before the scroll bar.
TEST_F(FeatureWindowsLooks, RiseAndSetFitsEveryType) {
    auto* rs = CreateForm<TFeatures>(MainWindowExplorerContext());
    rs->Display(0);
    QStringList problems;
    int rows = 0;
    for (const QString& type : rs->cmbDataFiles->Items()) {
        Choose(rs->cmbDataFiles, type);
        if (type == QStringLiteral("Lunar 100")) Keep(rs, QStringLiteral("features"));
        for (const QString& p : RiseSetRowProblems(*rs)) problems << type + QStringLiteral(": ") + p;
        rows += rs->List->EntryCount();
    }
    EXPECT_GT(rows, 5000);
    EXPECT_TRUE(problems.isEmpty()) << problems.size() << ", first:\n" << problems.mid(0, 20).join('\n').toStdString();
    EXPECT_EQ(Faults(rs), "");
}

// The feature menu, the pictures window with a picture shown, the notes.
TEST_F(FeatureWindowsLooks, MenuPicturesAndNotesRead) {
    auto* menu = CreateForm<TFeatureMenu>();
    menu->Display(10, 10, QStringLiteral("Craters"), QStringLiteral("Tycho"), 1, -43.3, -11.2);
    menu->RowMouseMove(menu->imgImage);
    Keep(menu, QStringLiteral("menu"));
    EXPECT_EQ(Faults(menu), "");

    const QString picture = data.filePath(QStringLiteral("Bellingshausen at sunrise.jpg"));
    QImage img(640, 400, QImage::Format_RGB32);
    img.fill(QColor(90, 90, 90));
    ASSERT_TRUE(img.save(picture));
    const QString name = QStringLiteral("Bellinsgauzen (Bellingshausen)");
    {
        FeaturesConnection conn(FeaturesConnectionString);
        ASSERT_EQ(LinkFeatureImage(conn, QStringLiteral("Craters"), name, picture), TWriteOutcome::Written);
    }
    auto* im = CreateForm<TFeatureImage>(MainWindowExplorerContext());
    im->Display(1, QStringLiteral("Craters"), name);
    Keep(im, QStringLiteral("image"));
    EXPECT_EQ(Faults(im), "");

    auto* notes = CreateForm<TFeatureNotes>(MainWindowExplorerContext());
    notes->Display(1, QStringLiteral("Craters"), QStringLiteral("Al-Bakri"));
    Keep(notes, QStringLiteral("notes"));
    EXPECT_EQ(Faults(notes), "");
    EXPECT_TRUE(log->Messages().empty());
}

// The user's features with one as long as the boxes allow (the longest
// name, south and west, a four-figure diameter) and the eyepiece
// combinations.
TEST_F(FeatureWindowsLooks, UserFeaturesAndEyepiecesRead) {
    auto* edit = CreateForm<TFeatureEdit>(MainWindowExplorerContext());
    edit->Show();
    QCoreApplication::processEvents();
    edit->txtFeatureName->SetText(QStringLiteral("Bellinsgauzen (Bellingshausen)"));
    edit->txtLatDeg->SetText(QStringLiteral("88"));
    edit->txtLatMin->SetText(QStringLiteral("59"));
    edit->txtLatSec->SetText(QStringLiteral("59"));
    edit->pNSDirection->SetCaption(QStringLiteral("South"));
    edit->txtLongDeg->SetText(QStringLiteral("179"));
    edit->txtLongMin->SetText(QStringLiteral("59"));
    edit->txtLongSec->SetText(QStringLiteral("59"));
    edit->pEWDirection->SetCaption(QStringLiteral("West"));
    edit->txtDiameter->SetText(QStringLiteral("3474.8"));
    edit->imgAddClick();
    ASSERT_EQ(edit->List->EntryCount(), 1) << (log->Messages().empty() ? std::string() : log->Messages().back().Text.toStdString());
    Keep(edit, QStringLiteral("edit"));
    EXPECT_EQ(Faults(edit), "");
    const QFontMetrics fm(edit->List->Font.ToQFont());
    const QStringList p = looks::RowColumnProblems(
        FeatureRowColumns(FeatureRowTexts(edit->List->Row(0).Texts, ufComment, 0, false)), fm);
    EXPECT_TRUE(p.isEmpty()) << p.join('\n').toStdString();

    auto* ep = CreateForm<TEyepieces>(MainWindowExplorerContext());
    ep->Show();
    Keep(ep, QStringLiteral("eyepieces"));
    EXPECT_EQ(Faults(ep), "");
}

// Whether a strip of a list picture shows one colour only: no text runs
// into it.
bool StripClear(const QImage& picture, const QRect& strip) {
    const QRgb first = picture.pixel(strip.topLeft());
    for (int y = strip.top(); y <= strip.bottom(); ++y)
        for (int x = strip.left(); x <= strip.right(); ++x)
            if (picture.pixel(x, y) != first) return false;
    return true;
}

// A user's feature with a name of 80 characters (as many as its box takes,
// of wide letters) in every list that shows it: the features list, the
// rise and set of features and the user's features (the feature search's
// results, beside the explorer, are the explorer's looks tests').
// The name is cut with an ellipsis inside its column (the strip before the
// next column shows no text) and is whole in the row's hint.
TEST_F(FeatureWindowsLooks, LongNamesStayInTheirColumns) {
    QString name = QStringLiteral("My Western Meadow Observing Site by the Old Mill Wall, ");
    while (name.size() < 80) name += QLatin1Char('W');
    ASSERT_EQ(name.size(), 80);
    {
        FeaturesConnection conn(FeaturesConnectionString);
        UserFeatureBoxesRec b{name, "12", "0", "0", "North", "30", "0", "0", "East", "5", "A comment"};
        ASSERT_TRUE(AddUserFeature(conn, b));
    }
    const auto rowStrip = [](const TListView& list, int entry, int left, int right) {
        const int top = (entry - list.ScrollPosition()) * list.RowHeight;
        return QRect(QPoint(left, top + 2), QPoint(right, top + list.RowHeight - 3));
    };
    const auto entryOf = [&name](const TListView& list, int column) {
        for (int e = 0; e < list.EntryCount(); ++e)
            if (list.Grid.Cell(column, e) == name) return e;
        return -1;
    };

    auto* db = CreateForm<TFeaturesDB>(MainWindowExplorerContext());
    db->Display(0);
    Choose(db->cmbDataFiles, kLunarPropertyType);
    int e = -1;
    for (int i = 0; i < db->List->EntryCount() && e < 0; ++i)
        if (db->RowTexts(i).value(flName) == name) e = i;
    ASSERT_GE(e, 0);
    Keep(db, QStringLiteral("featuresdb_longname"));
    EXPECT_TRUE(StripClear(db->List->Picture->Picture(), rowStrip(*db->List, e, 10 + kFeatureRowNameWidth + 1, 189)));
    EXPECT_EQ(db->List->HintOf(e), name);

    auto* rs = CreateForm<TFeatures>(MainWindowExplorerContext());
    rs->Display(0);
    Choose(rs->cmbDataFiles, kLunarPropertyType);
    e = -1;
    for (int i = 0; i < rs->List->EntryCount() && e < 0; ++i)
        if (rs->RowTexts(i).value(rsName) == name) e = i;
    ASSERT_GE(e, 0);
    Keep(rs, QStringLiteral("features_longname"));
    EXPECT_TRUE(StripClear(rs->List->Picture->Picture(), rowStrip(*rs->List, e, 10 + 232 + 1, 249)));
    EXPECT_EQ(rs->List->HintOf(e), name);
    EXPECT_TRUE(RiseSetRowProblems(*rs).isEmpty()) << RiseSetRowProblems(*rs).join('\n').toStdString();

    auto* edit = CreateForm<TFeatureEdit>(MainWindowExplorerContext());
    edit->Show();
    QCoreApplication::processEvents();
    e = entryOf(*edit->List, ufName);
    ASSERT_GE(e, 0);
    Keep(edit, QStringLiteral("edit_longname"));
    EXPECT_TRUE(StripClear(edit->List->Picture->Picture(), rowStrip(*edit->List, e, 10 + kFeatureRowNameWidth + 1, 189)));
    EXPECT_EQ(edit->List->HintOf(e), name);
    // A short name has no hint.
    EXPECT_EQ(db->List->HintOf(0).isEmpty(), !db->List->TextCut(db->RowTexts(0).value(flName), kFeatureRowNameWidth));

    EXPECT_TRUE(log->Messages().empty());
}

}  // namespace
