/*
 * Turns the text of the criteria boxes into optional numbers, the numbers and ticked types into
 * one SELECT with ? markers, and runs it. A bound that is not given adds no condition. The markers
 * are positional, so text and values must grow in the same order. The statement builder does not
 * exchange reversed bounds: OrderSearchBounds has to run before it.
 */
#include "fFeatureSearchModel.h"

#include "fFeatureLists.h"
#include "fFeaturePanel.h"

#include <utility>

std::optional<double> SearchBound(SearchBoxesRec& b, int degreesWidth) {
    if ((b.Degrees + b.Minutes + b.Seconds).trimmed().isEmpty()) return std::nullopt;
    if (b.Degrees.trimmed().isEmpty()) b.Degrees = QStringLiteral("000").left(degreesWidth);
    if (b.Minutes.trimmed().isEmpty()) b.Minutes = QStringLiteral("00");
    if (b.Seconds.trimmed().isEmpty()) b.Seconds = QStringLiteral("00");
    // toInt gives 0 for text that is not a whole number, so such a box counts as zero here. 120,
    // 15 and 00 with West make 120 + 0.25, returned as -120.25.
    const double v = b.Degrees.trimmed().toInt() + b.Minutes.trimmed().toInt() / 60.0 + b.Seconds.trimmed().toInt() / 3600.0;
    const bool negative = b.Direction == QLatin1String("South") || b.Direction == QLatin1String("West");
    return negative ? -v : v;
}

std::optional<double> SearchDiameter(const QString& box) {
    bool ok = false;
    const double v = box.trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

void OrderSearchBounds(FeatureSearchCriteriaRec& c) {
    if (c.LatitudeFrom && c.LatitudeTo && *c.LatitudeFrom > *c.LatitudeTo) std::swap(c.LatitudeFrom, c.LatitudeTo);
    if (c.LongitudeFrom && c.LongitudeTo && *c.LongitudeFrom > *c.LongitudeTo) std::swap(c.LongitudeFrom, c.LongitudeTo);
}

SearchStatementRec FeatureSearchStatement(const FeatureSearchCriteriaRec& c) {
    SearchStatementRec s;
    if (c.Types.isEmpty()) return s;
    QStringList marks;
    for (int i = 0; i < c.Types.size(); ++i) marks << QStringLiteral("?");
    // The unary plus keeps the types from choosing the index: walking the
    // name index gives the rows in their order without sorting them, much
    // the faster way when many types are ticked.
    s.Sql = FeatureListSelect() + QStringLiteral(" WHERE name NOT IN (?, ?) AND featuretype <> ? AND +featuretype IN (")
          + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
    // The three fixed values answer the first three markers; the types, the bounds and the
    // extended flag follow in the order of the text.
    s.Values << QStringLiteral("001 Moon") << QStringLiteral("002 Earthshine") << kRuklChartType;
    for (const QString& t : c.Types) s.Values << t;
    const struct { const std::optional<double>& v; const char* condition; } bounds[] = {
        {c.LatitudeFrom, " AND latitude >= ?"},   {c.LatitudeTo, " AND latitude <= ?"},
        {c.LongitudeFrom, " AND longitude >= ?"}, {c.LongitudeTo, " AND longitude <= ?"},
        {c.DiameterFrom, " AND diameter >= ?"},   {c.DiameterTo, " AND diameter <= ?"},
    };
    for (const auto& b : bounds)
        if (b.v) {
            s.Sql += QString::fromLatin1(b.condition);
            s.Values << *b.v;
        }
    // With the flag at 1 the bracket is true for every row; at 0 only rows with extendeddata = 0
    // pass.
    s.Sql += QStringLiteral(" AND (? <> 0 OR extendeddata = 0) ORDER BY name");
    s.Values << (c.UseExtendedData ? 1 : 0);
    return s;
}

bool ReadFeatureSearch(FeaturesConnection& conn, const FeatureSearchCriteriaRec& c, std::vector<QStringList>& rows) {
    const SearchStatementRec s = FeatureSearchStatement(c);
    // No type ticked counts as success, and rows is left as the caller passed it.
    if (s.Sql.isEmpty()) return true;
    return ReadFeatureListRows(conn, s.Sql, s.Values, rows);
}
