/*
 * Works out the Moon's figures for each day of a month, computes where everything goes, and paints
 * the result as a calendar. Activating the window starts the whole chain: DrawMoonPhases turns the
 * small Moon picture if needed, DrawMonthlyPhases gathers the days' figures, asks
 * MonthlyPhasesLayout for positions and paints by them, and CopyToWindow shows the result. The
 * layout gets text sizes and percentages through callbacks, so it needs no canvas. The zone,
 * selected date, hemisphere and first weekday come from the shared Observer and ConfigData, read
 * again at each drawing.
 */
#include "fMonthlyPhases.h"

#include "Services.h"
#include "fConfigData.h"
#include "fGlobals.h"
#include "fMoonCalcs.h"
#include "fObserver.h"
#include "fPrint.h"
#include "fSkinParts.h"

#include <QTransform>

// ---- the model ----------------------------------------------------------------------

MonthlyPhaseDayRec MonthlyPhaseDay(int day, int month, int year, int summerMinutes) {
    MonthlyPhaseDayRec r;
    r.Date.Day = static_cast<std::uint16_t>(day);
    r.Date.Month = static_cast<std::uint16_t>(month);
    r.Date.Year = static_cast<std::uint16_t>(year);
    r.Date.Hour = 12;
    r.Date.JD = JulianDayFromDate(r.Date);
    // Positive minutes mean local time is ahead of UT, so they are subtracted, as a fraction of a
    // day's 1440 minutes. With zone 0 and 60 minutes of summer time, local noon becomes 11:00 UT.
    r.UtJD = r.Date.JD - (Observer.TZMinutes + summerMinutes) / 1440.0;
    MoonDataRec moon;
    SunDataRec sun;
    CalculateMoonData(moon, sun, r.UtJD);
    r.Illumination = moon.Illumination;
    // The day's own picture: no shift of the main window's shown time.
    r.LunationPercent = PhaseSymbolPercent(r.Date, 0.0);
    return r;
}

MonthlyPhasesLayoutRec MonthlyPhasesLayout(int width, int height, const QString& monthName, int year,
                                           const std::array<QString, 42>& cells,
                                           const std::array<QString, 7>& weekdayNames, int firstWeekday, bool north,
                                           const std::function<double(int day)>& percentOfDay,
                                           const PhasesTextMeasure& measure) {
    MonthlyPhasesLayoutRec l;
    const int W = width, H = height;
    int gridTop = 32;
    l.Title = QStringLiteral("%1 %2").arg(monthName).arg(year).left(20);
    l.TitleAt = QPoint((W - measure.TitleWidth(l.Title)) / 2, (gridTop - measure.TitleHeight(l.Title)) / 2 + 1);

    // The fractional width is kept and each left edge rounded on its own, so rounding errors don't
    // add up. At width 466 it is 65.71: the seventh heading starts at 397 and ends at 463, three
    // pixels short of the picture's edge.
    const double hw = (W - 6) / 7.0;
    // The sample has a capital and a descender, so the height suits any weekday name; the 4 extra
    // pixels leave room above and below the text.
    const int hh = measure.HeadingHeight(QStringLiteral("Tg")) + 4;
    for (int i = 0; i < 7; ++i) {
        const int x = RoundPixel(i * hw + 3);
        // Wraps past Saturday: with firstWeekday 6 the headings take names 6, 0, 1 and so on.
        // firstWeekday must not be negative, or the index leaves the array.
        const QString name = weekdayNames[static_cast<std::size_t>((firstWeekday + i) % 7)].left(10);
        PhasesHeadingRec h;
        h.Box = {x, gridTop, x + RoundPixel(hw), gridTop + hh, QColor(255, 255, 176)};
        h.Text = {RoundPixel(x + (hw - measure.HeadingWidth(name)) / 2.0), gridTop + 2, name, Qt::black};
        l.Headings.push_back(h);
    }
    gridTop += hh;
    l.GridTop = gridTop;

    // Whole-pixel cells, unlike the headings; the remainder stays unused at the right and bottom.
    // For 466 x 419 with the grid at 46 this gives 65 x 61.
    const int cw = (W - 6) / 7, ch = (H - gridTop - 2) / 6;
    l.CellWidth = cw;
    l.CellHeight = ch;
    for (int n = 0; n < 42; ++n) {
        const QString& text = cells[static_cast<std::size_t>(n)];
        // Blank cells get no record, but n still counts them, so the days keep their column and
        // row. For March 2024 starting on Sunday, the first record has Cell 5.
        if (text.left(3) == QStringLiteral(" ") || text.trimmed().isEmpty()) continue;
        PhasesCellRec c;
        c.Cell = n;
        c.Day = text.trimmed().toInt();
        const int x0 = (n % 7) * cw, y0 = gridTop + (n / 7) * ch;
        // The right and bottom edges reach one pixel beyond the next cell's left and top, so
        // neighbouring frames overlap instead of leaving a gap. Cell 5 ends at 394 while cell 6
        // starts at 393.
        c.Frame = {x0 + 3, y0 + 1, x0 + cw + 4, y0 + ch + 2, QColor(80, 80, 80)};
        c.MoonAt = QPoint(x0 + 12, north ? y0 + 8 : y0 + 7);
        c.DayNumberAt = QPoint(x0 + 7, y0 + 4);
        const int xs = x0 + RoundPixel(cw / 2.0), ys = y0 + ch / 2;
        c.SymbolCentre = QPoint(xs + 4, ys + 2);
        const double P = percentOfDay ? percentOfDay(c.Day) : 0.0;
        // Exactly 50 already counts as past full: 50.0 gives xs + 3, 49.99 gives xs + 5. Without a
        // callback P is 0, which leans right.
        c.SecondCentre = QPoint(P >= 50.0 ? xs + 3 : xs + 5, ys + 2);
        l.Cells.push_back(c);
    }
    return l;
}

