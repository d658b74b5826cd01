/*
 * Draws one local day of the Moon and the Sun as a 24-hour diagram and an hourly table, and hands
 * the same day to the printer. FormActivate and Follow both lead to Recompute, which samples the
 * day, works out the sky band and the compass markers and then repaints both pictures. The results
 * stay in members, so the Sun and Moon buttons repaint the diagram, and the printer button fills
 * its page, without sampling again. FormCreate has to load the pictures before the first repaint,
 * since the Moon's marks are copied from them.
 */
#include "fDailyView.h"

#include "Pictures.h"
#include "Services.h"
#include "fDailyViewPrint.h"
#include "fEdition.h"
#include "fGlobals.h"
#include "fMain.h"
#include "fObserver.h"
#include "fPrint.h"
#include "fSkinParts.h"

#include <QPrinter>

TDailyView::TDailyView() : TSkinForm(QStringLiteral("DailyView"), 800, 600) {
    SetCaption(QStringLiteral("Daily View"));
    const auto image = [this](int x, int y, int w, int h) { return SkinPicture(this, x, y, w, h, crDefault); };
    imgInterface = image(0, 0, 800, 600);
    Image1 = image(26, ClassicEdition() ? 70 : 72, kDailyDiagramWidth, kDailyDiagramHeight);
    Image2 = image(52, 100, kDailyDiagramWidth, kDailyDiagramHeight);
    Image2->SetVisible(false);
    Image3 = image(26, 360, 749, 215);
    const TFont head = ArialFont(8, false, QColor(255, 255, 176));
    static const int lefts[12] = {58, 107, 158, 238, 285, 340, 436, 484, 536, 616, 664, 716};
    static const char* texts[3] = {"Time:", "Azimuth:", "Altitude:"};
    // The twelve heads are four groups of Time, Azimuth and Altitude: the Moon before noon, the
    // Moon after noon, then the same two for the Sun, so i = 7 is the Sun's first Azimuth.
    for (int i = 0; i < 12; ++i) {
        auto* l = new TLabel(this);
        l->SetFont(head);
        l->SetAutoSize(true);
        l->SetCaption(QString::fromLatin1(texts[i % 3]));
        l->SetLeft(lefts[i]);
        l->SetTop(338);
        ColumnHeads[static_cast<std::size_t>(i)] = l;
    }
    const auto title = [this](const QString& text, int x) {
        auto* l = new TLabel(this);
        l->SetFont(ArialFont(9, true, QColor(255, 255, 176)));
        l->SetAutoSize(true);
        l->SetCaption(text);
        l->SetLeft(x);
        l->SetTop(326);
        return l;
    };
    Label13 = title(QStringLiteral("Moon"), 203);
    Label14 = title(QStringLiteral("Sun"), 583);
    lblTitle = SkinTitle(this, 334, 12, 131, 25);
    // The date between the title bar and the diagram, centred on the window.
    lblDate = new TLabel(this);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    lblDate->SetFont(ArialFont(10, true, QColor(255, 255, 176)));
    lblDate->SetAlignment(TAlignment::Center);
    lblDate->SetBounds(200, 48, 400, 18);
    icoPrinter = SkinButton(this, 24, 10, 32, 32, QStringLiteral("Print diagram and data"), [this] { icoPrinterClick(); });
    icoMoon = SkinButton(this, 59, 10, 32, 32, QStringLiteral("Toggle Moon display on/off"), [this] { icoMoonClick(); });
    icoSun = SkinButton(this, 94, 10, 32, 32, QStringLiteral("Toggle Sun display on/off"), [this] { icoSunClick(); });
    icoMinimise = SkinButton(this, 721, 10, 32, 32, QString(), [this] { Minimise(); });
    icoExit = SkinButton(this, 756, 10, 32, 32, QString(), [this] { Close(); });
    const auto hidden = [&](int w, int h) {
        TImage* i = image(0, 0, w, h);
        i->SetVisible(false);
        return i;
    };
    icoMoonOn = hidden(32, 32);
    icoMoonOff = hidden(32, 32);
    icoSunOn = hidden(32, 32);
    icoSunOff = hidden(32, 32);
    for (auto& p : PhasePictures) p = hidden(10, 10);
    imgPhase = hidden(10, 10);
    imgPrinterSun = hidden(150, 150);
}

