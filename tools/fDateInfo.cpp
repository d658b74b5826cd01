#include "fDateInfo.h"

#include "fGlobals.h"

#include <cmath>

namespace {

// Julian Day Number of a calendar date (the program's calendar: Julian before
// the 1582 reform). JulianDayFromDate of a date at 0h is an exact half day.
std::int64_t JdnOf(int year, int month, int day)
{
    DateTimeRec t;
    t.Year = static_cast<std::uint16_t>(year);
    t.Month = static_cast<std::uint16_t>(month);
    t.Day = static_cast<std::uint16_t>(day);
    return static_cast<std::int64_t>(std::floor(JulianDayFromDate(t) + 0.5));
}

bool GregorianLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The same month and day one year later; the last year a record holds
// (65535) takes its successor by the Gregorian rule.
std::int64_t JdnYearAfter(int year, int month, int day)
{
    if (year < 65535) return JdnOf(year + 1, month, day);
    return JdnOf(year, month, day) + 365 + ((month > 2 ? GregorianLeap(year + 1) : GregorianLeap(year)) ? 1 : 0);
}

// 1 Monday .. 7 Sunday (JDN 0 was a Monday).
int IsoWeekdayOf(std::int64_t jdn) { return static_cast<int>(((jdn % 7) + 7) % 7) + 1; }

// The Monday that begins ISO week 1: the week holding 4 January.
std::int64_t IsoWeekOneStart(std::int64_t jan4) { return jan4 - (IsoWeekdayOf(jan4) - 1); }

// Days from 1 Muharram A.H. 1 to 1 Muharram of year y, and to the first of
// month m within it (Muharram 30 days, Safar 29, ...; 11 leap years a cycle).
std::int64_t IslamicYearStart(std::int64_t y) { return (y - 1) * 354 + (3 + 11 * y) / 30; }
std::int64_t IslamicMonthOffset(int m) { return 29 * (m - 1) + (6 * m - 1) / 11; }

}  // namespace

IslamicDateRec IslamicDateFromJDN(std::int64_t jdn)
{
    IslamicDateRec r;
    const std::int64_t d = jdn - kIslamicEpochJDN;  // days since 1 Muharram A.H. 1
    if (d < 0) return r;
    std::int64_t y = (30 * d + 10646) / 10631;
    // The cycle formula lands on the right year; the two steps only guard it.
    while (IslamicYearStart(y) > d) --y;
    while (IslamicYearStart(y + 1) <= d) ++y;
    const std::int64_t k = d - IslamicYearStart(y);
    int m = 1;
    while (m < 12 && k >= IslamicMonthOffset(m + 1)) ++m;
    r.Year = static_cast<int>(y);
    r.Month = m;
    r.Day = static_cast<int>(k - IslamicMonthOffset(m)) + 1;
    return r;
}

QString IslamicDateText(const IslamicDateRec& d)
{
    if (d.Year < 1 || d.Month < 1 || d.Month > 12) return QStringLiteral("before A.H. 1");
    return QStringLiteral("%1 %2 of A.H. %3").arg(d.Day).arg(IslamicMonthNames[d.Month - 1]).arg(d.Year);
}

DateInfoRec DateInformation(const DateTimeRec& r)
{
    DateInfoRec out;
    const int Y = r.Year;
    out.JD = JulianDayFromDate(r);
    out.JDN = JdnOf(Y, r.Month, r.Day);
    out.DayNumber = static_cast<int>(out.JDN - JdnOf(Y, 1, 1)) + 1;

    out.IsoWeekday = IsoWeekdayOf(out.JDN);
    out.IsoYear = Y;
    std::int64_t start = IsoWeekOneStart(JdnOf(Y, 1, 4));
    if (out.JDN < start) {
        out.IsoYear = Y - 1;
        start = IsoWeekOneStart(JdnOf(Y - 1, 1, 4));
    } else {
        const std::int64_t next = IsoWeekOneStart(JdnYearAfter(Y, 1, 4));
        if (out.JDN >= next) {
            out.IsoYear = Y + 1;
            start = next;
        }
    }
    out.IsoWeek = static_cast<int>((out.JDN - start) / 7) + 1;

    std::int64_t xmas = JdnOf(Y, 12, 25);
    if (xmas < out.JDN) xmas = JdnYearAfter(Y, 12, 25);
    out.DaysTillXmas = static_cast<int>(xmas - out.JDN);

    out.Islamic = IslamicDateFromJDN(out.JDN);

    out.SelectedDate = QString::fromStdString(FormatDateTimeText(DateFromJulianDay(out.JD))).mid(10);
    out.JulianDayText = QString::number(out.JD, 'g', 15);
    out.DayNumberText = QString::number(out.DayNumber);
    out.WeekText = QStringLiteral("%1  (%2-W%1-%3)").arg(out.IsoWeek).arg(out.IsoYear).arg(out.IsoWeekday);
    out.DaysTillXmasText = QString::number(out.DaysTillXmas);
    out.MoslemText = IslamicDateText(out.Islamic);
    return out;
}

// ---- the window ---------------------------------------------------------------

TDateInfo::TDateInfo() : TDataCard(QStringLiteral("DateInfo"), 350, 190, QStringLiteral("DateInfo.jpg"), true) {
    const TFont caption = ArialFont(9, true, QColor(255, 255, 230));
    const RgbColour v = ValueTextColour();
    const TFont value = ArialFont(9, true, QColor(v.R, v.G, v.B));
    lblSelectedDate = AddLabel(26, 48, ArialFont(10, true, QColor(v.R, v.G, v.B)), QString());
    AddLabel(33, 80, caption, QStringLiteral("Julian Day:"));
    AddLabel(33, 96, caption, QStringLiteral("Day Number:"));
    AddLabel(33, 112, caption, QStringLiteral("Week Number:"));
    AddLabel(33, 128, caption, QStringLiteral("Days Till Xmas:"));
    AddLabel(33, 144, caption, QStringLiteral("Moslem Calendar:"));
    Label1 = AddLabel(140, 80, value, QString());
    Label2 = AddLabel(140, 96, value, QString());
    Label3 = AddLabel(140, 112, value, QString());
    Label4 = AddLabel(140, 128, value, QString());
    Label10 = AddLabel(140, 144, value, QString());
    AddTitleAndExit(QRect(82, 12, 187, 23), QRect(314, 16, 17, 19));
}

void TDateInfo::CalculateMoslemDate(const DateTimeRec& r) {
    Label10->SetCaption(DateInformation(r).MoslemText);
}

void TDateInfo::ShowDateInfo(const DateTimeRec& r) {
    const DateInfoRec info = DateInformation(r);
    lblSelectedDate->SetCaption(info.SelectedDate);
    lblSelectedDate->SetLeft((Width() - lblSelectedDate->Width()) / 2);
    Label1->SetCaption(info.JulianDayText);
    Label2->SetCaption(info.DayNumberText);
    Label3->SetCaption(info.WeekText);
    Label4->SetCaption(info.DaysTillXmasText);
    CalculateMoslemDate(r);
    Show();
}
