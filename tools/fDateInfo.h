#pragma once
// The date information window: facts about one calendar day (its Julian Day,
// number in the year, ISO week, days to Christmas and date in the tabular
// Islamic calendar). A right click on a day of the main window's calendar
// opens it.
//
// DateInformation computes every fact and text from a date record alone;
// TDateInfo only shows them.
#include "fDataCard.h"
#include "fDates.h"

#include <QString>

#include <array>
#include <cstdint>

// A day of the tabular ("civil") Islamic calendar: 30-year cycle with the
// leap years 2, 5, 7, 10, 13, 16, 18, 21, 24, 26 and 29, months of 30 and 29
// days alternately (Dhu l-Hijja 30 in a leap year), day 1 Muharram A.H. 1 =
// Julian Day Number 1948440 (16 July 622, Julian calendar).
struct IslamicDateRec {
    int Year = 0;   // A.H.; 0 for a day before 1 Muharram A.H. 1
    int Month = 0;  // 1..12 (0 with Year 0)
    int Day = 0;    // 1..30 (0 with Year 0)
};

// Julian Day Number of 1 Muharram A.H. 1 in the tabular calendar.
inline constexpr std::int64_t kIslamicEpochJDN = 1948440;

// The tabular Islamic date of a Julian Day Number (the day that begins at
// JDN - 0.5). Days before the epoch give the all-zero record.
IslamicDateRec IslamicDateFromJDN(std::int64_t jdn);

// The Islamic month names, months 1..12 (each at most 15 characters).
inline const std::array<QString, 12> IslamicMonthNames = {
    QStringLiteral("Muharram"),       QStringLiteral("Safar"),          QStringLiteral("Rabi'al-Awwal"),
    QStringLiteral("Rabi'ath-Thani"), QStringLiteral("Jumada l-Ula"),   QStringLiteral("Jumada t-Tania"),
    QStringLiteral("Rajab"),          QStringLiteral("Sha'ban"),        QStringLiteral("Ramadan"),
    QStringLiteral("Shawwal"),        QStringLiteral("Dhu Qa'da"),      QStringLiteral("Dhu l-Hijja")};

// "24 Rabi'ath-Thani of A.H. 1411"; for a day before the calendar's epoch
// "before A.H. 1".
QString IslamicDateText(const IslamicDateRec& d);

struct DateInfoRec {
    double JD = 0.0;          // the record's Julian Day, time of day included
    std::int64_t JDN = 0;     // Julian Day Number of the record's date
    int DayNumber = 0;        // 1 for 1 January
    int IsoWeek = 0;          // ISO 8601 week 1..53
    int IsoYear = 0;          // its week-numbering year
    int IsoWeekday = 0;       // 1 Monday .. 7 Sunday
    int DaysTillXmas = 0;     // 0 on Christmas Day
    IslamicDateRec Islamic;
    // The window's texts.
    QString SelectedDate;     // "dd Monthname yyyy"
    QString JulianDayText;    // Label1: shortest form, up to 15 significant digits
    QString DayNumberText;    // Label2
    QString WeekText;         // Label3: "1  (2007-W1-1)"
    QString DaysTillXmasText; // Label4
    QString MoslemText;       // Label10
};

// Every fact and text of the window for a date record (Julian calendar before
// 15 October 1582, Gregorian from then on, as everywhere in the program).
// Day counts are taken between whole dates, so the time of day never shifts
// them. Year 65535's following year is reckoned by the Gregorian rule.
DateInfoRec DateInformation(const DateTimeRec& r);

class TDateInfo : public TDataCard {
public:
    TDateInfo();

    // Fills the labels for the date and shows the window.
    void ShowDateInfo(const DateTimeRec& r);
    // Writes the Islamic date of the record into Label10.
    void CalculateMoslemDate(const DateTimeRec& r);

    TLabel* lblSelectedDate = nullptr;
    TLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label10 = nullptr;
};
