#include "DatabasePages.h"

#include "Database.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <set>

// Values printed readably when a comparison fails.
void PrintTo(const PageValueRec& v, std::ostream* os) {
    switch (v.kind) {
        case PageValueRec::Kind::Null: *os << "NULL"; break;
        case PageValueRec::Kind::Integer: *os << v.integer; break;
        case PageValueRec::Kind::Real: *os << v.real << "(real)"; break;
        case PageValueRec::Kind::Text: *os << '"' << v.bytes << '"'; break;
        case PageValueRec::Kind::Blob: *os << "blob of " << v.bytes.size(); break;
    }
}

namespace {

// SQLite's own examples of declared types and the affinity each gets
// ("Datatypes In SQLite", section 3.1.1, and the notes below its table).
TEST(DatabasePages, DeclaredTypesGetSqlitesAffinities) {
    struct Case {
        const char* declared;
        ColumnAffinity affinity;
    };
    const Case cases[] = {
        {"INT", ColumnAffinity::Integer},
        {"INTEGER", ColumnAffinity::Integer},
        {"TINYINT", ColumnAffinity::Integer},
        {"SMALLINT", ColumnAffinity::Integer},
        {"MEDIUMINT", ColumnAffinity::Integer},
        {"BIGINT", ColumnAffinity::Integer},
        {"UNSIGNED BIG INT", ColumnAffinity::Integer},
        {"INT2", ColumnAffinity::Integer},
        {"INT8", ColumnAffinity::Integer},
        {"CHARACTER(20)", ColumnAffinity::Text},
        {"VARCHAR(255)", ColumnAffinity::Text},
        {"VARYING CHARACTER(255)", ColumnAffinity::Text},
        {"NCHAR(55)", ColumnAffinity::Text},
        {"NATIVE CHARACTER(70)", ColumnAffinity::Text},
        {"NVARCHAR(100)", ColumnAffinity::Text},
        {"TEXT", ColumnAffinity::Text},
        {"CLOB", ColumnAffinity::Text},
        {"BLOB", ColumnAffinity::Blob},
        {"", ColumnAffinity::Blob},
        {"REAL", ColumnAffinity::Real},
        {"DOUBLE", ColumnAffinity::Real},
        {"DOUBLE PRECISION", ColumnAffinity::Real},
        {"FLOAT", ColumnAffinity::Real},
        {"NUMERIC", ColumnAffinity::Numeric},
        {"DECIMAL(10,5)", ColumnAffinity::Numeric},
        {"BOOLEAN", ColumnAffinity::Numeric},
        {"DATE", ColumnAffinity::Numeric},
        {"DATETIME", ColumnAffinity::Numeric},
        {"FLOATING POINT", ColumnAffinity::Integer},  // "INT" in "POINT" comes first
        {"STRING", ColumnAffinity::Numeric},
        {"charint", ColumnAffinity::Integer},  // letter case does not count
    };
    for (const Case& c : cases) EXPECT_EQ(AffinityOfDeclaredType(c.declared), c.affinity) << c.declared;
}

// ---- a small database written by SQLite ----------------------------------------------

// Pages of 512 bytes holding two rows each, so that 150 rows give a tree
// of three levels.
constexpr int kPageSize = 512;
constexpr int kRows = 150;

// The tag that marks row n: in its name, and all through its note when the
// note is long, so that every page holding any part of the row holds it.
std::string Tag(int n) {
    char s[16];
    std::snprintf(s, sizeof s, "<r%04d>", n);
    return s;
}

const std::vector<PageTableRec>& Shapes() {
    static const std::vector<PageTableRec> shapes = {
        {"things",
         {{"id", ColumnAffinity::Integer, false, true},
          {"name", ColumnAffinity::Text, true, false},
          {"size", ColumnAffinity::Real, false, false},
          {"count", ColumnAffinity::Integer, false, false},
          {"note", ColumnAffinity::Text, false, false},
          {"data", ColumnAffinity::Blob, false, false}}},
        {"pairs", {{"a", ColumnAffinity::Integer, false, false}, {"b", ColumnAffinity::Text, false, false}}},
        {"sqlite_sequence", {{"name", ColumnAffinity::Blob, false, false}, {"seq", ColumnAffinity::Blob, false, false}}},
    };
    return shapes;
}

// One row as the test expects it back: the page reader's values.
using Expected = std::map<std::int64_t, std::vector<PageValueRec>>;

PageValueRec Int(std::int64_t v) { return {PageValueRec::Kind::Integer, v, 0.0, {}}; }
PageValueRec Real(double v) { return {PageValueRec::Kind::Real, 0, v, {}}; }
PageValueRec Text(const std::string& s) { return {PageValueRec::Kind::Text, 0, 0.0, s}; }
PageValueRec Blob(const std::string& s) { return {PageValueRec::Kind::Blob, 0, 0.0, s}; }
PageValueRec Null() { return {}; }

QVariant Value(FeaturesConnection& c, const QString& sql) {
    auto q = c.Run(sql);
    return q && q->next() ? q->value(0) : QVariant();
}

// Writes the database and gives the rows of `things` as SQLite reads them
// back (row ids, storage classes and bytes from typeof(), quote() and hex()).
class SmallDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("small.db");
        FeaturesConnection c(path);
        ASSERT_TRUE(c.Exec(QStringLiteral("PRAGMA page_size = %1").arg(kPageSize)));
        ASSERT_TRUE(c.Exec("CREATE TABLE things (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, size REAL,"
                           " count INTEGER, note TEXT, data BLOB)"));
        ASSERT_TRUE(c.Exec("CREATE TABLE pairs (a INTEGER, b TEXT)"));
        ASSERT_TRUE(c.Exec("CREATE INDEX things_name ON things (name)"));
        ASSERT_TRUE(c.Exec("BEGIN"));
        for (int n = 0; n < kRows; ++n) {
            const QString tag = QString::fromStdString(Tag(n));
            // Every tenth row's note runs over two or three overflow pages.
            const QString note = n % 10 == 3 ? tag.repeated(150 + n % 7) : tag + QStringLiteral(" note") + QString(180, u'.');
            // Integers of every stored size, negative ones, reals, NULLs and blobs.
            const qint64 count = n % 5 == 0 ? qint64(-n) * 1000003LL * (n % 3 ? 1 : 1000000LL) : n % 4 == 1 ? 0 : n;
            const QVariant size = n % 6 == 0 ? QVariant() : QVariant(n * 0.25 - 7);
            const QVariant data = n % 8 == 0 ? QVariant(QByteArray("\x00\x01\xff", 3)) : QVariant();
            ASSERT_TRUE(c.Exec("INSERT INTO things (name, size, count, note, data) VALUES (?, ?, ?, ?, ?)",
                               {tag + QStringLiteral(" thing"), size, count, note, data}))
                << c.lastError().message.toStdString();
        }
        for (int n = 0; n < 20; ++n)
            ASSERT_TRUE(c.Exec("INSERT INTO pairs (a, b) VALUES (?, ?)", {n, QStringLiteral("pair %1").arg(n)}));
        ASSERT_TRUE(c.Exec("COMMIT"));
        expected = Rows(c);
        ASSERT_EQ(expected.size(), std::size_t(kRows));
        auto pages = c.Run("SELECT pageno, pagetype, name FROM dbstat ORDER BY pageno");
        ASSERT_TRUE(pages);
        while (pages->next()) {
            const int page = pages->value(0).toInt();
            owners[page] = pages->value(2).toString().toStdString();
            if (owners[page] == "things") pageTypes[page] = pages->value(1).toString().toStdString();
        }
    }

    // The rows of `things` as SQLite reads them (storage classes and bytes
    // from typeof(), quote() and hex()).
    static Expected Rows(FeaturesConnection& c) {
        Expected out;
        auto q = c.Run("SELECT id, typeof(size), size, typeof(count), count, note, hex(data), name, note IS NULL FROM things");
        while (q && q->next()) {
            std::vector<PageValueRec> row;
            const std::int64_t id = q->value(0).toLongLong();
            row.push_back(Int(id));
            row.push_back(Text(q->value(7).toString().toStdString()));
            row.push_back(q->value(1).toString() == "null" ? Null()
                          : q->value(1).toString() == "real" ? Real(q->value(2).toDouble())
                                                             : Int(q->value(2).toLongLong()));
            row.push_back(q->value(3).toString() == "null" ? Null() : Int(q->value(4).toLongLong()));
            row.push_back(q->value(8).toBool() ? Null() : Text(q->value(5).toString().toStdString()));
            row.push_back(q->value(6).toString().isEmpty()
                              ? Null()
                              : Blob(QByteArray::fromHex(q->value(6).toString().toLatin1()).toStdString()));
            out[id] = row;
        }
        return out;
    }

    QByteArray Bytes() const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static PageScanRec Read(const QByteArray& bytes) {
        return ReadTablesFromPages(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())), Shapes());
    }

    // The rows of `things` that none of these pages holds any part of.
    Expected Outside(const QByteArray& bytes, const std::set<int>& pages) const {
        Expected out;
        for (const auto& [id, row] : expected) {
            const std::string tag = Tag(int(id - 1));
            bool on = false;
            for (const int p : pages)
                on = on || bytes.mid(qsizetype(p - 1) * kPageSize, kPageSize).contains(tag.c_str());
            if (!on) out.emplace(id, row);
        }
        return out;
    }

    // The rows got are exactly those wanted: none missing, none more, each
    // with its values.
    static void ExpectRows(const PageTableRowsRec& got, const Expected& want) {
        std::vector<std::int64_t> extra, wrong, missing;
        std::set<std::int64_t> gotIds;
        for (const PageRowRec& r : got.rows) {
            gotIds.insert(r.rowId);
            const auto w = want.find(r.rowId);
            if (w == want.end()) extra.push_back(r.rowId);
            else if (r.values != w->second) wrong.push_back(r.rowId);
        }
        for (const auto& [id, row] : want)
            if (!gotIds.count(id)) missing.push_back(id);
        EXPECT_TRUE(extra.empty()) << "rows that should not be there: " << testing::PrintToString(extra);
        EXPECT_TRUE(wrong.empty()) << "rows with other values: " << testing::PrintToString(wrong);
        EXPECT_TRUE(missing.empty()) << "rows missing: " << testing::PrintToString(missing);
        EXPECT_EQ(got.rows.size(), gotIds.size()) << "a row id given twice";
    }

    QTemporaryDir dir;
    QString path;
    Expected expected;
    std::map<int, std::string> pageTypes;  // the pages of `things` by SQLite's dbstat
    std::map<int, std::string> owners;     // every page's table or index, or SQLite's name for its use
};

