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
constexpr std::uint32_t kMaxReserved = 255;        // a one-byte field of the header
constexpr std::uint8_t kInteriorTable = 0x05;
constexpr std::uint8_t kLeafTable = 0x0D;
constexpr std::uint8_t kInteriorIndex = 0x02;
constexpr std::uint8_t kLeafIndex = 0x0A;
constexpr int kMaxTreeDepth = 20;                  // SQLite's own limit on a b-tree's depth
constexpr std::uint64_t kMaxPayload = 1000000000;  // SQLite's largest string or blob
// The write-ahead log: its header, each frame's header, and its magic
// number (the low bit set: checksums over big-endian words, else little-endian).
constexpr std::size_t kLogHeaderSize = 32;
constexpr std::size_t kFrameHeaderSize = 24;
constexpr std::uint32_t kLogMagic = 0x377f0682;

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

    // Page n (1-based) without its reserved tail; empty when there is none.
    std::span<const std::uint8_t> Page(std::uint32_t n) const {
        if (n == 0 || n > pageCount) return {};
        return bytes.subspan(std::size_t(n - 1) * pageSize, usable);
    }
};

// How much of a payload of `size` bytes a cell keeps on its b-tree page
// when pages have `u` usable bytes; the rest goes to overflow pages.
std::uint64_t LocalPayload(std::uint64_t size, std::uint64_t u, bool tableLeaf) {
    const std::uint64_t most = tableLeaf ? u - 35 : (u - 12) * 64 / 255 - 23;
    if (size <= most) return size;
    const std::uint64_t least = (u - 12) * 32 / 255 - 23;
    const std::uint64_t k = least + (size - least) % (u - 4);
    return k <= most ? k : least;
}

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

// ---- the page layout -------------------------------------------------------------------

// Where a cell of a b-tree page ends under `u` usable bytes a page, with
// its payload's size, the part of it on the page and the first page of its
// overflow chain (0 when it has none); nullopt when it runs out of the page.
struct CellExtent {
    std::size_t end = 0;
    std::uint64_t payload = 0, local = 0;
    std::uint32_t overflow = 0;
};

std::optional<CellExtent> CellAt(std::span<const std::uint8_t> page, std::uint8_t type, std::size_t at,
                                 std::uint64_t u) {
    CellExtent c;
    std::size_t pos = at;
    if (type == kInteriorTable || type == kInteriorIndex) {
        if (page.size() - pos < 4) return std::nullopt;  // the left child
        pos += 4;
    }
    std::uint64_t key = 0;
    if (type == kInteriorTable) {
        if (!ReadVarint(page, pos, key)) return std::nullopt;
        c.end = pos;
        return c;
    }
    if (!ReadVarint(page, pos, c.payload) || c.payload > kMaxPayload) return std::nullopt;
    if (type == kLeafTable && !ReadVarint(page, pos, key)) return std::nullopt;  // the row id
    c.local = LocalPayload(c.payload, u, type == kLeafTable);
    if (c.local > page.size() - pos) return std::nullopt;
    pos += std::size_t(c.local);
    if (c.local < c.payload) {
        if (page.size() - pos < 4) return std::nullopt;
        c.overflow = Be32(page, pos);
        pos += 4;
    }
    c.end = pos;
    return c;
}

// The pages that read as b-tree pages with at least one cell when the file
// is cut into pages of `size` bytes: under any other size than the file's
// own, only some pages start where a page does, or none.
std::size_t TreePagesOfSize(std::span<const std::uint8_t> file, std::uint32_t size) {
    const PageFile f{file, size, size, std::uint32_t(file.size() / size)};
    std::size_t n = 0;
    for (std::uint32_t p = 1; p <= f.pageCount; ++p)
        if (const auto t = ParseTreePage(f, p); t && !t->cells.empty()) ++n;
    return n;
}

