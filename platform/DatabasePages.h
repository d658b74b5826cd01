#pragma once
// The rows of tables read straight from the pages of an SQLite database file
// that SQLite itself can no longer read whole: a damaged page on the way to
// a table (its root, an interior page) hides every row below it from SQL,
// though the leaf pages that hold the rows are intact.
//
// The file is read as the SQLite database file format lays it out
// (sqlite.org/fileformat2.html: the 100-byte header, b-tree pages, cells,
// overflow chains, the record format and the freelist). Each table's b-tree
// is walked from its root page named in the schema table (page 1) as far as
// it is intact. For a table whose tree is broken, or whose root is unknown,
// the table leaf pages that no intact tree holds and that are not free are
// read too, when every record on such a page has the shape of that table
// and of no other: its number of fields, NULL where the row id stands in
// for an INTEGER PRIMARY KEY, no NULL in a NOT NULL column, no number in a
// TEXT column. A row is only ever taken whole: its payload consistent with
// its record header, its overflow chain complete and ending where it should.
//
// Any bytes at all are safe input: every offset is checked against the page
// and the file, chains and trees are bounded, and nothing is trusted that
// the page itself does not prove.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The type affinity of a column (SQLite's "Datatypes In SQLite", 3.1).
enum class ColumnAffinity { Integer, Text, Blob, Real, Numeric };

// The affinity SQLite gives a column of this declared type.
ColumnAffinity AffinityOfDeclaredType(std::string_view declared);

struct PageColumnRec {
    std::string name;
    ColumnAffinity affinity = ColumnAffinity::Blob;
    bool notNull = false;
    bool rowId = false;  // INTEGER PRIMARY KEY: stored as NULL, its value is the row id
};

struct PageTableRec {
    std::string name;  // matched against the schema's table names without regard to letter case
    std::vector<PageColumnRec> columns;
};

enum class PageTextEncoding { Utf8 = 1, Utf16le = 2, Utf16be = 3 };

struct PageValueRec {
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    double real = 0.0;
    std::string bytes;  // text in the file's encoding, or a blob
    bool operator==(const PageValueRec&) const = default;
};

struct PageRowRec {
    std::int64_t rowId = 0;
    // One per column of the table, in its order; the row id column holds
    // the row id, and fields a shorter record lacks are NULL.
    std::vector<PageValueRec> values;
};

struct PageTableRowsRec {
    std::vector<PageRowRec> rows;  // in row id order, each row id once
    bool complete = false;         // every page of the table was read and every row on it
};

struct PageScanRec {
    PageTextEncoding encoding = PageTextEncoding::Utf8;
    std::vector<PageTableRowsRec> tables;  // one for each table asked for, in that order
};

// Reads the rows of `tables` from the bytes of a database file. `tables`
// should hold every table the file is expected to have, so that a loose
// leaf page is only ever given to a table whose shape it has alone. When
// the file's header is unreadable the page size is taken as the one under
// which most pages read as whole leaf pages of exactly one table.
PageScanRec ReadTablesFromPages(std::span<const std::uint8_t> file, const std::vector<PageTableRec>& tables);