QImage MiniMoonPicture(const QImage& original, bool north) {
    if (north || original.isNull()) return original;
    // A half turn keeps the 50 x 49 size, so the cell offsets still fit; the pixel at (0, 0) moves
    // to (49, 48).
    return original.transformed(QTransform().rotate(180.0));
}

MonthlyPhasesLayoutRec DrawMonthlyPhases(TCanvas& c, int width, int height, int month, int year, const QImage& miniMoon,
                       const SummerTimeSource& summer) {
    const int W = width, H = height;
    const bool north = ConfigData.LatDir == QStringLiteral("North");
    // Background and frame (outside the part copied onto the window; it
    // shows in the saved file).
    c.Pen = TPen{Qt::black};
    c.Brush = TBrush{Qt::black, TBrushStyle::Solid};
    c.Rectangle(0, 0, W, H);
    // From here the rectangles must only outline; a solid brush would fill over the frame lines
    // already drawn.
    c.Brush.Style = TBrushStyle::Clear;
    c.Pen.Color = QColor(0, 0, 255);
    c.Rectangle(0, 0, W, H);
    c.Pen.Color = QColor(100, 100, 255);
    c.Rectangle(1, 1, W - 1, H - 1);
    c.Pen.Color = QColor(0, 0, 128);
    c.MoveTo(2, H - 2);
    c.LineTo(2, 2);
    c.LineTo(W - 2, 2);
    c.Pen.Color = QColor(172, 172, 255);
    c.LineTo(W - 2, H - 2);
    c.LineTo(2, H - 2);

    const QLocale locale = Services().Locale();
    std::array<QString, 7> weekdays;
    // Qt numbers the weekdays from Monday 1 to Sunday 7, while this array starts with Sunday, so
    // index 0 asks for day 7.
    for (int i = 0; i < 7; ++i) weekdays[static_cast<std::size_t>(i)] = locale.dayName(i == 0 ? 7 : i, QLocale::LongFormat);
    // The same DayOrder must go to the layout below, otherwise the days would stand under the
    // wrong weekday names.
    const MonthCalendarRec calendar = MonthCalendarFor(month, year, ConfigData.DayOrder);

    // The days' numbers, each at its own noon.
    std::array<MonthlyPhaseDayRec, 32> days{};
    const int count = DaysInMonth(static_cast<std::uint16_t>(month), static_cast<std::uint16_t>(year));
    for (int d = 1; d <= count; ++d) {
        // Summer time can change within the month, so it is looked up for each day's noon. Without
        // a source, the observer's current DSTMinutes serves for all days.
        DateTimeRec noon{};
        noon.Day = static_cast<std::uint16_t>(d);
        noon.Month = static_cast<std::uint16_t>(month);
        noon.Year = static_cast<std::uint16_t>(year);
        noon.Hour = 12;
        noon.JD = JulianDayFromDate(noon);
        days[static_cast<std::size_t>(d)] = MonthlyPhaseDay(d, month, year, summer ? summer(noon) : Observer.DSTMinutes);
    }

    const auto font = [&c](int points, bool bold, const QColor& colour) {
        c.Font = TFont{};
        c.Font.Name = QStringLiteral("Arial");
        c.Font.Size = ScaledFontSize(points);
        c.Font.Bold = bold;
        c.Font.Color = colour;
    };
    // Measuring sets the canvas font as a side effect, so the font has to be set again before each
    // kind of text is drawn.
    PhasesTextMeasure measure;
    measure.TitleWidth = [&](const QString& s) { font(12, true, QColor(220, 220, 255)); return c.TextWidth(s); };
    measure.TitleHeight = [&](const QString& s) { font(12, true, QColor(220, 220, 255)); return c.TextHeight(s); };
    measure.HeadingWidth = [&](const QString& s) { font(8, false, Qt::black); return c.TextWidth(s); };
    measure.HeadingHeight = [&](const QString& s) { font(8, false, Qt::black); return c.TextHeight(s); };
    const MonthlyPhasesLayoutRec l = MonthlyPhasesLayout(
        W, H, locale.monthName(month, QLocale::LongFormat), year, calendar.Cells, weekdays, ConfigData.DayOrder, north,
        [&days](int d) { return d >= 1 && d <= 31 ? days[static_cast<std::size_t>(d)].LunationPercent : 0.0; },
        measure);

    font(12, true, QColor(220, 220, 255));
    c.Brush.Style = TBrushStyle::Clear;
    c.TextOut(l.TitleAt.x(), l.TitleAt.y(), l.Title);

    font(8, false, Qt::black);
    for (const PhasesHeadingRec& h : l.Headings) {
        c.Pen = TPen{QColor(172, 172, 255)};
        c.Brush = TBrush{h.Box.Colour, TBrushStyle::Solid};
        c.Rectangle(h.Box.Left, h.Box.Top, h.Box.Right, h.Box.Bottom);
        c.Brush.Style = TBrushStyle::Clear;
        c.TextOut(h.Text.X, h.Text.Y, h.Text.Text);
    }

    font(7, false, Qt::white);
    for (const PhasesCellRec& cell : l.Cells) {
        c.Pen = TPen{cell.Frame.Colour};
        c.Brush = TBrush{Qt::black, TBrushStyle::Solid};
        c.Rectangle(cell.Frame.Left, cell.Frame.Top, cell.Frame.Right, cell.Frame.Bottom);
        // The order matters: the frame's black fill comes first, then the Moon, the number and the
        // shading on top. With a null picture the shading falls on plain black.
        if (!miniMoon.isNull()) c.Draw(cell.MoonAt.x(), cell.MoonAt.y(), miniMoon);
        c.Brush.Style = TBrushStyle::Clear;
        c.TextOut(cell.DayNumberAt.x(), cell.DayNumberAt.y(), QString::number(cell.Day));
        c.Brush = TBrush{QColor(247, 247, 247), TBrushStyle::Solid};
        // The day number indexes the array directly, entry 0 being unused, so the calendar's texts
        // must stay within 1 to 31.
        const MonthlyPhaseDayRec& day = days[static_cast<std::size_t>(cell.Day)];
        DrawPhaseSymbol(c, cell.SymbolCentre.x(), cell.SymbolCentre.y(), kPhasesSymbolRadius, day.Date, 0,
                        day.Illumination, 0.0);
        DrawPhaseSymbol(c, cell.SecondCentre.x(), cell.SecondCentre.y(), kPhasesSymbolRadius, day.Date, 0,
                        day.Illumination, 0.0);
    }
    c.Pen = TPen{};
    c.Brush = TBrush{};
    return l;
}

