/*
 * Searches for instants that match a co-longitude over a number of months and lists them with
 * libration, the Moon's place, visibility and rise and set times. The constructor builds the
 * controls and handlers, FormCreate loads the pictures and sets the starting month and year, and
 * FormShow takes the co-longitude from the main window and runs the first search. Enter or leaving
 * a co-longitude box leads to the same DisplaySimilar. Results stay in Instants, and list rows
 * carry an index into it, which drawing and double-clicking use to get back to the full record.
 */
#include "fSimilarIllumination.h"

#include "Services.h"
#include "fDateHandOver.h"
#include "fGlobals.h"
#include "fListWindow.h"
#include "fMain.h"
#include "fObserver.h"
#include "fSkinParts.h"

namespace {


// The list's grid columns.
enum SimilarColumn {
    // These values are also the cell positions in a row, so their order must match the cells
    // DisplaySimilar pushes. Some cells, such as ColLibLat and ColLocalJD, are filled but have no
    // text column in the list.
    ColDate, ColLibLat, ColLibLong, ColAzimuth, ColAltitude, ColVisible, ColSky,
    ColMoonRise, ColMoonSet, ColSunRise, ColSunSet, ColLocalJD, ColVisibility
};

const QColor kLibrationColour(255, 255, 230);
const QColor kPlaceColour(255, 220, 0);

}  // namespace

