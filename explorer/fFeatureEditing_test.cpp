// The user's rows: pictures fitted and linked, notes, the user's own
// features from the entry boxes to the database and back, through a
// reopened database and a newer shipped catalogue; a change that fails
// half-way leaves the database as it was.
#include "fFeatureEditing.h"

#include "FeaturesUserCopy.h"
#include "Scramble.h"
#include "Services.h"
#include "fFeatureLists.h"
#include "feature_lists_test_support.h"
#include "orb_features_fixture.h"

#include <QFile>
#include <QImage>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <array>

#include <gtest/gtest.h>

namespace {

// Gives the first column of the first row as an int, or -1 when the query fails or finds no row.
// The -1 keeps a broken query or a missing row apart from a real 0, so a check for "no rows" or
// "flag cleared" cannot pass by accident.
int Count(FeaturesConnection& c, const QString& sql, const QVariantList& values = {}) {
    auto q = c.Run(sql, values);
    return q && q->next() ? q->value(0).toInt() : -1;
}

// As Count, but keeps the value's own type. A failed query or an empty result gives an invalid
// QVariant, which reads as "" or 0, so checks against real texts and numbers still fail on it.
QVariant Value(FeaturesConnection& c, const QString& sql, const QVariantList& values = {}) {
    auto q = c.Run(sql, values);
    return q && q->next() ? q->value(0) : QVariant();
}

// The user's copy made from the shipped fixture, as the program makes it.
class UserDatabase : public ::testing::Test {
protected:
    // Runs before each test, so each one gets its own shipped file and user copy in two separate
    // temporary directories. A fatal failure here makes googletest skip the test body, which may
    // therefore use conn without checking it.
    void SetUp() override {
        ASSERT_TRUE(install.isValid() && data.isValid());
        shipped = install.filePath("FeaturesData.dat");
        ASSERT_TRUE(orbtest::WriteShippedFeatures(shipped));
        const UserFeaturesCopyRec r = PrepareUserFeaturesDatabase(shipped, data.path());
        ASSERT_TRUE(r.Ok) << r.Error.message.toStdString();
        path = r.Path;
        conn = std::make_unique<FeaturesConnection>(path);
    }
    // Closes the connection, installs a newer catalogue, brings the copy up
    // to date and opens it again.
    void NewCatalogue() {
        // The connection is closed before the copy is brought up to date and opened anew
        // afterwards. What the tests read next therefore comes from the file, not from anything
        // the old connection held.
        conn.reset();
        ASSERT_TRUE(QFile::remove(shipped));
        ASSERT_TRUE(orbtest::WriteShippedFeatures(shipped, 2));
        const UserFeaturesCopyRec r = PrepareUserFeaturesDatabase(shipped, data.path());
        // Refreshed must be set, not just Ok: otherwise the "kept through a newer catalogue"
        // checks would pass on a copy that was never touched.
        ASSERT_TRUE(r.Refreshed) << r.Error.message.toStdString();
        conn = std::make_unique<FeaturesConnection>(path);
    }
    // The column name is put into the SQL text because a bound parameter can stand only for a
    // value; name and type are bound. A feature that does not exist gives -1, so it is not
    // mistaken for a cleared flag.
    int Flag(const char* column, const QString& name, const QString& type = "Craters") {
        return Count(*conn, QStringLiteral("SELECT %1 FROM features WHERE name = ? AND featuretype = ?").arg(column),
                     {name, type});
    }
    // Members are destroyed in reverse order, so conn, declared last, closes the database before
    // the temporary directories remove their files. Keep it below them.
    QTemporaryDir install, data;
    QString shipped, path;
    std::unique_ptr<FeaturesConnection> conn;
};

// ---- pictures -----------------------------------------------------------------

TEST(FeaturePictures, FittedToTheArea) {
    // The expected rectangles follow from the default area of 760 x 480. 1520 x 480 is halved to
    // 760 x 240 and gets a top offset of (480 - 240) / 2 = 120. For 761 x 480 the height is 480 *
    // 760 / 761 = 479.4, so 479, and the offset of 0.5 is cut to 0. 1 x 1000 scales to a width of
    // 0.48, which rounds to 0 and is centred at 380. A picture with an empty side gives a null
    // rectangle.
    const struct { int w, h; QRect drawn; } cases[] = {
        {1520, 480, QRect(0, 120, 760, 240)},   // wider: the width fills the area
        {760, 960, QRect(190, 0, 380, 480)},    // taller: the height fills it
        {400, 300, QRect(180, 90, 400, 300)},   // smaller: its own size, centred
        {760, 480, QRect(0, 0, 760, 480)},
        {761, 480, QRect(0, 0, 760, 479)},
        {1520, 481, QRect(0, 120, 760, 240)},   // 240.5 rounds to the even 240
        {1, 1000, QRect(380, 0, 0, 480)},
        {0, 100, QRect()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitFeaturePicture(QSize(c.w, c.h)), c.drawn) << c.w << " x " << c.h;
}

TEST(FeaturePictures, LoadedWithinTheLimits) {
    QTemporaryDir dir;
    const QString good = dir.filePath("crater.jpg");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    // Saved as JPEG, which is lossy, so only the size is compared after loading and not the
    // pixels.
    ASSERT_TRUE(picture.save(good, "JPG"));
    // The same string takes the reason of each load in turn. Every check below looks for a
    // different text, so a reason left over from the previous load would not satisfy it.
    QString why;
    EXPECT_EQ(LoadFeaturePicture(good, &why).size(), QSize(64, 48));

    EXPECT_TRUE(LoadFeaturePicture(dir.filePath("missing.jpg"), &why).isNull());
    EXPECT_TRUE(why.contains("not found"));

    // The name ends in .jpg but the content is plain text: the load has to fail on what the file
    // holds, and the reason has to name the file.
    const QString text = dir.filePath("notes.jpg");
    {
        // The inner block closes the file, and so writes out its buffer, before the loader opens
        // it.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all");
    }
    EXPECT_TRUE(LoadFeaturePicture(text, &why).isNull());
    EXPECT_TRUE(why.contains(text));

    // A file beyond the size limit is refused before it is read.
    const QString huge = dir.filePath("huge.jpg");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte over the limit: 64 * 1024 * 1024 + 1 = 67108865.
        ASSERT_TRUE(f.resize(kMaxFeaturePictureBytes + 1));  // sparse: nothing is written
    }
    EXPECT_TRUE(LoadFeaturePicture(huge, &why).isNull());
    EXPECT_TRUE(why.contains("too large"));
}

TEST_F(UserDatabase, PictureLinksAndTheirFlag) {
    // The apostrophe and the blanks are there on purpose: a path pasted into the SQL text would
    // end its literal at O', so this passes only when the path is handled as a value.
    const QString file = "/home/me/Pictures/O'Neill's shot.jpg";
    EXPECT_EQ(LinkFeatureImage(*conn, "Craters", "Copernicus", file), TWriteOutcome::Written);
    EXPECT_EQ(Flag("images", "Copernicus"), 1);
    // Linked once only.
    EXPECT_EQ(LinkFeatureImage(*conn, "Craters", "Copernicus", file), TWriteOutcome::Refused);
    // The second link gives the feature two paths, which shows the order they are stored in and,
    // further down, that removing one of two links keeps the flag.
    EXPECT_EQ(LinkFeatureImage(*conn, "Craters", "Copernicus", "/p/second.jpg"), TWriteOutcome::Written);
    EXPECT_EQ(FeatureImagePaths(*conn, "Craters", "Copernicus").value(), (QStringList{file, "/p/second.jpg"}));
    // Another feature links the same file.
    EXPECT_EQ(LinkFeatureImage(*conn, "Craters", "Tycho", file), TWriteOutcome::Written);

    // Removing Copernicus's link leaves Tycho's.
    EXPECT_EQ(UnlinkFeatureImage(*conn, "Craters", "Copernicus", file), TWriteOutcome::Written);
    EXPECT_EQ(FeatureImagePaths(*conn, "Craters", "Copernicus").value(), QStringList{"/p/second.jpg"});
    EXPECT_EQ(FeatureImagePaths(*conn, "Craters", "Tycho").value(), QStringList{file});
    // Still 1, because /p/second.jpg is linked. The flag follows from the links that are left, and
    // it goes to 0 only when the last one is removed.
    EXPECT_EQ(Flag("images", "Copernicus"), 1);
    EXPECT_EQ(UnlinkFeatureImage(*conn, "Craters", "Copernicus", "/p/second.jpg"), TWriteOutcome::Written);
    EXPECT_EQ(Flag("images", "Copernicus"), 0);
    EXPECT_EQ(Flag("images", "Tycho"), 1);
    // The feature exists but this link is gone already, which counts as NotFound, not as a write
    // that changed nothing.
    EXPECT_EQ(UnlinkFeatureImage(*conn, "Craters", "Copernicus", file), TWriteOutcome::NotFound);

    // Kept through a reopened database and a newer catalogue.
    NewCatalogue();
    EXPECT_EQ(FeatureImagePaths(*conn, "Craters", "Tycho").value(), QStringList{file});
    // The flag is a column of the features table, which also holds the shipped catalogue's rows.
    // The refresh therefore has to carry it over along with the link, or the two would disagree.
    EXPECT_EQ(Flag("images", "Tycho"), 1);
    EXPECT_EQ(Flag("images", "Copernicus"), 0);
}

// ---- notes ----------------------------------------------------------------------

TEST_F(UserDatabase, NotesKeepOneRowPerFeature) {
    // A feature without notes still gives a record, with empty Notes and Stored 0. An empty
    // optional is a failure, and value() would throw on it.
    auto notes = ReadFeatureNotes(*conn, "Craters", "Copernicus").value();
    EXPECT_EQ(notes.Comment, "Nicolaus; Polish astronomer (1473-1543).");
    EXPECT_EQ(notes.Notes, "");
    EXPECT_EQ(notes.Stored, 0);

    ASSERT_EQ(SaveFeatureNotes(*conn, "Craters", "Copernicus", "Central peaks sharp.\nTerraces: 3", 2460000.5),
              TWriteOutcome::Written);
    EXPECT_EQ(Flag("notes", "Copernicus"), 1);
    EXPECT_EQ(Count(*conn, "SELECT COUNT(*) FROM usernotes"), 1);
    // Stored scrambled, read back plain, followed by an empty line.
    EXPECT_NE(Value(*conn, "SELECT notes FROM usernotes").toString(), "Central peaks sharp.\nTerraces: 3");
    notes = ReadFeatureNotes(*conn, "Craters", "Copernicus").value();
    EXPECT_EQ(notes.Notes, "Central peaks sharp.\nTerraces: 3\n");
    // Saving what was shown does not add a line each time.
    ASSERT_EQ(SaveFeatureNotes(*conn, "Craters", "Copernicus", notes.Notes, 2460001.5), TWriteOutcome::Written);
    EXPECT_EQ(ReadFeatureNotes(*conn, "Craters", "Copernicus").value().Notes, notes.Notes);

    // Notes stored earlier in several rows: newest first, then one row.
    ASSERT_TRUE(conn->Exec("INSERT INTO usernotes (JD, title, notes, featurename, featuretype) VALUES (?, 't', ?, 'Tycho', 'Craters')",
                           {2450000.5, ScrambleText("older", 10)}));
    ASSERT_TRUE(conn->Exec("INSERT INTO usernotes (JD, title, notes, featurename, featuretype) VALUES (?, 't', ?, 'Tycho', 'Craters')",
                           {2450001.5, ScrambleText("newer", 10)}));
    notes = ReadFeatureNotes(*conn, "Craters", "Tycho").value();
    // Two line breaks stand between the notes and one after the last, so an empty line separates
    // them when shown.
    EXPECT_EQ(notes.Notes, "newer\n\nolder\n");
    EXPECT_EQ(notes.Stored, 2);
    // Saving the combined text turns both notes into one row. The empty line between them is
    // inside the text now and is kept, since only the end is trimmed, so the notes read the same
    // as before.
    ASSERT_EQ(SaveFeatureNotes(*conn, "Craters", "Tycho", notes.Notes, 2460002.5), TWriteOutcome::Written);
    EXPECT_EQ(Count(*conn, "SELECT COUNT(*) FROM usernotes WHERE featurename = 'Tycho'"), 1);
    EXPECT_EQ(ReadFeatureNotes(*conn, "Craters", "Tycho").value().Notes, "newer\n\nolder\n");

    // Emptied notes are removed and the flag cleared.
    ASSERT_EQ(SaveFeatureNotes(*conn, "Craters", "Tycho", " \n \n", 2460003.5), TWriteOutcome::Written);
    EXPECT_EQ(Count(*conn, "SELECT COUNT(*) FROM usernotes WHERE featurename = 'Tycho'"), 0);
    EXPECT_EQ(Flag("notes", "Tycho"), 0);

    // A damaged stored note is told apart.
    ASSERT_TRUE(conn->Exec("INSERT INTO usernotes (JD, title, notes, featurename, featuretype) VALUES (1, 't', 'XyZ!!', 'Tycho', 'Craters')"));
    // A note that cannot be descrambled does not make the read fail: the record comes back with
    // Unreadable set and the marker in the note's place.
    notes = ReadFeatureNotes(*conn, "Craters", "Tycho").value();
    EXPECT_TRUE(notes.Unreadable);
    EXPECT_EQ(notes.Notes, kScrambleErrorMarker + "\n");

    // Kept through a reopened database and a newer catalogue.
    NewCatalogue();
    EXPECT_EQ(ReadFeatureNotes(*conn, "Craters", "Copernicus").value().Notes, "Central peaks sharp.\nTerraces: 3\n");
    EXPECT_EQ(Flag("notes", "Copernicus"), 1);
}

// The longest English case is September: "[" 1, time 8, two blanks, "30 " 3, month 9, blank 1,
// year 4, "] " 2, which makes exactly 30 characters. Two-digit hours, minutes, seconds and day
// keep every other part at its full width.
TEST(FeatureNotesStamp, FitsThirtyCharactersInEveryMonth) {
    for (int month = 1; month <= 12; ++month) {
        DateTimeRec now{};
        // Day 30 is used for February as well: the stamp writes the fields as they are given and
        // does not check the date.
        now.Day = 30;
        now.Month = static_cast<std::uint16_t>(month);
        now.Year = 2025;
        now.Hour = 23;
        now.Minute = 59;
        now.Second = 59;
        const QString stamp = NotesDateStamp(now);
        EXPECT_LE(stamp.size(), 30) << month;
        EXPECT_TRUE(stamp.startsWith("[23:59:59  30 ")) << stamp.toStdString();
    }
    DateTimeRec now{};
    now.Day = 30;
    now.Month = 9;
    now.Year = 2025;
    now.Hour = 23;
    now.Minute = 59;
    now.Second = 59;
    EXPECT_EQ(NotesDateStamp(now), "[23:59:59  30 September 2025] ");
}

// Month names longer than English ones (the long genitive names of the
// Unicode CLDR for Polish and Greek): the stamp keeps its year and closing
// bracket.
TEST(FeatureNotesStamp, WholeWithLongMonthNames) {
    // The month names are shared by the whole program, so a copy is taken as strings before the
    // first change. It serves as the base of each case and to put the names back at the end.
    std::array<std::string, 12> english;
    for (int i = 0; i < 12; ++i) english[static_cast<std::size_t>(i)] = std::string(MonthNames[i]);
    const struct { int month; const char* name; const char* stamp; } cases[] = {
        {10, "pa\u017Adziernika", "[23:59:59  30 pa\u017Adziernika 2025] "},
        {9, "\u03A3\u03B5\u03C0\u03C4\u03B5\u03BC\u03B2\u03C1\u03AF\u03BF\u03C5",
         "[23:59:59  30 \u03A3\u03B5\u03C0\u03C4\u03B5\u03BC\u03B2\u03C1\u03AF\u03BF\u03C5 2025] "},
        {11, "Novemberrrrrrrrrrrrrrrrrrrrrrrrrr", "[23:59:59  30 Novemberrrrrrrrrrrrrrrrrrrrrrrrrr 2025] "},
    };
    for (const auto& c : cases) {
        // Each case starts again from the saved names, so just one month differs at a time. Months
        // count from 1 and the array from 0: month 10 goes to index 9.
        std::array<std::string, 12> names = english;
        names[static_cast<std::size_t>(c.month - 1)] = c.name;
        SetLongMonthNames(names);
        DateTimeRec now{};
        now.Day = 30;
        now.Month = static_cast<std::uint16_t>(c.month);
        now.Year = 2025;
        now.Hour = 23;
        now.Minute = 59;
        now.Second = 59;
        EXPECT_EQ(NotesDateStamp(now), QString::fromUtf8(c.stamp)) << c.name;
    }
    // Puts the names back for the tests that run later. The loop uses EXPECT, which lets the test
    // go on after a mismatch; an ASSERT there could return early and leave the changed names in
    // place.
    SetLongMonthNames(english);
}

// ---- the user's own features --------------------------------------------------

UserFeatureBoxesRec Boxes(const char* name, const char* lat, const char* ns, const char* lon, const char* ew,
                          const char* diameter = "5", const char* comment = "") {
    // Splits at every single blank and keeps empty parts, so blanks can describe empty boxes: "  "
    // gives three empty ones, "10  " gives degrees only, and " 00 00" leaves just the degrees
    // empty. value() gives "" for a part that is not there.
    const QStringList la = QString::fromLatin1(lat).split(' '), lo = QString::fromLatin1(lon).split(' ');
    return {QString::fromUtf8(name), la.value(0), la.value(1), la.value(2), QString::fromLatin1(ns),
            lo.value(0), lo.value(1), lo.value(2), QString::fromLatin1(ew), QString::fromLatin1(diameter),
            QString::fromUtf8(comment)};
}

TEST(UserFeatureChecks, EachBoxInTurn) {
    const QString missing = "Orbelline Pro Error - Missing ";
    struct Case { UserFeatureBoxesRec boxes; std::optional<TUserFeatureBox> box; const char* message; QString caption; };
    // Several cases leave more than one box wrong, so they also fix the order of the checks: the
    // first failing box of the form is the one named. "90 59 00" passes each box's own range but
    // adds up to about 90.98 degrees, and "180 00 01" is one second too far; both name the degrees
    // box. Exactly 90 and 180 pass, and so does a diameter of 0. A box of nullopt means that all
    // checks pass.
    const Case cases[] = {
        // Every box empty: the first box of the form, the name.
        {Boxes("", "  ", "North", "  ", "West", ""), TUserFeatureBox::Name,
         "Please enter a name for the feature.", missing + "Feature Name"},
        {Boxes("x", "  ", "North", "  ", "West", ""), TUserFeatureBox::LatDeg,
         "Please enter Latitude Degrees for the feature.", missing + "Latitude Degrees"},
        {Boxes("x", "10  ", "North", "  ", "West", ""), TUserFeatureBox::LatMin,
         "Please enter Latitude Minutes for the feature.", missing + "Latitude Minutes"},
        {Boxes("x", "10 00 00", "North", " 00 00", "West"), TUserFeatureBox::LongDeg,
         "Please enter Longitude Degrees for the feature).", missing + "Longitude Degrees"},
        {Boxes("x", "10 00 00", "North", "20 00 00", "West", ""), TUserFeatureBox::Diameter,
         "Please enter a diameter for the feature (this can be 0 [zero]).", missing + "Diameter"},
        {Boxes("  ", "10 00 00", "North", "20 00 00", "West"), TUserFeatureBox::Name,
         "Please enter a name for the feature.", missing + "Feature Name"},
        {Boxes("x", "1x 00 00", "North", "20 00 00", "West"), TUserFeatureBox::LatDeg,
         "'1x' is not a valid whole number.", ApplicationTitle()},
        {Boxes("x", "91 00 00", "North", "20 00 00", "West"), TUserFeatureBox::LatDeg,
         "Degrees must be between 0 and 90!", "Orbelline Pro Warning: Invalid Latitude"},
        {Boxes("x", "10 00 00", "North", "181 00 00", "West"), TUserFeatureBox::LongDeg,
         "Degrees must be between 0 and 180!", "Orbelline Pro Warning: Invalid Longitude"},
        {Boxes("x", "10 60 00", "North", "20 00 00", "West"), TUserFeatureBox::LatMin,
         "Minutes must be between 0 and 59!", "Orbelline Pro Warning: Invalid Minutes"},
        {Boxes("x", "10 00 00", "North", "20 00 75", "West"), TUserFeatureBox::LongSec,
         "Seconds must be between 0 and 59!", "Orbelline Pro Warning: Invalid Seconds"},
        {Boxes("x", "90 59 00", "North", "20 00 00", "West"), TUserFeatureBox::LatDeg,
         "The latitude cannot be more than 90 degrees.", "Orbelline Pro Warning: Invalid Latitude"},
        {Boxes("x", "10 00 00", "North", "180 00 01", "East"), TUserFeatureBox::LongDeg,
         "The longitude cannot be more than 180 degrees.", "Orbelline Pro Warning: Invalid Longitude"},
        {Boxes("x", "90 00 00", "South", "180 00 00", "West", "0"), std::nullopt, "", ""},
        {Boxes("x", "0 0 0", "North", "0 0 0", "East", "999"), std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        const auto p = CheckUserFeatureBoxes(c.boxes);
        // Compares first whether there is a problem at all, so that neither optional is read when
        // it is empty.
        ASSERT_EQ(p.has_value(), c.box.has_value()) << c.message;
        if (!p) continue;
        EXPECT_EQ(p->Box, *c.box) << c.message;
        EXPECT_EQ(p->Message, QString::fromLatin1(c.message));
        EXPECT_EQ(p->Caption, c.caption);
    }
    // The "\r\n" counts as one line break and becomes one blank, not two. The blanks and the break
    // around the text go away entirely.
    EXPECT_EQ(EncodeCommentText("  On the rim,\r\nnear the\nbig crater.  \n"), "On the rim, near the big crater.");
}

TEST_F(UserDatabase, TheLifeOfAUserFeature) {
    // Added: its id comes from the insert.
    const auto boxes = Boxes("Pat's Hill", "12 30 00", "South", "020 15 30", "West", "5", "Low hill\nwith a pit");
    // Starts as Failed so that Written can only come from the call itself.
    TWriteOutcome outcome = TWriteOutcome::Failed;
    const auto id = AddUserFeature(*conn, boxes, &outcome);
    ASSERT_TRUE(id.has_value()) << conn->lastError().message.toStdString();
    EXPECT_EQ(outcome, TWriteOutcome::Written);
    // 12 degrees 30 minutes is 12 + 30 / 60 = 12.5, and South makes it negative. The cast to
    // qint64 picks a QVariant constructor; std::int64_t is long on some platforms, for which the
    // choice would be ambiguous.
    EXPECT_DOUBLE_EQ(Value(*conn, "SELECT latitude FROM features WHERE id = ?", {qint64(*id)}).toDouble(), -12.5);
    // 20 degrees 15 minutes 30 seconds is about 20.2583, negative for West. That has no exact
    // binary form, hence the small tolerance.
    EXPECT_NEAR(Value(*conn, "SELECT longitude FROM features WHERE id = ?", {qint64(*id)}).toDouble(),
                -(20 + 15 / 60.0 + 30 / 3600.0), 1e-12);
    EXPECT_NE(Value(*conn, "SELECT comment FROM features WHERE id = ?", {qint64(*id)}).toString(), "Low hill with a pit");

    std::vector<QStringList> rows;
    ASSERT_TRUE(ReadUserFeatures(*conn, rows));
    ASSERT_EQ(rows.size(), 1u);
    // In the order of UserFeatureColumn. Leading zeros come back as typed ("00", "020"),
    // directions are cut to one letter, and the line break in the comment is a blank.
    const QStringList expected = {"Pat's Hill", "12", "30", "00", "S", "020", "15", "30", "W", "5",
                                  "Lunar Property", "21", QString::number(*id), "Low hill with a pit"};
    EXPECT_EQ(rows[0], expected);
    // A row built from the boxes has to equal the row read back from the database, or the list
    // would show different texts before and after a reload.
    EXPECT_EQ(UserFeatureRowTexts(boxes, *id), expected);
    // The user's own features appear under their type like any other.
    std::vector<QStringList> listed;
    ASSERT_TRUE(orbtest::ReadWholeFeatureList(*conn, "Lunar Property", false, listed));
    EXPECT_EQ(listed.size(), 1u);

    // A second feature of the same name would share its pictures and notes.
    EXPECT_FALSE(AddUserFeature(*conn, boxes, &outcome).has_value());
    EXPECT_EQ(outcome, TWriteOutcome::Refused);

    // Pictures and notes follow a renamed feature.
    ASSERT_EQ(LinkFeatureImage(*conn, "Lunar Property", "Pat's Hill", "/p/hill.jpg"), TWriteOutcome::Written);
    ASSERT_EQ(SaveFeatureNotes(*conn, "Lunar Property", "Pat's Hill", "Seen at dawn", 2460000.5), TWriteOutcome::Written);
    // The new boxes change the name and both directions at once, so the update has to turn the
    // stored signs as well as move what hangs on the name.
    const auto renamed = Boxes("Pat's Knoll", "12 30 00", "North", "020 15 30", "East", "6");
    ASSERT_EQ(UpdateUserFeature(*conn, *id, renamed), TWriteOutcome::Written);
    EXPECT_DOUBLE_EQ(Value(*conn, "SELECT latitude FROM features WHERE id = ?", {qint64(*id)}).toDouble(), 12.5);
    // Picture links and notes are found by feature type and name, not by id. A rename that changed
    // only the features row would leave them behind under the old name.
    EXPECT_EQ(FeatureImagePaths(*conn, "Lunar Property", "Pat's Knoll").value(), QStringList{"/p/hill.jpg"});
    EXPECT_EQ(ReadFeatureNotes(*conn, "Lunar Property", "Pat's Knoll").value().Notes, "Seen at dawn\n");
    EXPECT_EQ(Flag("images", "Pat's Knoll", "Lunar Property"), 1);

    // Catalogue rows are never changed or deleted here.
    const qint64 copernicus = Value(*conn, "SELECT id FROM features WHERE name = 'Copernicus'").toLongLong();
    EXPECT_EQ(UpdateUserFeature(*conn, copernicus, renamed), TWriteOutcome::NotFound);
    EXPECT_EQ(DeleteUserFeature(*conn, copernicus), TWriteOutcome::NotFound);
    // The boxes in renamed would have stored 12.5, so the shipped latitude shows that the row was
    // left as it was.
    EXPECT_EQ(Count(*conn, "SELECT COUNT(*) FROM features WHERE name = 'Copernicus' AND latitude = 9.6209"), 1);
    EXPECT_EQ(UpdateUserFeature(*conn, 0, renamed), TWriteOutcome::NotFound);

    // Survives a reopened database and a newer catalogue, under its id.
    NewCatalogue();
    EXPECT_EQ(Value(*conn, "SELECT name FROM features WHERE id = ?", {qint64(*id)}).toString(), "Pat's Knoll");
    EXPECT_EQ(FeatureImagePaths(*conn, "Lunar Property", "Pat's Knoll").value(), QStringList{"/p/hill.jpg"});

    // Deleted with its pictures and notes; others' stay.
    ASSERT_EQ(LinkFeatureImage(*conn, "Craters", "Tycho", "/p/hill.jpg"), TWriteOutcome::Written);
    ASSERT_EQ(DeleteUserFeature(*conn, *id), TWriteOutcome::Written);
    // 21 is the type index that the list row of a "Lunar Property" feature shows above.
    EXPECT_EQ(Count(*conn, "SELECT COUNT(*) FROM features WHERE featuretypeidx = 21"), 0);
    EXPECT_EQ(Count(*conn, "SELECT COUNT(*) FROM images WHERE featuretype = 'Lunar Property'"), 0);
    EXPECT_EQ(Count(*conn, "SELECT COUNT(*) FROM usernotes WHERE featuretype = 'Lunar Property'"), 0);
    EXPECT_EQ(FeatureImagePaths(*conn, "Craters", "Tycho").value(), QStringList{"/p/hill.jpg"});
    EXPECT_EQ(DeleteUserFeature(*conn, *id), TWriteOutcome::NotFound);
    EXPECT_EQ(UpdateUserFeature(*conn, *id, renamed), TWriteOutcome::NotFound);
}

// ---- a change that fails half-way ---------------------------------------------

TEST_F(UserDatabase, AChangeThatFailsHalfWayLeavesTheDatabaseAsItWas) {
    const auto id = AddUserFeature(*conn, Boxes("Mine", "1 0 0", "North", "2 0 0", "East"));
    ASSERT_TRUE(id);
    ASSERT_EQ(LinkFeatureImage(*conn, "Lunar Property", "Mine", "/p/mine.jpg"), TWriteOutcome::Written);
    ASSERT_EQ(SaveFeatureNotes(*conn, "Lunar Property", "Mine", "first", 1.0), TWriteOutcome::Written);
    // Takes every column of every row in the three tables a change can touch, so that a single
    // altered flag, note or link shows up in the comparison. Ordering by rowid keeps two snapshots
    // of the same data equal.
    const auto snapshot = [&] {
        QStringList s;
        for (const char* table : {"features", "images", "usernotes"}) {
            auto q = conn->Run(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QString::fromLatin1(table)));
            while (q && q->next()) {
                QStringList row;
                for (int i = 0; i < q->record().count(); ++i) row << q->value(i).toString();
                s << row.join('|');
            }
        }
        return s;
    };
    const QStringList before = snapshot();
    // The disk "fills up" at the last statement of each change.
    ASSERT_TRUE(conn->Exec("CREATE TRIGGER full_features BEFORE UPDATE ON features BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    // Deleting a feature does not update its row but removes it, so it needs a trigger of its own.
    ASSERT_TRUE(conn->Exec("CREATE TRIGGER full_delete BEFORE DELETE ON features BEGIN SELECT RAISE(ABORT, 'disk full'); END"));

    EXPECT_EQ(LinkFeatureImage(*conn, "Lunar Property", "Mine", "/p/other.jpg"), TWriteOutcome::Failed);
    // The error has to outlive the rollback: a caller asks for lastError() after the function has
    // returned.
    EXPECT_TRUE(conn->lastError().message.contains("disk full")) << conn->lastError().message.toStdString();
    EXPECT_EQ(UnlinkFeatureImage(*conn, "Lunar Property", "Mine", "/p/mine.jpg"), TWriteOutcome::Failed);
    EXPECT_EQ(SaveFeatureNotes(*conn, "Lunar Property", "Mine", "second", 2.0), TWriteOutcome::Failed);
    // A new name, so the links and notes that would move to it have to be back under the old one
    // as well.
    EXPECT_EQ(UpdateUserFeature(*conn, *id, Boxes("Yours", "1 0 0", "North", "2 0 0", "East")), TWriteOutcome::Failed);
    EXPECT_EQ(DeleteUserFeature(*conn, *id), TWriteOutcome::Failed);
    EXPECT_EQ(snapshot(), before);

    // A connection that goes away in the middle of a change (the program
    // ended) leaves nothing of it either.
    ASSERT_TRUE(conn->Exec("DROP TRIGGER full_features"));
    ASSERT_TRUE(conn->Exec("DROP TRIGGER full_delete"));
    {
        FeaturesConnection other(path);
        // Takes the write lock at once. This works only when the failed changes above left no
        // transaction open on conn, which would still hold that lock.
        ASSERT_TRUE(other.Exec("BEGIN IMMEDIATE"));
        ASSERT_TRUE(other.Exec("DELETE FROM images"));
        ASSERT_TRUE(other.Exec("DELETE FROM usernotes"));
    }
    // The other connection was closed at the end of the block without a COMMIT, and SQLite rolls
    // back an open transaction on closing. Both emptied tables have to be full again when read
    // through conn.
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
