/*
 * Turns feature records into rows of grid text and reads such rows back as texts or signed angles.
 * Loading a set and adding a single record both go through FeatureGridTexts, so the column order
 * is decided in one place. Both leave an empty row at the end, which the next added record fills
 * and FeatureGridRows skips. What went wrong in a load travels back in its result, and
 * FeatureFileReport decides whether the user is told.
 */
#include "fFeatureGrids.h"

#include "Services.h"

#include <algorithm>
#include <cmath>

namespace {

QString Text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Columns past the eleventh keep what they hold, so a window can use them for itself.
void SetFeatureGridRow(TStringGrid& grid, int row, const FeatureFileRec& r, const QString& decimalPoint) {
    const QStringList cells = FeatureGridTexts(r, decimalPoint);
    for (int c = 0; c < kFeatureGridColumns; ++c)
        grid.SetCell(c, row, cells[c]);
}

// Runs to the grid's own column count, so extra columns a window has added are emptied too.
void ClearRow(TStringGrid& grid, int row) {
    for (int c = 0; c < grid.ColCount(); ++c)
        grid.SetCell(c, row, QString());
}

QString DecimalPoint() { return Services().Locale().decimalPoint(); }

}  // namespace

QStringList FeatureGridTexts(const FeatureFileRec& r, const QString& decimalPoint) {
    return {Text(r.Name),
            Text(r.Latitude.Degrees), Text(r.Latitude.Minutes), Text(r.Latitude.Seconds), Text(r.Latitude.Sign),
            Text(r.Longitude.Degrees), Text(r.Longitude.Minutes), Text(r.Longitude.Seconds), Text(r.Longitude.Sign),
            FeatureDiameterText(r.Diameter, decimalPoint),
            Text(r.Comment)};
}

// The value is printed in exponent form first, then its digits and exponent are laid out again.
// 96.0699 gives digits 960699 and exponent 1, so two digits go before the separator: 96.0699.
QString FeatureDiameterText(double km, const QString& decimalPoint) {
    // "inf" and "nan" have no exponent part to split off below.
    if (!std::isfinite(km))
        return QString::number(km);
    if (km == 0)
        return QStringLiteral("0");
    // 15 significant digits, rounded: "d.dddddddddddddde+XX".
    const QString e = QString::number(std::abs(km), 'e', 14);
    const qsizetype at = e.indexOf(QLatin1Char('e'));
    // Taken from the rounded text, so a value that rounds up to the next power of ten has the
    // right exponent.
    const int exponent = e.mid(at + 1).toInt();
    QString digits = e.left(at).remove(QLatin1Char('.'));
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    QString out;
    if (exponent >= -5 && exponent < 15) {
        if (exponent < 0) {
            // For 0.00001 the exponent is -5, which puts four zeros between the separator and the
            // 1.
            out = QStringLiteral("0") + decimalPoint + QString(-exponent - 1, QLatin1Char('0')) + digits;
        } else {
            const int whole = exponent + 1;
            // Zeros dropped above are put back where they hold a place: 100 has the digit 1 and
            // needs three whole digits.
            if (digits.size() <= whole)
                out = digits + QString(whole - digits.size(), QLatin1Char('0'));
            else
                out = digits.left(whole) + decimalPoint + digits.mid(whole);
        }
    } else {
        out = digits.left(1);
        if (digits.size() > 1)
            out += decimalPoint + digits.mid(1);
        out += QStringLiteral("E") + QString::number(exponent);
    }
    return km < 0 ? QStringLiteral("-") + out : out;
}

void AddFeatureGridRow(TStringGrid& grid, const FeatureFileRec& record) {
    if (grid.ColCount() < kFeatureGridColumns)
        grid.SetColCount(kFeatureGridColumns);
    // The last row is the empty one, and the record goes there.
    const int row = std::max(grid.RowCount(), 1) - 1;
    if (grid.RowCount() < 1)
        grid.SetRowCount(1);
    SetFeatureGridRow(grid, row, record, DecimalPoint());
    grid.SetRowCount(row + 2);
    ClearRow(grid, row + 1);
}

FeatureFileLoad LoadFeatureDataFile(TStringGrid& grid, const QString& setName, const QString& callingForm,
                                    const QString& appDir) {
    if (grid.ColCount() < kFeatureGridColumns)
        grid.SetColCount(kFeatureGridColumns);
    grid.SetRowCount(1);
    ClearRow(grid, 0);
    const QString set = setName.left(kFeatureSetNameChars);
    FeatureFileLoad load = ReadFeatureFile(appDir, set);
    const bool placesOnly = callingForm == QLatin1String("Features") && set == QLatin1String("Lunar 100");
    // The pointers refer to records inside load, which must stay unchanged until the rows are
    // written.
    std::vector<const FeatureFileRec*> rows;
    rows.reserve(load.Contents.Records.size());
    for (const FeatureFileRec& r : load.Contents.Records) {
        if (placesOnly) {
            bool ok = false;
            // "001 Moon" gives 1 and is skipped, "003 Mare Crisium" gives 3 and stays.
            const int number = Text(r.Name).left(3).toInt(&ok);
            if (ok && number < kFirstPlaceLunar100)
                continue;
        }
        rows.push_back(&r);
    }
    // Sized once: the same rows as AddFeatureGridRow one by one.
    grid.SetRowCount(int(rows.size()) + 1);
    const QString point = DecimalPoint();
    for (std::size_t i = 0; i < rows.size(); ++i)
        SetFeatureGridRow(grid, int(i), *rows[i], point);
    return load;
}

void ReportFeatureFileProblems(const QStringList& lines) {
    if (lines.isEmpty())
        return;
    ShowMessageBox(lines.join(QLatin1Char('\n')), QStringLiteral("Orbelline Pro Warning: Feature Data"), mbOK,
                   TMsgIcon::Warning);
}

void FeatureFileReport::Tell(const QString& setName, const FeatureFileLoad& load) {
    const QString text = FeatureFileLoadText(setName, load);
    if (!text.isEmpty() && text != last_)
        ReportFeatureFileProblems({text});
    // Stored even when empty: after a sound load, the same fault counts as new and is shown again.
    last_ = text;
}

std::vector<QStringList> FeatureGridRows(const TStringGrid& grid) {
    std::vector<QStringList> rows;
    // Written as r + 1 so that a grid with no rows or one gives an empty list.
    for (int r = 0; r + 1 < grid.RowCount(); ++r) {
        QStringList texts;
        for (int c = 0; c < grid.ColCount(); ++c)
            texts << grid.Cell(c, r);
        rows.push_back(texts);
    }
    return rows;
}

// First is 1 for the latitude and 5 for the longitude. 43, 17, 45 and "S" give -(43 + 17/60 +
// 45/3600), about -43.2958. The direction negates the whole sum, so an angle with 0 degrees keeps
// its sign too.
double FeatureGridAngle(const TStringGrid& grid, int row, int first) {
    const double v = grid.Cell(first, row).trimmed().toDouble() + grid.Cell(first + 1, row).trimmed().toDouble() / 60.0
                     + grid.Cell(first + 2, row).trimmed().toDouble() / 3600.0;
    const QString dir = grid.Cell(first + 3, row).trimmed();
    return dir == QLatin1String("S") || dir == QLatin1String("W") ? -v : v;
}
