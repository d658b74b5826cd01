/*
 * Works out what the main window's clock, calendar and readouts show, without touching a control.
 * The shown local time is the JD of the global Observer's SelectedDate plus the state's TimeOffset
 * in days. StartClock sets both, ShowMonthState fills in phases and eclipse and ends with
 * SelectDayState for new moons and apsides, and MainTick advances the clock, repeats the month's
 * work when date or summer time changed, then builds the readouts. Many routines read Observer's
 * TZMinutes and DSTMinutes and some change DSTMinutes for a while, so the order of calls matters.
 */
#include "fMainState.h"

#include "Services.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Whole number of a text, or `fallback` when it holds anything else.
int WholeNumber(const std::string& text, int fallback) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t end = text.size();
    while (end > i && text[end - 1] == ' ') --end;
    if (i == end) return fallback;
    bool negative = false;
    if (text[i] == '-' || text[i] == '+') {
        negative = text[i] == '-';
        ++i;
        // A sign with no digit after it is not a number.
        if (i == end) return fallback;
    }
    long long v = 0;
    for (; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return fallback;
        v = v * 10 + (text[i] - '0');
        // Checking after each digit keeps v far inside a long long however long the text is. The
        // limit is applied before the sign, so -2147483648 also gives the fallback.
        if (v > std::numeric_limits<int>::max()) return fallback;
    }
    return static_cast<int>(negative ? -v : v);
}

DateTimeRec WithJD(DateTimeRec r) {
    r.JD = JulianDayFromDate(r);
    return r;
}

DateTimeRec FromQt(const QDateTime& t) {
    DateTimeRec r;
    const QDate d = t.date();
    const QTime h = t.time();
    r.Day = static_cast<std::uint16_t>(d.day());
    r.Month = static_cast<std::uint16_t>(d.month());
    r.Year = static_cast<std::uint16_t>(d.year());
    r.Hour = static_cast<std::uint16_t>(h.hour());
    r.Minute = static_cast<std::uint16_t>(h.minute());
    r.Second = static_cast<std::uint16_t>(h.second());
    r.Millisecond = static_cast<std::uint16_t>(h.msec());
    return WithJD(r);
}

// Whole part of a finite value as an int; 0 for NaN or out of range.
int WholeInt(double v) {
    // The negated test also catches NaN, for which every comparison is false. The limit lies
    // inside the range of int, so the cast below is defined.
    if (!(std::fabs(v) < 2.0e9)) return 0;
    return static_cast<int>(std::trunc(v));
}

double SecondsOfDay(const DateTimeRec& r) {
    return r.Hour * 3600.0 + r.Minute * 60.0 + r.Second + r.Millisecond / 1000.0;
}

// The calendar date (time 0:00) that holds a local Julian Day.
DateTimeRec DateOfJD(double jd) {
    // Julian Days turn over at noon, so a civil day begins at a fraction of .5. For 2461000.2 the
    // floor gives 2460999, and the midnight that began the day is 2460999.5.
    DateTimeRec d = DateFromJulianDay(std::floor(jd - 0.5) + 0.5);
    d.Hour = d.Minute = d.Second = d.Millisecond = 0;
    return WithJD(d);
}

bool SameDate(const DateTimeRec& a, const DateTimeRec& b) {
    return a.Day == b.Day && a.Month == b.Month && a.Year == b.Year;
}

// Drops the last n UTF-8 characters of a text.
std::string DropLastChars(std::string_view s, int n) {
    std::size_t end = s.size();
    while (n > 0 && end > 0) {
        // Bytes of the form 10xxxxxx continue a character, so the step back runs on to its lead
        // byte and does not leave half a character behind. When n exceeds the length the result is
        // empty.
        --end;
        while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
        --n;
    }
    return std::string(s.substr(0, end));
}

// Cuts a text to at most n UTF-8 characters.
std::string CutChars(const std::string& s, int n) {
    std::size_t i = 0;
    int count = 0;
    while (i < s.size() && count < n) {
        // Takes the lead byte first, then its continuation bytes, so the cut falls between
        // characters.
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        ++count;
    }
    return s.substr(0, i);
}

}  // namespace

// ---------------------------------------------------------------------------
// Clock

ClockTime SystemClockNow() {
    // The time is read once, so both records describe the same instant even across a second's
    // turn.
    const QDateTime now = Services().Now();
    return {FromQt(now.toLocalTime()), FromQt(now.toUTC())};
}

