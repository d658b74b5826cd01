#pragma once
// Year typing over the calendar's year label and the time editor over the
// clock line, as plain state and functions: TMain routes keys and clicks
// here and shows what comes back.
//
// Year typing and the time editor are never active at once: starting year
// typing is refused while the time editor is open (the form sees every key
// first, so digits meant for the time edits would otherwise change the
// year), and opening the time editor ends year typing.
#include <optional>
#include <string>

#include "fDates.h"
#include "fMainState.h"

// EditMode while a year is being typed (0 otherwise).
inline constexpr int kEditModeYear = 3;

// The year box's refusal of year 0.
inline constexpr const char* kYearZeroMessage =
    "There was no year 0, so no calculations can be performed for this year!";
inline constexpr const char* kYearZeroCaption = "Orbelline Pro: Invalid Year";

// ---------------------------------------------------------------------------
// Year typing

// One key typed over the year label: Backspace (8) removes the last
// character of a non-empty text; a digit is appended while the text has
// fewer than maxLength characters; every other key changes nothing.
// Returns true when the text changed.
bool TypeYearKey(std::string& text, char key, std::size_t maxLength = 4);

enum class AcceptYearOutcome {
    NotTyping,   // year typing was not on: nothing taken
    Accepted,    // the year was taken (the month must be redrawn)
    YearZero,    // refused with the year-0 box; the label shows the year again
    NotANumber,  // an empty label: nothing taken, the label shows the year again
};

struct AcceptYearResult {
    AcceptYearOutcome Outcome = AcceptYearOutcome::NotTyping;
    std::string LabelText;  // what the year label (and its shadow) shows now
};

// Takes a typed year into `selected`: MonthChanged is set when the year
// differs, the year is set, a day beyond its month in the new year (29
// February into a common year) becomes the month's last day, and the JD is
// recomputed.
AcceptYearResult AcceptYearText(bool typing, const std::string& typed, DateTimeRec& selected, bool& monthChanged);

// ---------------------------------------------------------------------------
// The time editor

// The three edits' texts from FormatOffsetDateTime's text ("hh:mm:ss ..."):
// characters 1-2, 4-5 and 7-8; "00" for a part the text does not hold.
struct TimeEditorTextsRec {
    std::string Hour, Minute, Second;
};
TimeEditorTextsRec TimeEditorTexts(const std::string& formatted);

enum class TimeField { Hour, Minute, Second };

// The time typed into the three edits.
struct TypedTimeRec {
    int Hour = 0, Minute = 0, Second = 0;
};

// All three edits as a time: each one or two digits, hour 0..23, minute and
// second 0..59; nullopt otherwise (an empty edit included).
std::optional<TypedTimeRec> ParseTypedTime(const std::string& hour, const std::string& minute,
                                           const std::string& second);

// Why the three edits are not a time: the first field (hour, minute,
// second) that is not a number within its range, with the message that says
// so ("Hours must be between 0 and 23!") and its caption ("Orbelline Pro
// Warning: Invalid Hours"). Nothing when they are a time.
struct TypedTimeProblemRec {
    TimeField Field = TimeField::Hour;
    std::string Message, Caption;
};
std::optional<TypedTimeProblemRec> TypedTimeProblem(const std::string& hour, const std::string& minute,
                                                    const std::string& second);

// Enter in one edit resets the time when that edit holds a valid value and
// the other two do as well.
bool EnterResetsTime(TimeField field, const std::string& hour, const std::string& minute,
                     const std::string& second);

// Offset (days) that makes the shown time the typed one: (typed seconds of
// the day - the clock's seconds of the day) / 86400, within one day either
// way; the date is not changed.
double TimeOffsetForTypedTime(const TypedTimeRec& typed, const DateTimeRec& clockLocal);

// Takes a typed time: SelectedDate gets the clock's time of day (and its JD
// anew), TimeOffset the offset above. `clockLocal` is the clock on the
// place's clock (PlaceClock in fMainState.h), as for BackToRunningClock.
void ResetTimeState(MainStateRec& state, const TypedTimeRec& typed, const DateTimeRec& clockLocal);

// Back to the running clock (the time button's hot area): TimeOffset 0 and
// SelectedDate := the place clock's date and time. The caller redraws the
// month.
void BackToRunningClock(MainStateRec& state, const DateTimeRec& clockLocal);

// The time button's hot area, in the button picture's own coordinates:
// x 108..152 and y 4..19, both ends included.
bool TimeButtonHotArea(int x, int y);

// An edit's text left-padded with zeros to two characters when it loses
// the focus ("7" -> "07"; "" -> "00").
std::string PadTimeField(const std::string& text);

// ---------------------------------------------------------------------------
// Who has the keys

class YearTimeEditState {
public:
    int EditMode() const { return editMode_; }
    bool YearTyping() const { return editMode_ == kEditModeYear; }
    bool TimeEditorOpen() const { return timeEditorOpen_; }
    bool CaretVisible() const { return caretVisible_; }
    bool CaretRunning() const { return caretRunning_; }

    // The year label's click: starts year typing unless the time editor is
    // open (refused: false).
    bool StartYearTyping();
    // Ends year typing (AcceptYear always does): caret stopped and hidden.
    void EndYearTyping();
    // The clock icon: ends year typing and opens the editor.
    void OpenTimeEditor();
    // Enter with valid values or the time button: the editor closes.
    void CloseTimeEditor();
    // The 250 ms caret timer: the caret blinks while year typing runs.
    void CaretTick();

private:
    int editMode_ = 0;
    bool timeEditorOpen_ = false;
    bool caretVisible_ = false;
    bool caretRunning_ = false;
};
