#pragma once
// The apogee and perigee lists ("Apogee & Perigee"): the Moon's perigees and
// apogees of a range of years side by side, each with its local time and
// date and its distance; a heading click sorts a list by date or by
// distance, a double click hands an event to the main window.
//
// ApsidesBetween computes the rows and ApsisListRows gives them the list's
// texts and sort keys; the window only draws them.
#include "SkinForm.h"
#include "fListWindow.h"  // ListRowRec
#include "fSearchTexts.h"  // SummerTimeMinutesAt

#include <QString>

#include <string_view>
#include <vector>

// One perigee or apogee.
struct ApsisRowRec {
    QString DateText;      // "hh:mm  dd Mon yyyy", local time of that date
    QString DistanceText;  // whole kilometres and " km  "
    double JD = 0.0;       // local Julian Day of that date's clock (+30 s, so the cut
                           // minutes of the text are rounded ones)
    double DistanceKm = 0.0;  // Earth-Moon distance, km, unrounded
    int DSTMinutes = 0;       // the summer time of that date in JD and DateText
};

struct ApsisListsRec {
    std::vector<ApsisRowRec> Perigees;
    std::vector<ApsisRowRec> Apogees;
};

// Every perigee and apogee whose local time falls between 1 January of
// fromYear 0:00 and the end of toYear, each exactly once, in time order:
// every query starts where the previous event left off. Years outside
// 1..9999 have none; toYear < fromYear gives empty lists. Local times are
// those of the observer's zone (Observer.TZMinutes) with the summer time
// that summerTime gives for each event.
ApsisListsRec ApsidesBetween(int fromYear, int toYear, const SummerTimeMinutesAt& summerTime);

// The rows as a list shows them: the date, distance and Julian Day texts,
// sorted by a heading click on key 0 (the Julian Day) or key 1 (the
// distance in km: numbers, not texts); each row's Tag is its index in
// `rows`.
std::vector<ListRowRec> ApsisListRows(const std::vector<ApsisRowRec>& rows);

// The Julian Day as the hidden grid keeps it: decimal text with a point,
// whatever the locale.
QString ApsisJulianDayText(double jd);

// The year boxes take digits, Backspace and Enter; every other key is
// swallowed.
void FilterApsisYearKey(QChar& key);

// The years of the two boxes.
struct ApsisYearsRec {
    int FromYear = 0;
    int ToYear = 0;
};

// The texts of the year boxes read as the range to list, or the message
// that refuses them: a box without a whole year from 1 to 9999 (the From
// box first), then a From year after the To year, told from the box the
// user was done with (fromBox).
using ApsisYearsCheck = SearchRequestCheck<ApsisYearsRec>;
ApsisYearsCheck ReadApsisYears(std::string_view fromText, std::string_view toText, bool fromBox);

inline constexpr std::string_view kApsisFromAfterToMessage =
    "Error: The \"From\" year must be less than or equal to the \"To\" year.";
inline constexpr std::string_view kApsisToBeforeFromMessage =
    "Error: The \"To\" year must be greater than or equal to the \"From\" year.";

class TBoxChecks;
class TListView;

// Made when the report menu opens it; closing releases it.
class TApoPerigee : public TSkinForm {
public:
    TApoPerigee();

    TImage *imgTop, *imgBottom, *imgLeft, *imgRight, *imgMiddle;
    TImage *icoMinimise, *icoExit;
    TLabel* Label3;  // the title: drags the window
    TLabel *lblFrom, *lblTo;
    TEdit *txtYearFrom, *txtYearTo;
    TLabel *lblPerigeeDate, *lblPerigeeDist, *lblApogeeDate, *lblApogeeDist;
    TListView* Perigees;  // imgPerigee and sbPerigee
    TListView* Apogees;   // imgApogee and sbApogee

    ApsisListsRec Lists;

    TBoxChecks* Checks;

    // Both lists for the years in the boxes (nothing when the boxes are
    // refused).
    void DisplayTimes();
    // Enter in or leaving a year box: a valid range recomputes the lists;
    // a box without a year, or From after To, is refused with a message
    // (ReadApsisYears) and the lists stay.
    void YearBoxDone(bool fromBox);
    // A double click on an event: the main window takes its date, minute
    // and the summer time of that date; this window closes.
    void SelectApsis(const ApsisRowRec& row);

protected:
    void FormShow() override;
    void FormCreate() override;

private:
    void Display(const ApsisYearsRec& years);
    void Fill(TListView* list, const std::vector<ApsisRowRec>& rows);
    const std::vector<ApsisRowRec>& RowsOf(const TListView* list) const;
};
