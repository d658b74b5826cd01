#pragma once
// The eclipse list ("Lunar Eclipses"): every lunar eclipse whose greatest
// eclipse falls, in local time, between 1 January of one year and 31
// December of another, with its type, local time and date of greatest
// eclipse and whether the observer sees it.
//
// EclipsesBetween computes the rows; TEclipseReport only draws them and
// hands a chosen row to the main window.
#include "SkinForm.h"
#include "fDates.h"
#include "fEclipse.h"
#include "fSearchTexts.h"  // SummerTimeMinutesAt

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// One row of the list.
struct EclipseListItemRec {
    std::int32_t EclipseType = 0;  // kEclipsePenumbral .. kEclipseTotal
    QString Text;                  // MaxTime, two spaces, MaxDateText; at most 27 characters
    QString Visibility;            // "Visible", "Partially Visible" or "Not Visible"
    DateTimeRec Date;              // local date and time of greatest eclipse, JD filled (local)
    double MaxUT = 0.0;            // UT Julian Day of greatest eclipse
    int DSTMinutes = 0;            // the summer time of that date, in the local times above
};

// "Penumbral Eclipse", "Partial Eclipse", "Total Eclipse" for types 1..3;
// empty otherwise.
QString EclipseTypeName(int type);

// The eclipses of the years fromYear..toYear (none when toYear < fromYear;
// years outside 1..9999 have none), in time order. Each full moon of the
// range is examined once, with the observer's place and zone (Observer) and
// the summer time that summerTime gives for its instant (each date in its
// own local time), so two eclipses in
// one calendar month are both listed. progress, when given, runs every few
// decades of the sweep (the window keeps itself painted there); it must not
// change Observer.
std::vector<EclipseListItemRec> EclipsesBetween(int fromYear, int toYear, const SummerTimeMinutesAt& summerTime,
                                                const std::function<void()>& progress = {});

// The year boxes take digits and Backspace; every other key, Enter
// included, is swallowed.
void FilterEclipseYearKey(QChar& key);

// The years of the two boxes.
struct EclipseYearsRec {
    int FromYear = 0;
    int ToYear = 0;
};

// The texts of the year boxes read as the years to search, or the message
// that refuses them: a box without a whole year from 1 to 9999 (the From
// box first), then a To year before the From year.
using EclipseYearsCheck = SearchRequestCheck<EclipseYearsRec>;
EclipseYearsCheck ReadEclipseYears(std::string_view fromText, std::string_view toText);

inline constexpr std::string_view kEclipseYearsOrderMessage = "The \"From\" date must be less than the \"To\" date.";
// The caption of the list's refusals.
inline constexpr std::string_view kEclipseYearsCaption = "Orbelline Pro: Invalid Date";

class TBoxChecks;
class TListView;

// Made once at start; closing hides it.
class TEclipseReport : public TSkinForm {
public:
    TEclipseReport();

    TImage *imgTop, *imgLeft, *imgRight, *imgBottom;
    TImage* icoExit;
    TImage* imgCalculate;  // the button picture under lblCalculate
    TLabel *lblFrom, *lblTo, *lblCalculate, *lblTitle;
    TEdit *txtFromYear, *txtToYear;
    TListView* List;       // imgData and ScrollBar1
    TBoxChecks* Checks;

    std::vector<EclipseListItemRec> Items;
    bool Calculated = false;

    // The Calculate button: the eclipses between the two years; boxes
    // refused by ReadEclipseYears get its message and the list stays.
    void lblCalculateClick();
    // A double click on row `entry`: the main window moves to that eclipse
    // (its date, minute and summer time) and the details window opens.
    void SelectEclipse(int entry);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;
    void FormClose(TCloseAction& action) override;

private:
    bool busy_ = false;
};
