/*
 * Turns typed keys and texts into a year or a time of day and applies them to the selected date
 * and the clock offset. A year is built up key by key in a text, then checked and taken into the
 * date passed in. A typed time is parsed into three numbers and kept as an offset in days from the
 * clock, while the global Observer.SelectedDate takes the clock's own time of day.
 * YearTimeEditState holds no text or date, only which of the two inputs is active and whether the
 * caret shows.
 */
#include "fYearTimeEdit.h"

#include <algorithm>

#include "fObserver.h"

namespace {
constexpr double kSecondsPerDay = 86400.0;

// True for an empty text as well, so callers test for that themselves before they convert.
bool AllDigits(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A one- or two-digit field within 0..maxValue.
std::optional<int> TimePart(const std::string& s, int maxValue) {
    // With one or two plain digits left, std::stoi can't throw. A sign or a space is refused here,
    // while "7" and "07" both give 7.
    if (s.empty() || s.size() > 2 || !AllDigits(s)) return std::nullopt;
    const int v = std::stoi(s);
    if (v > maxValue) return std::nullopt;
    return v;
}
}  // namespace

// ---------------------------------------------------------------------------
// Year typing

bool TypeYearKey(std::string& text, char key, std::size_t maxLength) {
    if (key == 8) {
        if (text.empty()) return false;
        text.pop_back();
        return true;
    }
    if (key >= '0' && key <= '9' && text.size() < maxLength) {
        text.push_back(key);
        return true;
    }
    return false;
}

AcceptYearResult AcceptYearText(bool typing, const std::string& typed, DateTimeRec& selected, bool& monthChanged) {
    AcceptYearResult r;
    // Set before any check, so each refusal hands back the year still in force.
    r.LabelText = std::to_string(selected.Year);
    if (!typing) return r;
    // The label holds at most four digits (TypeYearKey), so the value fits.
    if (typed.empty() || typed.size() > 4 || !AllDigits(typed)) {
        r.Outcome = AcceptYearOutcome::NotANumber;
        return r;
    }
    const int y = std::stoi(typed);
    // Catches "0" and "0000" alike, before anything in selected is touched.
    if (y == 0) {
        r.Outcome = AcceptYearOutcome::YearZero;
        return r;
    }
    // Compared before the year is overwritten. The flag is only ever set, so a true left by an
    // earlier change survives a year that stays the same.
    if (y != selected.Year) monthChanged = true;
    selected.Year = static_cast<std::uint16_t>(y);
    // Needs the new year already in place: 29 February 2024 taken to 2023 gives last = 28. The JD
    // is computed after this, from the corrected day.
    const int last = DaysInMonth(selected.Month, selected.Year);
    if (last > 0 && selected.Day > last) selected.Day = static_cast<std::uint16_t>(last);
    selected.JD = JulianDayFromDate(selected);
    r.Outcome = AcceptYearOutcome::Accepted;
    // Written from the number, so a typed "0999" shows as "999".
    r.LabelText = std::to_string(y);
    return r;
}

// ---------------------------------------------------------------------------
// The time editor

TimeEditorTextsRec TimeEditorTexts(const std::string& formatted) {
    auto part = [&formatted](std::size_t at) {
        // Both characters must be there: "12:3" has 4, the minutes need 5, so they become "00".
        return formatted.size() >= at + 2 ? formatted.substr(at, 2) : std::string("00");
    };
    return {part(0), part(3), part(6)};
}

std::optional<TypedTimeRec> ParseTypedTime(const std::string& hour, const std::string& minute,
                                           const std::string& second) {
    const auto h = TimePart(hour, 23), m = TimePart(minute, 59), s = TimePart(second, 59);
    if (!h || !m || !s) return std::nullopt;
    return TypedTimeRec{*h, *m, *s};
}

std::optional<TypedTimeProblemRec> TypedTimeProblem(const std::string& hour, const std::string& minute,
                                                    const std::string& second) {
    // The wording of the place boxes' refusals ("Minutes must be between 0
    // and 59!").
    const auto problem = [](TimeField field, const char* unit, int maximum) {
        return TypedTimeProblemRec{field,
                                   std::string(unit) + " must be between 0 and " + std::to_string(maximum) + "!",
                                   std::string("Orbelline Pro Warning: Invalid ") + unit};
    };
    // The limits must match those in ParseTypedTime; otherwise Enter could be refused with no
    // message to show.
    if (!TimePart(hour, 23)) return problem(TimeField::Hour, "Hours", 23);
    if (!TimePart(minute, 59)) return problem(TimeField::Minute, "Minutes", 59);
    if (!TimePart(second, 59)) return problem(TimeField::Second, "Seconds", 59);
    return std::nullopt;
}

bool EnterResetsTime(TimeField field, const std::string& hour, const std::string& minute,
                     const std::string& second) {
    (void)field;  // every field is checked, the one that got Enter among them
    return ParseTypedTime(hour, minute, second).has_value();
}

double TimeOffsetForTypedTime(const TypedTimeRec& typed, const DateTimeRec& clockLocal) {
    const int typedSeconds = typed.Hour * 3600 + typed.Minute * 60 + typed.Second;
    const int clockSeconds = clockLocal.Hour * 3600 + clockLocal.Minute * 60 + clockLocal.Second;
    // The divisor is a double, so the integer difference keeps its fraction. Clock 23:59:50
    // (86390) and typed 00:00:30 (30) give -86360 / 86400, back within the same day.
    return (typedSeconds - clockSeconds) / kSecondsPerDay;
}

void ResetTimeState(MainStateRec& state, const TypedTimeRec& typed, const DateTimeRec& clockLocal) {
    // Date and offset must come from the same clock reading, as the typed time appears only when
    // the two are added.
    TakeClockTimeOfDay(Observer.SelectedDate, clockLocal);
    state.TimeOffset = TimeOffsetForTypedTime(typed, clockLocal);
}

void BackToRunningClock(MainStateRec& state, const DateTimeRec& clockLocal) {
    state.TimeOffset = 0.0;
    DateTimeRec& sd = Observer.SelectedDate;
    sd.Day = clockLocal.Day;
    sd.Month = clockLocal.Month;
    sd.Year = clockLocal.Year;
    // The clock's time of day too (the next tick would set it anyway): the
    // tick counts midnights from the change of SelectedDate's time of day,
    // and a time left from before a midnight (the editor was open across it)
    // would move today's date on once more.
    TakeClockTimeOfDay(sd, clockLocal);
    // Read only after TakeClockTimeOfDay has renewed the JD for the new date and time.
    state.LastClockJD = sd.JD;
}

bool TimeButtonHotArea(int x, int y) { return x >= 108 && x <= 152 && y >= 4 && y <= 19; }

std::string PadTimeField(const std::string& text) {
    // Longer texts are returned uncut; this also keeps the unsigned 2 - size() below from wrapping
    // round.
    if (text.size() >= 2) return text;
    return std::string(2 - text.size(), '0') + text;
}

// ---------------------------------------------------------------------------
// Who has the keys

bool YearTimeEditState::StartYearTyping() {
    if (timeEditorOpen_) return false;
    editMode_ = kEditModeYear;
    caretVisible_ = true;
    caretRunning_ = true;
    return true;
}

void YearTimeEditState::EndYearTyping() {
    editMode_ = 0;
    caretVisible_ = false;
    caretRunning_ = false;
}

void YearTimeEditState::OpenTimeEditor() {
    // Comes first so that both inputs are never active together.
    EndYearTyping();
    timeEditorOpen_ = true;
}

void YearTimeEditState::CloseTimeEditor() {
    timeEditorOpen_ = false;
    caretVisible_ = false;
    caretRunning_ = false;
}

void YearTimeEditState::CaretTick() {
    // A tick that arrives after typing has ended must not bring the caret back.
    if (!caretRunning_) return;
    caretVisible_ = !caretVisible_;
}
