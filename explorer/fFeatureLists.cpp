#include "fFeatureLists.h"

#include "Scramble.h"
#include "RowWorkers.h"
#include "Services.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace {

const QColor kNameColour(255, 255, 176);
const QColor kPlaceColour(255, 255, 230);
const QColor kDiameterColour(255, 255, 255);
const QColor kCommentColour(0, 245, 255);

const QString kNameSearchPath = QStringLiteral("/research/lunar_orbiter/bin/rslt_nam.html?");
const QString kAreaSearchPath = QStringLiteral("/research/lunar_orbiter/bin/srch_crd.shtml?");
const QString kSeparator = QStringLiteral("%7C");

// The threads the long lists share their rows out to.
RowWorkers& ListWorkers() {
    static RowWorkers workers;
    return workers;
}

// The extended set is left out unless the user asked for it.
QString ExtendedFilter(bool useExtended) {
    return useExtended ? QString() : QStringLiteral(" AND extendeddata = 0");
}

// A number in the shortest general notation of at most 15 significant
// digits, in the C locale whatever the user's settings ("9.75", "-20.25").
QString AddressNumber(double v) {
    // Below a nanodegree is arithmetic noise (0.1 - 0.25 + 0.15), not a place.
    if (std::abs(v) < 1e-9) v = 0.0;
    return QString::number(v, 'g', 15);
}

}  // namespace

QString DiameterText(const QVariant& km) {
    bool ok = false;
    const double d = km.toDouble(&ok);
    if (!ok || km.isNull()) return km.toString();
    const double tenths = std::nearbyint(d * 10.0);
    // Whole tenths below 10^15 written as digits: what 15 significant digits
    // give their tenth, at a fraction of the cost over a long list.
    if (tenths >= 0.0 && tenths < 1e15 && !std::signbit(tenths)) {
        const auto t = static_cast<long long>(tenths);
        QString text = QString::number(t / 10);
        if (t % 10 != 0) {
            text += QLatin1Char('.');
            text += QLatin1Char(char('0' + t % 10));
        }
        return text;
    }
    return QString::number(tenths / 10.0, 'g', 15);
}

FeatureListRows::FeatureListRows(std::vector<QStringList> rows)
    : rows_(std::move(rows)), read_(rows_.size(), true) {}

bool FeatureListRows::Open(FeaturesConnection& conn, const QString& type, bool useExtended) {
    *this = FeatureListRows();
    std::vector<qint64> ids;
    // The index on the type and the sort name (which also holds the
    // extended flag) gives the order without reading a row.
    const bool read = conn.Scan(QStringLiteral("SELECT id FROM features WHERE featuretype = ?")
                                    + ExtendedFilter(useExtended) + QStringLiteral(" ORDER BY alphaname ASC"),
                                {type}, [&ids](const ScanRow& row) { ids.push_back(row.Value(0).toLongLong()); });
    if (!read) return false;
    conn_ = &conn;
    type_ = type;
    ids_ = std::move(ids);
    rows_.resize(ids_.size());
    read_.assign(ids_.size(), false);
    return true;
}

const QStringList& FeatureListRows::Row(int entry) {
    static const QStringList kNone;
    if (entry < 0 || entry >= Count()) return kNone;
    const auto e = static_cast<std::size_t>(entry);
    if (!read_[e]) ReadFrom(entry);
    return rows_[e];
}

std::optional<DatabaseError> FeatureListRows::TakeError() {
    if (errors_.empty()) return std::nullopt;
    DatabaseError e = std::move(errors_.front());
    errors_.erase(errors_.begin());
    return e;
}

void FeatureListRows::Failed(const DatabaseError& e) {
    if (std::find(errors_.begin(), errors_.end(), e) == errors_.end()) errors_.push_back(e);
}

void FeatureListRows::ReadFrom(int entry) {
    // The entry and those after it not read yet, up to more than a page of
    // the longest list window.
    constexpr int kBlock = 48;
    std::vector<int> entries;
    for (int e = entry; e < Count() && static_cast<int>(entries.size()) < kBlock; ++e)
        if (!read_[static_cast<std::size_t>(e)]) entries.push_back(e);
    if (ReadEntries(entries)) return;
    // A damaged page fails the whole block: each row on its own then, so
    // that only the rows on that page stay empty, and their failures told.
    for (int e : entries)
        if (!ReadEntries({e})) Failed(conn_->lastError());
}

