#pragma once
// The meteor showers ("Meteor Showers"): the annual showers of the features
// database for each year of a range, with their activity and maximum dates
// and their activity level, and a note where a bright Moon washes out the
// maximum: the Moon's illuminated percentage at the start of the maximum's
// day when it is at least a chosen minimum.
//
// LoadMeteorShowers reads the table, MeteorRows turns its records into the
// rows of a range of years; the window only draws them.
#include "SkinForm.h"
#include "fSearchTexts.h"  // SummerTimeMinutesAt

#include <QString>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class FeaturesConnection;
class TBoxChecks;
class TListView;

// One record of the table meteorshowers. Dates are day x 100 + month.
struct MeteorShowerRec {
    int Month = 0;          // mth: the month of the maximum
    QString Description;    // the shower's name
    int StartDate = 0, EndDate = 0;        // activity
    int MaxStartDate = 0, MaxEndDate = 0;  // maximum
    int Activity = 0;       // 0 minor, 1 moderate, 2 major
    QString Url;            // the shower's web page
};

// The showers whose activity level is ticked (every record when all three
// are), ordered by month, then name. The levels are bound values of the
// statement. Nothing (and conn.lastError()) when the database fails.
std::optional<std::vector<MeteorShowerRec>> LoadMeteorShowers(FeaturesConnection& conn, bool minor, bool moderate,
                                                              bool major);

// "Minor", "Moderate", "Major" for 0..2; empty otherwise.
QString MeteorActivityName(int activity);

// One row of the list: a shower in one year.
struct MeteorRowRec {
    MeteorShowerRec Shower;
    int Year = 0;
    QString MonthText;     // "August 2024"
    QString StartText, EndText, MaxStartText, MaxEndText;  // "Jul. 17" (English month names)
    QString Interference;  // "87% Moon interferes", or empty
    double Illumination = 0.0;  // the Moon's illuminated percentage at MaximumJD
    double MaximumJD = 0.0;     // local Julian Day at 0:00 of the day taken as the maximum
    int DSTMinutes = 0;         // the summer time of that day
};

// The rows of the years fromYear..toYear (toYear below fromYear counts as
// fromYear): for each year every record in the order given. The day taken
// as the maximum: a one-day maximum that day, a longer one the day after
// its middle (a maximum whose end lies before its start in the calendar
// ends in the next year). The Moon at 0:00 local time of that day (with
// the day's own summer time) gives the illumination; minIllumination and
// above is noted. Records whose month or dates are not real calendar
// months and days are left out.
std::vector<MeteorRowRec> MeteorRows(const std::vector<MeteorShowerRec>& showers, int fromYear, int toYear,
                                     int minIllumination, const SummerTimeMinutesAt& summerTime);

// The boxes of the window read as a request.
struct MeteorRequestRec {
    int FromYear = 0;
    int ToYear = 0;
    bool ToYearCorrected = false;  // To was before From: the To box shows From
    int MinIllumination = 0;       // percent
};

// The texts of the From, To and minimum illumination boxes read as a
// request, or the message that refuses them: a box without a whole year
// from 1 to 9999 (the From box first), then a minimum that is not a whole
// percentage from 0 to 100. A To year before the From year becomes the From
// year.
using MeteorRequestCheck = SearchRequestCheck<MeteorRequestRec>;
MeteorRequestCheck ReadMeteorRequest(std::string_view fromText, std::string_view toText,
                                     std::string_view minIlluminationText);

inline constexpr std::string_view kMeteorIlluminationMessage =
    "Error: \"Min. Illumination\" must be a whole percentage from 0 to 100.";

// True for an http or https address with a host: the only addresses the
// list opens in the browser.
bool MeteorUrlAllowed(const QString& url);

// Made when the report menu opens it; closing releases it.
class TMeteors : public TSkinForm {
public:
    TMeteors();
    ~TMeteors() override;

    TImage *imgInterfaceTop, *imgInterfaceBottom, *imgInterfaceLeft, *imgInterfaceRight;
    TImage *icoMinimise, *icoExit;
    TImage* imgJump;  // "Go to Web Page" beside a right-clicked shower
    TLabel* lblTitle;
    TEdit *txtYearFrom, *txtYearTo, *txtMinIllum;
    TCheckBox *chkMinor, *chkModerate, *chkMajor;
    TListView* List;  // imgData and ScrollBar1
    TBoxChecks* Checks;

    std::vector<MeteorRowRec> Rows;
    QString JumpUrl;           // the web page of the shower right-clicked last
    bool CloseRequest = false; // the database failed: the window closes

    // Reads the showers and fills the list for the years in the boxes;
    // boxes refused by ReadMeteorRequest get its message (once per mistake
    // unless Enter asks again) and the list stays.
    void LoadMeteorList();
    // The right-clicked shower's web page in the browser (http and https
    // addresses only).
    void imgJumpClick();
    // A double click on a shower: the main window takes the start of its
    // maximum's day with that date's summer time; this window stays open.
    void SelectShower(int entry);

protected:
    void FormShow() override;
    void FormCreate() override;
    void paintEvent(QPaintEvent* e) override;

private:
    void EntryMouseDown(TMouseButton button, int entry, int x, int y);
    std::shared_ptr<FeaturesConnection> connection_;
};
