/*
 * Answers which UTC offset, split into standard and summer time, a zone's clock has at an instant,
 * and how a calendar year of that clock stands, for the years 1 to 9999. Time is cut into spans of
 * a hundred years; a span's periods are read from QTimeZone when first needed and then kept per
 * zone for the life of the process. An instant query finds its span and searches the periods in
 * it, while a year query condenses the periods that touch the year into one standing, and equal
 * consecutive standings are merged into runs. Zones without transitions bypass the store and are
 * worked out at each call. The store is shared by all callers, so it is read and filled only under
 * its mutex; what is handed out is immutable or a copy and stays usable after the lock is gone.
 */
#include "TimeZoneRules.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <mutex>

namespace {

constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;
constexpr int kYearsPerSpan = 100;
// Rounds up so that the short last span counts: (9999 - 1) / 100 + 1 = 100 spans, numbered 0 to
// 99.
constexpr int kSpans = (kLastYear - 1) / kYearsPerSpan + 1;
constexpr qint64 kMsPerDay = 86400000;
constexpr qint64 kUnixEpochDay = 2440588;  // Julian Day Number of 1970-01-01
// Half a day less than the day number above, because Julian days begin at noon and the Unix epoch
// is a midnight.
constexpr double kUnixEpochJD = 2440587.5;

// Spans begin in years ending in 01: 1901 to 2000 give 19, and 2001 gives 20.
int SpanOfYear(int year) { return (year - 1) / kYearsPerSpan; }
qint64 SpanStartMs(int span) { return YearStartUtMs(span * kYearsPerSpan + 1); }
// The end is exclusive and equals the next span's start. The cap makes span 99 end with 9999
// instead of taking in the year 10000.
qint64 SpanEndMs(int span) { return YearStartUtMs(std::min(span * kYearsPerSpan + kYearsPerSpan, kLastYear) + 1); }

// Binary search for the last span starting at or before ms. An instant before year 1 gives span 0
// and one past the end gives the last span, so callers check the range themselves.
int SpanOfMs(qint64 ms) {
    int lo = 0, hi = kSpans - 1;
    while (lo < hi) {
        // Rounded up, since lo = mid would otherwise repeat forever once hi is lo + 1.
        const int mid = (lo + hi + 1) / 2;
        if (SpanStartMs(mid) <= ms) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

QDateTime AtMs(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); }

ZoneClockPeriodRec PeriodOf(const QTimeZone::OffsetData& d, qint64 fromMs) {
    ZoneClockPeriodRec p;
    p.FromMs = fromMs;
    p.OffsetSeconds = d.offsetFromUtc;
    // Data without a standard/summer split (a zone that has none): all of
    // it standard time.
    const bool split = d.standardTimeOffset != std::numeric_limits<int>::min() &&
                       d.daylightTimeOffset != std::numeric_limits<int>::min();
    p.StandardSeconds = split ? d.standardTimeOffset : d.offsetFromUtc;
    p.DaylightSeconds = split ? d.daylightTimeOffset : 0;
    return p;
}

// The data in force at `ms`. A zone without a list of changes (UTC, a fixed
// offset) may give no data: then its offsets are asked one by one.
ZoneClockPeriodRec PeriodAtMs(const QTimeZone& zone, qint64 ms) {
    const QDateTime at = AtMs(ms);
    QTimeZone::OffsetData d = zone.offsetData(at);
    if (d.offsetFromUtc == std::numeric_limits<int>::min()) {
        d.offsetFromUtc = zone.offsetFromUtc(at);
        d.standardTimeOffset = zone.standardTimeOffset(at);
        d.daylightTimeOffset = zone.daylightTimeOffset(at);
    }
    return PeriodOf(d, ms);
}

// Every period of the zone's clock from the first instant of span `first`
// to the end of span `last`, split into those spans.
std::vector<std::shared_ptr<const ZoneClockSpanRec>> ReadSpans(const QTimeZone& zone, int first, int last) {
    const qint64 from = SpanStartMs(first), end = SpanEndMs(last);
    // The list opens with the period already running at the start, so it is never empty and a
    // change exactly at that instant is covered.
    std::vector<ZoneClockPeriodRec> periods{PeriodAtMs(zone, from)};
    if (zone.hasTransitions()) {
        // The system's list of changes may stop where the zone data's listed
        // changes end and the zone's standing rule takes over, and a list
        // asked from some instants just after a change comes back empty; the
        // next change after the last one found says whether the list went
        // on. Changes fall on whole seconds.
        qint64 after = from;  // changes up to this instant are held
        while (after < end) {
            // Starting one second later leaves out the change already held; end - 1 leaves out a
            // change at the exclusive end.
            QList<QTimeZone::OffsetData> changes = zone.transitions(AtMs(after + 1000), AtMs(end - 1));
            if (changes.isEmpty()) {
                const QTimeZone::OffsetData next = zone.nextTransition(AtMs(after));
                if (!next.atUtc.isValid() || next.atUtc.toMSecsSinceEpoch() >= end) break;
                changes = {next};
            }
            qint64 last = after;
            for (const QTimeZone::OffsetData& c : changes) {
                const qint64 ms = c.atUtc.toMSecsSinceEpoch();
                // Keeps the periods strictly ascending, which the binary searches over them rely
                // on; repeated changes and those outside the range are dropped.
                if (ms <= periods.back().FromMs || ms >= end) continue;
                periods.push_back(PeriodOf(c, ms));
                last = ms;
            }
            // Nothing new was found, so another round would ask the same question again; leaving
            // here guarantees that the loop ends.
            if (last <= after) break;
            after = last;
        }
    }
    std::vector<std::shared_ptr<const ZoneClockSpanRec>> spans;
    std::size_t i = 0;
    for (int s = first; s <= last; ++s) {
        auto span = std::make_shared<ZoneClockSpanRec>();
        span->FromMs = SpanStartMs(s);
        span->ToMs = SpanEndMs(s);
        while (i + 1 < periods.size() && periods[i + 1].FromMs <= span->FromMs) ++i;
        span->Periods.push_back(periods[i]);
        // A period that runs across a boundary appears in both spans, its copy cut to begin with
        // the later one. Each span thus has a first period starting exactly at its FromMs and can
        // be searched alone.
        span->Periods.back().FromMs = span->FromMs;
        for (std::size_t j = i + 1; j < periods.size() && periods[j].FromMs < span->ToMs; ++j)
            span->Periods.push_back(periods[j]);
        spans.push_back(std::move(span));
    }
    return spans;
}

// Rounds towards minus infinity, where plain division would round towards zero: 90 seconds give 1
// minute, -90 give -2.
int FloorMinutes(int seconds) { return seconds >= 0 ? seconds / 60 : -((-seconds + 59) / 60); }

// The standing of the year [from, to) of a span that holds it.
ZoneStandingRec StandingOf(const ZoneClockSpanRec& span, qint64 from, qint64 to) {
    // Finds the period in force when the year begins, which usually started in an earlier year.
    auto it = std::upper_bound(span.Periods.begin(), span.Periods.end(), from,
                               [](qint64 ms, const ZoneClockPeriodRec& p) { return ms < p.FromMs; });
    if (it != span.Periods.begin()) --it;
    const ZoneClockPeriodRec& atStart = *it;
    bool keeps = false, changes = false;
    const ZoneClockPeriodRec* negative = nullptr;
    const ZoneClockPeriodRec* positive = nullptr;
    for (; it != span.Periods.end() && it->FromMs < to; ++it) {
        if (it->DaylightSeconds != 0) keeps = true;
        if (it->StandardSeconds != atStart.StandardSeconds) changes = true;
        if (it->DaylightSeconds < 0 && !negative) negative = &*it;
        if (it->DaylightSeconds > 0 && !positive) positive = &*it;
    }
    ZoneStandingRec s;
    s.KeepsSummerTime = keeps;
    s.StandardChanges = changes;
    // Some zone data describes winter as negative summer time. A winter period with offset 0,
    // standard 3600 and daylight -3600 gives StandardMinutes 0, the clock's winter offset, and
    // DeclaredMinutes 60, the standard the data names.
    if (negative) {
        s.StandardMinutes = FloorMinutes(negative->OffsetSeconds);
        s.DeclaredMinutes = FloorMinutes(negative->StandardSeconds);
    } else {
        // The standard time that the year's first summer period is based on counts before the one
        // in force on 1 January, which matters when the standard changes within the year.
        s.StandardMinutes = FloorMinutes((positive ? *positive : atStart).StandardSeconds);
        s.DeclaredMinutes = s.StandardMinutes;
    }
    return s;
}

bool SameStanding(const ZoneStandingRec& a, const ZoneStandingRec& b) {
    return a.StandardMinutes == b.StandardMinutes && a.DeclaredMinutes == b.DeclaredMinutes &&
           a.KeepsSummerTime == b.KeepsSummerTime && a.StandardChanges == b.StandardChanges;
}

using Runs = std::vector<ZoneStandingRunRec>;

// One zone's results: a null span has not been read yet, and null runs have not been worked out
// yet.
struct KeptClock {
    std::array<std::shared_ptr<const ZoneClockSpanRec>, kSpans> spans;
    std::shared_ptr<const Runs> runs;
};

struct KeptClocks {
    std::mutex mutex;
    QHash<QByteArray, std::shared_ptr<KeptClock>> byZone;  // a zone of the system's data is known by its name
};

KeptClocks& Kept() {
    static KeptClocks kept;
    return kept;
}

// Call with the mutex held. The clock lives on the heap, so the reference stays good when the hash
// grows.
KeptClock& KeptOf(KeptClocks& kept, const QTimeZone& zone) {
    std::shared_ptr<KeptClock>& z = kept.byZone[zone.id()];
    if (!z) z = std::make_shared<KeptClock>();
    return *z;
}

// The spans first..last of a kept zone, reading those not yet read.
void ReadMissing(const QTimeZone& zone, KeptClock& kept, int first, int last) {
    // Trims held spans off both ends and reads the rest in one go. With 0 and 2 held out of 0 to
    // 3, spans 1 to 3 are read, but only 1 and 3 are stored.
    int from = first;
    while (from <= last && kept.spans[std::size_t(from)]) ++from;
    int to = last;
    while (to >= from && kept.spans[std::size_t(to)]) --to;
    if (from > to) return;
    const auto read = ReadSpans(zone, from, to);
    for (int s = from; s <= to; ++s)
        if (!kept.spans[std::size_t(s)]) kept.spans[std::size_t(s)] = read[std::size_t(s - from)];
}

// A zone without changes: its one offset, not kept.
std::shared_ptr<const ZoneClockSpanRec> UnchangingSpan(const QTimeZone& zone, int span) {
    return ReadSpans(zone, span, span).front();
}

// Every span up to the one holding kStandingRepeatsAfter must be filled in; later ones may be
// null, as they are not touched.
Runs RunsOf(const std::array<std::shared_ptr<const ZoneClockSpanRec>, kSpans>& spans) {
    Runs runs;
    for (int year = kFirstYear; year <= kStandingRepeatsAfter; ++year) {
        const ZoneStandingRec s = StandingOf(*spans[std::size_t(SpanOfYear(year))], YearStartUtMs(year), YearStartUtMs(year + 1));
        if (runs.empty() || !SameStanding(runs.back().Standing, s)) runs.push_back({year, s});
    }
    return runs;
}

}  // namespace

qint64 YearStartUtMs(int year) {
    // Asked for every year of a list and of every zone's standings: a table.
    static const std::vector<qint64> starts = [] {
        // Indexed by the year itself, so slot 0 is unused; the extra slot at the top holds the
        // start of year 10000, the end of the last year.
        std::vector<qint64> t(std::size_t(kLastYear + 2));
        for (int y = kFirstYear; y <= kLastYear + 1; ++y)
            t[std::size_t(y)] = (QDate(y, 1, 1).toJulianDay() - kUnixEpochDay) * kMsPerDay;
        return t;
    }();
    if (year >= kFirstYear && year <= kLastYear + 1) return starts[std::size_t(year)];
    return (QDate(year, 1, 1).toJulianDay() - kUnixEpochDay) * kMsPerDay;
}

std::optional<qint64> UtMsOfJulianDay(double utJD) {
    static const double first = kUnixEpochJD + double(YearStartUtMs(kFirstYear) / kMsPerDay);
    static const double beyond = kUnixEpochJD + double(YearStartUtMs(kLastYear + 1) / kMsPerDay);
    // Written as a negated test so that NaN is refused too.
    if (!(utJD >= first && utJD < beyond)) return std::nullopt;
    const qint64 ms = std::llround((utJD - kUnixEpochJD) * double(kMsPerDay));
    // A value a fraction of a millisecond before the end passes the first test but can round up
    // onto the end itself.
    if (ms >= YearStartUtMs(kLastYear + 1)) return std::nullopt;
    return ms;
}

// An instant exactly on a change belongs to the new period. The reference points into the span and
// lives only as long as it does.
const ZoneClockPeriodRec& ZoneClockSpanRec::PeriodAt(qint64 ms) const {
    auto it = std::upper_bound(Periods.begin(), Periods.end(), ms,
                               [](qint64 t, const ZoneClockPeriodRec& p) { return t < p.FromMs; });
    return it == Periods.begin() ? *it : *(it - 1);
}

std::shared_ptr<const ZoneClockSpanRec> ZoneClockSpanAt(const QTimeZone& zone, qint64 utMs) {
    if (!zone.isValid() || utMs < YearStartUtMs(kFirstYear) || utMs >= YearStartUtMs(kLastYear + 1)) return nullptr;
    const int span = SpanOfMs(utMs);
    if (!zone.hasTransitions()) return UnchangingSpan(zone, span);
    KeptClocks& kept = Kept();
    // Held while the zone data is read, so two threads never fill the same span at once.
    const std::lock_guard<std::mutex> lock(kept.mutex);
    KeptClock& z = KeptOf(kept, zone);
    ReadMissing(zone, z, span, span);
    return z.spans[std::size_t(span)];
}

std::optional<ZoneClockPeriodRec> ZoneClockAt(const QTimeZone& zone, double utJD) {
    const std::optional<qint64> ms = UtMsOfJulianDay(utJD);
    if (!ms) return std::nullopt;
    const std::shared_ptr<const ZoneClockSpanRec> span = ZoneClockSpanAt(zone, *ms);
    if (!span) return std::nullopt;
    return span->PeriodAt(*ms);
}

std::optional<ZoneStandingRec> ZoneStandingIn(const QTimeZone& zone, int year) {
    if (year < kFirstYear || year > kLastYear) return std::nullopt;
    // One span is enough, because spans begin and end on year starts and no year straddles two.
    const std::shared_ptr<const ZoneClockSpanRec> span = ZoneClockSpanAt(zone, YearStartUtMs(year));
    if (!span) return std::nullopt;
    return StandingOf(*span, YearStartUtMs(year), YearStartUtMs(year + 1));
}

std::vector<ZoneStandingRunRec> ZoneStandingRuns(const QTimeZone& zone) {
    if (!zone.isValid()) return {};
    const int last = SpanOfYear(kStandingRepeatsAfter);
    if (!zone.hasTransitions()) {
        // Spans after `last` stay null here.
        std::array<std::shared_ptr<const ZoneClockSpanRec>, kSpans> spans;
        const auto read = ReadSpans(zone, 0, last);
        std::copy(read.begin(), read.end(), spans.begin());
        return RunsOf(spans);
    }
    KeptClocks& kept = Kept();
    const std::lock_guard<std::mutex> lock(kept.mutex);
    KeptClock& z = KeptOf(kept, zone);
    if (!z.runs) {
        ReadMissing(zone, z, 0, last);
        z.runs = std::make_shared<const Runs>(RunsOf(z.spans));
    }
    return *z.runs;
}

// Needs runs sorted by FromYear. With runs from 1, 1916 and 1981, the year 1950 gets the 1916
// standing; years past the last run keep its standing, and an empty list gives a default one.
ZoneStandingRec StandingOfYear(const std::vector<ZoneStandingRunRec>& runs, int year) {
    auto it = std::upper_bound(runs.begin(), runs.end(), year,
                               [](int y, const ZoneStandingRunRec& r) { return y < r.FromYear; });
    if (it == runs.begin()) return runs.empty() ? ZoneStandingRec{} : runs.front().Standing;
    return (it - 1)->Standing;
}