TSimilarIllumination::TSimilarIllumination() : TSkinForm(QStringLiteral("SimilarIllumination"), 800, 600) {
    SetCaption(QStringLiteral("Find Similar Illumination"));
    SetColor(Qt::black);
    const auto picture = [this](int x, int y, int w, int h) { return SkinPicture(this, x, y, w, h, crDefault); };
    imgTop = picture(0, 0, 800, 70);
    imgLeft = picture(0, 70, 25, 505);
    imgRight = picture(775, 70, 25, 505);
    imgBottom = picture(0, 575, 800, 25);

    lblTitle = SkinTitle(this, 240, 8, 320, 30);
    // Never shown; it holds the date text of the instant last chosen by SelectInstant.
    lblSelectedDate = new TLabel(this);
    lblSelectedDate->SetVisible(false);

    icoMinimise = SkinButton(this, 721, 10, 21, 21, QStringLiteral("Minimize this screen"), [this] { Minimise(); });
    icoExit = SkinButton(this, 756, 10, 21, 21, QStringLiteral("Close down this screen"), [this] { Close(); });

    const TFont captionFont = ArialFont(8, true, Qt::white);
    const auto label = [&](const QString& text, int x, int y, const TFont& font) {
        auto* l = new TLabel(this);
        l->SetFont(font);
        l->SetAutoSize(true);
        l->SetCaption(text);
        l->SetLeft(x);
        l->SetTop(y);
        return l;
    };
    const auto captionBefore = [&](const QString& text, int right) {
        // The label is created at x 0 because its width is known only once font and caption are
        // set; it then moves left of the box. A caption 80 pixels wide before the box at 104
        // starts at 20.
        TLabel* l = label(text, 0, 54, captionFont);
        l->SetLeft(right - l->Width() - 4);
    };
    const auto box = [&](int x, int width, int maxLength) {
        auto* e = new TEdit(this);
        e->SetBounds(x, 52, width, 18);
        e->SetMaxLength(maxLength);
        e->SetFont(ArialFont(8, false, Qt::black));
        e->OnKeyPress = [this](QChar& key) { BoxKey(key); };
        return e;
    };
    captionBefore(QStringLiteral("Co-Longitude:"), 104);
    txtColongDeg = box(104, 28, 3);
    label(QStringLiteral("\u00B0"), 133, 50, captionFont);
    txtColongMin = box(138, 22, 2);
    label(QStringLiteral("'"), 161, 50, captionFont);
    txtColongSec = box(166, 22, 2);
    label(QStringLiteral("\""), 189, 50, captionFont);

    captionBefore(QStringLiteral("Start Month/Year: "), 526);
    cmbMonths = new TComboBox(this);
    cmbMonths->SetBounds(526, 50, 96, 22);
    txtYear = box(628, 36, 4);
    // At 748, not 754: three digits need a box of 26 pixels, which ends at
    // the frame's edge (775) from there.
    captionBefore(QStringLiteral("No. Months:"), 748);
    txtNumMonths = box(748, 26, 3);
    txtNumMonths->SetText(QStringLiteral("6"));

    // Enter in the year or a co-longitude box searches; leaving a
    // co-longitude box pads it with zeros and searches.
    for (TEdit* e : {txtColongDeg, txtColongMin, txtColongSec, txtYear})
        e->OnKeyDown = [this](int& key, TShiftState) {
            // The number of months box is not in this loop, so Enter there does not come through
            // this handler. Zeroing the key marks the keystroke as used.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                key = 0;
                Checks->Asked([this] { DisplaySimilar(); });
            }
        };
    Checks = new TBoxChecks(this, {txtColongDeg, txtColongMin, txtColongSec, txtYear, txtNumMonths});
    // The widths match the boxes' maximum lengths: three digits for degrees, two for minutes and
    // seconds.
    Checks->CheckOnLeaving(txtColongDeg, [this] { PadAndSearch(txtColongDeg, 3); });
    Checks->CheckOnLeaving(txtColongMin, [this] { PadAndSearch(txtColongMin, 2); });
    Checks->CheckOnLeaving(txtColongSec, [this] { PadAndSearch(txtColongSec, 2); });

    const TFont headingFont = ArialFont(8, true, QColor(0, 255, 255));
    label(QStringLiteral("Time & Date"), 40, 90, headingFont);
    label(QStringLiteral("Libration"), 212, 78, headingFont);
    label(QStringLiteral("Latitude"), 192, 90, headingFont);
    label(QStringLiteral("Longitude"), 258, 90, headingFont);
    label(QStringLiteral("Moon"), 362, 78, headingFont);
    label(QStringLiteral("Azimuth"), 330, 90, headingFont);
    label(QStringLiteral("Altitude"), 402, 90, headingFont);
    label(QStringLiteral("Visibility"), 470, 90, headingFont);
    label(QStringLiteral("Moon"), 592, 78, headingFont);
    label(QStringLiteral("Rise"), 580, 90, headingFont);
    label(QStringLiteral("Set"), 627, 90, headingFont);
    label(QStringLiteral("Sun"), 690, 78, headingFont);
    label(QStringLiteral("Rise"), 670, 90, headingFont);
    label(QStringLiteral("Set"), 717, 90, headingFont);

    // The list: 26 rows of 18 pixels from y 112, its bar at the right.
    const int barLeft = 800 - 17 - 21;
    // The bar starts at 762 and the list at 20, so the rows are 742 pixels wide and stop where the
    // bar begins. 26 rows of 18 pixels take 468 of the 469 pixels of height.
    List = new TListView(this, QRect(20, 112, barLeft - 20, 469), kSimilarRowHeight);
    List->ScrollBarBounds = QRect(barLeft, 112, 17, 467);
    List->Font = ArialFont(8.2, false, kListValueColour);
    List->TextTop = 2;
    // Offsets count from the list's left edge at 20: the Moon's rise at 560 falls under its
    // heading at 580. Libration, azimuth and altitude are missing here because OnDrawRow paints
    // them as degrees, minutes and seconds.
    List->Columns = {{ColDate, 10, kListValueColour},
                     {ColVisibility, 440, QColor(0, 240, 255)},
                     {ColMoonRise, 560, Qt::white},
                     {ColMoonSet, 605, Qt::white},
                     {ColSunRise, 650, QColor(255, 255, 0)},
                     {ColSunSet, 695, QColor(255, 255, 0)}};
    List->OnDrawRow = [this](TCanvas& c, int entry, int y) {
        if (entry < 0 || entry >= List->EntryCount()) return;
        // The row's Tag, not its position, finds the record, so the lookup does not depend on the
        // order of the rows.
        const SimilarIlluminationRec& h = Instants.at(static_cast<std::size_t>(List->Row(entry).Tag));
        c.Font = List->Font;
        const auto dms = [&](int x, const DmsTextRec& value, const QColor& colour) {
            c.Font.Color = colour;
            DrawDmsText(c, x, x + 24, -1, y + List->TextTop, value, 0);
        };
        // Librations and altitude can be negative and keep their sign; azimuth is a full circle
        // and goes through the cyclic conversion with period 360.
        dms(175, DegreesToDMS(h.TopoLibrationLat), kLibrationColour);
        dms(245, DegreesToDMS(h.TopoLibrationLong), kLibrationColour);
        dms(315, CyclicDMS(h.Azimuth, 360.0), kPlaceColour);
        dms(385, DegreesToDMS(h.Altitude), kPlaceColour);
    };
    List->OnEntryDblClick = [this](int entry) { SelectInstant(entry); };
    List->AttachWheel(this);
}