// Returns the local record first and the UTC record second. The zone is in minutes, positive to
// the east: a utcJD of 2461000.25 is 18:00 UTC, and a zoneMinutes of 60 makes the local record
// 19:00.
ClockTime ClockFromUtcJD(double utcJD, int zoneMinutes) {
    // Split into whole milliseconds first so both records show the same instant.
    const double msTotal = std::nearbyint((utcJD - 0.5) * kSecondsPerDay * 1000.0);
    // The count starts from midnight because half a day was taken off before. The floor keeps
    // msOfDay from going negative, and the 0.5 is added back to ask for the date at its midnight.
    auto make = [](double msSinceMidnightJD) {
        const double days = std::floor(msSinceMidnightJD / (kSecondsPerDay * 1000.0));
        const double msOfDay = msSinceMidnightJD - days * kSecondsPerDay * 1000.0;
        DateTimeRec r = DateFromJulianDay(days + 0.5);
        const long long ms = static_cast<long long>(msOfDay);
        r.Hour = static_cast<std::uint16_t>(ms / 3600000);
        r.Minute = static_cast<std::uint16_t>(ms / 60000 % 60);
        r.Second = static_cast<std::uint16_t>(ms / 1000 % 60);
        r.Millisecond = static_cast<std::uint16_t>(ms % 1000);
        return WithJD(r);
    };
    return {make(msTotal + zoneMinutes * 60000.0), make(msTotal)};
}

// ---------------------------------------------------------------------------
// State

int TZMinutesFromTimeZone(int timeZone) { return (timeZone - 24) * 30; }
int DSTMinutesFromFlag(bool daylightSavings) { return daylightSavings ? 60 : 0; }

// West longitudes and north latitudes come out positive, in radians. A direction other than "East"
// or "South" counts as west or north, and a part that is not a whole number counts as 0. Longitude
// 73, 30, 0, "East" becomes -73.5 degrees.
ObserverPlaceRec ObserverPlaceFromTexts(const std::string& latDeg, const std::string& latMin,
                                        const std::string& latSec, const std::string& latDir,
                                        const std::string& longDeg, const std::string& longMin,
                                        const std::string& longSec, const std::string& longDir) {
    ObserverPlaceRec p;
    const double lon = WholeNumber(longDeg, 0) + WholeNumber(longMin, 0) / 60.0 + WholeNumber(longSec, 0) / 3600.0;
    const double lat = WholeNumber(latDeg, 0) + WholeNumber(latMin, 0) / 60.0 + WholeNumber(latSec, 0) / 3600.0;
    p.Longitude = DegToRad(lon) * (longDir == "East" ? -1.0 : 1.0);
    p.Latitude = DegToRad(lat) * (latDir == "South" ? -1.0 : 1.0);
    return p;
}

// Reads SelectedDate's JD, not its fields, so a caller that changes the fields must renew the JD
// first.
double ShownLocalJD(const MainStateRec& state) { return Observer.SelectedDate.JD + state.TimeOffset; }

// The shown instant in universal time. With a zone of 60 and summer time of 60 minutes, 120/1440
// of a day is taken off the local time.
double CalculationJD(const MainStateRec& state) {
    return Observer.SelectedDate.JD - (Observer.TZMinutes + Observer.DSTMinutes) / 1440.0 + state.TimeOffset;
}

// Only the UTC half of the reading counts; the computer's own zone has no influence. Without a
// SummerTime function the summer time already in Observer is used.
ClockTime PlaceClock(const MainStateRec& state, const ClockTime& now) {
    const double utJD = JulianDayFromDate(now.Utc);
    const int summer = state.SummerTime ? state.SummerTime(utJD) : Observer.DSTMinutes;
    ClockTime place = ClockFromUtcJD(utJD, Observer.TZMinutes + summer);
    // The UTC fields are put back as they were read, in place of the ones that went through a
    // Julian Day, with a JD worked out from them.
    place.Utc = now.Utc;
    place.Utc.JD = utJD;
    return place;
}

// Worked out on the first call and kept. It is the upper limit for the shown instant in
// AdvancePlaceClock.
double LastShownJD() {
    static const double jd = [] {
        DateTimeRec last{};
        last.Year = 9999;
        last.Month = 12;
        last.Day = 31;
        last.Hour = 23;
        last.Minute = 59;
        last.Second = 59;
        return JulianDayFromDate(last);
    }();
    return jd;
}

// Observer's zone, and its summer time when the state has no SummerTime function, must be set
// before this, since PlaceClock reads them. LastClockJD gives the first advance a reading to
// measure from.
void StartClock(MainStateRec& state, const ClockTime& now) {
    state.TimeOffset = 0.0;
    Observer.SelectedDate = PlaceClock(state, now).Local;
    Observer.SelectedDate.JD = JulianDayFromDate(Observer.SelectedDate);
    state.LastClockJD = Observer.SelectedDate.JD;
}

void EnsureNewMoonsAroundShown(MainStateRec& state) {
    const double shown = ShownLocalJD(state);
    // The pair holds from its earlier new moon up to, but not including, the later one. At that
    // later instant the pair is renewed, so the age starts again from 0.
    if (state.NewMoons.Previous <= shown && shown < state.NewMoons.Next) return;
    // NewMoonsAround reads the record's Year and JD; the year is that of the
    // shown instant so that its series starts near the right lunation.
    DateTimeRec at = DateFromJulianDay(shown);
    at.JD = shown;
    NewMoonsAround(at, state.NewMoons);
}

