/*
 * Lists meteor showers for a range of years and notes where moonlight disturbs their maximum.
 * LoadMeteorList drives the work: ReadMeteorRequest checks the boxes, LoadMeteorShowers queries
 * the database, and MeteorRows makes one row per shower and year with the Moon's illumination at
 * the middle of the maximum. The window keeps those rows in Rows, and each list entry carries its
 * index there as Tag, so Rows and List must be replaced or cleared together. FormCreate has to set
 * the connection before FormShow starts the first load. A failed load sets CloseRequest, which
 * closes the window once the handler has finished.
 */
#include "fMeteors.h"

#include "Database.h"
#include "Services.h"
#include "fDateHandOver.h"
#include "fGlobals.h"
#include "fListWindow.h"
#include "fMain.h"
#include "fMoonCalcs.h"
#include "fObserver.h"
#include "fSkinParts.h"

#include <QPalette>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

bool ValidMonth(int m) { return m >= 1 && m <= 12; }

// A day x 100 + month value that names a real day (29 February counts).
bool ValidDayMonth(int v) {
    const int day = v / 100, month = v % 100;
    // The month is tested before it reaches DaysInMonth. Since 2000 is a leap year, 2902 passes
    // and 3002 does not.
    return v > 0 && ValidMonth(month) && day >= 1 && day <= DaysInMonth(static_cast<std::uint16_t>(month), 2000);
}

// The month indexes the name table unchecked, so it must be 1 to 12; MeteorRows validates its
// dates before they get here.
QString Month3(int month) {
    const std::string_view n = MonthNames[static_cast<std::size_t>(month - 1)];
    return QString::fromLatin1(n.data(), 3);
}

// "Jul. 17"
QString DayMonthText(int v) { return Month3(v % 100) + QStringLiteral(". ") + QString::number(v / 100); }

// Midnight at the start of the day in local time; the caller takes off the zone. 1208 with 2024 is
// 12 August 2024.
double LocalJD(int dayMonth, int year) {
    DateTimeRec d{};
    d.Day = static_cast<std::uint16_t>(dayMonth / 100);
    d.Month = static_cast<std::uint16_t>(dayMonth % 100);
    d.Year = static_cast<std::uint16_t>(year);
    return JulianDayFromDate(d);
}

}  // namespace

// An empty optional means that the query failed, an empty vector that no shower matched;
// LoadMeteorList closes the window only for the first.
std::optional<std::vector<MeteorShowerRec>> LoadMeteorShowers(FeaturesConnection& conn, bool minor, bool moderate,
                                                              bool major) {
    // The fields are read by position below, so the column order here and the value() indexes must
    // stay in step.
    static const QString columns = QStringLiteral(
        "SELECT mth, description, startdate, enddate, maxstartdate, maxenddate, activity, url FROM meteorshowers");
    static const QString order = QStringLiteral(" ORDER BY mth ASC, description ASC");
    std::optional<QSqlQuery> q;
    // With all three levels ticked there is no WHERE clause, so showers with a null or unknown
    // activity are listed too. Once a level is unticked they disappear, because IN does not match
    // null.
    if (minor && moderate && major) {
        q = conn.Run(columns + order);
    } else {
        // An unticked level asks for -1, which no record has.
        q = conn.Run(columns + QStringLiteral(" WHERE activity IN (?, ?, ?)") + order,
                     {minor ? 0 : -1, moderate ? 1 : -1, major ? 2 : -1});
    }
    if (!q) return std::nullopt;
    std::vector<MeteorShowerRec> out;
    while (q->next()) {
        MeteorShowerRec r;
        bool ok = false;
        r.Month = q->value(0).toInt(&ok);
        if (!ok) r.Month = 0;  // not a number: left out with the other bad months
        r.Description = q->value(1).toString();
        // A null or non-numeric date becomes 0, which ValidDayMonth refuses, so MeteorRows leaves
        // that shower out.
        r.StartDate = q->value(2).toInt();
        r.EndDate = q->value(3).toInt();
        r.MaxStartDate = q->value(4).toInt();
        r.MaxEndDate = q->value(5).toInt();
        // A null would otherwise read as 0 and be shown as Minor; -1 gives an empty activity name.
        r.Activity = q->value(6).isNull() ? -1 : q->value(6).toInt();
        r.Url = q->value(7).toString();
        out.push_back(r);
    }
    return out;
}