// Whether an overflow chain holds exactly the pages its payload needs and
// ends there. `steps` bounds the pages read over all chains.
bool ChainEnds(const PageFile& f, const CellExtent& c, std::uint64_t& steps) {
    std::uint64_t pages = (c.payload - c.local + f.usable - 5) / (f.usable - 4);
    std::uint32_t next = c.overflow;
    for (; pages > 0; --pages) {
        if (next < 2 || next > f.pageCount || steps == 0) return false;
        --steps;
        next = Be32(f.Page(next), 0);
    }
    return next == 0;
}

// How well the pages read with `reserved` bytes at the end of each: the
// tree pages whose cells all lie in the usable part, those of them with a
// cell that ends right at its end (where SQLite puts a page's first cell),
// and the overflow chains that end where their payloads do.
std::size_t ReservedScore(std::span<const std::uint8_t> file, std::uint32_t size, std::uint32_t reserved) {
    const PageFile f{file, size, size - reserved, std::uint32_t(file.size() / size)};
    std::uint64_t steps = 4 * std::uint64_t(f.pageCount) + 64;
    std::size_t score = 0;
    for (std::uint32_t n = 1; n <= f.pageCount; ++n) {
        const auto t = ParseTreePage(f, n);
        if (!t || t->cells.empty()) continue;
        const auto page = f.Page(n);
        bool sound = true, atEnd = false;
        for (const std::uint32_t at : t->cells) {
            const auto c = CellAt(page, t->type, at, f.usable);
            if (!c) {
                sound = false;
                break;
            }
            atEnd = atEnd || c->end == page.size();
            if (c->overflow && ChainEnds(f, *c, steps)) ++score;
        }
        if (sound) score += atEnd ? 2 : 1;
    }
    return score;
}

// The reserved bytes each page points to by the end of its furthest cell,
// from the pages whose cells end in the same place whatever the reserved
// bytes are (none of them could spill onto overflow pages), with the number
// of pages that point to each.
std::map<std::uint32_t, std::size_t> ReservedVotes(std::span<const std::uint8_t> file, std::uint32_t size) {
    const PageFile f{file, size, size, std::uint32_t(file.size() / size)};
    const std::uint64_t smallest = std::max(size - kMaxReserved, kMinUsableSize);
    std::map<std::uint32_t, std::size_t> votes;
    for (std::uint32_t n = 1; n <= f.pageCount; ++n) {
        const auto t = ParseTreePage(f, n);
        if (!t || t->cells.empty()) continue;
        const auto page = f.Page(n);
        std::size_t end = 0;
        bool same = true;
        for (const std::uint32_t at : t->cells) {
            const auto c = CellAt(page, t->type, at, size);
            same = c && c->payload <= LocalPayload(c->payload, smallest, t->type == kLeafTable);
            if (!same) break;
            end = std::max(end, c->end);
        }
        if (same && size - end <= kMaxReserved && end >= kMinUsableSize) ++votes[std::uint32_t(size - end)];
    }
    return votes;
}

struct Layout {
    PageFile file;
    PageTextEncoding encoding = PageTextEncoding::Utf8;
    bool magic = false;          // the header's first 16 bytes are there
    bool headerTrusted = false;  // the header's page size and reserved bytes hold
};