bool FeatureListRows::ReadEntries(const std::vector<int>& entries) {
    QStringList marks;
    QVariantList values;
    QHash<qint64, std::size_t> entryOf;
    for (int e : entries) {
        const auto i = static_cast<std::size_t>(e);
        marks << QStringLiteral("?");
        values << ids_[i];
        entryOf.insert(ids_[i], i);
        read_[i] = true;  // not asked for again, read or not
    }
    // The texts are taken as SQLite's UTF-8 and decoded here, each once.
    return conn_->Scan(QStringLiteral("SELECT id, name, latdeg, latmin, latsec, latdir, longdeg, longmin, longsec,"
                                      " longdir, diameter, comment FROM features WHERE id IN (")
                           + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                       values, [&](const ScanRow& row) {
                           const auto at = entryOf.constFind(row.Value(0).toLongLong());
                           if (at == entryOf.cend()) return;
                           QStringList r;
                           r.reserve(kFeatureListColumnCount);
                           for (int c = flName; c < flDiameter; ++c) r << QString::fromUtf8(row.Utf8(c + 1));
                           r << DiameterText(row.Value(flDiameter + 1)) << type_
                             << DescrambleUtf8Text(row.Utf8(flDiameter + 2), 32);
                           rows_[*at] = std::move(r);
                       });
}

std::vector<RowTextRec> FeatureRowTexts(const QStringList& cells, int commentColumn, int h, bool chartsWithoutPlace) {
    const auto cell = [&](int c) { return cells.value(c); };
    std::vector<RowTextRec> t;
    if (cells.isEmpty()) return t;
    t.push_back({h + 10, false, cell(flName), kNameColour, kFeatureRowNameWidth});
    if (!chartsWithoutPlace || cell(flType) != kRuklChartType) {
        const QString second = QStringLiteral("\"");
        t.push_back({h + 295, true, cell(flLongDeg), kPlaceColour});
        t.push_back({h + 295, false, QStringLiteral("\u00b0"), kPlaceColour});
        t.push_back({h + 302, false, cell(flLongMin) + QLatin1Char('\''), kPlaceColour});
        t.push_back({h + 320, false, cell(flLongSec) + second, kPlaceColour});
        t.push_back({h + 340, false, cell(flLongDir), kPlaceColour});
        t.push_back({h + 190, false, cell(flLatDeg) + QStringLiteral("\u00b0"), kPlaceColour});
        t.push_back({h + 210, false, cell(flLatMin) + QLatin1Char('\''), kPlaceColour});
        t.push_back({h + 228, false, cell(flLatSec) + second, kPlaceColour});
        t.push_back({h + 248, false, cell(flLatDir), kPlaceColour});
        t.push_back({h + 391, true, cell(flDiameter), kDiameterColour});
        t.push_back({h + 391, false, QStringLiteral(" km"), kDiameterColour});
    }
    t.push_back({h + 415, false, cell(commentColumn), kCommentColour});
    return t;
}

QString PhotoArchiveNameSearch(const QString& name) {
    return kPhotoArchiveHost + kNameSearchPath + QString::fromLatin1(QUrl::toPercentEncoding(name)) + kSeparator
           + QLatin1Char('0');
}

QString PhotoArchiveAreaSearch(double latitude, double longitude) {
    const QStringList bounds = {AddressNumber(latitude - 0.25), AddressNumber(latitude + 0.25),
                                AddressNumber(longitude - 0.25), AddressNumber(longitude + 0.25)};
    QStringList encoded;
    for (const QString& b : bounds) encoded << QString::fromLatin1(QUrl::toPercentEncoding(b));
    return kPhotoArchiveHost + kAreaSearchPath + encoded.join(kSeparator) + kSeparator + QLatin1Char('0');
}

QString PhotoArchiveFeatureName(const QString& type, const QString& name) {
    // Three digits and a blank number an entry of the "Lunar 100".
    static const QRegularExpression numbered(QStringLiteral("^[0-9]{3} (.+)$"));
    if (type.trimmed() != kLunar100Type) return name;
    const QRegularExpressionMatch m = numbered.match(name);
    return m.hasMatch() ? m.captured(1) : name;
}

QString FeatureWebAddress(const QString& type, const QString& name, double latitude, double longitude) {
    if (type == kLunarPropertyType) return PhotoArchiveAreaSearch(latitude, longitude);
    return PhotoArchiveNameSearch(PhotoArchiveFeatureName(type, name));
}

