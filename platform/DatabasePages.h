#pragma once
// The rows of tables read straight from the pages of an SQLite database file
// that SQLite itself can no longer be trusted to read: a damaged page on the
// way to a table (its root, an interior page) hides every row below it from
// SQL, and a wrong page number in an intact-looking page leads SQL to the
// rows of another table, or of a page the user's rows were deleted from.
//
// The file is read as the SQLite database file format lays it out
// (sqlite.org/fileformat2.html: the 100-byte header, b-tree pages, cells,
// overflow chains, the record format, the freelist and the write-ahead log).
// Nothing is taken on one part's word alone:
// - The header's page size and reserved bytes are used only when the pages
//   read best under them; else they are found from the pages themselves.
// - Each table's b-tree is walked from its root page named in the schema
//   table (page 1) as far as it is intact, and a leaf page reached is taken
//   as the table's only when its records have the table's shape and not
//   another table's (below).
// - Table leaf pages that no tree holds and that are not free are read for
//   the one table whose shape every record on them has: its number of
//   fields, NULL where the row id stands in for an INTEGER PRIMARY KEY, no
//   NULL in a NOT NULL column, no number in a TEXT column. A table with
//   such a page is incomplete (its tree has lost it).
// - Pages on the freelist (rows deleted) are never read as rows: the
//   freelist is followed from the header when it is whole, and otherwise
//   its trunk pages are found among the pages.
// - A row is only ever taken whole: its payload consistent with its record
//   header, its overflow chain complete and ending where it should, and its
//   text valid UTF-8 in a UTF-8 file.
//
// Any bytes at all are safe input: every offset is checked against the page
// and the file, chains and trees are bounded, and nothing is trusted that
// the page itself does not prove.
#include <cstdint>
#include <optional>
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
    // Every page of the table was read through its tree, every row on it,
    // and no page of it was found outside its tree.
    bool complete = false;
};

struct PageScanRec {
    PageTextEncoding encoding = PageTextEncoding::Utf8;
    std::vector<PageTableRowsRec> tables;  // one for each table asked for, in that order
};

// Reads the rows of `tables` from the bytes of a database file. `tables`
// should hold every table the file is expected to have, so that a leaf page
// is only ever given to a table whose shape it has and no other table has
// better. The page size is the one under which most pages read as b-tree
// pages; the reserved bytes at the end of each page those under which most
// cells end where the usable part of their page does and most overflow
// chains end where their payloads do. The header's values win a tie.
PageScanRec ReadTablesFromPages(std::span<const std::uint8_t> file, const std::vector<PageTableRec>& tables);

// The database file as the transactions committed to its write-ahead log
// (the "-wal" file beside it) leave it: each page from the log's last valid
// frame of it up to the last valid commit frame, the file's size that
// commit's. A frame is valid while its salts match the log's header and its
// running checksum holds. nullopt when the log holds no valid commit (or is
// no write-ahead log): the file alone is the database.
std::optional<std::vector<std::uint8_t>> WithCommittedLog(std::span<const std::uint8_t> file,
                                                           std::span<const std::uint8_t> log);