// The page size and reserved bytes under which the file reads best (see
// ReadTablesFromPages); nullopt when it holds no page at all.
std::optional<Layout> FindLayout(std::span<const std::uint8_t> file) {
    static constexpr char kMagic[] = "SQLite format 3";  // with its terminating zero: 16 bytes
    Layout out;
    std::optional<std::uint32_t> headerSize;
    std::uint32_t headerReserved = 0;
    if (file.size() >= kHeaderSize && std::equal(kMagic, kMagic + 16, file.begin())) {
        out.magic = true;
        std::uint32_t size = Be16(file, 16);
        if (size == 1) size = kMaxPageSize;
        headerReserved = file[20];
        if (size >= kMinPageSize && size <= kMaxPageSize && std::has_single_bit(size)
            && size - headerReserved >= kMinUsableSize && file.size() >= size)
            headerSize = size;
        const std::uint32_t text = Be32(file, 56);
        if (text >= 1 && text <= 3) out.encoding = PageTextEncoding(text);
    }
    std::optional<std::uint32_t> size;
    std::size_t most = 0;
    for (std::uint32_t s = kMinPageSize; s <= kMaxPageSize && s <= file.size(); s *= 2) {
        const std::size_t n = TreePagesOfSize(file, s);
        if (n > most || (n == most && n > 0 && s == headerSize)) {
            size = s;
            most = n;
        }
    }
    if (!size) size = headerSize;
    if (!size) return std::nullopt;

    // The reserved bytes: the header's (when its page size holds), those the
    // most pages point to, and none.
    std::vector<std::uint32_t> candidates;
    if (size == headerSize) candidates.push_back(headerReserved);
    std::vector<std::pair<std::size_t, std::uint32_t>> voted;
    for (const auto& [reserved, n] : ReservedVotes(file, *size)) voted.emplace_back(n, reserved);
    std::sort(voted.rbegin(), voted.rend());
    for (std::size_t i = 0; i < voted.size() && i < 3; ++i) candidates.push_back(voted[i].second);
    candidates.push_back(0);
    std::optional<std::uint32_t> reserved;
    std::size_t best = 0;
    std::set<std::uint32_t> tried;
    for (const std::uint32_t r : candidates) {
        if (*size - r < kMinUsableSize || !tried.insert(r).second) continue;
        const std::size_t score = ReservedScore(file, *size, r);
        if (!reserved || score > best) {
            reserved = r;
            best = score;
        }
    }
    if (!reserved) return std::nullopt;
    out.headerTrusted = size == headerSize && *reserved == headerReserved;
    out.file = {file, *size, *size - *reserved, std::uint32_t(file.size() / *size)};
    if (out.headerTrusted) {
        // The header's page count holds while its version stamp matches its
        // change counter; pages past it are not the database's.
        const std::uint32_t counted = Be32(file, 28);
        if (counted > 0 && counted < out.file.pageCount && Be32(file, 24) == Be32(file, 92))
            out.file.pageCount = counted;
    }
    return out;
}

// ---- records ---------------------------------------------------------------------------

enum class PageUse : std::uint8_t { Unknown, Tree, Overflow, Free };

struct Cell {
    std::int64_t rowId = 0;
    bool spills = false;  // part of the payload is on overflow pages
    bool whole = true;    // false: the overflow chain is broken, the payload only its part on the page
    std::vector<std::uint8_t> payload;
    std::vector<std::uint32_t> overflow;  // the pages of its overflow chain
};

// A table leaf cell with its payload; nullopt when the cell itself runs out
// of its page. A cell whose overflow chain is broken, runs into a page with
// another use or does not end where the payload does is not whole.
// `budget` is the number of overflow pages still to be read in this scan:
// damage can make the chains of many cells run through the same pages over
// and over.
std::optional<Cell> ReadLeafCell(const PageFile& f, const std::vector<PageUse>& use, std::span<const std::uint8_t> page,
                                 std::size_t at, std::uint64_t& budget) {
    std::uint64_t size = 0, rowId = 0;
    if (!ReadVarint(page, at, size) || !ReadVarint(page, at, rowId)) return std::nullopt;
    const std::uint64_t u = f.usable;
    if (size > kMaxPayload || size > std::uint64_t(f.pageCount) * u) return std::nullopt;
    const std::uint64_t local = LocalPayload(size, u, true);
    if (local > page.size() - at) return std::nullopt;
    Cell c;
    c.rowId = static_cast<std::int64_t>(rowId);
    c.payload.assign(page.begin() + std::ptrdiff_t(at), page.begin() + std::ptrdiff_t(at + local));
    if (local == size) return c;
    c.spills = true;
    at += local;
    if (page.size() - at < 4) return std::nullopt;
    std::uint32_t next = Be32(page, at);
    std::uint64_t remaining = size - local;
    std::set<std::uint32_t> seen;
    while (remaining > 0) {
        if (next < 2 || next > f.pageCount || use[next] != PageUse::Unknown || budget == 0 || !seen.insert(next).second) {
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

// Whether bytes are well-formed UTF-8 (RFC 3629: no overlong form, no
// surrogate, nothing past U+10FFFF), as every text SQLite is given as
// UTF-8 by a program is.
bool ValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t n = 0;
        unsigned char low = 0x80, high = 0xBF;  // the second byte's range
        if (b >= 0xC2 && b <= 0xDF) n = 1;
        else if (b == 0xE0) n = 2, low = 0xA0;
        else if (b == 0xED) n = 2, high = 0x9F;
        else if (b >= 0xE1 && b <= 0xEF) n = 2;
        else if (b == 0xF0) n = 3, low = 0x90;
        else if (b == 0xF4) n = 3, high = 0x8F;
        else if (b >= 0xF1 && b <= 0xF3) n = 3;
        else return false;
        if (s.size() - i <= n) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return false;
        }
        i += n + 1;
    }
    return true;
}