bool OpenWebAddress(const QString& url) {
    const QUrl u(url, QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    if (!u.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) || u.host().isEmpty())
        return false;
    Services().OpenUrl(url);
    return true;
}

DateTimeRec RiseSetStartDate(const DateTimeRec& selected) {
    DateTimeRec start = selected;
    start.Day = 1;
    start.JD = JulianDayFromDate(start);
    return start;
}

bool ReadFeaturePlaces(FeaturesConnection& conn, const QString& type, bool useExtended,
                       std::vector<FeaturePlaceRec>& places) {
    // The index on the type and sort name holds the places: the rows
    // themselves are not read. A row without a place (an atlas chart) gets
    // none, so that no event is worked out for it.
    const auto coordinate = [](const ScanRow& row, int column) {
        return row.IsNull(column) ? std::numeric_limits<double>::quiet_NaN() : row.Double(column);
    };
    return conn.Scan(QStringLiteral("SELECT name, latitude, longitude FROM features WHERE featuretype = ?")
                         + ExtendedFilter(useExtended) + QStringLiteral(" ORDER BY alphaname ASC"),
                     {type}, [&places, &coordinate](const ScanRow& row) {
                         places.push_back({QString::fromUtf8(row.Utf8(0)), coordinate(row, 1), coordinate(row, 2)});
                     });
}

namespace {

// std::remainder(x, 360.0) for |x| < 540 (a difference of two colongitudes
// in 0..360), exactly: half a turn stays as it is, ties round to the even
// multiple, and x -+ 360 is exact there (Sterbenz).
double WithinHalfTurn(double x) {
    if (!(std::abs(x) < 540.0)) return std::remainder(x, 360.0);
    if (x > 180.0) return x - 360.0;
    if (x < -180.0) return x + 360.0;
    return x;
}

// std::fmod(c, 360.0) for c in -360..720, exactly (c - 360 is exact
// there, as above).
double TurnRemainder(double c) {
    if (c > -360.0 && c < 360.0) return c;
    if (c >= 360.0 && c < 720.0) return c - 360.0;
    return std::fmod(c, 360.0);
}

}  // namespace

SunSelenographicTable::SunSelenographicTable(double centreJD)
    : origin_(std::isfinite(centreJD) ? std::floor(centreJD) - kCount * kStepDays / 4 : 0.0),
      values_(std::make_unique<SunSelenographicRec[]>(kCount)),
      state_(std::make_unique<std::atomic<std::uint8_t>[]>(kCount)) {}  // all kEmpty (zero)

SunSelenographicRec SunSelenographicTable::Sample(int i) {
    const auto k = static_cast<std::size_t>(i);
    if (state_[k].load(std::memory_order_acquire) == kReady) return values_[k];
    const SunSelenographicRec v = SunSelenographicAt(origin_ + i * kStepDays);
    // The first to finish keeps it; a thread working it out meanwhile uses
    // its own, equal, value.
    std::uint8_t empty = kEmpty;
    if (state_[k].compare_exchange_strong(empty, kBusy, std::memory_order_acquire)) {
        values_[k] = v;
        state_[k].store(kReady, std::memory_order_release);
        samples_.fetch_add(1, std::memory_order_relaxed);
    }
    return v;
}

SunSelenographicRec SunSelenographicTable::At(double jd) {
    const double t = (jd - origin_) / kStepDays;
    if (!std::isfinite(t) || t < 1.0 || t >= kCount - 2) return SunSelenographicAt(jd);
    const int i = static_cast<int>(std::floor(t));
    const double u = t - i;
    // Lagrange weights of the samples i-1, i, i+1, i+2.
    const double w[4] = {-u * (u - 1) * (u - 2) / 6, (u + 1) * (u - 1) * (u - 2) / 2, -(u + 1) * u * (u - 2) / 2,
                         (u + 1) * u * (u - 1) / 6};
    const SunSelenographicRec s[4] = {Sample(i - 1), Sample(i), Sample(i + 1), Sample(i + 2)};
    const double c0 = s[1].Colongitude;
    double c = 0.0, b = 0.0;
    for (int k = 0; k < 4; ++k) {
        // The colongitude unwrapped across 360 degrees round sample i.
        c += w[k] * (c0 + WithinHalfTurn(s[k].Colongitude - c0));
        b += w[k] * s[k].Latitude;
    }
    c = TurnRemainder(c);
    if (c < 0.0) c += 360.0;
    return {c, b};
}