void TDailyView::FormCreate() {
    LoadSkinPicture(imgInterface, AppDir + QStringLiteral("/interface/DailyView.jpg"), TPictureRole::Background);
    const auto icon = [](TImage* i, const char* file) {
        LoadSkinPicture(i, AppDir + QString::fromLatin1(file), TPictureRole::Icon);
    };
    icon(icoPrinter, "/icons/Printer.bmp");
    icon(icoMoonOff, "/icons/DVMoonOff.bmp");
    icon(icoMoonOn, "/icons/DVMoonOn.bmp");
    icon(icoSunOff, "/icons/DVSunOff.bmp");
    icon(icoSunOn, "/icons/DVSunOn.bmp");
    icon(icoMinimise, "/icons/Minimise.bmp");
    icon(icoExit, "/icons/Exit.bmp");
    icon(imgPrinterSun, "/bitmaps/DVSun.bmp");
    // The order must match DailyPhaseIndex, whose result modulo 8 indexes PhasePictures: 0 is the
    // new moon, 4 the full moon, 7 the waning crescent.
    static const char* phases[8] = {"imgNM", "imgWaxCres", "imgFQ", "imgWaxGib",
                                    "imgFM", "imgWaneGib", "imgLQ", "imgWaneCres"};
    for (int i = 0; i < 8; ++i)
        LoadSkinPicture(PhasePictures[static_cast<std::size_t>(i)],
                        AppDir + QStringLiteral("/bitmaps/forms/DailyView/%1.png").arg(QLatin1String(phases[i])),
                        TPictureRole::Icon);
    imgInterface->lower();
    icoMoon->SetPicture(icoMoonOn->Picture());
    icoSun->SetPicture(icoSunOn->Picture());
}

void TDailyView::FormShow() {
    RestoreFormPosition(this);
    ShowMoon = ShowSun = true;
}

// caFree destroys the window on closing instead of hiding it, so the next one starts afresh with
// both bodies shown.
void TDailyView::FormClose(TCloseAction& action) { action = caFree; }

void TDailyView::FormActivate() {
    update();
    Recompute();
}

// Takes the date without its time of day, plus the phase index, so a change of hour alone asks for
// a new drawing only when it brings another phase picture. The modulo makes 98 % and 2 % of a
// lunation the same new moon picture.
TDailyView::DrawnRec TDailyView::Wanted() const {
    const DateTimeRec& d = Observer.SelectedDate;
    return {d.Year, d.Month, d.Day, Observer.ObserverLatitude, Observer.ObserverLongitude, Observer.ObserverHeight,
            Observer.TZMinutes, Observer.DSTMinutes, DailyPhaseIndex(LunationPercent()) % 8};
}

// drawn_ starts with Phase -1, which Wanted never returns, so a Follow before the first drawing
// goes through to Recompute.
void TDailyView::Follow() {
    if (Wanted() == drawn_) return;
    Recompute();
}

