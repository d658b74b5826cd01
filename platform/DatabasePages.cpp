#include "DatabasePages.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace {

// The file format's fixed numbers (sqlite.org/fileformat2.html).
constexpr std::size_t kHeaderSize = 100;           // the database header at the start of page 1
constexpr std::uint32_t kMinPageSize = 512;
constexpr std::uint32_t kMaxPageSize = 65536;
constexpr std::uint32_t kMinUsableSize = 480;
constexpr std::uint8_t kInteriorTable = 0x05;
constexpr std::uint8_t kLeafTable = 0x0D;
constexpr std::uint8_t kInteriorIndex = 0x02;
constexpr std::uint8_t kLeafIndex = 0x0A;
constexpr int kMaxTreeDepth = 20;                  // SQLite's own limit on a b-tree's depth
constexpr std::uint64_t kMaxPayload = 1000000000;  // SQLite's largest string or blob

std::uint32_t Be16(std::span<const std::uint8_t> s, std::size_t at) { return std::uint32_t(s[at]) << 8 | s[at + 1]; }

std::uint32_t Be32(std::span<const std::uint8_t> s, std::size_t at) {
    return std::uint32_t(s[at]) << 24 | std::uint32_t(s[at + 1]) << 16 | std::uint32_t(s[at + 2]) << 8 | s[at + 3];
}

// A variable-length integer: up to nine bytes, seven bits from each of the
// first eight (high bit set: more follow), all eight from the ninth.
bool ReadVarint(std::span<const std::uint8_t> s, std::size_t& pos, std::uint64_t& out) {
    out = 0;
    for (int i = 0; i < 9; ++i) {
        if (pos >= s.size()) return false;
        const std::uint8_t b = s[pos++];
        if (i == 8) {
            out = out << 8 | b;
            return true;
        }
        out = out << 7 | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return false;
}

struct PageFile {
    std::span<const std::uint8_t> bytes;
    std::uint32_t pageSize = 0, usable = 0, pageCount = 0;
    bool fromHeader = false;  // else guessed

    // Page n (1-based) without its reserved tail; empty when there is none.
    std::span<const std::uint8_t> Page(std::uint32_t n) const {
        if (n == 0 || n > pageCount) return {};
        return bytes.subspan(std::size_t(n - 1) * pageSize, usable);
    }
};

struct TreePage {
    std::uint8_t type = 0;
    std::vector<std::uint32_t> cells;  // offsets within the page
    std::uint32_t rightChild = 0;      // interior pages
};

std::optional<TreePage> ParseTreePage(const PageFile& f, std::uint32_t n) {
    const auto p = f.Page(n);
    const std::size_t h = n == 1 ? kHeaderSize : 0;
    if (p.size() < h + 12) return std::nullopt;
    TreePage t;
    t.type = p[h];
    if (t.type != kInteriorTable && t.type != kLeafTable && t.type != kInteriorIndex && t.type != kLeafIndex)
        return std::nullopt;
    const bool interior = t.type == kInteriorTable || t.type == kInteriorIndex;
    const std::size_t headerSize = interior ? 12 : 8;
    const std::uint32_t cells = Be16(p, h + 3);
    const std::size_t arrayEnd = h + headerSize + 2 * std::size_t(cells);
    if (arrayEnd > p.size()) return std::nullopt;
    std::size_t content = Be16(p, h + 5);
    if (content == 0) content = 65536;
    if (cells > 0 && (content < arrayEnd || content > p.size())) return std::nullopt;
    t.cells.reserve(cells);
    for (std::uint32_t i = 0; i < cells; ++i) {
        const std::uint32_t at = Be16(p, h + headerSize + 2 * std::size_t(i));
        if (at < content || at >= p.size()) return std::nullopt;
        t.cells.push_back(at);
    }
    if (interior) t.rightChild = Be32(p, h + 8);
    return t;
}

enum class PageUse : std::uint8_t { Unknown, Tree, Overflow, Free };

struct Cell {
    std::int64_t rowId = 0;
    bool whole = true;  // false: the overflow chain is broken, the payload only its part on the page
    std::vector<std::uint8_t> payload;
    std::vector<std::uint32_t> overflow;  // the pages of its overflow chain
};

// A table leaf cell with its payload; nullopt when the cell itself runs out
// of its page. A cell whose overflow chain is broken, crosses a b-tree page
// or does not end where the payload does is not whole. `budget` is the
// number of overflow pages still to be read in this scan: damage can make
// the chains of many cells run through the same pages over and over.
std::optional<Cell> ReadLeafCell(const PageFile& f, const std::vector<PageUse>& use, std::span<const std::uint8_t> page,
                                 std::size_t at, std::uint64_t& budget) {
    std::uint64_t size = 0, rowId = 0;
    if (!ReadVarint(page, at, size) || !ReadVarint(page, at, rowId)) return std::nullopt;
    const std::uint64_t u = f.usable;
    if (size > kMaxPayload || size > std::uint64_t(f.pageCount) * u) return std::nullopt;
    // How much of the payload stays on the leaf page.
    const std::uint64_t most = u - 35;
    std::uint64_t local = size;
    if (size > most) {
        const std::uint64_t least = (u - 12) * 32 / 255 - 23;
        const std::uint64_t k = least + (size - least) % (u - 4);
        local = k <= most ? k : least;
    }
    if (local > page.size() - at) return std::nullopt;
    Cell c;
    c.rowId = static_cast<std::int64_t>(rowId);
    c.payload.assign(page.begin() + std::ptrdiff_t(at), page.begin() + std::ptrdiff_t(at + local));
    if (local == size) return c;
    at += local;
    if (page.size() - at < 4) return std::nullopt;
    std::uint32_t next = Be32(page, at);
    std::uint64_t remaining = size - local;
    std::set<std::uint32_t> seen;
    while (remaining > 0) {
        if (next < 2 || next > f.pageCount || use[next] == PageUse::Tree || budget == 0 || !seen.insert(next).second) {
            c.whole = false;
            return c;
        }
        --budget;
        const auto o = f.Page(next);
        const std::uint64_t take = std::min<std::uint64_t>(remaining, u - 4);
        c.payload.insert(c.payload.end(), o.begin() + 4, o.begin() + std::ptrdiff_t(4 + take));
        c.overflow.push_back(next);
        next = Be32(o, 0);
        remaining -= take;
    }
    c.whole = next == 0;
    return c;
}

// The bytes a value of this serial type takes; nullopt for the two
// reserved types.
std::optional<std::uint64_t> SerialSize(std::uint64_t t) {
    static constexpr std::uint8_t kSizes[12] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, 0, 0};
    if (t == 10 || t == 11) return std::nullopt;
    if (t < 12) return kSizes[t];
    return (t - 12) / 2;
}