// Whether a record could be a row of `table`; a record may lack trailing
// fields (columns added later) unless `exact`.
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

// ---- reading the trees and the pages ---------------------------------------------------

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

// A table leaf page read whole.
struct Leaf {
    struct Record {
        std::int64_t rowId = 0;
        std::vector<PageValueRec> values;
        std::vector<std::uint32_t> overflow;
    };
    std::vector<Record> records;
    std::size_t lost = 0;  // rows whose overflow pages are damaged: those rows alone are lost
};

// The freelist trunk page n's leaves: it reads as one when it holds the
// next trunk's page number (or 0), a count L that fits the page and L
// distinct page numbers, all pages of the file other than itself.
std::optional<std::vector<std::uint32_t>> TrunkLeaves(const PageFile& f, std::uint32_t n) {
    const auto p = f.Page(n);
    if (p.size() < 8) return std::nullopt;
    const std::uint32_t next = Be32(p, 0), count = Be32(p, 4);
    if (next == n || (next != 0 && (next < 2 || next > f.pageCount)) || count > f.usable / 4 - 2) return std::nullopt;
    std::vector<std::uint32_t> leaves;
    std::set<std::uint32_t> seen;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t leaf = Be32(p, 8 + 4 * std::size_t(i));
        if (leaf < 2 || leaf > f.pageCount || leaf == n || !seen.insert(leaf).second) return std::nullopt;
        leaves.push_back(leaf);
    }
    return leaves;
}

class Scanner {
public:
    Scanner(const PageFile& f, const std::vector<PageTableRec>& tables, PageTextEncoding encoding)
        : f_(f), tables_(tables), encoding_(encoding), use_(std::size_t(f.pageCount) + 1, PageUse::Unknown),
          visited_(std::size_t(f.pageCount) + 1, 0), budget_(4 * std::uint64_t(f.pageCount) + 64) {}

    // Walks the table tree at `root`. `shape` is the table's (nullptr: a
    // table not asked for), `table` its place among the tables asked for
    // (nullopt: the schema table). See Claims.
    void WalkTable(std::uint32_t root, const PageTableRec* shape, std::optional<std::size_t> table, TableWalk& out) {
        ++walk_;
        Walk(root, 0, KeyRange{}, shape, table, out);
    }

    // Marks the freelist that starts at `trunk` as free, as far as it reads;
    // true when it is whole: every trunk page readable, the last pointing
    // nowhere, and `count` pages in all.
    bool MarkFreelist(std::uint32_t trunk, std::uint32_t count) {
        std::uint64_t pages = 0;
        std::set<std::uint32_t> trunks;
        while (trunk != 0) {
            if (trunk < 2 || trunk > f_.pageCount || !trunks.insert(trunk).second) return false;
            const auto leaves = TrunkLeaves(f_, trunk);
            if (!leaves) return false;
            MarkFree(trunk);
            for (const std::uint32_t leaf : *leaves) MarkFree(leaf);
            pages += 1 + leaves->size();
            trunk = Be32(f_.Page(trunk), 0);
        }
        return pages == count;
    }