// The order matters: Track feeds the band's peak, the markers and both pictures, and ShownLunation
// selects the phase picture, so all of them are set before the two Display calls.
void TDailyView::Recompute() {
    const DateTimeRec& day = Observer.SelectedDate;
    drawn_ = Wanted();
    ShownDay = day;
    ShownLunation = LunationPercent();
    lblDate->SetCaption(DailyDateText(day.Day, day.Month, day.Year));
    Track = DailyTrack(day);
    // The classic edition's diagram has no twilight band.
    if (!ClassicEdition()) {
        Twilight = DailyTwilight(day);
        // Samples are one minute apart, so the index of the highest Sun is also its minute of the
        // day. An equal altitude later on does not replace it. DailyViewBand uses the peak on days
        // when the Sun never rises.
        std::size_t peak = 0;
        for (std::size_t j = 1; j < Track.size(); ++j)
            if (Track[j].SunAltitude > Track[peak].SunAltitude) peak = j;
        Band = DailyViewBand(Twilight, static_cast<int>(peak), Track.empty() ? -90.0 : Track[peak].SunAltitude);
    }
    Markers = DailyCompassMarkers(Track);
    DisplayDiagram();
    DisplayNumericData();
}

double TDailyView::LunationPercent() const {
    // 0 selects the new moon picture while there is no main window.
    if (!Main) return 0.0;
    return DailyLunationPercent(Observer.SelectedDate.JD, Main->State.NewMoons, ZoneDays(), Main->State.TimeOffset);
}

void TDailyView::DetermineMoonPhase() {
    const int index = DailyPhaseIndex(ShownLunation) % 8;
    imgPhase->SetPicture(PhasePictures[static_cast<std::size_t>(index)]->Picture());
}

void TDailyView::DisplayDiagram() {
    const int W = Image1->Width(), H = Image1->Height();
    Image1->NewBitmap(W, H);
    FillGradient(Image1, 0, 0, 0, 0, 0, 0, 64);
    TCanvas& c = Image1->Canvas();
    // SrcPaint combines copied pixels with those below by OR: black in the band or in the phase
    // picture leaves the sky as it is. The mode is put back to SrcCopy at the end of the method,
    // so later copies replace pixels again.
    c.CopyMode = TCopyMode::SrcPaint;
    // The classic edition draws straight onto the gradient: no plot area
    // and no twilight band.
    if (!ClassicEdition()) {
        c.Pen = TPen{Qt::black};
        c.Brush = TBrush{Qt::black, TBrushStyle::Solid};
        c.Rectangle(25, 10, 743, H - 20);

        // The band, drawn off screen and laid over the sky with OR.
        Image2->NewBitmap(W, H);
        TCanvas& band = Image2->Canvas();
        for (std::size_t i = 0; i < Band.Columns.size(); ++i) {
            // Columns hold a valid colour only where DailyViewBand put one; the others are left
            // undrawn, which is all of them when it returns early.
            if (!Band.Columns[i].isValid()) continue;
            const int x = 24 + static_cast<int>(i);
            band.Pen = TPen{Band.Columns[i]};
            band.MoveTo(x, kDailyBandTop);
            band.LineTo(x, H - 20);
        }
        c.CopyRect(24, kDailyBandTop, 745, H - 20, band, 24, kDailyBandTop, 745, H - 20);
    }

    // Horizon and grid.
    c.Font = ArialFont(8, false, Qt::white);
    // Both measure with the canvas font of the moment, so the font has to be set before the grid
    // and the marker shapes are laid out.
    const auto width = [&c](const QString& s) { return c.TextWidth(s); };
    const auto height = [&c](const QString& s) { return c.TextHeight(s); };
    const DailyGridRec grid = DailyGrid(W, width, height);
    for (const ChartLine& l : grid.Lines) DrawChartLine(c, l);
    c.Brush.Style = TBrushStyle::Clear;
    for (const ChartText& t : grid.Labels) c.TextOut(t.X, t.Y, t.Text);

    // Compass markers, then the Sun and the Moon every half hour.
    for (const CompassMarkerRec& m : Markers) {
        const CompassMarkerDrawRec s = DailyCompassMarkerShape(m, width, W);
        c.Brush = TBrush{Qt::black, TBrushStyle::Solid};
        DrawChartLine(c, s.Line);
        c.Brush.Style = TBrushStyle::Clear;
        c.Font.Color = s.Name.Colour;
        c.TextOut(s.Name.X, s.Name.Y, s.Name.Text);
        c.TextOut(s.Bearing.X, s.Bearing.Y, s.Bearing.Text);
    }
    const DailyMarksRec marks = DailyBodyMarks(Track, ShowSun, ShowMoon);
    c.Brush = TBrush{QColor(255, 255, 128), TBrushStyle::Solid};
    c.Pen = TPen{QColor(255, 255, 32)};
    for (const QRect& r : marks.Sun) c.Ellipse(r.left(), r.top(), r.right(), r.bottom());
    // The phase picture is fetched only when the Moon has a mark to draw. If it is null, the Moon
    // is left out and the rest of the diagram still stands.
    if (!marks.Moon.empty()) {
        DetermineMoonPhase();
        QImage phase = imgPhase->Picture();
        if (!phase.isNull()) {
            phase = phase.convertToFormat(QImage::Format_RGB32);
            TCanvas from(&phase);
            for (const QRect& r : marks.Moon) c.CopyRect(r.left(), r.top(), r.right(), r.bottom(), from, 0, 0,
                                                         phase.width(), phase.height());
        }
    }
    c.CopyMode = TCopyMode::SrcCopy;
    c.Pen = TPen{};
    c.Brush = TBrush{};
}