TEST_F(SmallDatabase, AnIntactFileReadsWholeAsSqliteReadsIt) {
    // The fixture is what it should be: a tree of three levels with overflow pages.
    std::map<std::string, int> kinds;
    for (const auto& [page, type] : pageTypes) ++kinds[type];
    ASSERT_GE(kinds["internal"], 3);
    ASSERT_GE(kinds["leaf"], 70);
    ASSERT_GE(kinds["overflow"], 30);

    const PageScanRec scan = Read(Bytes());
    ASSERT_EQ(scan.tables.size(), 3u);
    EXPECT_EQ(scan.encoding, PageTextEncoding::Utf8);
    EXPECT_TRUE(scan.tables[0].complete);
    ExpectRows(scan.tables[0], expected);
    EXPECT_TRUE(scan.tables[1].complete);
    ASSERT_EQ(scan.tables[1].rows.size(), 20u);
    EXPECT_EQ(scan.tables[1].rows[7].values, (std::vector<PageValueRec>{Int(7), Text("pair 7")}));
    EXPECT_TRUE(scan.tables[2].complete);
    ASSERT_EQ(scan.tables[2].rows.size(), 1u);
    EXPECT_EQ(scan.tables[2].rows[0].values, (std::vector<PageValueRec>{Text("things"), Int(kRows)}));
}