// Settles a local time that may be read two ways. Say the zone is 60 and clocks go back at 1:00
// UT: local 2:30 is 0:30 UT in summer time and 1:30 UT without, both consistent, so the preferred
// one wins. In the hour skipped in spring neither fits, and the second lookup returns 0.
int SummerTimeOfLocal(double localJD, int tzMinutes, int preferred, const SummerTimeAtFn& summerTime) {
    const auto utOf = [&](int dst) { return localJD - (tzMinutes + dst) / 1440.0; };
    if (summerTime(utOf(preferred)) == preferred) return preferred;
    return summerTime(utOf(60));
}

// Writes the result into Observer, where the calculations read it, and tells whether it changed.
// Without a SummerTime function Observer is left alone.
bool FollowShownSummerTime(MainStateRec& state, int preferred) {
    if (!state.SummerTime) return false;
    const int before = Observer.DSTMinutes;
    Observer.DSTMinutes = SummerTimeOfLocal(ShownLocalJD(state), Observer.TZMinutes, preferred, state.SummerTime);
    return Observer.DSTMinutes != before;
}

int PhasesOfMonthInOwnSummerTime(const DateTimeRec& date, std::span<PhaseItemRec> items,
                                 const SummerTimeAtFn& summerTime) {
    // The month's phases read on both clocks; each phase is kept from the
    // reading of its own summer time.
    const int saved = Observer.DSTMinutes;
    // Room for a full month from each of the two readings, before anything is cut to the caller's
    // size.
    std::array<PhaseItemRec, 2 * kMaxPhasesPerMonth> kept{};
    std::size_t n = 0;
    for (const int dst : {0, 60}) {
        std::array<PhaseItemRec, kMaxPhasesPerMonth> found{};
        // PhasesOfMonth works on the clock set in Observer. In zone 0 with summer time in force, a
        // phase at 23:30 UT on 31 March is found for March at 0 but dropped, as its own summer
        // time is 60. April's reading at 60 keeps it, at 0:30 on 1 April.
        Observer.DSTMinutes = dst;
        const int count = PhasesOfMonth(date, found);
        for (int i = 0; i < count; ++i)
            if (summerTime(found[i].JD - (Observer.TZMinutes + dst) / 1440.0) == dst) kept[n++] = found[i];
    }
    // The summer time in use must be back before returning, as the caller goes on to calculate
    // with it.
    Observer.DSTMinutes = saved;
    // Each reading adds its own phases, so a month in which the clocks change can have them out of
    // order. MoonPhaseName looks at the fifth item as the latest, which needs them sorted.
    std::stable_sort(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(n),
                     [](const PhaseItemRec& a, const PhaseItemRec& b) { return a.JD < b.JD; });
    n = std::min(n, items.size());
    std::copy_n(kept.begin(), n, items.begin());
    return static_cast<int>(n);
}

namespace {

// An apsis found on the shown date's clock (DSTMinutes in use), moved to
// the clock of its own instant.
void ApsisInOwnSummerTime(ApsisEntryRec& e, const SummerTimeAtFn& summerTime) {
    // An entry without a finite date is left as it is, text included.
    if (!std::isfinite(e.JD)) return;
    // The entry's JD holds the half minute that rounds its text.
    const double ut = e.JD - 1.0 / 2880.0 - (Observer.TZMinutes + Observer.DSTMinutes) / 1440.0;
    const int own = summerTime(ut);
    if (own == Observer.DSTMinutes) return;
    // Only the difference between the two summer times is added: 60 found with 0 in use moves the
    // entry on by 1/24 day. The rounding half minute stays in the JD, and the text is made again
    // from it.
    e.JD += (own - Observer.DSTMinutes) / 1440.0;
    e.DateText = ApsisDateText(e.JD);
}

// The month's eclipse with its local times in the summer time of its
// greatest eclipse, as the eclipse list shows it.
EclipseDataRec EclipseInOwnSummerTime(const MainStateRec& state) {
    const int year = Observer.SelectedDate.Year;
    EclipseDataRec e = CheckForEclipse(state.PhaseItems, state.PhaseCount, year);
    if (!state.SummerTime || e.EclipseType == kEclipseNone) return e;
    // The first check serves to find the instant of the greatest eclipse. When another summer time
    // applies then, the check is run again with that one in Observer, and the old value is put
    // back afterwards.
    const int own = state.SummerTime(e.MaxUT);
    if (own == Observer.DSTMinutes) return e;
    const int saved = Observer.DSTMinutes;
    Observer.DSTMinutes = own;
    e = CheckForEclipse(state.PhaseItems, state.PhaseCount, year);
    Observer.DSTMinutes = saved;
    return e;
}

}  // namespace

