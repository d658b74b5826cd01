/*
 * Runs the main window's calendar: it turns clicks and keys into changes of the selected date, the
 * time offset or the optics step, then writes the recomputed results into the labels and pictures.
 * Date changes end in ShowSelectedMonth, which recomputes the month and passes it to ApplyView; a
 * click on a day cell takes a shorter path and updates just the highlight and the times.
 * Observer.SelectedDate and main_.State are the shared state that the handlers change before
 * anything is redrawn. Year typing and the time editor share one caret and its timer, so
 * AcceptYear ends the typing before the editor or the month picker opens.
 */
#include "fMainCommands.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPalette>

#include <exception>

#include "Pictures.h"
#include "SkinForm.h"
#include "fConfigData.h"
#include "fGlobals.h"
#include "fMainParts.h"
#include "fMonthList.h"
#include "fObserver.h"
#include "fPrintOptions.h"
#include "fTimesList.h"
#include "fWindowOpeners.h"

namespace {

const QColor kValueColour(255, 255, 176);
const QColor kCaptionColour(0, 255, 255);
const QColor kMonthLabelColour(60, 60, 60);


}  // namespace

// Both references are kept and the handlers bound below capture this, so the window and its parts
// must outlive the object, and the parts must already be built when it is constructed.
TMainCommands::TMainCommands(TSkinForm& window, MainWindowParts& main) : window_(window), main_(main) {
    TSkinForm* m = &window;
    auto label = [m](const char* name, int x, int y, int w, const QColor& colour, bool bold = false) {
        auto* l = new TLabel(m);
        l->setObjectName(QString::fromLatin1(name));
        l->SetBounds(x, y, w, 15);
        l->SetTransparent(true);
        // With InterfaceMissing set, the palette's button colour replaces the requested one, so
        // the colour passed in counts only when the skin is there.
        l->SetFont(ArialFont(8, bold, InterfaceMissing ? QApplication::palette().color(QPalette::Button) : colour));
        return l;
    };
    // The Moon block under the Moon picture, the Sun block beside its panel.
    for (int i = 0; i < 3; ++i) {
        lblMoonTitle[i] = label("lblMoonTitle", 30, 338 + 14 * i, 66, kCaptionColour, true);
        lblMoonValue[i] = label("lblMoonValue", 98, 338 + 14 * i, 40, kValueColour);
    }
    // The y values repeat those of the value labels created below (386 to 462); move a row in both
    // places or caption and value no longer line up.
    const struct { const char* caption; int y; } sunRows[] = {{"Sunrise:", 386}, {"Transit:", 400}, {"Sunset:", 414},
                                                               {"Civil:", 434}, {"Nautical:", 448}, {"Astro.:", 462}};
    // These six captions never change, so no member keeps them, and all share one object name.
    for (const auto& r : sunRows) label("lblSunCaption", 30, r.y, 48, kCaptionColour, true)->SetCaption(QString::fromLatin1(r.caption));
    lblSunRise = label("lblSunRise", 98, 386, 40, kValueColour);
    lblSunTransit = label("lblSunTransit", 98, 400, 40, kValueColour);
    lblSunSet = label("lblSunSet", 98, 414, 40, kValueColour);
    lblCivilStart = label("lblCivilStart", 78, 434, 30, kValueColour);
    lblCivilEnd = label("lblCivilEnd", 110, 434, 30, kValueColour);
    lblNauticalStart = label("lblNauticalStart", 78, 448, 30, kValueColour);
    lblNauticalEnd = label("lblNauticalEnd", 110, 448, 30, kValueColour);
    lblAstroStart = label("lblAstroStart", 78, 462, 30, kValueColour);
    lblAstroEnd = label("lblAstroEnd", 110, 462, 30, kValueColour);

    // Year typing: the button plate and the caret.
    imgYearButton = new TImage(m);
    imgYearButton->setObjectName(QStringLiteral("imgYearButton"));
    LoadSkinPicture(imgYearButton, AppDir + QStringLiteral("/interface/forms/Main/imgYearButton.png"), TPictureRole::Icon);
    imgYearButton->SetVisible(false);
    imgYearButton->SetEnabled(false);
    lblCursor = new TLabel(m);
    lblCursor->setObjectName(QStringLiteral("lblCursor"));
    lblCursor->SetCaption(QStringLiteral("|"));
    lblCursor->SetTransparent(true);
    lblCursor->SetVisible(false);
    lblCursor->SetEnabled(false);

    // The time editor.
    imgTimeButton = new TImage(m);
    imgTimeButton->setObjectName(QStringLiteral("imgTimeButton"));
    imgTimeButton->SetBounds(167, 48, 224, 30);
    LoadSkinPicture(imgTimeButton, AppDir + QStringLiteral("/interface/forms/Main/imgTimeButton.png"), TPictureRole::Icon);
    imgTimeButton->SetVisible(false);
    auto edit = [m](const char* name) {
        auto* e = new TEdit(m);
        e->setObjectName(QString::fromLatin1(name));
        e->SetMaxLength(2);
        // The boxes start hidden and without a position; ClockIconClick places and fills them at
        // every opening.
        e->SetVisible(false);
        return e;
    };
    txtHour = edit("txtHour");
    txtMinute = edit("txtMinute");
    txtSecond = edit("txtSecond");
    lblColon1 = label("lblColon1", 0, 0, 6, kValueColour, true);
    lblColon2 = label("lblColon2", 0, 0, 6, kValueColour, true);
    for (TLabel* c : {lblColon1, lblColon2}) {
        c->SetCaption(QStringLiteral(":"));
        c->SetVisible(false);
    }
    txtHour->OnKeyPress = [this](QChar& k) { TimeEditKey(TimeField::Hour, k); };
    txtMinute->OnKeyPress = [this](QChar& k) { TimeEditKey(TimeField::Minute, k); };
    txtSecond->OnKeyPress = [this](QChar& k) { TimeEditKey(TimeField::Second, k); };
    // Leaving a box pads what was typed, so a single digit does not stay in a two-digit field.
    for (TEdit* e : {txtHour, txtMinute, txtSecond})
        e->OnExit = [e] { e->SetText(QText(PadTimeField(e->Text().toStdString()))); };
    imgTimeButton->OnMouseUp = [this](TMouseButton, TShiftState, int x, int y) { TimeButtonMouseUp(x, y); };

    // The Moon view.
    renderer_ = std::make_unique<MoonViewRenderer>(ProgramMoonTexture);
    // Shows the current optics step without advancing it; RefreshMoonView is what moves on to the
    // next.
    View = OpticsView(main.OpticsState, ConfigData.UseOpenGL);

    // The window's own controls.
    for (int i = 0; i < main.DateLabels.size(); ++i) main.DateLabels[i]->OnClick = [this, i] { SelectDay(i); };
    for (int i = 0; i < 5; ++i) {
        // Picture and text of a row both read the label's caption at the moment of the click, so
        // they select the same date and follow whichever month is shown by then.
        main.imgPhase[i]->OnClick = [this, i] { SelectMajorPhaseDate(main_.lblPhase[i]->Caption()); };
        main.lblPhase[i]->OnClick = [this, i] { SelectMajorPhaseDate(main_.lblPhase[i]->Caption()); };
    }
    main.lblSelectedmonth->OnClick = [this] { MonthLabelClick(); };
    main.lblSelectedYear->OnClick = [this] { YearLabelClick(); };
    main.icoClock->OnClick = [this] { ClockIconClick(); };
    main.icoOptics->OnClick = [this] { OpticsIconClick(); };
    main.icoPrinter->OnClick = [this] { PrinterIconClick(); };
    // The timer drives the blinking: Edit holds the caret's phase and the label merely copies it.
    main.CursorTimer.OnTimer = [this] {
        Edit.CaretTick();
        lblCursor->SetVisible(Edit.CaretVisible());
    };
    // Clearing the key marks it as used, so a key taken by year typing goes no further.
    window.OnKeyPress = [this](QChar& key) {
        if (FormKeyPress(key)) key = QChar();
    };
}