QString MeteorActivityName(int activity) {
    switch (activity) {
        case 0: return QStringLiteral("Minor");
        case 1: return QStringLiteral("Moderate");
        case 2: return QStringLiteral("Major");
        default: return {};
    }
}

// Goes year by year and, within a year, in the order of the showers given. A shower with one bad
// date is skipped in every year. The minimum illumination does not filter rows; it only decides
// whether the remark is filled in.
std::vector<MeteorRowRec> MeteorRows(const std::vector<MeteorShowerRec>& showers, int fromYear, int toYear,
                                     int minIllumination, const SummerTimeMinutesAt& summerTime) {
    std::vector<MeteorRowRec> rows;
    // A reversed range shrinks to its first year: 2024 to 2020 lists 2024 alone. The limits 1 and
    // 9999 are applied afterwards, so a range wholly outside them gives no rows.
    toYear = std::max(toYear, fromYear);
    fromYear = std::max(fromYear, 1);
    toYear = std::min(toYear, 9999);
    // Standard time only; summer time depends on the date and is looked up for each row.
    const double standard = Observer.TZMinutes / 1440.0;
    for (int y = fromYear; y <= toYear; ++y) {
        for (const MeteorShowerRec& s : showers) {
            if (!ValidMonth(s.Month) || !ValidDayMonth(s.StartDate) || !ValidDayMonth(s.EndDate) ||
                !ValidDayMonth(s.MaxStartDate) || !ValidDayMonth(s.MaxEndDate))
                continue;
            MeteorRowRec r;
            r.Shower = s;
            r.Year = y;
            r.MonthText = QString::fromLatin1(MonthNames[static_cast<std::size_t>(s.Month - 1)].data()) +
                          QLatin1Char(' ') + QString::number(y);
            r.StartText = DayMonthText(s.StartDate);
            r.EndText = DayMonthText(s.EndDate);
            r.MaxStartText = DayMonthText(s.MaxStartDate);
            r.MaxEndText = DayMonthText(s.MaxEndDate);

            const double start = LocalJD(s.MaxStartDate, y);
            double end = LocalJD(s.MaxEndDate, y);
            if (end < start) end = LocalJD(s.MaxEndDate, y + 1);  // the maximum runs across New Year
            // Takes the middle of the maximum, and for more than one day moves on to the next
            // midnight. 12 to 13 August has a difference of 1, half 0, plus 1: 13 August 0:00. 10
            // to 14 gives 2 + 1, the 13th; a single day stays at its own midnight. Rounding first
            // keeps a tiny floating-point error from losing a day in the integer division.
            const auto half = static_cast<long long>(std::nearbyint(end - start)) / 2;
            r.MaximumJD = start + static_cast<double>(half) + (end > start ? 1.0 : 0.0);

            // The lookup wants UT, but the exact UT needs its answer, so standard time is used to
            // ask. With a zone of +60 and 60 minutes of summer time, local midnight is then
            // computed as 22:00 UT of the day before. Without a callback, summer time counts as 0.
            r.DSTMinutes = summerTime ? summerTime(r.MaximumJD - standard) : 0;
            MoonDataRec moon;
            SunDataRec sun;
            CalculateMoonData(moon, sun, r.MaximumJD - standard - r.DSTMinutes / 1440.0);
            r.Illumination = moon.Illumination;
            // The unrounded value is compared, so 49.6 stays below a minimum of 50 although it
            // would print as 50%. A value that is not finite leaves the remark empty.
            if (std::isfinite(r.Illumination) && r.Illumination >= minIllumination)
                r.Interference = QString::number(static_cast<long long>(std::nearbyint(r.Illumination))) +
                                 QStringLiteral("% Moon interferes");
            rows.push_back(r);
        }
    }
    return rows;
}