// The fields of a record: a header (its own size, then a serial type for
// each field) and the fields' bytes, which must fill the payload exactly.
std::optional<std::vector<PageValueRec>> DecodeRecord(std::span<const std::uint8_t> payload) {
    std::size_t pos = 0;
    std::uint64_t headerSize = 0;
    if (!ReadVarint(payload, pos, headerSize) || headerSize < pos || headerSize > payload.size()) return std::nullopt;
    const auto header = payload.first(std::size_t(headerSize));
    std::size_t body = std::size_t(headerSize);
    std::vector<PageValueRec> values;
    while (pos < header.size()) {
        std::uint64_t type = 0;
        if (!ReadVarint(header, pos, type)) return std::nullopt;
        const auto size = SerialSize(type);
        if (!size || *size > payload.size() - body) return std::nullopt;
        const auto field = payload.subspan(body, std::size_t(*size));
        body += std::size_t(*size);
        PageValueRec v;
        if (type == 0) {
            v.kind = PageValueRec::Kind::Null;
        } else if (type == 8 || type == 9) {
            v.kind = PageValueRec::Kind::Integer;
            v.integer = type == 9;
        } else if (type <= 7) {
            // Big-endian two's complement, sign-extended; type 7 an IEEE 754 double.
            std::uint64_t raw = 0;
            for (const std::uint8_t b : field) raw = raw << 8 | b;
            if (type == 7) {
                v.kind = PageValueRec::Kind::Real;
                v.real = std::bit_cast<double>(raw);
                if (std::isnan(v.real)) return std::nullopt;  // SQLite never stores one
            } else {
                const unsigned shift = 64 - 8 * unsigned(field.size());
                v.kind = PageValueRec::Kind::Integer;
                v.integer = static_cast<std::int64_t>(raw << shift) >> shift;
            }
        } else {
            v.kind = type % 2 ? PageValueRec::Kind::Text : PageValueRec::Kind::Blob;
            v.bytes.assign(field.begin(), field.end());
        }
        values.push_back(std::move(v));
    }
    if (body != payload.size()) return std::nullopt;
    return values;
}

