#pragma once
// Small pieces shared by the almanac searches (young crescents, similar
// illumination, librations): reading the number boxes, writing decimals with
// the user's decimal separator, and the observer's summer time for a date.
//
// Plain C++ over the engine; no widgets.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Summer-time minutes (0 or 60) that the observer's zone keeps at an instant
// given as a UT Julian Day. The program asks the rules of the zone that
// decides for the observer (fSummerTime.h); tests hand in a rule of their own.
using SummerTimeMinutesAt = std::function<int(double utJD)>;

// The local Julian Day of 1 January of a year, 0:00.
double NewYearJD(int year);

// The years a list searches, held within 1..9999, and the local Julian Days
// of 1 January 0:00 of the first year (FirstJD) and of the year after the
// last (EndJD). None when no year is left (toYear < fromYear).
struct SearchYearsRec {
    int FromYear = 0;
    int ToYear = 0;
    double FirstJD = 0.0;
    double EndJD = 0.0;
};
std::optional<SearchYearsRec> SearchYears(int fromYear, int toYear);

// The boxes of a search read as its request, or the message that refuses
// them (empty when accepted).
template <class RequestRec>
struct SearchRequestCheck {
    RequestRec Request;
    std::string Message;
    bool Ok() const { return Message.empty(); }
};

// A whole number box: one to nine digits after trimming spaces, nothing
// else. False, with value untouched, for any other text (empty, a sign, a
// letter, a decimal).
bool ParseWholeBox(std::string_view text, int& value);

// The years the date lists search: the From and To boxes of the eclipse
// list, the apogee and perigee lists and the meteor showers.
inline constexpr int kFirstListYear = 1;
inline constexpr int kLastListYear = 9999;

// A year box of those lists: a whole number from kFirstListYear to
// kLastListYear. False, with year untouched, for any other text (an empty
// box included).
bool ParseYearBox(std::string_view text, int& year);

// The refusal of a year box that holds no such year, naming the box by its
// caption: "Error: The \"From\" year must be a whole number from 1 to 9999."
std::string YearBoxMessage(std::string_view caption);

// A decimal box: digits with at most one decimal separator (`separator`, the
// user's; "." is accepted as well), at least one digit, spaces trimmed. False,
// with value untouched, for any other text.
bool ParseDecimalBox(std::string_view text, std::string_view separator, double& value);

// v with exactly `decimals` decimals (rounded to nearest), the decimal point
// written as `separator`.
std::string FixedDecimalText(double v, int decimals, std::string_view separator);

// v rounded to tenths (halves to even) in its shortest form: "7" for 7.0,
// "7.3" for 7.26; the decimal point written as `separator`; never "-0".
std::string TenthsText(double v, std::string_view separator);

// The first `count` characters (UTF-8 code points) of text.
std::string FirstChars(std::string_view text, std::size_t count);
// text from character `from` (1-based, code points) to its end.
std::string CharsFrom(std::string_view text, std::size_t from);
// text without its last `count` characters (code points).
std::string DropLastChars(std::string_view text, std::size_t count);

// Sets the shared Observer's DSTMinutes for as long as it lives and puts the
// earlier value back at the end: the engine's rise, set and phase routines
// read the zone from the Observer, and a search that steps through dates must
// give each date its own summer time without changing the main window's.
class ScopedObserverSummerTime {
public:
    explicit ScopedObserverSummerTime(int dstMinutes);
    ~ScopedObserverSummerTime();
    ScopedObserverSummerTime(const ScopedObserverSummerTime&) = delete;
    ScopedObserverSummerTime& operator=(const ScopedObserverSummerTime&) = delete;
    // Changes the value in force (the earlier one is still restored at the end).
    void Set(int dstMinutes);

private:
    int saved_;
};