// Every page of the table destroyed in turn, two ways: the rows on it (on
// a leaf, or on an overflow page of theirs) are lost and no other; a lost
// interior or root page costs no row at all.
TEST_F(SmallDatabase, EveryPageOfATableDamagedInTurnCostsOnlyTheRowsOnIt) {
    const QByteArray intact = Bytes();
    std::mt19937 random(20250131);
    for (const auto& [page, type] : pageTypes) {
        for (const bool noise : {false, true}) {
            SCOPED_TRACE(testing::Message() << type << " page " << page << (noise ? " of noise" : " of one byte"));
            QByteArray bytes = intact;
            for (int i = 0; i < kPageSize; ++i)
                bytes[qsizetype(page - 1) * kPageSize + i] = char(noise ? random() & 0xFF : 0xA5);
            const PageScanRec scan = Read(bytes);
            ExpectRows(scan.tables[0], Outside(intact, {page}));
            EXPECT_FALSE(scan.tables[0].complete);
            EXPECT_EQ(scan.tables[1].rows.size(), 20u);
        }
    }
}

TEST_F(SmallDatabase, WithoutItsFirstPageTheOtherPagesStillRead) {
    // The header and the schema gone: the page size is found from the pages.
    const QByteArray intact = Bytes();
    QByteArray bytes = intact;
    bytes.replace(0, kPageSize, QByteArray(kPageSize, '\0'));
    const PageScanRec scan = Read(bytes);
    ExpectRows(scan.tables[0], Outside(intact, {1}));
    EXPECT_FALSE(scan.tables[0].complete);
    // A page of pairs has the shape of the counters' table too (whose
    // columns take anything): whose it is cannot be told, so it is not
    // read. The counters' row has text where pairs have numbers: theirs.
    EXPECT_TRUE(scan.tables[1].rows.empty());
    ASSERT_EQ(scan.tables[2].rows.size(), 1u);
    EXPECT_EQ(scan.tables[2].rows[0].values, (std::vector<PageValueRec>{Text("things"), Int(kRows)}));
}