// Whether a record could be a row of `table`; a record of a tree page may
// lack trailing fields (columns added later), a loose page's must have them all.
bool Fits(const std::vector<PageValueRec>& values, const PageTableRec& table, bool exact) {
    const auto& columns = table.columns;
    if (values.size() > columns.size() || (exact && values.size() != columns.size()) || values.empty()) return false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const PageValueRec::Kind k = values[i].kind;
        const PageColumnRec& c = columns[i];
        if (c.rowId && k != PageValueRec::Kind::Null) return false;
        if (!c.rowId && c.notNull && k == PageValueRec::Kind::Null) return false;
        if (c.affinity == ColumnAffinity::Text && (k == PageValueRec::Kind::Integer || k == PageValueRec::Kind::Real))
            return false;
    }
    return true;
}

// Whether every value of a record has the storage class its column's
// affinity gives a value of its own kind: what tells two tables apart whose
// columns could both hold the record.
bool FitsNaturally(const std::vector<PageValueRec>& values, const PageTableRec& table) {
    for (std::size_t i = 0; i < values.size() && i < table.columns.size(); ++i) {
        const PageValueRec::Kind k = values[i].kind;
        if (k == PageValueRec::Kind::Null) continue;
        switch (table.columns[i].affinity) {
            case ColumnAffinity::Integer:
            case ColumnAffinity::Numeric:
            case ColumnAffinity::Real:
                if (k != PageValueRec::Kind::Integer && k != PageValueRec::Kind::Real) return false;
                break;
            case ColumnAffinity::Text:
                if (k != PageValueRec::Kind::Text) return false;
                break;
            case ColumnAffinity::Blob: break;
        }
    }
    return true;
}

// A row as SQLite gives it: the row id in its column, and a whole number
// that a REAL column keeps as an integer on disk read back as a real.
PageRowRec MakeRow(std::int64_t rowId, std::vector<PageValueRec> values, const PageTableRec& table) {
    values.resize(table.columns.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        PageValueRec& v = values[i];
        if (table.columns[i].rowId) v = {PageValueRec::Kind::Integer, rowId, 0.0, {}};
        else if (table.columns[i].affinity == ColumnAffinity::Real && v.kind == PageValueRec::Kind::Integer)
            v = {PageValueRec::Kind::Real, 0, double(v.integer), {}};
    }
    return {rowId, std::move(values)};
}