// Brings the state in line with the date now in SelectedDate's fields. The JD comes first, since
// the shown instant is built on it, and the summer time second, since CalculationJD subtracts it.
void SelectDayState(MainStateRec& state) {
    DateTimeRec& sd = Observer.SelectedDate;
    sd.JD = JulianDayFromDate(sd);
    FollowShownSummerTime(state, Observer.DSTMinutes);
    MoonDataRec moon;
    SunDataRec sun;
    CalculateMoonData(moon, sun, CalculationJD(state));
    // Just the phase angle of this calculation is kept; state.MoonData still holds what the last
    // tick put there.
    state.LastPhaseAngle = moon.PhaseAngle;
    // Dropping the old pair has the new moons worked out afresh for the selected day.
    state.NewMoons = {};
    EnsureNewMoonsAroundShown(state);
    // The apsides are found with the summer time of the shown date, so each is then moved to the
    // one in force at its own instant, which may lie beyond a clock change.
    NextPerigeeApogee(sd, state.ApsisTimes);
    if (state.SummerTime) {
        ApsisInOwnSummerTime(state.ApsisTimes.Perigee, state.SummerTime);
        ApsisInOwnSummerTime(state.ApsisTimes.Apogee, state.SummerTime);
    }
}

// Renews the whole month. The phases must be found before the eclipse, which is looked for among
// them, and the day's state comes last.
void ShowMonthState(MainStateRec& state) {
    Observer.SelectedDate.JD = JulianDayFromDate(Observer.SelectedDate);
    FollowShownSummerTime(state, Observer.DSTMinutes);
    state.PhaseCount = state.SummerTime
                           ? PhasesOfMonthInOwnSummerTime(Observer.SelectedDate, state.PhaseItems, state.SummerTime)
                           : PhasesOfMonth(Observer.SelectedDate, state.PhaseItems);
    state.EclipseData = EclipseInOwnSummerTime(state);
    SelectDayState(state);
}

// The calendar date stays as it is; only the time of day is replaced, and the JD is renewed to
// match.
void TakeClockTimeOfDay(DateTimeRec& date, const DateTimeRec& clockLocal) {
    date.Hour = clockLocal.Hour;
    date.Minute = clockLocal.Minute;
    date.Second = clockLocal.Second;
    date.Millisecond = clockLocal.Millisecond;
    date.JD = JulianDayFromDate(date);
}

namespace {

// AdvanceClock with the reading already on the place's clock.
bool AdvancePlaceClock(MainStateRec& state, const ClockTime& now) {
    DateTimeRec& sd = Observer.SelectedDate;
    // Must be read before SelectedDate takes over the clock's time of day below.
    const double before = SecondsOfDay(sd);
    const double after = SecondsOfDay(now.Local);
    // Midnights the clock passed since the last advance: its elapsed time less
    // the change of its time of day, in whole days (negative when the clock
    // was set back across midnight). That needs SelectedDate's time of day to
    // be the one of the last advance; when it is not (the time editor set it
    // from the clock meanwhile) or there is no earlier reading, a wrap of the
    // time of day by more than half a day counts as one midnight.
    double wrapDays = 0.0;
    const double clockJD = JulianDayFromDate(now.Local);
    const double lastSeconds = (state.LastClockJD - 0.5 - std::floor(state.LastClockJD - 0.5)) * kSecondsPerDay;
    // The remainder compares the two times of day round the circle, so 23:59:59 and 0:00:00 count
    // as one second apart. With a match, going from 23:59:59 to 0:00:00 gives 1/86400 +
    // 86399/86400 = 1 midnight, and the same time three days later gives 3.
    if (state.LastClockJD != 0.0 && std::fabs(std::remainder(lastSeconds - std::trunc(before), kSecondsPerDay)) < 1.5)
        wrapDays = std::nearbyint((clockJD - state.LastClockJD) - (after - before) / kSecondsPerDay);
    else if (before - after > kSecondsPerDay / 2)
        wrapDays = 1.0;
    else if (after - before > kSecondsPerDay / 2)
        wrapDays = -1.0;
    state.LastClockJD = clockJD;

    TakeClockTimeOfDay(sd, now.Local);

    // Shown instant: the clock's time of day on SelectedDate's date, carried
    // over a wrap, plus the offset; never past the last second of 9999 (its
    // text, seconds rounded, would read the next year there already half a
    // second later).
    const double running = sd.JD + wrapDays + state.TimeOffset;
    const double shown = std::min(running, LastShownJD());
    const DateTimeRec shownDate = DateOfJD(shown);
    const bool changed = !SameDate(shownDate, sd);
    // Moves SelectedDate to the shown date and lets the offset take up the rest, leaving the shown
    // instant unchanged. With the clock at 23:00 on the 10th and an offset of +2 hours, 1:00 on
    // the 11th is shown: SelectedDate becomes the 11th at 23:00 and the offset -22 hours. A
    // midnight passed needs this even when the shown date stays the same.
    if (changed || wrapDays != 0.0 || shown != running) {
        sd.Day = shownDate.Day;
        sd.Month = shownDate.Month;
        sd.Year = shownDate.Year;
        sd.JD = JulianDayFromDate(sd);
        state.TimeOffset = shown - sd.JD;
        // Keep a whole-second offset free of rounding noise.
        state.TimeOffset = std::nearbyint(state.TimeOffset * kSecondsPerDay * 1000.0) / (kSecondsPerDay * 1000.0);
    }
    return changed;
}

}  // namespace