// Works from the stored ShownDay and Track, so the table belongs to the same day as the diagram.
// The font is set before DailyTableLayout because the right-aligned columns depend on measured
// text widths.
void TDailyView::DisplayNumericData() {
    const int W = Image3->Width(), H = Image3->Height();
    Image3->NewBitmap(W, H);
    TCanvas& c = Image3->Canvas();
    c.Font = ArialFont(9, false, QColor(0, 255, 255));
    const QChar point = Services().Locale().decimalPoint().at(0);
    const auto rows = DailyTableRows(ShownDay, Track, point);
    const DailyTableLayoutRec l = DailyTableLayout(W, rows, [&c](const QString& s) { return c.TextWidth(s); });
    for (const ChartRect& r : l.Stripes) DrawChartRect(c, r);
    c.Brush.Style = TBrushStyle::Clear;
    for (const ChartText& t : l.Texts) {
        c.Font.Color = t.Colour;
        c.TextOut(t.X, t.Y, t.Text);
    }
    c.Brush = TBrush{};
}

// The picture is chosen by the old value of ShowMoon, so it has to be set before the flip. Only
// the diagram is redrawn; the table lists both bodies whatever the buttons say.
void TDailyView::icoMoonClick() {
    icoMoon->SetPicture(ShowMoon ? icoMoonOff->Picture() : icoMoonOn->Picture());
    ShowMoon = !ShowMoon;
    DisplayDiagram();
}

// Works as icoMoonClick does, for the Sun's marks.
void TDailyView::icoSunClick() {
    icoSun->SetPicture(ShowSun ? icoSunOff->Picture() : icoSunOn->Picture());
    ShowSun = !ShowSun;
    DisplayDiagram();
}

void TDailyView::icoPrinterClick() {
    QPrinter& printer = ProgramPrinter();
    if (!Services().PrintDialog(printer)) return;
    // The page shows what the window shows.
    DailyPageInput in;
    in.Day = ShownDay;
    in.Track = Track;
    in.ShowSun = ShowSun;
    in.ShowMoon = ShowMoon;
    in.SunPicture = imgPrinterSun->Picture();
    in.DecimalPoint = Services().Locale().decimalPoint().at(0);
    // A missing phase picture stops the command (the error report of the
    // click) before anything is printed; a damaged one prints as nothing.
    try {
        in.PhasePicture = LoadPictureFile(AppDir + QLatin1Char('/') + DailyPrintPhaseFile(ShownLunation));
    } catch (const EPictureFormatError&) {
        in.PhasePicture = QImage();
    }
    PrintDailyViewOn(printer, in);
}