// ---- the window ------------------------------------------------------------------------

TMonthlyPhases::TMonthlyPhases() : TSkinForm(QStringLiteral("MonthlyPhases"), 510, 511) {
    SetCaption(QStringLiteral("MonthlyPhases"));
    const auto image = [this](int x, int y, int w, int h) { return SkinPicture(this, x, y, w, h, crDefault); };
    imgTop = image(0, 0, 510, 72);
    imgBottom = image(0, 484, 510, 25);
    imgLeft = image(0, 72, 25, 413);
    imgRight = image(485, 72, 25, 413);
    imgPhases = image(35, 92, kPhasesPictureWidth, kPhasesPictureHeight);
    // The three hidden images only hold pictures: the finished calendar, the Moon as loaded, and
    // the Moon turned for the observer.
    imgPhases->SetVisible(false);
    imgOriginal = image(0, 0, 50, 49);
    imgOriginal->SetVisible(false);
    imgMiniMoon = image(0, 0, 50, 49);
    imgMiniMoon->SetVisible(false);
    lblTitle = SkinTitle(this, 152, 14, 205, 23);
    // The spot beside the save icon saves as its hint says.
    lblSave = SkinHotSpot(this, 10, 14, 23, 13, QStringLiteral("Save image to disk"), [this] { icoSaveClick(); });
    icoSave = SkinButton(this, 22, 10, 32, 32, QStringLiteral("Save Phase diagram as a JPG"), [this] { icoSaveClick(); });
    icoExit = SkinButton(this, 466, 10, 21, 21, QString(), [this] { Close(); });
}