// For callers with a raw computer reading. MainTick converts the reading itself, because it needs
// the result again afterwards.
bool AdvanceClock(MainStateRec& state, const ClockTime& computerClock) {
    return AdvancePlaceClock(state, PlaceClock(state, computerClock));
}

// ---------------------------------------------------------------------------
// Texts

std::string AgePartText(int value, char letter) {
    // Pads to two digits: 7 and 'd' give "07d". The buffer holds the longest int with its letter.
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02d%c", value, letter);
    return buf;
}

// The offset is added to the JD, so the date's JD must match its fields.
std::string FormatOffsetDateTime(const DateTimeRec& date, double timeOffset) {
    return CutChars(FormatDateTimeText(DateFromJulianDay(date.JD + timeOffset)), 60);
}

namespace {

struct ConstellationRow {
    // Right ascension in hours, both limits included.
    double From, To;
    const char* Text;
};
// Limits are whole minutes of right ascension turned into hours.
constexpr ConstellationRow kConstellations[] = {
    {22.0 + 49.0 / 60, 24.0, " in Pisces"},
    {0.0, 2.0 + 4.0 / 60, " in Pisces"},
    {1.0 + 44.0 / 60, 4.0 + 27.0 / 60, " in Aries"},
    {3.0 + 20.0 / 60, 5.0 + 58.0 / 60, " in Taurus"},
    {5.0 + 57.0 / 60, 8.0 + 6.0 / 60, " in Gemini"},
    {7.0 + 53.0 / 60, 9.0 + 19.0 / 60, " in Cancer"},
    {9.0 + 18.0 / 60, 11.0 + 56.0 / 60, " in Leo"},
    {11.0 + 35.0 / 60, 15.0 + 8.0 / 60, " in Virgo"},
    {14.0 + 18.0 / 60, 15.0 + 59.0 / 60, " in Libra"},
    {15.0 + 44.0 / 60, 17.0 + 55.0 / 60, " in Scorpius"},
    {17.0 + 41.0 / 60, 20.0 + 25.0 / 60, " in Saggitarius"},
    {20.0 + 4.0 / 60, 21.0 + 57.0 / 60, " in Capricornus"},
    {20.0 + 36.0 / 60, 23.0 + 54.0 / 60, " in Aquarius"},
};

}  // namespace

std::string ConstellationText(double raHours) {
    std::string text;
    for (const auto& row : kConstellations)
        if (raHours >= row.From && raHours <= row.To) text = row.Text;
    return text;
}

// The fallback of -1 tells an unreadable part from a real 0, and one such part makes the whole
// result NaN. The sign is not read. 5, 30, 36 gives 5.51 hours.
double HoursFromDmsText(const DmsTextRec& t) {
    const int h = WholeNumber(t.Degrees.str(), -1);
    const int m = WholeNumber(t.Minutes.str(), -1);
    const int s = WholeNumber(t.Seconds.str(), -1);
    if (h < 0 || m < 0 || s < 0) return std::numeric_limits<double>::quiet_NaN();
    return h + m / 60.0 + s / 3600.0;
}