// Text of the file's encoding as UTF-8 (schema names are compared so).
std::string Utf8(const std::string& bytes, PageTextEncoding encoding) {
    if (encoding == PageTextEncoding::Utf8) return bytes;
    const bool big = encoding == PageTextEncoding::Utf16be;
    std::string out;
    const auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return big ? std::uint32_t(a << 8 | b) : std::uint32_t(b << 8 | a);
    };
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::uint32_t c = unit(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// What a walk of one table's tree found.
struct TableWalk {
    std::map<std::int64_t, PageRowRec> rows;
    bool damaged = false;  // a page or a row of the tree could not be read
};

// Rows ids of a subtree lie in (low, high]; a bound that is not set is open.
struct KeyRange {
    bool hasLow = false, hasHigh = false;
    std::int64_t low = 0, high = 0;
    bool Holds(std::int64_t k) const { return (!hasLow || k > low) && (!hasHigh || k <= high); }
};

class Scanner {
public:
    Scanner(const PageFile& f, const std::vector<PageTableRec>& tables)
        : f_(f), tables_(tables), use_(std::size_t(f.pageCount) + 1, PageUse::Unknown),
          visited_(std::size_t(f.pageCount) + 1, 0), budget_(4 * std::uint64_t(f.pageCount) + 64) {}

    // Walks the table tree at `root`. A page is taken as the table's only
    // when it reads whole; `shape` (when known) every record must fit.
    void WalkTable(std::uint32_t root, const PageTableRec* shape, TableWalk& out) {
        ++walk_;
        Walk(root, 0, KeyRange{}, shape, out);
    }

    // Pages of the freelist: never read as rows.
    void MarkFreelist(std::uint32_t trunk, std::uint32_t count) {
        std::uint64_t left = std::min(count, f_.pageCount);
        std::set<std::uint32_t> trunks;
        const std::uint32_t perTrunk = f_.usable / 4 - 2;
        while (trunk >= 2 && trunk <= f_.pageCount && left > 0 && trunks.insert(trunk).second) {
            const auto p = f_.Page(trunk);
            MarkFree(trunk);
            --left;
            const std::uint32_t leaves = std::min(Be32(p, 4), perTrunk);
            for (std::uint32_t i = 0; i < leaves && left > 0; ++i, --left) {
                const std::uint32_t leaf = Be32(p, 8 + 4 * std::size_t(i));
                if (leaf >= 2 && leaf <= f_.pageCount) MarkFree(leaf);
            }
            trunk = Be32(p, 0);
        }
    }

    // A leaf page that no intact tree holds, read whole: its rows and the
    // one table they all fit (nullopt when none or several do).
    struct Loose {
        std::size_t table = 0;
        std::vector<PageRowRec> rows;
        std::vector<std::uint32_t> overflow;
    };
    std::optional<Loose> ReadLoosePage(std::uint32_t n) {
        if (n < 2 || use_[n] != PageUse::Unknown) return std::nullopt;
        const auto t = ParseTreePage(f_, n);
        if (!t || t->type != kLeafTable) return std::nullopt;
        std::vector<bool> fits(tables_.size(), true), natural(tables_.size(), true);
        std::vector<std::pair<std::int64_t, std::vector<PageValueRec>>> records;
        Loose out;
        std::optional<std::int64_t> last;
        for (const std::uint32_t at : t->cells) {
            auto cell = ReadLeafCell(f_, use_, f_.Page(n), at, budget_);
            if (!cell || (last && cell->rowId <= *last)) return std::nullopt;
            last = cell->rowId;
            if (!cell->whole) continue;  // its overflow pages are damaged: that row alone is lost
            auto values = DecodeRecord(cell->payload);
            if (!values) return std::nullopt;
            for (std::size_t i = 0; i < tables_.size(); ++i) {
                fits[i] = fits[i] && Fits(*values, tables_[i], true);
                natural[i] = natural[i] && fits[i] && FitsNaturally(*values, tables_[i]);
            }
            out.overflow.insert(out.overflow.end(), cell->overflow.begin(), cell->overflow.end());
            records.emplace_back(cell->rowId, std::move(*values));
        }
        // The one table the page fits; of several, the one it fits naturally.
        if (records.empty()) return std::nullopt;
        const auto& chosen = std::count(fits.begin(), fits.end(), true) == 1 ? fits : natural;
        if (std::count(chosen.begin(), chosen.end(), true) != 1) return std::nullopt;
        out.table = std::size_t(std::find(chosen.begin(), chosen.end(), true) - chosen.begin());
        for (auto& [rowId, values] : records) out.rows.push_back(MakeRow(rowId, std::move(values), tables_[out.table]));
        return out;
    }

    void MarkOverflow(const std::vector<std::uint32_t>& pages) {
        for (const std::uint32_t p : pages) use_[p] = PageUse::Overflow;
    }

    std::uint32_t PageCount() const { return f_.pageCount; }

private:
    void MarkFree(std::uint32_t n) {
        if (use_[n] == PageUse::Unknown) use_[n] = PageUse::Free;
    }

    void Walk(std::uint32_t n, int depth, KeyRange range, const PageTableRec* shape, TableWalk& out) {
        if (n == 0 || n > f_.pageCount || depth > kMaxTreeDepth || visited_[n] == walk_ || use_[n] == PageUse::Tree
            || use_[n] == PageUse::Overflow) {
            out.damaged = true;
            return;
        }
        visited_[n] = walk_;
        const auto t = ParseTreePage(f_, n);
        if (!t || (t->type != kInteriorTable && t->type != kLeafTable)) {
            out.damaged = true;
            return;
        }
        const auto page = f_.Page(n);
        if (t->type == kInteriorTable) {
            // Each cell: a child holding the row ids up to its key; the
            // right child holds those past the last key. Keys must rise
            // within the page's own range, else the page is not trusted.
            std::vector<std::pair<std::uint32_t, std::int64_t>> children;
            KeyRange left = range;
            for (const std::uint32_t at : t->cells) {
                std::size_t pos = at + 4;
                std::uint64_t key = 0;
                if (page.size() - at < 4 || !ReadVarint(page, pos, key) || !range.Holds(std::int64_t(key))
                    || (left.hasLow && std::int64_t(key) <= left.low)) {
                    out.damaged = true;
                    return;
                }
                children.emplace_back(Be32(page, at), std::int64_t(key));
                left.hasLow = true;
                left.low = std::int64_t(key);
            }
            use_[n] = PageUse::Tree;
            KeyRange child = range;
            for (const auto& [childPage, key] : children) {
                child.hasHigh = true;
                child.high = key;
                Walk(childPage, depth + 1, child, shape, out);
                child.hasLow = true;
                child.low = key;
            }
            child.hasHigh = range.hasHigh;
            child.high = range.high;
            Walk(t->rightChild, depth + 1, child, shape, out);
            return;
        }
        // A leaf: taken whole or not at all, so that a page reached through
        // a damaged parent is left for the reading of loose pages; only a
        // row whose overflow pages are damaged is left out alone.
        std::vector<Cell> cells;
        std::vector<std::vector<PageValueRec>> records;
        std::optional<std::int64_t> last;
        for (const std::uint32_t at : t->cells) {
            auto cell = ReadLeafCell(f_, use_, page, at, budget_);
            if (!cell || !range.Holds(cell->rowId) || (last && cell->rowId <= *last)) {
                out.damaged = true;
                return;
            }
            last = cell->rowId;
            if (!cell->whole) continue;
            auto values = DecodeRecord(cell->payload);
            if (!values || (shape && !Fits(*values, *shape, false))) {
                out.damaged = true;
                return;
            }
            cells.push_back(std::move(*cell));
            records.push_back(std::move(*values));
        }
        use_[n] = PageUse::Tree;
        if (cells.size() < t->cells.size()) out.damaged = true;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            MarkOverflow(cells[i].overflow);
            if (shape) out.rows[cells[i].rowId] = MakeRow(cells[i].rowId, std::move(records[i]), *shape);
        }
    }

    const PageFile& f_;
    const std::vector<PageTableRec>& tables_;
    std::vector<PageUse> use_;
    std::vector<std::uint32_t> visited_;  // the walk that last came by each page
    std::uint32_t walk_ = 0;
    // Overflow pages left to read: a file's own chains take each of its
    // pages once in a walk and once more when read loose.
    std::uint64_t budget_;
};