std::vector<FeatureSunEventsRec> FeatureRiseSetEvents(const std::vector<FeaturePlaceRec>& places,
                                                      const DateTimeRec& start,
                                                      const std::function<void(int done)>& progress) {
    // The places are independent, so the cores share them out in bands, all
    // in one run: a wait for the slowest band at every progress report would
    // idle the others. The calling thread, one of them, tells progress
    // between its own bands (the workers only read the places and the
    // observer). They share one table of the Sun's places, whose samples are
    // the same whoever works them out.
    RowWorkers& workers = ListWorkers();
    constexpr int kRowsPerBand = 16, kRowsPerReport = 512;
    const int count = static_cast<int>(places.size());
    std::vector<FeatureSunEventsRec> rows(places.size());
    SunSelenographicTable table(start.JD);
    std::atomic<int> done{0};
    int told = 0;
    workers.Run(count, kRowsPerBand, [&](int participant, int from, int to) {
        for (int i = from; i < to; ++i) {
            const FeaturePlaceRec& p = places[static_cast<std::size_t>(i)];
            FeatureSunEventsRec& r = rows[static_cast<std::size_t>(i)];
            const FeatureSunEventsFound found =
                FeatureSunriseSunsetAfter(r.Sunrise, r.Sunset, start.JD, start.JD, p.Longitude, p.Latitude, &table);
            r.SunriseFound = found.Sunrise;
            r.SunsetFound = found.Sunset;
            if (found.Sunrise) r.Sunrise.JD = JulianDayFromDate(r.Sunrise);
            if (found.Sunset) r.Sunset.JD = JulianDayFromDate(r.Sunset);
        }
        const int now = done.fetch_add(to - from, std::memory_order_relaxed) + (to - from);
        if (participant == 0 && progress && now < count && now - told >= kRowsPerReport) {
            told = now;
            progress(now);
        }
    });
    if (progress && count > 0) progress(count);
    return rows;
}

FeatureRiseSetRec FeatureRiseSetRow(const FeaturePlaceRec& place, const FeatureSunEventsRec& events) {
    const auto text = [](bool found, const DateTimeRec& r) {
        return found ? QString::fromStdString(FormatDateTimeText(r)) : kNoEventText;
    };
    return {place.Name, text(events.SunriseFound, events.Sunrise), text(events.SunsetFound, events.Sunset),
            events.Sunrise, events.Sunset};
}

std::vector<FeatureRiseSetRec> FeatureRiseSetRows(const std::vector<FeaturePlaceRec>& places,
                                                  const DateTimeRec& start,
                                                  const std::function<void(int done)>& progress) {
    const std::vector<FeatureSunEventsRec> events = FeatureRiseSetEvents(places, start, progress);
    std::vector<FeatureRiseSetRec> rows(events.size());
    // The texts, too, shared out among the cores.
    ListWorkers().Run(static_cast<int>(rows.size()), 64, [&](int, int from, int to) {
        for (int i = from; i < to; ++i) {
            const auto k = static_cast<std::size_t>(i);
            rows[k] = FeatureRiseSetRow(places[k], events[k]);
        }
    });
    return rows;
}

QString RiseSetShownText(const QString& text) {
    if (text == kNoEventText) return text;
    return text.left(5) + text.mid(8);
}

RiseSetListRows::RiseSetListRows(std::vector<FeaturePlaceRec> places, std::vector<FeatureSunEventsRec> events)
    : places_(std::move(places)), events_(std::move(events)),
      rows_(std::min(places_.size(), events_.size())) {}

const QStringList& RiseSetListRows::Row(int entry) {
    static const QStringList kNone;
    if (entry < 0 || entry >= Count()) return kNone;
    const auto e = static_cast<std::size_t>(entry);
    QStringList& row = rows_[e];
    if (row.isEmpty()) {
        const FeatureRiseSetRec r = FeatureRiseSetRow(places_[e], events_[e]);
        row = {r.Name, r.Sunrise, r.Sunset, RiseSetShownText(r.Sunrise), RiseSetShownText(r.Sunset)};
    }
    return row;
}

std::vector<RowTextRec> RiseSetRowTexts(const QStringList& cells) {
    if (cells.isEmpty()) return {};
    return {{10, false, cells.value(rsName), kNameColour, kRiseSetNameWidth},
            {250, false, cells.value(rsSunriseShown), QColor(0, 255, 255)},
            {430, false, cells.value(rsSunsetShown), QColor(255, 255, 255)}};
}