// Checks the boxes in order and reports the first one at fault. A To year before the From year is
// no error: it is raised to the From year and flagged, so that the window can correct its box.
MeteorRequestCheck ReadMeteorRequest(std::string_view fromText, std::string_view toText,
                                     std::string_view minIlluminationText) {
    MeteorRequestCheck check;
    MeteorRequestRec& r = check.Request;
    if (!ParseYearBox(fromText, r.FromYear)) {
        check.Message = YearBoxMessage("From");
        return check;
    }
    if (!ParseYearBox(toText, r.ToYear)) {
        check.Message = YearBoxMessage("To");
        return check;
    }
    if (r.ToYear < r.FromYear) {
        r.ToYear = r.FromYear;
        r.ToYearCorrected = true;
    }
    if (!ParseWholeBox(minIlluminationText, r.MinIllumination) || r.MinIllumination > 100)
        check.Message = kMeteorIlluminationMessage;
    return check;
}

// Accepts only http and https with a host, so other schemes and bare file paths from the table are
// not opened. The text is trimmed here just as it is in imgJumpClick, so both work on the same
// address.
bool MeteorUrlAllowed(const QString& url) {
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    return u.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !u.host().isEmpty();
}

// ---------------------------------------------------------------------------
// The window

namespace {

TCheckBox* LevelBox(TSkinForm* form, const QString& caption, int x, int width) {
    auto* c = new TCheckBox(form);
    c->SetCaption(caption);
    c->SetBounds(x, 54, width, 18);
    c->setFont(ArialFont(8, false, kListCaptionColour).ToQFont());
    // The caption pale on the dark face; the tick keeps its dark colour on
    // the white box (a style sheet colour would turn the tick pale too).
    QPalette palette = c->palette();
    palette.setColor(QPalette::WindowText, kListCaptionColour);
    c->setPalette(palette);
    // Ticked before the constructor attaches OnClick, so setting up the boxes cannot start a load
    // while there is no connection yet.
    c->SetChecked(true);
    return c;
}

}  // namespace

TMeteors::TMeteors() : TSkinForm(QStringLiteral("Meteors"), 800, 546) {
    SetCaption(QStringLiteral("Meteor Showers"));
    imgInterfaceTop = SkinPicture(this, 0, 0, 800, 70);
    imgInterfaceLeft = SkinPicture(this, 0, 70, 25, 451);
    imgInterfaceRight = SkinPicture(this, 775, 70, 25, 451);
    imgInterfaceBottom = SkinPicture(this, 0, 521, 800, 25);
    lblTitle = SkinTitle(this, 250, 12, 300, 26);
    icoMinimise = SkinButton(this, 723, 10, 21, 21, QString(), [this] { Minimise(); });
    icoExit = SkinButton(this, 754, 10, 21, 21, QString(), [this] { Close(); });

    ListCaption(this, QStringLiteral("From:"), 24, 54);
    ListCaption(this, QStringLiteral("To:"), 104, 54);
    ListCaption(this, QStringLiteral("Min. Illumination:"), 170, 54);
    ListCaption(this, QStringLiteral("%"), 292, 54);
    txtYearFrom = ListNumberBox(this, 58, 52, 34);
    txtYearTo = ListNumberBox(this, 128, 52, 34);
    txtMinIllum = ListNumberBox(this, 260, 52, 28, 3);
    txtMinIllum->SetText(QStringLiteral("50"));
    Checks = new TBoxChecks(this, {txtYearFrom, txtYearTo, txtMinIllum});
    for (TEdit* e : {txtYearFrom, txtYearTo, txtMinIllum}) {
        // Enter in any box loads at once (the year boxes too).
        e->OnKeyPress = [this](QChar& key) {
            // Filtering comes first, and Enter (13) is then looked for in what is left. Clearing
            // the key marks it as used.
            FilterNumericKey(key, 0);
            if (key == QChar(13)) {
                key = QChar();
                Checks->Asked([this] { LoadMeteorList(); });
            }
        };
        // Refers to imgJump, which is created only further down, so this handler must not run
        // before the constructor has finished.
        e->OnEnter = [this] { imgJump->SetVisible(false); };
    }
    Checks->CheckOnLeaving(txtMinIllum, [this] { LoadMeteorList(); });
    // Far enough left that the last caption ends inside the frame.
    chkMinor = LevelBox(this, QStringLiteral("Minor Activity"), 470, 92);
    chkModerate = LevelBox(this, QStringLiteral("Moderate Activity"), 564, 110);
    chkMajor = LevelBox(this, QStringLiteral("Major Activity"), 676, 95);
    for (TCheckBox* c : {chkMinor, chkModerate, chkMajor}) c->OnClick = [this] { LoadMeteorList(); };

    const struct { const char* text; int x; } headings[] = {
        {"Month", 46}, {"Shower Name", 120}, {"Shower Dates", 302}, {"Maximum Dates", 452}, {"Activity", 560}, {"Comments", 631},
    };
    for (const auto& h : headings) ListCaption(this, QString::fromLatin1(h.text), h.x, 82, true);

    List = new TListView(this, QRect(25, 106, 750, 414), 18);
    List->TextTop = 2;
    // Arial 8 keeps the longest month and year inside its column.
    List->Font = ArialFont(8, false, kListValueColour);
    List->KeepsSelection = true;
    // Entries 0 to 7 follow the order of the eight texts that LoadMeteorList puts in each row; a
    // column added or moved has to change in both places.
    List->Columns = {{0, 10, kListValueColour},      {1, 100, Qt::white},
                     {2, 270, kListSecondaryColour}, {3, 330, kListSecondaryColour},
                     {4, 420, kListHighlightColour}, {5, 480, kListHighlightColour},
                     {6, 545, Qt::white},            {7, 610, QColor(255, 255, 0)}};
    List->OnEntryMouseDown = [this](TMouseButton b, int entry, int x, int y) { EntryMouseDown(b, entry, x, y); };
    List->OnEntryDblClick = [this](int entry) { SelectShower(entry); };
    List->Clear();

    imgJump = new TImage(this);
    imgJump->SetBounds(0, 0, 180, 20);
    imgJump->SetCursor(crHandPoint);
    imgJump->SetVisible(false);
    imgJump->OnClick = [this] { imgJumpClick(); };
    for (TImage* p : {imgInterfaceTop, imgInterfaceBottom, imgInterfaceLeft, imgInterfaceRight})
        p->OnMouseDown = [this](TMouseButton, TShiftState, int, int) { imgJump->SetVisible(false); };
}