    // Marks every page that reads as a freelist trunk page as free, with its
    // leaves: the freelist when the header cannot tell where it is. A page
    // of rows never reads as one (its first byte is its kind, where a trunk
    // has the high byte of a page number of a file of fewer than 2^24 pages).
    void MarkTrunksFound() {
        for (std::uint32_t n = 2; n <= f_.pageCount; ++n)
            if (const auto leaves = TrunkLeaves(f_, n)) {
                MarkFree(n);
                for (const std::uint32_t leaf : *leaves) MarkFree(leaf);
            }
    }

    // A leaf page that no tree holds, read whole: its rows and the one table
    // they all belong to (see Owner).
    struct Loose {
        std::size_t table = 0;
        std::vector<PageRowRec> rows;
        std::vector<std::uint32_t> overflow;
        std::size_t lost = 0;
    };
    std::optional<Loose> ReadLoosePage(std::uint32_t n) {
        if (n < 2 || use_[n] != PageUse::Unknown) return std::nullopt;
        const auto leaf = ReadLeaf(n, KeyRange{});
        if (!leaf) return std::nullopt;
        const auto owner = Owner(*leaf);
        if (!owner) return std::nullopt;
        Loose out{*owner, {}, {}, leaf->lost};
        for (const Leaf::Record& r : leaf->records) {
            out.rows.push_back(MakeRow(r.rowId, r.values, tables_[*owner]));
            out.overflow.insert(out.overflow.end(), r.overflow.begin(), r.overflow.end());
        }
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

    // A table leaf page read whole: nullopt when it is no table leaf, or a
    // cell of it runs out of the page, leaves `range` or the row id order,
    // or holds a record that the page itself shows is not one. A row whose
    // overflow pages are damaged (its chain broken, its text no UTF-8) is
    // only counted as lost.
    std::optional<Leaf> ReadLeaf(std::uint32_t n, const KeyRange& range) {
        const auto t = ParseTreePage(f_, n);
        if (!t || t->type != kLeafTable) return std::nullopt;
        const auto page = f_.Page(n);
        Leaf out;
        std::optional<std::int64_t> last;
        for (const std::uint32_t at : t->cells) {
            auto cell = ReadLeafCell(f_, use_, page, at, budget_);
            if (!cell || !range.Holds(cell->rowId) || (last && cell->rowId <= *last)) return std::nullopt;
            last = cell->rowId;
            if (!cell->whole) {
                ++out.lost;
                continue;
            }
            auto values = DecodeRecord(cell->payload);
            if (!values) return std::nullopt;
            if (!TextsValid(*values)) {
                if (!cell->spills) return std::nullopt;
                ++out.lost;
                continue;
            }
            out.records.push_back({cell->rowId, std::move(*values), std::move(cell->overflow)});
        }
        return out;
    }

    bool TextsValid(const std::vector<PageValueRec>& values) const {
        if (encoding_ != PageTextEncoding::Utf8) return true;
        return std::all_of(values.begin(), values.end(), [](const PageValueRec& v) {
            return v.kind != PageValueRec::Kind::Text || ValidUtf8(v.bytes);
        });
    }

    // Which of the tables asked for every record of a leaf fits exactly, and
    // of those which it fits naturally.
    struct Fitting {
        std::vector<bool> exact, natural;
        std::size_t exactCount = 0, naturalCount = 0;
    };
    Fitting FitsOf(const Leaf& leaf) const {
        Fitting out{std::vector<bool>(tables_.size(), true), std::vector<bool>(tables_.size(), true), 0, 0};
        for (std::size_t i = 0; i < tables_.size(); ++i) {
            for (const Leaf::Record& r : leaf.records) {
                out.exact[i] = out.exact[i] && Fits(r.values, tables_[i], true);
                out.natural[i] = out.natural[i] && out.exact[i] && FitsNaturally(r.values, tables_[i]);
            }
            out.exactCount += out.exact[i];
            out.naturalCount += out.natural[i];
        }
        return out;
    }

    // The one table whose rows a leaf's records are: the one table they fit
    // exactly, or of several, the one they fit naturally. nullopt when no
    // table or several fit, or the leaf holds no record to tell.
    std::optional<std::size_t> Owner(const Leaf& leaf) const {
        if (leaf.records.empty()) return std::nullopt;
        const Fitting fit = FitsOf(leaf);
        const auto& chosen = fit.exactCount == 1 ? fit.exact : fit.natural;
        if ((fit.exactCount == 1 ? 1 : fit.naturalCount) != 1) return std::nullopt;
        return std::size_t(std::find(chosen.begin(), chosen.end(), true) - chosen.begin());
    }

    // Whether a leaf reached through a table's tree is that table's: a
    // page number in a damaged page can lead to another table's leaf. Its
    // records must fit the table as well as any other: the one table they
    // belong to (Owner); or one of several that fit them exactly, naturally
    // if any does; or, when none fits them exactly, the table with trailing
    // fields left off. A table not asked for (no shape) takes no leaf that
    // belongs to one asked for; the schema table's records only must fit it.
    bool Claims(const Leaf& leaf, const PageTableRec* shape, std::optional<std::size_t> table) const {
        if (leaf.records.empty()) return true;
        const auto fitsShort = [&] {
            return std::all_of(leaf.records.begin(), leaf.records.end(),
                               [&](const Leaf::Record& r) { return Fits(r.values, *shape, false); });
        };
        if (!shape) return !Owner(leaf);
        if (!table) return fitsShort();
        const Fitting fit = FitsOf(leaf);
        if (fit.exact[*table]) {
            if (const auto owner = Owner(leaf)) return *owner == *table;
            return fit.natural[*table] || fit.naturalCount == 0;
        }
        return fit.exactCount == 0 && fitsShort();
    }

    void Walk(std::uint32_t n, int depth, KeyRange range, const PageTableRec* shape, std::optional<std::size_t> table,
              TableWalk& out) {
        // A page that another tree holds, that is an overflow or free page,
        // or that this tree reached before, is not this tree's.
        if (n == 0 || n > f_.pageCount || depth > kMaxTreeDepth || visited_[n] == walk_ || use_[n] != PageUse::Unknown) {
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
                Walk(childPage, depth + 1, child, shape, table, out);
                child.hasLow = true;
                child.low = key;
            }
            child.hasHigh = range.hasHigh;
            child.high = range.high;
            Walk(t->rightChild, depth + 1, child, shape, table, out);
            return;
        }
        // A leaf: taken whole or not at all, so that a page reached through
        // a damaged parent is left for the reading of loose pages.
        const auto leaf = ReadLeaf(n, range);
        if (!leaf || !Claims(*leaf, shape, table)) {
            out.damaged = true;
            return;
        }
        use_[n] = PageUse::Tree;
        if (leaf->lost > 0) out.damaged = true;
        for (const Leaf::Record& r : leaf->records) {
            MarkOverflow(r.overflow);
            if (shape) out.rows[r.rowId] = MakeRow(r.rowId, r.values, *shape);
        }
    }