void TSimilarIllumination::FormCreate() {
    LoadSkinFrame({imgTop, imgBottom, imgLeft, imgRight}, QStringLiteral("FSI"));
    LoadSkinPicture(icoExit, AppDir + QStringLiteral("/icons/APExit.bmp"), TPictureRole::Icon);
    LoadSkinPicture(icoMinimise, AppDir + QStringLiteral("/icons/LEMinimiseb.bmp"), TPictureRole::Icon);
    // The months must be in the box before one can be selected. Item 0 is January, which is also
    // the fallback when the observer's month is out of range.
    for (int m = 1; m <= 12; ++m) cmbMonths->AddItem(QText(LongMonthName(m)));
    const DateTimeRec& sd = Observer.SelectedDate;
    cmbMonths->SetItemIndex(sd.Month >= 1 && sd.Month <= 12 ? sd.Month - 1 : 0);
    txtYear->SetText(QString::number(sd.Year));
    // Within six months of the calendar's end the scan stops at December 9999.
    const int monthsLeft = (9999 - sd.Year) * 12 + 13 - sd.Month;
    // October 9999 gives 0 x 12 + 13 - 10 = 3 months: October, November and December. With six or
    // more left, or a date outside the calendar, the 6 set by the constructor stays.
    if (sd.Month >= 1 && sd.Month <= 12 && monthsLeft >= 1 && monthsLeft < 6)
        txtNumMonths->SetText(QString::number(monthsLeft));
    if (InterfaceMissing) {
        refused_ = true;
        ShowMessageBox(QStringLiteral("Unable to open ") + Caption() +
                           QStringLiteral(" screen due to missing/damaged files."),
                       kErrorCaption, mbOK, TMsgIcon::Error);
        Close();
    }
}

void TSimilarIllumination::FormShow() {
    RestoreFormPosition(this);
    // Without a main window the search starts from co-longitude 0.
    const double colongitude = Main ? Main->State.MoonData.Colongitude : 0.0;
    const DmsTextRec t = CyclicDMS(colongitude, 360.0);
    QString degrees;
    PadWithZeros(QString::fromUtf8(t.Degrees.c_str()), 3, degrees);
    txtColongDeg->SetText(degrees);
    txtColongMin->SetText(QString::fromUtf8(t.Minutes.c_str()));
    txtColongSec->SetText(QString::fromUtf8(t.Seconds.c_str()));
    // Must come after the three boxes are filled, since the search reads its request from their
    // text.
    DisplaySimilar();
}

void TSimilarIllumination::BoxKey(QChar& key) { FilterNumericKey(key, 0); }

void TSimilarIllumination::PadAndSearch(TEdit* box, int width) {
    QString padded;
    PadWithZeros(box->Text().trimmed(), width, padded);
    // An empty result leaves the box as typed, so the search that follows judges the user's own
    // text.
    if (!padded.isEmpty()) box->SetText(padded);
    DisplaySimilar();
}