// The schema table's five columns: type, name, tbl_name, rootpage, sql.
const PageTableRec& SchemaShape() {
    static const PageTableRec shape = {"sqlite_schema",
                                       {{"type", ColumnAffinity::Text, false, false},
                                        {"name", ColumnAffinity::Text, false, false},
                                        {"tbl_name", ColumnAffinity::Text, false, false},
                                        {"rootpage", ColumnAffinity::Integer, false, false},
                                        {"sql", ColumnAffinity::Text, false, false}}};
    return shape;
}

// The root pages of the tables the schema names (lower-cased names); a
// damaged schema names fewer.
std::map<std::string, std::uint32_t> TableRoots(Scanner& scanner, PageTextEncoding encoding) {
    TableWalk schema;
    scanner.WalkTable(1, &SchemaShape(), schema);
    std::map<std::string, std::uint32_t> roots;
    for (const auto& [rowId, row] : schema.rows) {
        const auto& v = row.values;
        if (v[0].kind != PageValueRec::Kind::Text || Utf8(v[0].bytes, encoding) != "table"
            || v[1].kind != PageValueRec::Kind::Text || v[3].kind != PageValueRec::Kind::Integer || v[3].integer < 1
            || v[3].integer > scanner.PageCount())
            continue;
        roots.emplace(Lower(Utf8(v[1].bytes, encoding)), std::uint32_t(v[3].integer));
    }
    return roots;
}

// How many leaf pages read whole as rows of exactly one table under this
// page layout: the measure of a guessed page size.
std::size_t LoosePagesThatFit(const PageFile& f, const std::vector<PageTableRec>& tables) {
    Scanner scanner(f, tables);
    std::size_t n = 0;
    for (std::uint32_t p = 2; p <= f.pageCount; ++p)
        if (scanner.ReadLoosePage(p)) ++n;
    return n;
}