TEST_F(SmallDatabase, TwoDamagedPagesLoseTheRowsOfBoth) {
    const QByteArray intact = Bytes();
    // The root and a leaf below it.
    const int root = pageTypes.begin()->first;
    ASSERT_EQ(pageTypes.begin()->second, "internal");
    int leaf = 0;
    for (const auto& [page, type] : pageTypes)
        if (type == "leaf" && page > root + 20 && !leaf) leaf = page;
    QByteArray bytes = intact;
    for (const int p : {root, leaf}) bytes.replace(qsizetype(p - 1) * kPageSize, kPageSize, QByteArray(kPageSize, 'Z'));
    ExpectRows(Read(bytes).tables[0], Outside(intact, {root, leaf}));
}

// ---- garbage -------------------------------------------------------------------------

void Put16(QByteArray& b, qsizetype at, int v) {
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
}

void Put32(QByteArray& b, qsizetype at, quint32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (24 - 8 * i));
}

// Pages that look almost like leaf pages of the table, put in place of its
// root so that every leaf is read loose: none gives a row, nothing reads
// outside the file, and every true leaf still reads.
TEST_F(SmallDatabase, PagesThatAlmostLookLikeLeavesGiveNoRows) {
    const QByteArray intact = Bytes();
    const int root = pageTypes.begin()->first;
    ASSERT_EQ(pageTypes.begin()->second, "internal");
    const auto pageBytes = [&](int page) { return intact.mid(qsizetype(page - 1) * kPageSize, kPageSize); };
    // The leaf of the first row, and the leaf of the first row with overflow pages.
    int first = 0, withOverflow = 0;
    std::vector<quint32> overflowPages;
    for (const auto& [page, type] : pageTypes) {
        if (type == "leaf" && pageBytes(page).contains(Tag(0).c_str())) first = page;
        if (type == "leaf" && pageBytes(page).contains(Tag(3).c_str())) withOverflow = page;
        if (type == "overflow") overflowPages.push_back(quint32(page));
    }
    ASSERT_TRUE(first && withOverflow);
    const QByteArray leaf = pageBytes(first);
    const auto cellAt = [](const QByteArray& page, int i) { return (uchar(page[8 + 2 * i]) << 8) | uchar(page[9 + 2 * i]); };
    // The first row's cell, by the file format: payload size 216 (two
    // bytes), row id 1, then the record (at r): a header of 8 bytes, NULL
    // (the row id's column), text of 13 bytes (39), NULL, the integer 0 (8),
    // text of 192 bytes (397, two bytes), a blob of 3 (18).
    const int c = cellAt(leaf, 0), r = c + 3;
    ASSERT_EQ(leaf.mid(c, 11), QByteArray("\x81\x58\x01\x08\x00\x27\x00\x08\x83\x0d\x12", 11));
    const qsizetype at = qsizetype(root - 1) * kPageSize;
    // Every link to an overflow page in the copy made to point elsewhere:
    // the page number right after the part of a long note on the page.
    const auto relink = [&](QByteArray& b, quint32 to) {
        for (const quint32 o : overflowPages) {
            QByteArray from(4, '\0'), into(4, '\0');
            Put32(from, 0, o);
            Put32(into, 0, to);
            for (qsizetype p = b.indexOf(from, at); p >= 0 && p + 4 <= at + kPageSize; p = b.indexOf(from, p + 1))
                if (QByteArray("<>r0123456789").contains(b[p - 1])) b.replace(p, 4, into);
        }
    };
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> make;  // makes the page at `at` from a copy of a true leaf
    };
    const Case cases[] = {
        {"cells pointing past the page", [&](QByteArray& b) { Put16(b, at + 8, kPageSize + 4); }},
        {"cells pointing into the pointer array", [&](QByteArray& b) { Put16(b, at + 8, 9); }},
        {"more cells than the page holds", [&](QByteArray& b) { Put16(b, at + 3, 300); }},
        {"cells shifted by a byte",
         [&](QByteArray& b) {
             for (int i = 0; i < uchar(leaf[4]); ++i) Put16(b, at + 8 + 2 * i, cellAt(leaf, i) + 1);
         }},
        {"a payload size past the page", [&](QByteArray& b) { b.replace(at + c, 2, "\x87\xff"); }},
        {"nine-byte varints of ones", [&](QByteArray& b) { b.replace(at + c, 9, QByteArray(9, char(0xFF))); }},
        {"a record header running into its fields", [&](QByteArray& b) { b[at + r] = char(0x7F); }},
        {"a field past the payload", [&](QByteArray& b) { b[at + r + 1] = char(0x7F); }},
        {"a record short of its payload", [&](QByteArray& b) { b[at + r + 6] = char(0x0B); }},  // a note of 191
        {"a reserved serial type", [&](QByteArray& b) { b[at + r + 3] = char(10); }},
        {"a number in a text column",
         // the name an 8-byte integer, the note 197 bytes of text: the
         // record still fills its payload exactly
         [&](QByteArray& b) {
             b[at + r + 2] = char(6);
             b[at + r + 6] = char(0x17);
         }},
        {"a value in the row id's column", [&](QByteArray& b) { b[at + r + 1] = char(8); }},
        {"NULL in a NOT NULL column",
         [&](QByteArray& b) {
             b[at + r + 2] = char(0);
             b[at + r + 6] = char(0x27);  // the note takes the name's 13 bytes: 205
         }},
        {"row ids out of order",
         [&](QByteArray& b) {
             Put16(b, at + 8, cellAt(leaf, 1));
             Put16(b, at + 10, cellAt(leaf, 0));
         }},
        {"an overflow chain back to this page",
         [&](QByteArray& b) {
             b.replace(at, kPageSize, pageBytes(withOverflow));
             relink(b, quint32(root));
         }},
        {"an overflow chain to the first page",
         [&](QByteArray& b) {
             b.replace(at, kPageSize, pageBytes(withOverflow));
             relink(b, 1);
         }},
        {"an overflow chain past the file",
         [&](QByteArray& b) {
             b.replace(at, kPageSize, pageBytes(withOverflow));
             relink(b, 0x7FFFFFFF);
         }},
        {"an interior page's kind", [&](QByteArray& b) { b[at] = char(0x05); }},
        {"an index leaf's kind", [&](QByteArray& b) { b[at] = char(0x0A); }},
        {"a content area past the page", [&](QByteArray& b) { Put16(b, at + 5, kPageSize + 8); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QByteArray bytes = intact;
        bytes.replace(at, kPageSize, leaf);
        k.make(bytes);
        // The true leaves are read loose at their own places; the made-up
        // page gives nothing of its own.
        const PageScanRec scan = Read(bytes);
        ExpectRows(scan.tables[0], expected);
        EXPECT_FALSE(scan.tables[0].complete);
    }
}

// Random bytes scattered over the whole file many times over: never a
// crash, a read outside the file, or a row that was not there.
TEST_F(SmallDatabase, ScatteredDamageNeverInventsARow) {
    const QByteArray intact = Bytes();
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        QByteArray bytes = intact;
        // Never an overflow page: its bytes are the values of a row and
        // nothing else, so no reader can tell damage there from a true
        // value unless it hits the link to the next page.
        const int pages = int(bytes.size() / kPageSize);
        for (int hit = 0; hit < 6; ++hit) {
            int page = 1 + int(random() % pages);
            while (pageTypes.count(page) && pageTypes.at(page) == "overflow") page = 1 + int(random() % pages);
            for (int i = 0; i < kPageSize; ++i)
                if (random() % 2) bytes[qsizetype(page - 1) * kPageSize + i] = char(random());
        }
        const PageScanRec scan = Read(bytes);
        for (const PageRowRec& r : scan.tables[0].rows) {
            const auto w = expected.find(r.rowId);
            ASSERT_NE(w, expected.end()) << "round " << round;
            EXPECT_EQ(r.values, w->second) << "round " << round << " row " << r.rowId;
        }
    }
}