PhaseNameRec MoonPhaseName(double age, const NewMoonPairRec& newMoons, const MainStateRec& state,
                           const DateTimeRec& selectedDate) {
    PhaseNameRec r;
    // The share is taken of this lunation's own length, not of a mean one, so the pair must hold
    // two different new moons.
    r.Percent = age / (newMoons.Next - newMoons.Previous) * 100.0;
    const double p = r.Percent;
    std::string fullName;
    // A fifth phase that is full means a second full moon in the month. Its name applies from half
    // a day before it, so the first full moon of that month keeps its ordinary name. Otherwise the
    // month picks the name: 1 gives index 0 and 12 gives 11.
    if (state.PhaseCount == 5 && state.PhaseItems[4].Code == kPhaseFullMoon && state.PhaseItems[4].JD - 0.5 < selectedDate.JD)
        fullName = "Full (Blue) Moon";
    else
        fullName = "Full (" + std::string(FullMoonNames[(selectedDate.Month + 11) % 12]) + ") Moon";
    // The four main phases get narrow bands round 0, 25, 50 and 75 percent, the others the wide
    // spans between. Age 15 days in a lunation of 29.53 is 50.8 percent, so full. New moon has
    // both ends of the scale, with index 0 each time.
    if (p <= 3) r = {"New Moon", 0, p};
    else if (p <= 23) r = {"Waxing Crescent", 1, p};
    else if (p <= 27) r = {"First Quarter", 2, p};
    else if (p <= 47) r = {"Waxing Gibbous", 3, p};
    else if (p <= 53) r = {fullName, 4, p};
    else if (p <= 73) r = {"Waning Gibbous", 5, p};
    else if (p <= 77) r = {"Last Quarter", 6, p};
    else if (p <= 97) r = {"Waning Crescent", 7, p};
    else r = {"New Moon", 0, p};
    r.Name = CutChars(r.Name, 25);
    return r;
}

// Takes the JD from the date's fields, so ut.JD need not be set.
std::string LocalSiderealTimeText(const DateTimeRec& ut, double observerLongitude) {
    return LocalSiderealTimeText(JulianDayFromDate(ut), observerLongitude);
}

std::string LocalSiderealTimeText(double jd, double observerLongitude) {
    // Julian centuries since the epoch J2000.0, for the slow terms of the formula.
    const double T = (jd - 2451545.0) / 36525.0;
    // Mean sidereal time at Greenwich, Meeus 12.4, less the west longitude.
    const double theta = NormaliseDegrees(280.46061837 + 360.98564736629 * (jd - 2451545.0) +
                                          0.000387933 * T * T - T * T * T / 38710000.0 -
                                          observerLongitude * 180.0 / std::numbers::pi) / 15.0;
    // The division by 15 has turned degrees into hours, hence a cycle of 24. The longitude is in
    // radians, west positive, as ObserverPlaceFromTexts makes it.
    const DmsTextRec t = CyclicDMS(theta, 24.0);
    return t.Degrees.str() + ":" + t.Minutes.str() + ":" + t.Seconds.str();
}

AgeRec MoonAge(double shownLocalJD, const NewMoonPairRec& newMoons) {
    AgeRec a;
    // Brown's lunation number: lunations since the new moon of 1922 December 18
    // (JD 2423406.68), so lunation 1 is the one that began on 1923 January 17.
    a.Lunation = WholeInt((newMoons.Previous - 2423406.68055555556) / 29.530589);
    a.Age = shownLocalJD - newMoons.Previous;
    return a;
}

// ---------------------------------------------------------------------------
// Readouts

PanelReadout MoonPanelReadout(const MoonDataRec& m, bool altAz) {
    // The flag must agree with the captions on the panel, as the same four rows hold either
    // azimuth, altitude, bright limb and phase angle or colongitude, both librations and axis
    // angle.
    PanelReadout p;
    p.Left = 174;
    p.Top = 382;
    // Angles round the circle are shown within 0..359 59 59.
    const std::array<DmsTextRec, 4> values =
        altAz ? std::array<DmsTextRec, 4>{CyclicDMS(m.Azimuth, 360.0), DegreesToDMS(m.Altitude),
                                          CyclicDMS(m.BrightLimbAngle, 360.0), DegreesToDMS(m.PhaseAngle)}
              : std::array<DmsTextRec, 4>{CyclicDMS(m.Colongitude, 360.0), DegreesToDMS(m.TopoLibrationLong),
                                          DegreesToDMS(m.TopoLibrationLat), CyclicDMS(m.AxisAngle, 360.0)};
    const int rows[4] = {4, 20, 36, 52};
    for (std::size_t i = 0; i < 4; ++i) p.Values.push_back({10, 34, 62, rows[i], values[i], 0});
    return p;
}