    const PageFile& f_;
    const std::vector<PageTableRec>& tables_;
    PageTextEncoding encoding_;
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
    scanner.WalkTable(1, &SchemaShape(), std::nullopt, schema);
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

// ---- the write-ahead log ---------------------------------------------------------------

// The log's running checksum over `bytes` (a multiple of 8 long), read as
// 32-bit words in the byte order the log's magic number names.
void LogChecksum(std::span<const std::uint8_t> bytes, bool bigEndian, std::uint32_t& s0, std::uint32_t& s1) {
    const auto word = [&](std::size_t at) {
        return bigEndian ? Be32(bytes, at)
                         : std::uint32_t(bytes[at + 3]) << 24 | std::uint32_t(bytes[at + 2]) << 16
                               | std::uint32_t(bytes[at + 1]) << 8 | bytes[at];
    };
    for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
        s0 += word(at) + s1;
        s1 += word(at + 4) + s0;
    }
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
    const auto layout = FindLayout(file);
    if (!layout) return out;
    out.encoding = layout->encoding;
    Scanner scanner(layout->file, tables, layout->encoding);
    // The header's freelist, and when that does not hold (or the header is
    // not to be trusted) every page that reads as a trunk of it.
    bool freelistKnown = false;
    if (layout->magic) freelistKnown = scanner.MarkFreelist(Be32(file, 32), Be32(file, 36)) && layout->headerTrusted;
    if (!freelistKnown) scanner.MarkTrunksFound();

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
        scanner.WalkTable(root->second, &tables[i], i, walks[i]);
        walked.insert(root->second);
        broken[i] = walks[i].damaged;
    }
    // The schema's other tables, so that their pages are never taken for
    // loose ones.
    for (const auto& [name, root] : roots)
        if (walked.insert(root).second) {
            TableWalk other;
            scanner.WalkTable(root, nullptr, std::nullopt, other);
        }

    // Loose leaf pages: a page of a table that its tree does not hold (the
    // tree is damaged, or a page number in it is wrong). A row id found
    // twice on loose pages with different values is kept by neither; one
    // the tree holds is the tree's.
    std::vector<std::set<std::int64_t>> loose(tables.size()), conflicting(tables.size());
    for (std::uint32_t p = 2; p <= scanner.PageCount(); ++p) {
        auto page = scanner.ReadLoosePage(p);
        if (!page) continue;
        scanner.MarkOverflow(page->overflow);
        broken[page->table] = true;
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

std::optional<std::vector<std::uint8_t>> WithCommittedLog(std::span<const std::uint8_t> file,
                                                           std::span<const std::uint8_t> log) {
    if (log.size() < kLogHeaderSize) return std::nullopt;
    const std::uint32_t magic = Be32(log, 0);
    if ((magic | 1) != (kLogMagic | 1)) return std::nullopt;
    const bool bigEndian = magic & 1;
    const std::uint32_t pageSize = Be32(log, 8);
    if (pageSize < kMinPageSize || pageSize > kMaxPageSize || !std::has_single_bit(pageSize)) return std::nullopt;
    std::uint32_t s0 = 0, s1 = 0;
    LogChecksum(log.first(24), bigEndian, s0, s1);
    if (s0 != Be32(log, 24) || s1 != Be32(log, 28)) return std::nullopt;
    const std::uint32_t salt1 = Be32(log, 16), salt2 = Be32(log, 20);

    // Frames in order while they are valid; a transaction's pages count from
    // its commit frame on. A database cannot grow past its file and the
    // pages the log holds.
    const std::uint64_t most = (std::uint64_t(file.size()) + log.size()) / pageSize;
    std::map<std::uint32_t, std::size_t> pending, committed;  // page -> where its content starts in the log
    std::uint32_t pages = 0;
    const std::size_t frameSize = kFrameHeaderSize + pageSize;
    for (std::size_t at = kLogHeaderSize; log.size() - at >= frameSize; at += frameSize) {
        const std::uint32_t page = Be32(log, at), commit = Be32(log, at + 4);
        if (page == 0 || Be32(log, at + 8) != salt1 || Be32(log, at + 12) != salt2) break;
        LogChecksum(log.subspan(at, 8), bigEndian, s0, s1);
        LogChecksum(log.subspan(at + kFrameHeaderSize, pageSize), bigEndian, s0, s1);
        if (s0 != Be32(log, at + 16) || s1 != Be32(log, at + 20)) break;
        pending[page] = at + kFrameHeaderSize;
        if (commit == 0) continue;
        if (commit > most) break;
        for (const auto& [p, content] : pending) committed[p] = content;
        pending.clear();
        pages = commit;
    }
    if (pages == 0) return std::nullopt;
    std::vector<std::uint8_t> out(std::size_t(pages) * pageSize, 0);
    std::copy_n(file.begin(), std::min(file.size(), out.size()), out.begin());
    for (const auto& [page, content] : committed)
        if (page <= pages)
            std::copy_n(log.begin() + std::ptrdiff_t(content), pageSize, out.begin() + std::ptrdiff_t(page - 1) * pageSize);
    return out;
}