TMainCommands::~TMainCommands() {
    // The picker's callbacks capture this object, so a picker still open is closed along with it.
    if (MonthList) MonthList->Close();
}

// ---------------------------------------------------------------------------
// The calendar

void TMainCommands::ShowSelectedMonth(const DateTimeRec& date) {
    // Only day, month and year are taken over; the other fields of the selected date keep their
    // values. Callers may pass Observer.SelectedDate itself, which makes these assignments
    // harmless.
    DateTimeRec& sd = Observer.SelectedDate;
    sd.Day = date.Day;
    sd.Month = date.Month;
    sd.Year = date.Year;
    // ShowMonth is not handed the date, so Observer must hold the new one by now. The eclipse
    // follow-up comes after it because it reads the record in main_.State.
    const CalendarViewRec v = ShowMonth(main_.State, ConfigData.DayOrder);
    ApplyView(v);
    FollowEclipseDetails();
    FollowSelectedDay();
}

void TMainCommands::FollowSelectedDay() { RefreshOpenedWindow(TWindowKind::DailyView); }

void TMainCommands::FollowEclipseDetails() {
    // The eclipse details window shows this month's record. A month without
    // eclipse closes (hides) it: the engine asks so for a full moon far from
    // a node (CloseDetails), and a full moon near a node without any shadow
    // leaves no eclipse to show either. A month with two full moons of which
    // one is eclipsed keeps the eclipse in its record and the window open.
    TSkinForm* details = FindForm(QStringLiteral("Eclipse"));
    // A details window that is absent or hidden is left alone; a month with an eclipse does not
    // bring it back.
    if (!details || details->isHidden()) return;
    const EclipseDataRec& e = main_.State.EclipseData;
    if (e.CloseDetails || e.EclipseType == kEclipseNone) {
        details->Close();
        return;
    }
    // The event can live on the stack because sendEvent delivers it before returning; a posted
    // event would have to be allocated on the heap.
    QEvent changed(EclipseDataChangedEvent());
    QCoreApplication::sendEvent(details, &changed);
}