// Expects MoonData and SunData to be calculated for the shown instant already. The state is not
// const because the new moon pair may have to be renewed.
LiveReadoutRec BuildReadouts(MainStateRec& state, const DateTimeRec& utcNow) {
    const MoonDataRec& m = state.MoonData;
    const SunDataRec& s = state.SunData;
    const DateTimeRec& sd = Observer.SelectedDate;
    LiveReadoutRec r;

    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f%%     ", m.Illumination);
    r.Illumination = {370, 120, buf};
    // Truncated first, since the format alone would round: 384400.9 shows as 384400 km.
    std::snprintf(buf, sizeof buf, "%.0f km  ", std::trunc(m.Distance));
    r.Distance = {370, 150, buf};
    r.TopoRA = {370, 394, 422, 174, m.TopoEquatorial.RaText, 1};
    r.TopoDec = {370, 394, 422, 188, m.TopoEquatorial.DecText, 0};
    r.Parallax = {370, 394, 422, 202, DegreesToDMS(m.Parallax), 0};
    r.Diameter = {370, 394, 422, 216, DegreesToDMS(2 * m.Semidiameter), 0};

    r.SunPanel.Left = 174;
    r.SunPanel.Top = 503;
    r.SunPanel.Values = {{10, 34, 62, 3, CyclicDMS(s.Azimuth, 360.0), 0},
                         {10, 34, 62, 19, DegreesToDMS(s.Altitude), 0},
                         {10, 34, 62, 35, s.Equatorial.RaText, 1},
                         {10, 34, 62, 51, s.Equatorial.DecText, 0}};
    r.MoonPanel = MoonPanelReadout(m, state.AltAzCaptions);
    r.LibrationPanel.Left = 284;
    r.LibrationPanel.Top = 384;
    r.LibrationPanel.Values = {{37, 61, 85, 2, DegreesToDMS(m.TopoLibrationLat), 0},
                               {163, 187, 211, 2, DegreesToDMS(m.TopoLibrationLong), 0},
                               {37, 61, 85, 18, DegreesToDMS(m.LibrationSize), 0},
                               {163, 187, 211, 18, CyclicDMS(m.LibrationDirection, 360.0), 0},
                               {70, 94, 118, 34, CyclicDMS(m.AxisAngle, 360.0), 0},
                               {70, 94, 118, 50, CyclicDMS(m.Colongitude, 360.0), 0}};

    std::string clock = CutChars(FormatOffsetDateTime(sd, state.TimeOffset) + " - ", 80);

    // Lunation and age from the new moons round the shown instant, so the age
    // is never negative whatever the offset.
    EnsureNewMoonsAroundShown(state);
    r.MoonAgeValue = MoonAge(ShownLocalJD(state), state.NewMoons);
    const double age = r.MoonAgeValue.Age;
    // Each part is cut off, not rounded, so the remainder passes on to the next: 7.53 days gives 7
    // d, 12.72 hours gives 12 h and 43.2 minutes gives 43 m.
    const double days = std::trunc(age);
    const double hoursAll = (age - days) * 24.0;
    const double hours = std::trunc(hoursAll);
    const double minutes = std::trunc((hoursAll - hours) * 60.0);
    r.Age = {PlacedText{370, 134, AgePartText(WholeInt(days), 'd')},
             PlacedText{395, 134, AgePartText(WholeInt(hours), 'h')},
             PlacedText{420, 134, AgePartText(WholeInt(minutes), 'm')}};

    r.ApogeeDate = {370, 244, DropLastChars(state.ApsisTimes.Apogee.DateText.view(), 5)};
    r.ApogeeDistance = {453, 244, state.ApsisTimes.Apogee.DistanceText.str()};
    r.PerigeeDate = {370, 258, DropLastChars(state.ApsisTimes.Perigee.DateText.view(), 5)};
    r.PerigeeDistance = {453, 258, state.ApsisTimes.Perigee.DistanceText.str()};
    r.Lunation = {370, 284, std::to_string(r.MoonAgeValue.Lunation)};

    // Taken from the text on show, so the constellation agrees with the displayed right ascension.
    // An unreadable text leaves it empty.
    const double ra = HoursFromDmsText(m.TopoEquatorial.RaText);
    r.Constellation = std::isnan(ra) ? std::string() : ConstellationText(ra);

    r.Phase = MoonPhaseName(age, state.NewMoons, state, sd);
    r.ClockText = CutChars(clock + r.Phase.Name + (state.ConstellationInClock ? r.Constellation : std::string()), 80);
    // Uses the clock's present UTC, not the shown instant, so the sidereal time ignores
    // TimeOffset.
    r.SiderealText = "LST: " + LocalSiderealTimeText(utcNow, Observer.ObserverLongitude);
    return r;
}

// Left and top edges belong to a well, right and bottom edges do not, so wells that touch do not
// share a point. The result is -1 outside them all.
int ReadoutWellAt(int x, int y) {
    for (std::size_t i = 0; i < kReadoutWells.size(); ++i) {
        const ReadoutWellRec& w = kReadoutWells[i];
        if (x >= w.X && x < w.X + w.Width && y >= w.Y && y < w.Y + w.Height) return static_cast<int>(i);
    }
    return -1;
}

// Each entry has exactly one of its two pointers set. They point into r, so the list must not
// outlive it.
std::vector<FaceReadoutRec> FaceReadouts(const LiveReadoutRec& r) {
    std::vector<FaceReadoutRec> out = {{&r.Illumination, nullptr}, {&r.Distance, nullptr}, {nullptr, &r.TopoRA},
                                       {nullptr, &r.TopoDec},      {nullptr, &r.Parallax}, {nullptr, &r.Diameter}};
    for (const PlacedText& t : r.Age) out.push_back({&t, nullptr});
    for (const PlacedText* t : {&r.ApogeeDate, &r.ApogeeDistance, &r.PerigeeDate, &r.PerigeeDistance, &r.Lunation})
        out.push_back({t, nullptr});
    return out;
}