TMeteors::~TMeteors() = default;

void TMeteors::FormCreate() {
    connection_ = ProgramFeaturesConnection();
    LoadSkinFrame({imgInterfaceTop, imgInterfaceBottom, imgInterfaceLeft, imgInterfaceRight}, QStringLiteral("MS"));
    LoadSkinPicture(icoMinimise, AppDir + QStringLiteral("/icons/LEMinimiseb.bmp"), TPictureRole::Icon);
    LoadSkinPicture(icoExit, AppDir + QStringLiteral("/icons/APExit.bmp"), TPictureRole::Icon);
    LoadSkinPicture(imgJump, AppDir + QStringLiteral("/interface/forms/Meteors/imgJump.png"), TPictureRole::Icon);
    // The controls are raised above the frame pictures, and the jump button last, so that it lies
    // on top of the others.
    List->ScrollBar->raise();
    lblTitle->raise();
    icoMinimise->raise();
    icoExit->raise();
    imgJump->raise();
}

void TMeteors::FormShow() {
    // A request left from an earlier failed load would otherwise close the window at its first
    // paint.
    CloseRequest = false;
    RestoreFormPosition(this);
    const QString year = QString::number(Observer.SelectedDate.Year);
    txtYearFrom->SetText(year);
    // Both boxes start at the selected year, so each showing begins with a single year; the
    // minimum illumination keeps its last value.
    txtYearTo->SetText(year);
    LoadMeteorList();
}

void TMeteors::paintEvent(QPaintEvent* e) {
    if (CloseRequest) {
        // Cleared before closing, so that another paint during Close() does not ask for it again.
        CloseRequest = false;
        Close();
        return;
    }
    TSkinForm::paintEvent(e);
}