QEvent::Type EclipseDataChangedEvent() {
    // The static registers the type once, on the first call, so sender and receiver compare the
    // same number.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// Writes a computed month into the window. The view is also kept in LastView, which SelectDay
// later patches for a change of day within the month.
void TMainCommands::ApplyView(const CalendarViewRec& v) {
    LastView = v;
    main_.FirstWeekday = v.Month.FirstWeekday;
    main_.FirstDayCell = v.Month.FirstDayCell;
    main_.MonthLength = v.Month.MonthLength;
    for (int i = 0; i < kCalendarCells && i < main_.DateLabels.size(); ++i) main_.DateLabels[i]->SetCaption(QText(v.Month.Cells[i]));
    const QString year = QText(v.Month.YearText), month = QText(v.Month.MonthText);
    main_.lblSelectedYear->SetCaption(year);
    main_.lblSelectedYearShadow->SetCaption(year);
    main_.lblSelectedmonth->SetCaption(month);
    main_.lblSelectedMonthShadow->SetCaption(month);
    // The title layout needs the widths of the new texts, so it is computed after the captions are
    // set.
    const MonthTitleLayoutRec t =
        MonthTitleLayout(window_.Width(), main_.lblSelectedmonth->Width(), main_.lblSelectedYear->Width(),
                         main_.lblSelectedmonth->Top(), main_.lblSelectedYear->Top());
    main_.lblSelectedmonth->SetLeft(t.MonthLeft);
    main_.lblSelectedMonthShadow->move(t.MonthShadowLeft, t.MonthShadowTop);
    main_.lblSelectedYear->SetLeft(t.YearLeft);
    main_.lblSelectedYearShadow->move(t.YearShadowLeft, t.YearShadowTop);
    // Lowering puts the shadows behind the texts they belong to.
    main_.lblSelectedMonthShadow->lower();
    main_.lblSelectedYearShadow->lower();
    MoveHighlight(v.SelectedCell);
    ApplyDayTimes(v.Times);
    // Hidden rows get their caption too, so no text of an earlier month stays behind in them.
    for (int i = 0; i < 5; ++i) {
        const PhaseRowRec& r = v.Phases[i];
        main_.imgPhase[i]->SetVisible(r.Visible);
        main_.lblPhase[i]->SetVisible(r.Visible);
        main_.lblPhase[i]->SetCaption(QText(r.Text));
        // The enum value is the index into PhasePictures, so the order of the two must agree.
        main_.imgPhase[i]->SetPicture(main_.PhasePictures[static_cast<int>(r.Picture)]);
    }
    // The icon only where the eclipse details window can be opened.
    main_.icoEclipse->SetVisible(v.EclipseIconVisible && CanOpenWindow(TWindowKind::EclipseDetails));
}

// Frames the day label with a 25 by 23 picture, starting one pixel to its left and three above: a
// label at (100, 200) puts it at (99, 197). A cell outside the grid leaves the highlight where it
// was.
void TMainCommands::MoveHighlight(int cell) {
    if (cell < 0 || cell >= main_.DateLabels.size()) return;
    const TDateLabel* c = main_.DateLabels[cell];
    main_.imgCurrDate->SetBounds(c->Left() - 1, c->Top() - 3, 25, 23);
}

// Shared by the full month view and a click on a day. The Moon's titles arrive with the data and
// are rewritten with the times, while the Sun's captions stay as the constructor set them.
void TMainCommands::ApplyDayTimes(const DayTimesRec& t) {
    for (int i = 0; i < 3; ++i) {
        lblMoonTitle[i]->SetCaption(QText(t.Moon[i].Title));
        lblMoonValue[i]->SetCaption(QText(t.Moon[i].Time));
    }
    lblSunRise->SetCaption(QText(t.Sun.Rise));
    lblSunTransit->SetCaption(QText(t.Sun.Transit));
    lblSunSet->SetCaption(QText(t.Sun.Set));
    lblCivilStart->SetCaption(QText(t.Sun.CivilStart));
    lblCivilEnd->SetCaption(QText(t.Sun.CivilEnd));
    lblNauticalStart->SetCaption(QText(t.Sun.NauticalStart));
    lblNauticalEnd->SetCaption(QText(t.Sun.NauticalEnd));
    lblAstroStart->SetCaption(QText(t.Sun.AstroStart));
    lblAstroEnd->SetCaption(QText(t.Sun.AstroEnd));
}

// Selects a day of the month already shown, without recomputing the month. The day is read from
// the cell's caption: with October 2023 starting in cell 6, cell 8 reads "3" and selects the 3rd.
void TMainCommands::SelectDay(int cell) {
    if (cell < 0 || cell >= main_.DateLabels.size()) return;
    DayTimesRec times;
    // A blank cell is refused here, before the highlight, LastView or the times are touched.
    if (!SelectDayCell(main_.State, main_.DateLabels[cell]->Caption().toStdString(), times)) return;
    LastView.SelectedCell = cell;
    LastView.Times = times;
    MoveHighlight(cell);
    ApplyDayTimes(times);
    FollowSelectedDay();
}

void TMainCommands::SelectMajorPhaseDate(const QString& phaseText) {
    // The text carries both time and day. With the clock at 12:00 in zone 0, "20:24  28 Full Moon"
    // selects the 28th and sets the offset to 8 h 24 min, or 504 minutes. A text without that
    // layout is refused and nothing is redrawn.
    if (!ApplyPhaseTextDate(main_.State, phaseText.toStdString())) return;
    ShowSelectedMonth(Observer.SelectedDate);
}

// ---------------------------------------------------------------------------
// Month picker and year typing

void TMainCommands::MonthLabelClick() {
    // A year still being typed is taken first, so the month picked next belongs to that year.
    AcceptYear();
    // A picker already open is brought forward, which keeps it to one at a time.
    if (IsFormOpen(MonthList.data())) {
        MonthList->BringToFront();
        return;
    }
    MonthList = CreateForm<TMonthList>();
    // The position is asked for when the picker needs it, so it reflects where the main window
    // stands then.
    MonthList->MainTopLeft = [this] { return window_.pos(); };
    // The date changes first, then the month is recomputed, and only then do the dependent windows
    // refresh, so they find the new data. The daily view is missing here because ShowSelectedMonth
    // already refreshes it.
    MonthList->OnMonthSelected = [this](int month) {
        SelectMonth(Observer.SelectedDate, month, main_.State.MonthChanged);
        ShowSelectedMonth(Observer.SelectedDate);
        RefreshEphemerisTable();
        RefreshOpenedWindow(TWindowKind::MonthlyPhases);
        RefreshOpenedWindow(TWindowKind::LunarVisibility);
    };
    MonthList->Show();
}

void TMainCommands::YearLabelClick() {
    if (!Edit.StartYearTyping()) return;  // not while the time editor is open
    TLabel* year = main_.lblSelectedYear;
    // Typing edits a copy that starts with the shown year, so the user can delete from its end;
    // the date itself changes only in AcceptYear.
    YearText = year->Caption().toStdString();
    lblCursor->SetFont(ArialFont(14, false, Qt::black));
    PlaceCaret();
    lblCursor->SetVisible(true);
    main_.CursorTimer.SetEnabled(true);
    // Without the plate's picture a fixed 76 by 28 is used, so the control still gets a size.
    const QSize plate = imgYearButton->PictureEmpty() ? QSize(76, 28) : imgYearButton->Picture().size();
    imgYearButton->SetBounds(year->Left() - 8, year->Top() - 3, plate.width(), plate.height());
    imgYearButton->SetVisible(true);
    // The order of raising matters: the plate first, then the year on it, then the caret on top.
    imgYearButton->raise();
    year->raise();
    lblCursor->raise();
    year->SetFontColor(Qt::black);
    main_.lblSelectedYearShadow->SetVisible(false);
}

// Sets the caret at the right edge of the year text: a label at 200 that is 40 wide puts it at
// 240. It must run again after each caption change, since the width follows the text.
void TMainCommands::PlaceCaret() {
    TLabel* year = main_.lblSelectedYear;
    lblCursor->SetBounds(year->Left() + year->Width(), year->Top() - 1, 8, year->Height() + 2);
}

// Takes the key for year typing, or returns false when no year is being typed so that the key goes
// on its normal way.
bool TMainCommands::FormKeyPress(QChar key) {
    if (!Edit.YearTyping()) return false;
    // Characters beyond ASCII become zero instead of being cut to their low byte; otherwise U+0131
    // would turn into 0x31, the digit 1.
    const char c = key.unicode() < 128 ? static_cast<char>(key.unicode()) : '\0';
    if (c == '\r' || c == '\n') {
        AcceptYear();
        RefreshEphemerisTable();
        return true;
    }
    if (TypeYearKey(YearText, c)) {
        main_.lblSelectedYear->SetCaption(QText(YearText));
        PlaceCaret();
    }
    // Even a key that changed nothing counts as taken, so it cannot act elsewhere while the year
    // is typed.
    return true;
}

// Ends year typing and applies the result. It may be called when nothing is being typed, as the
// month label and the clock icon do: date and captions then stay, and the lines at the end merely
// restore the normal look.
void TMainCommands::AcceptYear() {
    const AcceptYearResult r =
        AcceptYearText(Edit.YearTyping(), YearText, Observer.SelectedDate, main_.State.MonthChanged);
    if (r.Outcome == AcceptYearOutcome::YearZero)
        ShowMessageBox(QString::fromLatin1(kYearZeroMessage), QString::fromLatin1(kYearZeroCaption), mbOK);
    // The label text comes from the result, not from YearText: after a refused year 0 in 2023 the
    // labels read 2023 again.
    if (r.Outcome != AcceptYearOutcome::NotTyping) {
        main_.lblSelectedYear->SetCaption(QText(r.LabelText));
        main_.lblSelectedYearShadow->SetCaption(QText(r.LabelText));
    }
    if (r.Outcome == AcceptYearOutcome::Accepted) ShowSelectedMonth(Observer.SelectedDate);
    // The month label's colour serves as the reference, because YearLabelClick painted the year
    // black.
    main_.lblSelectedYear->SetFontColor(InterfaceMissing ? QApplication::palette().color(QPalette::Button)
                                                         : main_.lblSelectedmonth->Font().Color);
    main_.lblSelectedYearShadow->SetVisible(true);
    imgYearButton->SetVisible(false);
    main_.CursorTimer.SetEnabled(false);
    lblCursor->SetVisible(false);
    Edit.EndYearTyping();
}

// ---------------------------------------------------------------------------
// The time editor

void TMainCommands::ClockIconClick() {
    AcceptYear();
    // The boxes start from the shown time, offset included, and not from the running clock.
    const TimeEditorTextsRec t =
        TimeEditorTexts(FormatOffsetDateTime(Observer.SelectedDate, main_.State.TimeOffset));
    imgTimeButton->move(167, 48);
    // The clock's timer rests while the editor is open. Both ways of closing it, ResetTime and
    // TimeButtonMouseUp, start it again.
    main_.Timer1.SetEnabled(false);
    const int left = imgTimeButton->Left(), top = imgTimeButton->Top();
    for (TEdit* e : {txtHour, txtMinute, txtSecond}) e->SetFont(ArialFont(9, false, Qt::black));
    // The boxes are placed relative to the button so that the colons fit between them. With the
    // button at 167 the hour box covers 179 to 201, the 6 wide colon ends at 207 and the minute
    // box begins at 208.
    txtHour->SetBounds(left + 12, top + 3, 22, 19);
    txtMinute->SetBounds(left + 41, top + 3, 22, 19);
    txtSecond->SetBounds(left + 70, top + 3, 22, 19);
    txtHour->SetText(QText(t.Hour));
    txtMinute->SetText(QText(t.Minute));
    txtSecond->SetText(QText(t.Second));
    lblColon1->move(left + 34, top + 2);
    lblColon2->move(left + 63, top + 2);
    // From here on StartYearTyping refuses, so a click on the year does nothing until the editor
    // closes.
    Edit.OpenTimeEditor();
    DisplayTimeEditor(true);
    txtHour->SetFocus();
}

// Shows or hides the editor's controls as one group. Hiding also closes the editor's state in
// Edit, while opening that state is left to the caller.
void TMainCommands::DisplayTimeEditor(bool show) {
    imgTimeButton->SetVisible(show);
    if (show) imgTimeButton->raise();
    for (TEdit* e : {txtHour, txtMinute, txtSecond}) {
        e->SetHeight(19);
        e->SetVisible(show);
        // Raised after the button picture, which would otherwise cover the boxes.
        if (show) e->raise();
    }
    for (TLabel* c : {lblColon1, lblColon2}) {
        c->SetVisible(show);
        if (show) c->raise();
    }
    main_.CursorTimer.SetEnabled(false);
    lblCursor->SetVisible(false);
    if (!show) Edit.CloseTimeEditor();
}

// Handles a key typed in one of the three boxes. The key is passed by reference, so what is
// filtered out or cleared here never reaches the box.
void TMainCommands::TimeEditKey(TimeField field, QChar& key) {
    FilterNumericKey(key, 0);
    if (key != QChar(13)) return;
    key = QChar();
    const std::string hour = txtHour->Text().toStdString(), minute = txtMinute->Text().toStdString(),
                      second = txtSecond->Text().toStdString();
    // Enter applies the time when this check passes; otherwise the code below looks for a field to
    // report.
    if (EnterResetsTime(field, hour, minute, second)) {
        ResetTime();
        return;
    }
    // The editor stays open with what was typed; the field in error takes
    // the focus.
    if (const auto problem = TypedTimeProblem(hour, minute, second)) {
        ShowMessageBox(QText(problem->Message), QText(problem->Caption), mbOK, TMsgIcon::Warning);
        TEdit* wrong = problem->Field == TimeField::Hour     ? txtHour
                       : problem->Field == TimeField::Minute ? txtMinute
                                                             : txtSecond;
        // Focus is given only if the box is still showing once the message has been answered.
        if (wrong->isVisible()) wrong->SetFocus();
    }
}

void TMainCommands::ResetTime() {
    // The fields are parsed again because this method is also called from outside, without the
    // checks made for Enter.
    const auto typed = ParseTypedTime(txtHour->Text().toStdString(), txtMinute->Text().toStdString(),
                                      txtSecond->Text().toStdString());
    if (!typed) return;  // a field out of range: the editor stays open
    // The typed time is stored as an offset from the local clock: 23:59:30 typed at 12:00:00 gives
    // 43170 seconds, and 06:00:00 gives minus 360 minutes.
    ResetTimeState(main_.State, *typed, main_.PlaceNow().Local);
    main_.Timer1.SetEnabled(true);
    DisplayTimeEditor(false);
}

void TMainCommands::TimeButtonMouseUp(int x, int y) {
    // Just part of the button reacts: a release at (130, 10) counts, one at (60, 10) does not.
    if (!TimeButtonHotArea(x, y)) return;
    // Drops the typed offset, so the window follows the clock again. The month is redrawn from the
    // state this leaves, before the editor closes.
    BackToRunningClock(main_.State, main_.PlaceNow().Local);
    ShowSelectedMonth(Observer.SelectedDate);
    main_.Timer1.SetEnabled(true);
    DisplayTimeEditor(false);
}

// ---------------------------------------------------------------------------
// Icons

void TMainCommands::PrinterIconClick() { PrintCalendarCommand(); }

void TMainCommands::OpticsIconClick() {
    // The step comes first, because DrawMoon draws for the optics state stored by it.
    RefreshMoonView();
    DrawMoon();
}

void TMainCommands::RefreshMoonView() {
    // Four steps follow each other in a circle, so four clicks return to the start. The new state
    // is written back to main_, from where the next click and DrawMoon read it.
    View = NextOptics(main_.OpticsState, ConfigData.UseOpenGL);
    main_.OpticsState = View.State;
    // The array is indexed by the optics state, so its order must match the state numbers 0 to 3.
    TImage* const pics[4] = {main_.imgBinoculars, main_.imgTelescope, main_.imgDiagonal, main_.imgRefractorWithDiag};
    main_.icoOptics->SetPicture(pics[View.State]->Picture());
}

QImage TMainCommands::CleanMoonPicture() {
    // Loaded at the first use and kept. A load that yields no picture leaves the member null, so
    // the next call tries again.
    if (moonOriginal_.isNull()) moonOriginal_ = CleanMoonPicture2D();
    return moonOriginal_;
}

// Draws the Moon in one of two ways, chosen by the configuration at each call: the rendered globe,
// or the flat picture with its shadow.
void TMainCommands::DrawMoon() {
    const MoonDataRec& moon = main_.State.MoonData;
    if (ConfigData.UseOpenGL) {
        MoonViewInputRec in;
        in.Moon = moon;
        in.LastPhaseAngle = main_.State.LastPhaseAngle;
        // The lit side is taken from the last readout's phase percentage, not from the Moon data.
        in.WaxingSide = MoonWaxingSide(main_.LastReadout.Phase.Percent);
        in.OpticsState = main_.OpticsState;
        in.Southern = ConfigData.LatDir == QStringLiteral("South");
        in.ShowParallacticAngle = ConfigData.ShowParallacticAngle;
        in.ShowEarthshine = ConfigData.ShowEarthshine;
        main_.imgMoon->SetPicture(renderer_->Render(in, main_.State.LastPhaseAngle));
        return;
    }
    // The shadow is drawn on the unflipped picture and both are flipped together, so the lit side
    // turns with the surface.
    const QImage shaded = DrawTerminator2D(CleanMoonPicture(), moon, main_.LastReadout.Phase.Percent);
    const bool south = ConfigData.LatDir == QStringLiteral("South");
    // The optics view is worked out anew for the flat picture, as View may have been computed with
    // the OpenGL setting on.
    main_.imgMoon->SetPicture(FlipPicture2D(shaded, Picture2DFlip(OpticsView(main_.OpticsState, false), south)));
}