namespace {

void AddKey(std::string& key, int x, int y, std::string_view text) {
    key += std::to_string(x);
    key += ',';
    key += std::to_string(y);
    key += ':';
    key += text;
    key += '\n';
}

void AddKey(std::string& key, const PlacedDms& v) {
    // The column positions and the mode go in as well as the text, so a change of layout alone
    // also changes the key. The bars keep 1|23 apart from 12|3.
    std::string text = std::to_string(v.MinutesX) + ',' + std::to_string(v.SecondsX) + ',' + std::to_string(v.Mode) +
                       ' ' + v.Value.Sign.str() + '|' + v.Value.Degrees.str() + '|' + v.Value.Minutes.str() + '|' +
                       v.Value.Seconds.str();
    AddKey(key, v.X, v.Y, text);
}

std::string PanelKey(const PanelReadout& p) {
    std::string key = std::to_string(p.Left) + ',' + std::to_string(p.Top) + '\n';
    for (const PlacedDms& v : p.Values) AddKey(key, v);
    return key;
}

}  // namespace

// Makes one text per part of the window from what is drawn there and where, so comparing it with
// an earlier one shows whether that part changed.
std::array<std::string, kReadoutPartCount> ReadoutPartKeys(const LiveReadoutRec& r) {
    std::array<std::string, kReadoutPartCount> keys;
    std::string loose;
    for (const FaceReadoutRec& f : FaceReadouts(r)) {
        const int x = f.Text ? f.Text->X : f.Dms->X, y = f.Text ? f.Text->Y : f.Dms->Y;
        // A readout belongs to the well that holds its starting point. Those in no well are
        // gathered and added to every well's key below, so a change in one of them changes all the
        // wells.
        std::string& key = ReadoutWellAt(x, y) >= 0 ? keys[static_cast<std::size_t>(ReadoutWellAt(x, y))] : loose;
        if (f.Text) AddKey(key, x, y, f.Text->Text);
        else AddKey(key, *f.Dms);
    }
    for (std::size_t i = 0; i < kReadoutWells.size(); ++i) keys[i] += loose;
    keys[static_cast<std::size_t>(TReadoutPart::SunPanel)] = PanelKey(r.SunPanel);
    keys[static_cast<std::size_t>(TReadoutPart::MoonPanel)] = PanelKey(r.MoonPanel);
    keys[static_cast<std::size_t>(TReadoutPart::LibrationPanel)] = PanelKey(r.LibrationPanel);
    keys[static_cast<std::size_t>(TReadoutPart::ClockLine)] = r.ClockText + '\n' + r.SiderealText;
    return keys;
}

// One step of the running clock. The date and the summer time must be settled before the Moon and
// Sun are calculated, and those before the readouts, which print them.
TickResult MainTick(MainStateRec& state, const ClockTime& computerClock) {
    TickResult t;
    const ClockTime now = PlaceClock(state, computerClock);
    t.DateChanged = AdvancePlaceClock(state, now);
    // While the shown time is the clock's, the place clock's own offset
    // tells which reading of an hour read twice is now.
    int preferred = Observer.DSTMinutes;
    // Minutes of summer time in the place clock's reading: with a zone of 60 and local time 120
    // minutes ahead of UTC this is 60. Values not close to 0 or 60 leave the preference as it was.
    const double clockMinutes = (now.Local.JD - now.Utc.JD) * 1440.0 - Observer.TZMinutes;
    if (state.TimeOffset == 0.0 && (std::fabs(clockMinutes) < 0.5 || std::fabs(clockMinutes - 60.0) < 0.5))
        preferred = clockMinutes > 30.0 ? 60 : 0;
    // A change of summer time counts as a change of date, because the month's phases and eclipse
    // times depend on it.
    if (FollowShownSummerTime(state, preferred)) t.DateChanged = true;
    if (t.DateChanged) ShowMonthState(state);
    CalculateMoonData(state.MoonData, state.SunData, CalculationJD(state));
    t.Readout = BuildReadouts(state, now.Utc);
    return t;
}

// Compares how far the shown instant and the clock have moved since the last reading. If the clock
// gains 1 second and the shown time 3601, the drift is 3600 seconds and it is a jump; up to half a
// second passes as rounding. Two zeros mean there is no earlier reading.
bool ShownInstantJumped(double previousShownJD, double previousClockJD, double shownJD, double clockJD) {
    if (previousShownJD == 0.0 && previousClockJD == 0.0) return false;
    const double drift = (shownJD - previousShownJD) - (clockJD - previousClockJD);
    return std::fabs(drift) * 86400.0 > 0.5;
}