// ---- damage SQLite reads without a word ------------------------------------------------

quint32 Get32(const QByteArray& b, qsizetype at) {
    quint32 v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | uchar(b[at + i]);
    return v;
}

// The root's right child pointed elsewhere (one bit of it flipped, or a
// page below it, another table's page, a page the tree holds already, an
// overflow page, an index page): every row is still read, each once and whole, none of
// another table is taken for one of the table's, and the table is told
// incomplete.
TEST_F(SmallDatabase, AWrongChildPageNumberLosesNoRowAndTakesNoOtherRow) {
    const QByteArray intact = Bytes();
    const int root = pageTypes.begin()->first;
    ASSERT_EQ(pageTypes.begin()->second, "internal");
    const qsizetype at = qsizetype(root - 1) * kPageSize + 8;  // an interior page's right child
    const quint32 right = Get32(intact, at);
    const int pages = int(intact.size() / kPageSize);
    const auto first = [&](const std::string& owner, const std::string& type = {}) {
        for (const auto& [page, name] : owners)
            if (name == owner && (type.empty() || pageTypes.at(page) == type)) return quint32(page);
        return quint32(0);
    };
    // A page below the right child itself (its first child): the tree read
    // through the wrong number looks whole, and the pages beside it are lost
    // to it.
    ASSERT_EQ(pageTypes.at(int(right)), "internal");
    const qsizetype rightAt = qsizetype(right - 1) * kPageSize;
    const quint32 below = Get32(intact, rightAt + ((uchar(intact[rightAt + 12]) << 8) | uchar(intact[rightAt + 13])));
    std::vector<quint32> targets = {below, first("pairs"), first("things_name"), first("things", "overflow"),
                                    first("things", "leaf")};
    for (int bit = 0; bit < 10; ++bit)
        if (const quint32 to = right ^ (1u << bit); to >= 2 && int(to) <= pages) targets.push_back(to);
    ASSERT_GE(targets.size(), 9u);
    for (const quint32 to : targets) {
        ASSERT_GT(to, 0u);
        SCOPED_TRACE(testing::Message() << "right child " << right << " made " << to << " ("
                                        << (owners.count(int(to)) ? owners.at(int(to)) : "free") << ")");
        QByteArray bytes = intact;
        Put32(bytes, at, to);
        const PageScanRec scan = Read(bytes);
        ExpectRows(scan.tables[0], expected);
        EXPECT_FALSE(scan.tables[0].complete);
        EXPECT_EQ(scan.tables[1].rows.size(), 20u);
        EXPECT_EQ(scan.tables[2].rows.size(), 1u);
    }
}

