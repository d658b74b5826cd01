#pragma once
// The main window's calendar, Moon view, year and time editing and its
// click commands (day cells, phase rows, month and year labels, clock icon,
// time button, optics and printer icons), built on the plain models of
// fCalendar.h, fMoonView.h, fYearTimeEdit.h and fMonthList.h.
//
// TMainCommands adds its own controls to the main window (the rise/set
// blocks, the time editor, the year button and caret) and binds the
// handlers of the window's existing ones (fMainParts.h). TMain keeps one and
// forwards ShowSelectedMonth, RefreshMoonView and the Moon picture's redraw
// to it.
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QString>

#include <array>
#include <memory>

#include "Controls.h"
#include "fCalendar.h"
#include "fMoonView.h"
#include "fYearTimeEdit.h"

class TMonthList;
class TSkinForm;
struct MainWindowParts;

// The event the main window sends to an open eclipse details window (form
// name "Eclipse") when a month change has recomputed its eclipse record:
// the window draws the new record at once.
QEvent::Type EclipseDataChangedEvent();

class TMainCommands {
public:
    // `window` is the main window, made of `main`.
    TMainCommands(TSkinForm& window, MainWindowParts& main);
    ~TMainCommands();
    TMainCommands(const TMainCommands&) = delete;
    TMainCommands& operator=(const TMainCommands&) = delete;

    // Routines of the main window (other windows call them through Main).
    void ShowSelectedMonth(const DateTimeRec& date);
    void SelectMajorPhaseDate(const QString& phaseText);
    void SelectDay(int cell);
    void AcceptYear();
    void ResetTime();
    void DisplayTimeEditor(bool show);
    void RefreshMoonView();  // one optics step
    void DrawMoon();         // the Moon picture for the current MoonData

    // Click commands.
    void MonthLabelClick();
    void YearLabelClick();
    void ClockIconClick();
    void OpticsIconClick();
    void PrinterIconClick();
    void TimeButtonMouseUp(int x, int y);
    // A key the main window saw first; true when year typing took it.
    bool FormKeyPress(QChar key);

    YearTimeEditState Edit;
    OpticsViewRec View;
    CalendarViewRec LastView;
    std::string YearText;  // the year label's text while typing

    // Controls added to the main window.
    std::array<TLabel*, 3> lblMoonTitle{}, lblMoonValue{};
    TLabel *lblSunRise, *lblSunTransit, *lblSunSet, *lblCivilStart, *lblCivilEnd;
    TLabel *lblNauticalStart, *lblNauticalEnd, *lblAstroStart, *lblAstroEnd;
    TImage *imgYearButton, *imgTimeButton;
    TEdit *txtHour, *txtMinute, *txtSecond;
    TLabel *lblColon1, *lblColon2, *lblCursor;
    QPointer<TMonthList> MonthList;

private:
    void ApplyView(const CalendarViewRec& v);
    // Closes or redraws an open eclipse details window for the month shown.
    void FollowEclipseDetails();
    // The windows that show the selected day (the daily view) follow it.
    void FollowSelectedDay();
    void ApplyDayTimes(const DayTimesRec& t);
    void MoveHighlight(int cell);
    void PlaceCaret();
    void TimeEditKey(TimeField field, QChar& key);
    QImage CleanMoonPicture();

    TSkinForm& window_;
    MainWindowParts& main_;
    std::unique_ptr<MoonViewRenderer> renderer_;
    QImage moonOriginal_;  // the clean flat Moon picture (imgMoonOriginal)
};