// The page layout the header gives, or the best guess when it gives none.
std::optional<PageFile> Layout(std::span<const std::uint8_t> file, const std::vector<PageTableRec>& tables,
                               PageTextEncoding& encoding) {
    static constexpr char kMagic[] = "SQLite format 3";  // with its terminating zero: 16 bytes
    encoding = PageTextEncoding::Utf8;
    if (file.size() >= kHeaderSize && std::equal(kMagic, kMagic + 16, file.begin())) {
        std::uint32_t size = Be16(file, 16);
        if (size == 1) size = kMaxPageSize;
        const std::uint32_t reserved = file[20];
        const bool power = size >= kMinPageSize && size <= kMaxPageSize && std::has_single_bit(size);
        if (power && size - reserved >= kMinUsableSize && file.size() >= size) {
            PageFile f{file, size, size - reserved, std::uint32_t(file.size() / size), true};
            // The header's page count holds while its version stamp matches
            // its change counter; pages past it are not the database's.
            const std::uint32_t counted = Be32(file, 28);
            if (counted > 0 && counted < f.pageCount && Be32(file, 24) == Be32(file, 92)) f.pageCount = counted;
            const std::uint32_t text = Be32(file, 56);
            if (text >= 1 && text <= 3) encoding = PageTextEncoding(text);
            return f;
        }
    }
    std::optional<PageFile> best;
    std::size_t bestFits = 0;
    for (std::uint32_t size = kMinPageSize; size <= kMaxPageSize && size <= file.size(); size *= 2) {
        const PageFile f{file, size, size, std::uint32_t(file.size() / size), false};
        const std::size_t fits = LoosePagesThatFit(f, tables);
        if (fits > bestFits) {
            best = f;
            bestFits = fits;
        }
    }
    return best;
}

}  // namespace

ColumnAffinity AffinityOfDeclaredType(std::string_view declared) {
    const std::string t = Lower(declared);
    const auto has = [&](const char* part) { return t.find(part) != std::string::npos; };
    if (has("int")) return ColumnAffinity::Integer;
    if (has("char") || has("clob") || has("text")) return ColumnAffinity::Text;
    if (has("blob") || t.empty()) return ColumnAffinity::Blob;
    if (has("real") || has("floa") || has("doub")) return ColumnAffinity::Real;
    return ColumnAffinity::Numeric;
}

PageScanRec ReadTablesFromPages(std::span<const std::uint8_t> file, const std::vector<PageTableRec>& tables) {
    PageScanRec out;
    out.tables.resize(tables.size());
    // Page numbers are 32-bit.
    if (file.size() / kMinPageSize > 0xFFFFFFFFu) return out;
    const auto layout = Layout(file, tables, out.encoding);
    if (!layout) return out;
    Scanner scanner(*layout, tables);
    if (layout->fromHeader) scanner.MarkFreelist(Be32(file, 32), Be32(file, 36));

    const auto roots = TableRoots(scanner, out.encoding);
    std::vector<TableWalk> walks(tables.size());
    std::vector<bool> broken(tables.size(), false);
    std::set<std::uint32_t> walked;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const auto root = roots.find(Lower(tables[i].name));
        if (root == roots.end()) {
            broken[i] = true;
            continue;
        }
        scanner.WalkTable(root->second, &tables[i], walks[i]);
        walked.insert(root->second);
        broken[i] = walks[i].damaged;
    }
    // The schema's other tables, so that their pages are never taken for
    // loose ones.
    for (const auto& [name, root] : roots)
        if (walked.insert(root).second) {
            TableWalk other;
            scanner.WalkTable(root, nullptr, other);
        }

    // Loose leaf pages, for the tables whose trees are broken. A row id
    // found twice on loose pages with different values is kept by neither.
    std::vector<std::set<std::int64_t>> loose(tables.size()), conflicting(tables.size());
    for (std::uint32_t p = 2; p <= scanner.PageCount(); ++p) {
        auto page = scanner.ReadLoosePage(p);
        if (!page || !broken[page->table]) continue;
        scanner.MarkOverflow(page->overflow);
        TableWalk& w = walks[page->table];
        for (PageRowRec& row : page->rows) {
            const auto there = w.rows.find(row.rowId);
            if (there == w.rows.end()) {
                loose[page->table].insert(row.rowId);
                w.rows.emplace(row.rowId, std::move(row));
            } else if (loose[page->table].count(row.rowId) && there->second.values != row.values) {
                conflicting[page->table].insert(row.rowId);
            }
        }
    }
    for (std::size_t i = 0; i < tables.size(); ++i) {
        for (const std::int64_t rowId : conflicting[i]) walks[i].rows.erase(rowId);
        out.tables[i].complete = !broken[i];
        out.tables[i].rows.reserve(walks[i].rows.size());
        for (auto& [rowId, row] : walks[i].rows) out.tables[i].rows.push_back(std::move(row));
    }
    return out;
}
