/*
 * Reads numbers out of search boxes, writes numbers back with the user's decimal separator, cuts
 * UTF-8 text by character and turns years into Julian Day ranges. The parsers trim first, check
 * the whole text and assign their output as the last step, so a refused box leaves the caller's
 * value alone. The text cutters share one walk over code points, which keeps multi-byte characters
 * whole. ScopedObserverSummerTime stands apart: it changes the global Observer while it lives.
 */
#include "fSearchTexts.h"

#include "fDates.h"
#include "fObserver.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Strips spaces and tabs, no other white space. The result is a view into the caller's text, so it
// must not outlive it.
std::string_view Trimmed(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// UTF-8 continuation bytes have the form 10xxxxxx; any other byte starts a character. The degree
// sign, bytes C2 B0, therefore counts once.
bool IsLead(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// Byte offset of code point `n` (0-based), or text.size() past the end.
std::size_t OffsetOfChar(std::string_view text, std::size_t n)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsLead(text[i])) {
            if (chars == n) return i;
            ++chars;
        }
    }
    return text.size();
}

std::size_t CharCount(std::string_view text)
{
    std::size_t n = 0;
    for (char c : text) n += IsLead(c) ? 1 : 0;
    return n;
}

std::string WithSeparator(std::string s, std::string_view separator)
{
    const auto dot = s.find('.');
    if (dot != std::string::npos) s.replace(dot, 1, separator);
    return s;
}

}  // namespace

double NewYearJD(int year) {
    DateTimeRec d{};
    d.Day = 1;
    d.Month = 1;
    d.Year = static_cast<std::uint16_t>(year);
    return JulianDayFromDate(d);
}

std::optional<SearchYearsRec> SearchYears(int fromYear, int toYear) {
    SearchYearsRec r;
    // A range partly outside the calendar is cut: -5 to 3 becomes 1 to 3. One wholly outside ends
    // up reversed, as 10000 to 9999, and gives nullopt.
    r.FromYear = std::max(fromYear, 1);
    r.ToYear = std::min(toYear, 9999);
    if (r.ToYear < r.FromYear) return std::nullopt;
    r.FirstJD = NewYearJD(r.FromYear);
    r.EndJD = NewYearJD(r.ToYear + 1);
    return r;
}

bool ParseWholeBox(std::string_view text, int& value)
{
    text = Trimmed(text);
    // Nine digits reach at most 999,999,999, which fits a 32-bit int, so the sum below cannot
    // overflow.
    if (text.empty() || text.size() > 9) return false;
    int v = 0;
    for (char c : text) {
        if (!IsDigit(c)) return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

bool ParseYearBox(std::string_view text, int& year)
{
    int v = 0;
    if (!ParseWholeBox(text, v) || v < kFirstListYear || v > kLastListYear) return false;
    year = v;
    return true;
}

std::string YearBoxMessage(std::string_view caption)
{
    return "Error: The \"" + std::string(caption) + "\" year must be a whole number from " +
           std::to_string(kFirstListYear) + " to " + std::to_string(kLastListYear) + ".";
}

bool ParseDecimalBox(std::string_view text, std::string_view separator, double& value)
{
    text = Trimmed(text);
    std::string plain;
    bool point = false;
    int digits = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (IsDigit(text[i])) {
            plain += text[i++];
            ++digits;
            continue;
        }
        std::size_t len = 0;
        // The separator may be several bytes long, so it is compared as a substring. An empty one
        // would match everywhere, hence the test. With a comma, "1,5" and "1.5" both become "1.5",
        // while "1.234,5" is refused at its second mark.
        if (!separator.empty() && text.substr(i, separator.size()) == separator) len = separator.size();
        else if (text[i] == '.') len = 1;
        if (len == 0 || point) return false;
        point = true;
        plain += '.';
        i += len;
    }
    // Refuses a lone separator, and more digits than a double can reliably hold.
    if (digits == 0 || digits > 15) return false;
    // from_chars reads the same whatever the C locale says (Qt sets it from
    // the user's settings).
    double v = 0.0;
    const auto r = std::from_chars(plain.data(), plain.data() + plain.size(), v);
    if (r.ec != std::errc()) return false;
    value = v;
    return true;
}

std::string FixedDecimalText(double v, int decimals, std::string_view separator)
{
    // to_chars, unlike printf, never takes the C locale's decimal point.
    char buf[400];
    // The largest double has 309 digits before the point, so 400 bytes leave room for many
    // decimals; a longer result gives an empty string.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return "";
    return WithSeparator(std::string(buf, r.ptr), separator);
}

std::string TenthsText(double v, std::string_view separator)
{
    // 7.26 becomes 73 tenths and prints as "7.3"; 70 tenths print as "7". -0.04 rounds to negative
    // zero, which equals 0.0 and is caught by the next line.
    const double tenths = std::nearbyint(v * 10.0);
    if (tenths == 0.0) return "0";
    return FixedDecimalText(tenths / 10.0, std::fmod(tenths, 10.0) == 0.0 ? 0 : 1, separator);
}

std::string FirstChars(std::string_view text, std::size_t count)
{
    return std::string(text.substr(0, OffsetOfChar(text, count)));
}

std::string CharsFrom(std::string_view text, std::size_t from)
{
    // The position is unsigned: 0 - 1 would wrap round to a huge offset and return nothing.
    if (from < 1) from = 1;
    return std::string(text.substr(OffsetOfChar(text, from - 1)));
}

std::string DropLastChars(std::string_view text, std::size_t count)
{
    const std::size_t n = CharCount(text);
    return FirstChars(text, n > count ? n - count : 0);
}

// The earlier value is saved before the body overwrites it. Nested scopes unwind in reverse order,
// each restoring what it found.
ScopedObserverSummerTime::ScopedObserverSummerTime(int dstMinutes) : saved_(Observer.DSTMinutes)
{
    Observer.DSTMinutes = dstMinutes;
}

ScopedObserverSummerTime::~ScopedObserverSummerTime() { Observer.DSTMinutes = saved_; }

void ScopedObserverSummerTime::Set(int dstMinutes) { Observer.DSTMinutes = dstMinutes; }
