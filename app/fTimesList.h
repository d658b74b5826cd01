#pragma once
// The monthly ephemeris table ("Ephemeris for Month"): one row per day of a
// month with the date, the local sidereal time at the date's local 0h, the
// Moon's rise,
// transit and set with its illuminated percentage, the starts of the
// astronomical, nautical and civil twilights, the Sun's rise, transit and
// set, and the ends of the three twilights; on the screen and on one
// landscape page.
//
// EphemerisTableRows computes the rows (local times of the shared Observer's
// zone and place); the window and the page only place their texts.
#include "SkinForm.h"
#include "fDates.h"
#include "fRiseSet.h"

#include <QString>

#include <functional>
#include <vector>

class QPrinter;

// A date in the settings' date format: "dd", "mm" and "yyyy" replaced by
// the two-digit day and month and the four-digit year.
QString FormatTableDate(int day, int month, int year, const QString& format);

struct EphemerisRowRec {
    int Day = 0;
    QString Date;          // in the DateFormat of the settings
    QString Lst;           // "hh:mm:ss", local mean sidereal time at the date's local 0h
    QString Illumination;  // the Moon's illuminated percentage rounded (halves to even) + "%"
    RiseSetTimesRec Moon;  // rise, transit, set (texts and typed forms)
    RiseSetTimesRec Sun;   // -0.8333 degrees
    RiseSetTimesRec Civil, Nautical, Astronomical;  // rise = twilight start, set = twilight end
};

// The rows of the month of `date` (its Day and time of day are not used).
// `summer` gives the summer time (DSTMinutes) a local date and time is read
// with: each day's events are in that of its local noon, its sidereal time
// is the one at its local 0h read with that of 0h. When `summer` is empty,
// the Observer's own for both. The Observer is left as it was.
std::vector<EphemerisRowRec> EphemerisTableRows(const DateTimeRec& date, const QString& dateFormat,
                                                const std::function<int(const DateTimeRec& local)>& summer = {});

// The rows as the window and its page show them: the settings' date
// format, the configured zone's summer time (ObserverDSTMinutesForLocal).
std::vector<EphemerisRowRec> ObserverEphemerisRows(const DateTimeRec& date);

// Row height on the screen: (picture height - 116) / days, floating point.
double EphemerisRowHeight(int pictureHeight, int days);

// The screen table onto the window's picture (width x height): stripes for
// `days` rows from y = 91, then, with `withTexts`, each row's texts at its
// column in its colour.
void DrawEphemerisTable(TCanvas& Canvas, int width, int height, int days, const std::vector<EphemerisRowRec>& rows,
                        bool withTexts);

// The table's page onto a canvas (header, headings, 31 rows' room, footer).
void PrintTimesPage(TCanvas& Canvas, const DateTimeRec& Date);
// The page on a printer in landscape (orientation restored); false when the
// printer cannot start.
bool PrintTimesOn(QPrinter& printer, const DateTimeRec& Date);

class TTimesList : public TSkinForm {
public:
    TTimesList();

    TImage* imgData;
    TImage *icoPrinter, *icoMinimise, *icoExit;
    TLabel* lblTitle;
    TLabel *lblScrollUp, *lblScrollDown;

    int DaysInTable = 0;
    double RowHeight = 0.0;

    // Fills the table for the month of Date.
    void SetupDataBitmap(const DateTimeRec& Date);
    // Prints the table of Date's month on the program's printer.
    void PrintTimes(const DateTimeRec& Date);
    void icoPrinterClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;

private:
    void AddHeadings();
};

// The table window of the run (made on first use; closing hides it).
TTimesList* TimesList();

// The main window's table icon: fill the table for the selected month and
// show it.
void ShowEphemerisTable();
// The month changed while the table may be visible (year editor, month
// picker): refill it when it is shown.
void RefreshEphemerisTable();