// A refused entry returns before the list is touched, so the previous rows stay on view. The jump
// button is hidden first because it belongs to a row that may be about to go.
void TMeteors::LoadMeteorList() {
    imgJump->SetVisible(false);
    const MeteorRequestCheck check = ReadMeteorRequest(
        txtYearFrom->Text().toStdString(), txtYearTo->Text().toStdString(), txtMinIllum->Text().toStdString());
    if (!check.Ok()) {
        Checks->Refuse(QText(check.Message));
        return;
    }
    Checks->Accept();
    if (check.Request.ToYearCorrected) txtYearTo->SetText(txtYearFrom->Text());
    const int from = check.Request.FromYear, to = check.Request.ToYear, minimum = check.Request.MinIllumination;
    THourglass hourglass;
    // Stays empty when there is no open connection, so that case takes the same error path as a
    // failed query.
    std::optional<std::vector<MeteorShowerRec>> showers;
    if (connection_ && connection_->isOpen())
        showers = LoadMeteorShowers(*connection_, chkMinor->Checked(), chkModerate->Checked(), chkMajor->Checked());
    if (!showers) {
        const DatabaseError err = connection_ ? connection_->lastError() : DatabaseError{};
        ShowMessageBox(DatabaseErrorText(err) + QStringLiteral("\r\n\n*** The Meteor Showers screen will not be opened. ***"),
                       kDatabaseErrorCaption, mbOK);
        CloseRequest = true;
        Rows.clear();
        List->Clear();
        // Closed once this handler is done (the next paint would do it too).
        QMetaObject::invokeMethod(
            this, [this] {
                // The paint handler may have closed the window and cleared the flag by now, so it
                // is tested again.
                if (CloseRequest) Close();
            },
            Qt::QueuedConnection);
        return;
    }
    // Must outlive the MeteorRows call, because the callback holds a reference to it.
    TObserverSummerTime summer;
    Rows = MeteorRows(*showers, from, to, minimum, [&summer](double ut) { return summer.MinutesAt(ut); });
    std::vector<ListRowRec> rows;
    rows.reserve(Rows.size());
    for (int i = 0; i < static_cast<int>(Rows.size()); ++i) {
        const MeteorRowRec& r = Rows[static_cast<std::size_t>(i)];
        rows.push_back({{r.MonthText, r.Shower.Description, r.StartText, r.EndText, r.MaxStartText, r.MaxEndText,
                         MeteorActivityName(r.Shower.Activity), r.Interference},
                        {r.MaximumJD},
                        i});
    }
    List->SetRows(std::move(rows));
}

// A press of any button on an entry hides the jump button; the right one selects the entry and
// brings the button back beside the pointer with that shower's address.
void TMeteors::EntryMouseDown(TMouseButton button, int entry, int x, int y) {
    imgJump->SetVisible(false);
    if (button != mbRight) return;
    List->Select(entry);
    const int i = List->Row(entry).Tag;
    JumpUrl = Rows[static_cast<std::size_t>(i)].Shower.Url;
    // Beside the pointer, or left of the scroll bar when it would reach it.
    int left = x;
    // With the scroll bar at 730 and a button 180 wide, a click at x 600 would reach 780, so the
    // button moves left to 550.
    if (left + imgJump->Width() > List->ScrollBar->Left()) left = List->ScrollBar->Left() - imgJump->Width();
    imgJump->move(left, y);
    imgJump->SetVisible(true);
    imgJump->raise();
}

void TMeteors::imgJumpClick() {
    imgJump->SetVisible(false);
    // An address that fails the test is dropped without a message.
    if (MeteorUrlAllowed(JumpUrl)) Services().OpenUrl(JumpUrl.trimmed());
}

void TMeteors::SelectShower(int entry) {
    // Guards against a double click that does not fall on an existing entry.
    if (entry < 0 || entry >= List->EntryCount()) return;
    const MeteorRowRec& r = Rows[static_cast<std::size_t>(List->Row(entry).Tag)];
    // The first second of the maximum's day, as the time editor gives it.
    DateTimeRec local = DateFromJulianDay(r.MaximumJD);
    local.Hour = 0;
    local.Minute = 0;
    local.Second = 1;
    // The main window comes forward only when it has taken the date; this window stays open.
    if (HandDateToMain(local) && Main) Main->BringToFront();
}