void TMonthlyPhases::FormCreate() {
    LoadSkinFrame({imgTop, imgBottom, imgLeft, imgRight}, QStringLiteral("PFM"));
    LoadSkinPicture(icoSave, AppDir + QStringLiteral("/icons/PFMSave.bmp"), TPictureRole::Icon);
    LoadSkinPicture(icoExit, AppDir + QStringLiteral("/icons/PFMExit.bmp"), TPictureRole::Icon);
    LoadSkinPicture(imgOriginal, AppDir + QStringLiteral("/bitmaps/forms/MonthlyPhases/imgOriginal.png"),
                    TPictureRole::Icon);
}

void TMonthlyPhases::FormShow() {
    // Placed once, when shown (its stored place, else centred on the main
    // window); later activations leave it where the user put it.
    RestoreFormPosition(this);
    // A starting value only; DrawMoonPhases replaces it with the top of the cells, below the
    // headings.
    GridTop = 32;
}

void TMonthlyPhases::FormActivate() { DrawMoonPhases(); }

// Closing destroys the window, so no pointer to it may be used afterwards.
void TMonthlyPhases::FormClose(TCloseAction& action) { action = caFree; }

void TMonthlyPhases::DrawMoonPhases() {
    const bool north = ConfigData.LatDir == QStringLiteral("North");
    // Always made from the untouched original, so repeated activations never turn an already
    // turned picture back. It must come before the drawing, which uses it.
    imgMiniMoon->SetPicture(MiniMoonPicture(imgOriginal->Picture(), north));
    imgPhases->NewBitmap(kPhasesPictureWidth, kPhasesPictureHeight);
    const DateTimeRec& date = Observer.SelectedDate;
    const MonthlyPhasesLayoutRec l = DrawMonthlyPhases(imgPhases->Canvas(), kPhasesPictureWidth, kPhasesPictureHeight,
                                                       date.Month, date.Year, imgMiniMoon->Picture(),
                                                       ObserverDaySummerTime());
    GridTop = l.GridTop;
    CopyToWindow();
}

void TMonthlyPhases::CopyToWindow() {
    const QImage& picture = imgPhases->Picture();
    if (picture.isNull()) return;
    // The picture less its outer frame, one to one, between the frame pieces.
    const QRect part(QPoint(3, 3), QPoint(picture.width() - 3, picture.height() - 3));
    // QRect includes both corner points, so 461 x 414 pixels are copied from the 466 x 419
    // picture.
    Canvas().Draw(imgLeft->Width(), imgTop->Top() + imgTop->Height(), picture.copy(part));
    update();
}

// Takes the hidden picture rather than the window's contents, so the outer frame is saved too.
void TMonthlyPhases::icoSaveClick() { SavePictureAsJpeg(imgPhases->Picture(), QStringLiteral("MoonPhases.jpg")); }