void TSimilarIllumination::DisplaySimilar() {
    SimilarBoxTexts boxes;
    boxes.Degrees = txtColongDeg->Text().toStdString();
    boxes.Minutes = txtColongMin->Text().toStdString();
    boxes.Seconds = txtColongSec->Text().toStdString();
    // The combo box counts from 0, the request's months from 1.
    boxes.Month = cmbMonths->ItemIndex() + 1;
    boxes.Year = txtYear->Text().toStdString();
    boxes.Months = txtNumMonths->Text().toStdString();
    const SimilarRequestCheck check = ReadSimilarRequest(boxes);
    // A refused request returns before Instants or the rows are touched, so the previous results
    // stay listed.
    if (!check.Ok()) {
        Checks->Refuse(QText(check.Message));
        return;
    }
    Checks->Accept();
    {
        THourglass wait;
        // Summer time is asked for at the instant concerned, so a search that crosses a clock
        // change can use 60 minutes on one side and 0 on the other. The hourglass lasts until this
        // block ends.
        Instants = FindSimilarIllumination(check.Request,
                                           [](double utJD) { return ObserverSummerTimeAt(utJD) ? 60 : 0; });
    }
    const QString sep = Services().Locale().decimalPoint();
    const auto number = [&sep](double v) { return QText(FixedDecimalText(v, 4, sep.toStdString())); };
    // An azimuth that rounds to 360 shows as 0.
    const auto azimuth = [&number](double v) {
        const QString s = number(v);
        // The test is made on the rounded text: 359.99996 prints as 360.0000 and is replaced by
        // 0.0000. Smaller azimuths cannot match, since 36.0 has its separator where the third
        // digit would be.
        return s.startsWith(QStringLiteral("360")) ? number(0.0) : s;
    };
    std::vector<ListRowRec> rows;
    rows.reserve(Instants.size());
    for (int i = 0; i < static_cast<int>(Instants.size()); ++i) {
        const SimilarIlluminationRec& h = Instants[static_cast<std::size_t>(i)];
        const QString visible = h.MoonUp ? QStringLiteral("Visible") : QStringLiteral("Not Visible");
        // The sky is described only while the Moon is up; otherwise the text is empty and the
        // joined cell says just "Not Visible".
        const QString sky = !h.MoonUp ? QString() : h.SkyDark ? QStringLiteral("When Dark") : QStringLiteral("In Daylight");
        // The cells follow the order of SimilarColumn. The closing i is the record's index in
        // Instants, read back as the row's Tag.
        rows.push_back({{QText(h.DateText), number(h.TopoLibrationLat), number(h.TopoLibrationLong), azimuth(h.Azimuth),
                         number(h.Altitude), visible, sky, QText(h.Moon.Rise.str()), QText(h.Moon.Set.str()),
                         QText(h.Sun.Rise.str()), QText(h.Sun.Set.str()), QString::number(h.LocalJD, 'f', 6),
                         visible + QLatin1Char(' ') + sky},
                        {h.UtJD},
                        i});
    }
    // Rows and Instants belong together: the tags are valid only for the search that produced
    // them, so a change to one needs the other replaced as well.
    List->SetRows(std::move(rows));
}

void TSimilarIllumination::SelectInstant(int entry) {
    // The entry comes from a double-click and may not name a row, so it is checked before the
    // lookup.
    if (entry < 0 || entry >= List->EntryCount()) return;
    const SimilarIlluminationRec& h = Instants.at(static_cast<std::size_t>(List->Row(entry).Tag));
    lblSelectedDate->SetCaption(QText(h.DateText));
    // The instant itself, with the summer time of its own date: the main
    // window then shows the same lighting to the second.
    HandInstantToMain(h.UtJD);
    // Brought forward after the hand-over, so the main window comes up with the chosen instant
    // already passed to it.
    if (Main) Main->BringToFront();
}
