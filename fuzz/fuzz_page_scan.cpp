// Any bytes as a damaged features database read page by page: the reader
// never reads outside the buffer, and every row it gives has its table's
// shape: one value per column, the row id in the row id's column, no number
// in a text column, row ids rising. The same bytes also as a database with
// its write-ahead log (a 4-byte big-endian length, that many bytes of the
// file, the log after them): the log's committed pages never make the file
// larger than the two together, and the result reads as any file does.
#include "DatabasePages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

PageColumnRec Col(const char* name, ColumnAffinity affinity, bool notNull = false, bool rowId = false) {
    return {name, affinity, notNull, rowId};
}

// The tables of the user's copy of the features database.
const std::vector<PageTableRec>& Tables() {
    using A = ColumnAffinity;
    static const std::vector<PageTableRec> tables = {
        {"features",
         {Col("id", A::Integer, false, true), Col("name", A::Text, true), Col("alphaname", A::Text, true),
          Col("featuretype", A::Text, true), Col("featuretypeidx", A::Integer, true), Col("extendeddata", A::Integer, true),
          Col("latitude", A::Real), Col("longitude", A::Real), Col("latdeg", A::Text), Col("latmin", A::Text),
          Col("latsec", A::Text), Col("latdir", A::Text), Col("longdeg", A::Text), Col("longmin", A::Text),
          Col("longsec", A::Text), Col("longdir", A::Text), Col("diameter", A::Real), Col("comment", A::Text),
          Col("images", A::Integer, true), Col("notes", A::Integer, true)}},
        {"FeatureType", {Col("feature_type", A::Text, true), Col("index", A::Integer, true)}},
        {"images", {Col("path", A::Text, true), Col("featurename", A::Text), Col("featuretype", A::Text)}},
        {"usernotes",
         {Col("id", A::Integer, false, true), Col("JD", A::Real), Col("title", A::Text), Col("notes", A::Text),
          Col("featurename", A::Text), Col("featuretype", A::Text)}},
        {"RuklChart", {Col("name", A::Text, true), Col("chart", A::Integer, true)}},
        {"Eyepieces",
         {Col("telescope", A::Text), Col("eyepiece", A::Text), Col("telescopefl", A::Integer),
          Col("eyepiecefl", A::Integer), Col("eyepieceappfov", A::Integer), Col("power", A::Integer),
          Col("fov", A::Integer), Col("id", A::Integer, false, true)}},
        {"meteorshowers",
         {Col("mth", A::Integer), Col("description", A::Text), Col("startdate", A::Integer), Col("enddate", A::Integer),
          Col("maxstartdate", A::Integer), Col("maxenddate", A::Integer), Col("activity", A::Integer),
          Col("url", A::Text)}},
        {"sqlite_sequence", {Col("name", A::Blob), Col("seq", A::Blob)}},
        {"CatalogueStamp", {Col("digest", A::Text, true)}},
    };
    return tables;
}

// Reads `file` and checks every row it gives.
void ScanAndCheck(std::span<const std::uint8_t> file) {
    const auto& tables = Tables();
    const PageScanRec scan = ReadTablesFromPages(file, tables);
    if (scan.tables.size() != tables.size()) std::abort();
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const auto& columns = tables[t].columns;
        const PageRowRec* last = nullptr;
        for (const PageRowRec& row : scan.tables[t].rows) {
            if (row.values.size() != columns.size() || (last && row.rowId <= last->rowId)) std::abort();
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const PageValueRec& v = row.values[c];
                if (columns[c].rowId && (v.kind != PageValueRec::Kind::Integer || v.integer != row.rowId)) std::abort();
                if (columns[c].affinity == ColumnAffinity::Text
                    && (v.kind == PageValueRec::Kind::Integer || v.kind == PageValueRec::Kind::Real))
                    std::abort();
            }
            last = &row;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    ScanAndCheck(input);
    if (size < 4) return 0;
    const std::size_t length = std::size_t(data[0]) << 24 | std::size_t(data[1]) << 16 | std::size_t(data[2]) << 8 | data[3];
    const auto file = input.subspan(4, std::min(length, size - 4));
    const auto log = input.subspan(4 + file.size());
    if (const auto withLog = WithCommittedLog(file, log)) {
        if (withLog->empty() || withLog->size() > file.size() + log.size()) std::abort();
        ScanAndCheck(*withLog);
    }
    return 0;
}