// The header's page size or reserved bytes wrong, the pages intact: the
// file's own layout is found from its pages, and every row read as it is.
TEST_F(SmallDatabase, AWrongPageLayoutInTheHeaderIsNotBelieved) {
    const QByteArray intact = Bytes();
    struct Case {
        const char* name;
        qsizetype at;
        int bytes, value;
    };
    const Case cases[] = {
        {"page size 1024", 16, 2, 1024}, {"page size 4096", 16, 2, 4096}, {"page size 65536", 16, 2, 1},
        {"reserved 32", 20, 1, 32},      {"reserved 8", 20, 1, 8},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QByteArray bytes = intact;
        if (k.bytes == 2) Put16(bytes, k.at, k.value);
        else bytes[k.at] = char(k.value);
        const PageScanRec scan = Read(bytes);
        ExpectRows(scan.tables[0], expected);
        ASSERT_EQ(scan.tables[1].rows.size(), 20u);
        EXPECT_EQ(scan.tables[1].rows[7].values, (std::vector<PageValueRec>{Int(7), Text("pair 7")}));
    }
}

// Rows deleted by a SQLite that leaves deleted content in place (the
// upstream default): the pages they were on are on the freelist, and none
// of them is read back, whether the header says where the freelist is or
// not (page 1 lost, or its pointer to the freelist damaged).
TEST_F(SmallDatabase, RowsDeletedNeverComeBack) {
    Expected kept;
    {
        FeaturesConnection c(path);
        ASSERT_TRUE(c.Exec("PRAGMA secure_delete = OFF"));
        ASSERT_TRUE(c.Exec("DELETE FROM things WHERE id % 6 <> 0"));
        ASSERT_GT(Value(c, "PRAGMA freelist_count").toInt(), 30);
        kept = Rows(c);
    }
    ASSERT_EQ(kept.size(), std::size_t(kRows / 6));
    const QByteArray intact = Bytes();
    // Most deleted rows are still in the file.
    int there = 0;
    for (int n = 0; n < kRows; ++n) there += !kept.count(n + 1) && intact.contains(Tag(n).c_str());
    ASSERT_GT(there, kRows / 2);
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> damage;
    };
    const Case cases[] = {
        {"intact", [](QByteArray&) {}},
        {"page 1 lost", [](QByteArray& b) { b.replace(0, kPageSize, QByteArray(kPageSize, '\0')); }},
        {"the freelist's first page number lost", [](QByteArray& b) { Put32(b, 32, 0); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QByteArray bytes = intact;
        k.damage(bytes);
        ExpectRows(Read(bytes).tables[0], kept);
    }
}

// The last overflow page of a row: its link intact, its text replaced by
// random bytes (no valid UTF-8). Nothing tells that page from a row's true
// text but the text itself: the row is not read, and the table is told
// incomplete.
TEST_F(SmallDatabase, ARowWithGarbledTextOnItsOverflowPageIsNotRead) {
    const QByteArray intact = Bytes();
    std::mt19937 random(11);
    int tried = 0;
    for (const auto& [page, type] : pageTypes) {
        if (type != "overflow" || Get32(intact, qsizetype(page - 1) * kPageSize) != 0) continue;
        SCOPED_TRACE(testing::Message() << "overflow page " << page);
        QByteArray bytes = intact;
        for (int i = 4; i < kPageSize; ++i) bytes[qsizetype(page - 1) * kPageSize + i] = char(random());
        const PageScanRec scan = Read(bytes);
        ExpectRows(scan.tables[0], Outside(intact, {page}));
        EXPECT_FALSE(scan.tables[0].complete);
        ++tried;
    }
    EXPECT_GE(tried, 10);
}

// The file cut in the middle of its last page, and short by a whole page.
TEST_F(SmallDatabase, ACutFileLosesTheRowsOfItsCutPageOnly) {
    const QByteArray intact = Bytes();
    const int last = int(intact.size() / kPageSize);
    for (const qsizetype cut : {qsizetype(kPageSize / 2), qsizetype(kPageSize - 3), qsizetype(kPageSize)}) {
        SCOPED_TRACE(testing::Message() << cut << " bytes cut off");
        const PageScanRec scan = Read(intact.left(intact.size() - cut));
        ExpectRows(scan.tables[0], Outside(intact, {last}));
    }
}

// A file with 32 bytes reserved at the end of every page (room that SQLite
// leaves for a checksum or a cipher's nonce), written by SQLite itself.
TEST(DatabasePages, ReservedBytesAreFoundFromThePages) {
    QTemporaryDir dir;
    const QString path = dir.filePath("reserved.db");
    constexpr int kReserved = 32;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        int reserve = kReserved;
        EXPECT_EQ(sqlite3_exec(db, "PRAGMA page_size = 1024", nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db,
                               "CREATE TABLE things (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL,"
                               " size REAL, count INTEGER, note TEXT, data BLOB);"
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120)"
                               " INSERT INTO things (name, size, count, note) SELECT 'thing ' || i, i * 0.5, i,"
                               " CASE WHEN i % 4 = 0 THEN substr(replace(hex(zeroblob(2000)), '00', 'note ' || i || ' '),"
                               " 1, 1500 + 40 * i) ELSE 'short ' || i END FROM n",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    Expected want;
    {
        FeaturesConnection c(path, FeaturesAccess::ReadOnly);
        ASSERT_GT(Value(c, "SELECT COUNT(*) FROM dbstat WHERE pagetype = 'overflow'").toInt(), 40);
        auto q = c.Run("SELECT id, name, size, count, note FROM things");
        while (q && q->next())
            want[q->value(0).toLongLong()] = {Int(q->value(0).toLongLong()), Text(q->value(1).toString().toStdString()),
                                              Real(q->value(2).toDouble()), Int(q->value(3).toLongLong()),
                                              Text(q->value(4).toString().toStdString()), Null()};
    }
    ASSERT_EQ(want.size(), 120u);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray intact = f.readAll();
    ASSERT_EQ(int(uchar(intact[20])), kReserved);
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> damage;
    };
    const Case cases[] = {
        {"intact", [](QByteArray&) {}},
        {"page 1 lost", [](QByteArray& b) { b.replace(0, 1024, QByteArray(1024, '\0')); }},
        {"the header says none", [](QByteArray& b) { b[20] = 0; }},
        {"the header says 64", [](QByteArray& b) { b[20] = 64; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QByteArray bytes = intact;
        k.damage(bytes);
        const PageScanRec scan = ReadTablesFromPages(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())), Shapes());
        std::size_t same = 0;
        for (const PageRowRec& r : scan.tables[0].rows) {
            const auto w = want.find(r.rowId);
            ASSERT_NE(w, want.end()) << r.rowId;
            EXPECT_EQ(r.values, w->second) << r.rowId;
            ++same;
        }
        EXPECT_EQ(same, want.size());
    }
}

// ---- the write-ahead log -------------------------------------------------------------

// A copy in WAL mode held open by another connection, its last two
// transactions still in the log: the file with the log reads as SQLite
// reads it; a log cut short of its last commit, or with a byte of its last
// frame changed, as SQLite read it before that transaction; the file alone
// as it was before both.
TEST_F(SmallDatabase, CommittedTransactionsOfTheLogAreRead) {
    FeaturesConnection held(path);
    ASSERT_EQ(Value(held, "PRAGMA journal_mode = WAL").toString(), "wal");
    ASSERT_TRUE(held.Exec("PRAGMA wal_autocheckpoint = 0"));
    const QByteArray before = Bytes();
    for (const char* sql : {"BEGIN", "UPDATE things SET name = name || ' renamed', count = 7 WHERE id % 3 = 0",
                            "INSERT INTO things (name, note) VALUES ('late one', printf('%.900c', 'n'))", "COMMIT"})
        ASSERT_TRUE(held.Exec(QString::fromLatin1(sql))) << held.lastError().message.toStdString();
    const Expected first = Rows(held);
    for (const char* sql : {"BEGIN", "DELETE FROM things WHERE id % 5 = 1", "INSERT INTO things (name) VALUES ('later one')",
                            "COMMIT"})
        ASSERT_TRUE(held.Exec(QString::fromLatin1(sql))) << held.lastError().message.toStdString();
    const Expected second = Rows(held);
    QFile logFile(path + "-wal");
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QByteArray log = logFile.readAll();
    const QByteArray file = Bytes();
    ASSERT_EQ(file, before);  // nothing checkpointed
    constexpr qsizetype kFrame = 24 + kPageSize;
    ASSERT_EQ((log.size() - 32) % kFrame, 0);

    const auto span = [](const QByteArray& b) {
        return std::span(reinterpret_cast<const std::uint8_t*>(b.constData()), std::size_t(b.size()));
    };
    const auto readWith = [&](const QByteArray& withLog) {
        const auto applied = WithCommittedLog(span(file), span(withLog));
        if (!applied) return Read(file).tables[0];
        const QByteArray bytes(reinterpret_cast<const char*>(applied->data()), qsizetype(applied->size()));
        return Read(bytes).tables[0];
    };
    struct Case {
        const char* name;
        QByteArray log;
        const Expected* want;
    };
    QByteArray changed = log;
    changed[log.size() - 100] = char(changed[log.size() - 100] ^ 1);
    QByteArray otherSalt = log;
    otherSalt[16] = char(otherSalt[16] ^ 1);
    const Case cases[] = {
        {"the whole log", log, &second},
        {"its last frame cut off", log.left(log.size() - kFrame), &first},
        {"a byte of its last frame changed", changed, &first},
        {"its header's salt changed", otherSalt, &expected},
        {"no log", QByteArray(), &expected},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ExpectRows(readWith(k.log), *k.want);
    }
}

TEST(DatabasePages, TextOfAUtf16FileIsGivenInItsByteOrder) {
    QTemporaryDir dir;
    const QString path = dir.filePath("utf16.db");
    {
        FeaturesConnection c(path);
        ASSERT_TRUE(c.Exec("PRAGMA encoding = 'UTF-16le'"));
        ASSERT_TRUE(c.Exec("CREATE TABLE pairs (a INTEGER, b TEXT)"));
        ASSERT_TRUE(c.Exec("INSERT INTO pairs VALUES (1, ?)", {QString::fromUtf8("R\u00fckl")}));
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const PageScanRec scan = ReadTablesFromPages(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())), Shapes());
    EXPECT_EQ(scan.encoding, PageTextEncoding::Utf16le);
    ASSERT_EQ(scan.tables[1].rows.size(), 1u);
    EXPECT_EQ(scan.tables[1].rows[0].values[1], Text(std::string("R\0\xfc\0k\0l\0", 8)));
}

TEST(DatabasePages, NoDatabaseGivesNoRows) {
    for (const QByteArray& bytes : {QByteArray(), QByteArray(4096, 'x'), QByteArray(100, '\0'),
                                    QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\xff')}) {
        const PageScanRec scan = ReadTablesFromPages(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())), Shapes());
        ASSERT_EQ(scan.tables.size(), Shapes().size());
        for (const PageTableRowsRec& t : scan.tables) {
            EXPECT_TRUE(t.rows.empty());
            EXPECT_FALSE(t.complete);
        }
    }
}

}  // namespace
