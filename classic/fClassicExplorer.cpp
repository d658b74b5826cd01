/*
 * Adapts the inherited explorer window by wrapping its mouse handlers and overriding the methods
 * that supply its features. A right-button release either moves the pan sliders or leaves its
 * point in releasePoint_, which GetDistanceMeasurement takes, adds to Chain and turns into the
 * readout. FeatureSetListItems fills SetList, and the searches and labels that follow look through
 * the sets named there. The file readers share the cache sets_ and finish by reporting the damage
 * it met. Printing bypasses the menus: the dialog, then one picture, then one page.
 */
#include "fClassicExplorer.h"

#include "Pictures.h"
#include "Services.h"
#include "fConfigData.h"
#include "fFeatureGrids.h"
#include "fGlobals.h"
#include "fPrint.h"
#include "fWindowOpeners.h"

#include <QPrinter>
#include <QSignalBlocker>

#include <algorithm>

namespace {

const QString kCentreHint = QStringLiteral("Right click on a lunar feature to centre it on the map");
const QString kMeasureHint = QStringLiteral("Right click on two lunar features to measure the distance between them");

// The readouts take a single character, so only the first one of the locale's string is used, and
// a full stop where that string is empty.
QChar DecimalPointOfLocale() {
    const QString d = Services().Locale().decimalPoint();
    return d.isEmpty() ? QLatin1Char('.') : d.front();
}

}  // namespace

void PrintClassicMapPage(TCanvas& Canvas, const QImage& Map) {
    const int side = Canvas.Width();
    // Without a picture the square stays blank, but the footer is still printed.
    if (!Map.isNull()) Canvas.StretchDraw(QRect(0, 0, side, side), Map);
    PrintFooter(Canvas);
}

// The base is built first and takes over the argument by move, so the folder for sets_ is read
// from the member Context and no longer from the parameter.
TClassicExplorer::TClassicExplorer(ExplorerContext context)
    : TLunarExplorer(std::move(context)), sets_(Context.AppFolder.isEmpty() ? AppDir : Context.AppFolder) {
    const auto icon = [this](const char* name, const QString& hint) {
        auto* i = new TImage(this);
        i->setObjectName(QString::fromLatin1(name));
        i->resize(32, 32);
        i->SetCenter(true);
        i->SetCursor(crHandPoint);
        i->SetHint(hint);
        return i;
    };
    icoRightBtn = icon("icoRightBtn", kCentreHint);
    icoLibDiagram = icon("icoLibDiagram", QStringLiteral("Call Up Lunar Libration screen"));
    // These two only hold pictures for icoRightBtn: they stay hidden and get no click handler.
    icoCentre = icon("icoCentre", QString());
    icoMeasure = icon("icoMeasure", QString());
    icoCentre->SetVisible(false);
    icoMeasure->SetVisible(false);
    icoRightBtn->OnClick = [this] { icoRightBtnClick(); };
    icoLibDiagram->OnClick = [this] { icoLibDiagramClick(); };

    // Right clicks on the globe centre or measure; the other releases go on
    // as in the main program's explorer.
    TMouseEvent globeUp = GLSceneViewer1->OnMouseUp;
    // The lambda keeps a copy of the earlier handler, which the assignment would otherwise lose. A
    // centring click returns before reaching it, so that click neither measures nor alters the
    // chain.
    GLSceneViewer1->OnMouseUp = [this, globeUp](TMouseButton b, TShiftState s, int x, int y) {
        if (b == mbRight && RightClickCentres) {
            CentreOnRightClick(x, y);
            return;
        }
        releasePoint_.reset();
        // Adding 0.5 asks for the middle of the pixel. The point must be stored before the next
        // call, because GetDistanceMeasurement reads it from here; off the Moon it stays empty.
        if (const auto p = Scene.PointAt(x + 0.5, y + 0.5)) releasePoint_ = QPointF(p->longitude, p->latitude);
        if (globeUp) globeUp(b, s, x, y);
        else GetDistanceMeasurement(b);
    };
    // On the flat map the window takes the mouse: a release over the map
    // measures first, then goes on to whatever else the window does with it.
    TMouseEvent formUp = OnMouseUp;
    OnMouseUp = [this, formUp](TMouseButton b, TShiftState s, int x, int y) {
        // The window reports positions in its own coordinates, so the view's corner is subtracted:
        // a release exactly on that corner reaches MapMouseUp as (0, 0).
        const QRect view(Layout.ViewLeft, Layout.ViewTop, Layout.ViewSize, Layout.ViewSize);
        if (!Scene.SphericalProjection && view.contains(x, y)) MapMouseUp(b, x - view.left(), y - view.top());
        if (formUp) formUp(b, s, x, y);
    };
    // The classic edition's lists scroll by their bars only.
    OnMouseWheel = nullptr;
        // The centring step divides by the zoom of the knob's last release.
    TMouseEvent zoomUp = imgZoom->OnMouseUp;
    imgZoom->OnMouseUp = [this, zoomUp](TMouseButton b, TShiftState s, int x, int y) {
        if (zoomUp) zoomUp(b, s, x, y);
        // Read after the earlier handler, so that whatever it does to the knob's position is
        // counted. While the knob is still being dragged, centring keeps using the previous zoom.
        RightClickZoom = FlatZoomOf(Scene.ZoomSlider);
    };
}

void TClassicExplorer::FormCreate() {
    TLunarExplorer::FormCreate();
    const QString dir = Context.AppFolder.isEmpty() ? AppDir : Context.AppFolder;
    LoadSkinPicture(icoCentre, dir + QStringLiteral("/icons/RightClickCentre.bmp"), TPictureRole::Icon);
    LoadSkinPicture(icoMeasure, dir + QStringLiteral("/icons/RightClickMeasure.bmp"), TPictureRole::Icon);
    LoadSkinPicture(icoLibDiagram, dir + QStringLiteral("/icons/LibDiagram.bmp"), TPictureRole::Icon);
    // Must follow the loading above, since it copies a holder's picture to the visible icon;
    // called earlier, it would copy an empty one.
    ShowRightClickMode();
    UpdateIcons();
}

void TClassicExplorer::FormShow() {
    TLunarExplorer::FormShow();
    // The mode follows the projection the window opens with; a new chain.
    RightClickCentres = Scene.SphericalProjection;
    Chain.Reset();
    ShowRightClickMode();
}

void TClassicExplorer::UpdateIcons() {
    TLunarExplorer::UpdateIcons();
    // The right-click mode and the libration diagram stand where the main
    // program has its standard-view and menu icons; the map prints directly.
    icoRightBtn->move(Layout.LeftIcons[4], 10);
    icoLibDiagram->move(Layout.LeftIcons[5], 10);
    icoRightBtn->SetVisible(true);
    // The icon is shown only while the diagram can be opened, so a program without that window
    // offers no dead icon.
    icoLibDiagram->SetVisible(CanOpenWindow(TWindowKind::LibrationDiagram));
    icoMenu->SetVisible(false);
    icoStdView->SetVisible(false);
    icoPrint->SetVisible(true);
    ComboBox1->SetVisible(false);  // the print scale belongs to the print menu
    for (TImage* i : {icoRightBtn, icoLibDiagram}) i->raise();
}

// Call this after every change of RightClickCentres: the picture and hint are copied here and do
// not follow the flag by themselves.
void TClassicExplorer::ShowRightClickMode() {
    icoRightBtn->SetPicture((RightClickCentres ? icoCentre : icoMeasure)->Picture());
    icoRightBtn->SetHint(RightClickCentres ? kCentreHint : kMeasureHint);
}

void TClassicExplorer::icoRightBtnClick() {
    THourglass wait;
    if (!Scene.SphericalProjection) return;  // the flat map always measures
    // The measuring chain goes on from its last point after a spell of
    // centring.
    RightClickCentres = !RightClickCentres;
    ShowRightClickMode();
}

void TClassicExplorer::icoLibDiagramClick() {
    WindowOpenArgs a;
    a.Caller = Name();
    a.From = this;
    OpenWindow(TWindowKind::LibrationDiagram, a);
}

// The inherited method switches the projection first, and the mode is then taken from the result:
// centring on the globe, measuring on the flat map. A measuring mode chosen on the globe is
// therefore not restored after a visit to the flat map, but the chain's points are kept.
void TClassicExplorer::icoProjectionClick() {
    TLunarExplorer::icoProjectionClick();
    RightClickCentres = Scene.SphericalProjection;
    ShowRightClickMode();
}

// Both steps are added to the present slider positions before the single redraw. At zoom 0 a click
// 60 pixels right of the centre moves the left-right slider 60 steps.
void TClassicExplorer::CentreOnRightClick(int x, int y) {
    THourglass wait;
    const int V = Layout.ViewSize;
    Scene.SetLeftRightPosition(Scene.LeftRightSlider.Position + CentreStepAcross(x, V, RightClickZoom));
    Scene.SetUpDownPosition(Scene.UpDownSlider.Position + CentreStepDown(y, V, RightClickZoom));
    UpdateDisplay();
}

void TClassicExplorer::MapMouseUp(TMouseButton button, int x, int y) {
    if (button == mbRight && RightClickCentres && Scene.SphericalProjection) {
        CentreOnRightClick(x, y);
        return;
    }
    releasePoint_.reset();
    if (const auto p = Scene.PointAt(x + 0.5, y + 0.5)) releasePoint_ = QPointF(p->longitude, p->latitude);
    GetDistanceMeasurement(button);
    // On the flat map a right click, having measured, identifies the
    // feature under it as a left click does.
    if (button == mbRight && !Scene.SphericalProjection) {
        THourglass wait;
        // The pointer is moved to the release first, because the identification works from the
        // pointer's position and not from x and y.
        PointerMovedTo(x, y);
        IdentifySelectedFeature();
    }
}

void TClassicExplorer::GetDistanceMeasurement(TMouseButton button) {
    // The point is taken and cleared at once, so it serves one call only; a later call without a
    // new release cannot add it a second time.
    const std::optional<QPointF> point = releasePoint_;
    releasePoint_.reset();
    Distance.Visible = button == mbRight;
    if (button == mbRight) {
        // True also when this click had no point but both ends were already held; the last
        // distance is then shown again.
        const bool measured = Chain.Add(point);
        const QChar dp = DecimalPointOfLocale();
        const auto ns = [dp](const std::optional<QPointF>& p) { return p ? ReadoutText(p->y(), true, dp) : QString(); };
        const auto ew = [dp](const std::optional<QPointF>& p) { return p ? ReadoutText(p->x(), false, dp) : QString(); };
        Distance.FromNS = ns(Chain.From);
        Distance.FromEW = ew(Chain.From);
        Distance.ToNS = ns(Chain.To);
        Distance.ToEW = ew(Chain.To);
        // The numeric fields keep their old values when an end is missing. That does no harm to
        // the distance, which is worked out only when both ends are held and so both pairs were
        // just set.
        if (Chain.From) {
            Distance.FromLatitude = Chain.From->y();
            Distance.FromLongitude = Chain.From->x();
        }
        if (Chain.To) {
            Distance.ToLatitude = Chain.To->y();
            Distance.ToLongitude = Chain.To->x();
        }
        Distance.Distance = measured ? DistanceText(GreatCircleKm(Distance.FromLatitude, Distance.FromLongitude,
                                                                  Distance.ToLatitude, Distance.ToLongitude),
                                                    dp)
                                     : QString();
    }
    ShowDistanceLabels();
}

QImage TClassicExplorer::PrintPicture() const {
    if (Scene.SphericalProjection)
        return Scene.RenderGlobeAt(1024, ConfigData.PrintBlackBackground ? QColor(Qt::black) : QColor(Qt::white));
    return Scene.FlatViewAtMapResolution();
}

void TClassicExplorer::icoPrintClick() {
    // Cancelling leaves before any picture is drawn.
    if (!Services().PrintDialog(ProgramPrinter())) return;
    THourglass wait;
    const QImage map = PrintPicture();
    // The lambda refers to the local picture, so the page has to be drawn before this method
    // returns.
    PrintPageOn(ProgramPrinter(), QPageLayout::Portrait, [&map](TCanvas& c) { PrintClassicMapPage(c, map); });
}

// ---- the features from the data files ----------------------------------------------

QStringList TClassicExplorer::FeatureSetListItems(const QStringList& types) {
    // Kept as a member because order matters later: the searches use these names, and a set's
    // position in the list selects its label row.
    SetList = ExplorerSetList(types);
    // The sets' items as the main program words a type's, without atlas
    // charts.
    QStringList items = FeatureSetItems(SearchedSets(SetList));
    items.removeAll(kNoChartItem);
    return items;
}

std::vector<QStringList> TClassicExplorer::ListRows(const std::vector<SetFeatureRec>& features) const {
    const QString dp = Services().Locale().decimalPoint();
    std::vector<QStringList> rows;
    rows.reserve(features.size());
    for (const SetFeatureRec& f : features) rows.push_back(ExplorerListRow(f, dp));
    return rows;
}

// Replaces the contents of rows, whereas ReadLabels appends to its list.
void TClassicExplorer::ReadTerminatorRows(const MoonDataRec& moon, std::vector<QStringList>& rows) {
    const TerminatorBandRec band = TerminatorBand(moon, false);
    rows = ListRows(TerminatorFeatures(sets_, SearchedSets(SetList), band.T, band.L));
    ReportDamagedSets();
}

void TClassicExplorer::ReadSetRows(const QString& item, std::vector<QStringList>& rows) {
    // This item stands for no data file, so rows is left as the caller passed it.
    if (item == kFeatureIdentifiedItem) return;
    QString set;
    // The item's wording is turned back into the set's name: "Lunar 100 Features" gives "Lunar
    // 100". The full name finds the file, while the records carry it cut to kFeatureSetNameChars.
    StripFeaturesSuffix(item, set);
    std::vector<SetFeatureRec> features;
    for (const FeatureFileRec& r : sets_.Load(set).Contents.Records) features.push_back({r, set.left(kFeatureSetNameChars)});
    rows = ListRows(features);
    ReportDamagedSets();
}

std::optional<FeatureRec> TClassicExplorer::ReadFeatureAt(double latitude, double longitude) {
    const std::optional<SetFeatureRec> f = FeatureAtPoint(sets_, SearchedSets(SetList), latitude, longitude);
    // Reported before the test for a hit, so damage is told even when nothing was found at the
    // point.
    ReportDamagedSets();
    if (!f) return std::nullopt;
    return IdentifiedFeatureOf(*f);
}

std::optional<FeatureMarkRec> TClassicExplorer::ReadFeatureMark(const QString& type, const QString& name) {
    const std::vector<FeatureFileRec> named = FeaturesNamed(sets_, type, name);
    ReportDamagedSets();
    // Names may repeat within a set: the first record that yields a mark wins, and those that
    // yield none are passed over.
    for (const FeatureFileRec& r : named)
        if (auto mark = FeatureMarkOf({r, type.left(kFeatureSetNameChars)})) return mark;
    return std::nullopt;
}

void TClassicExplorer::ReadLabels(const LabelQueryRec& q, std::vector<FeatureLabelRec>& labels) {
    LabelViewRec view;
    view.L = q.Moon.TopoLibrationLong;
    view.B = q.Moon.TopoLibrationLat;
    view.NearSide = q.NearSide;
    view.ViewWidth = q.ViewWidth;
    view.FocalLength = q.FocalLength;
    // The configured threshold can raise the minimum label size but not take it below
    // kMinLabelPixels.
    view.PixelThreshold = std::max(q.Settings.PixelThreshold, kMinLabelPixels);
    // Set k of the list takes the label flag and colour of row k - 1; the
    // classic edition has rows for its first sets only and no terminator row.
    const auto shown = [&q](int flag) { return flag >= 0 && flag < kClassicLabelRows && q.Settings.Show[std::size_t(flag)]; };
    for (const SetFeatureRec& f : LabelledFeatures(sets_, SetList, shown, view)) {
        // This is the position in SetList, one more than the label row: with Craters at position
        // 1, its flag is row 0.
        const int index = int(SetList.indexOf(f.SetName));
        const std::optional<FeatureMarkRec> m = FeatureMarkOf(f);
        const std::optional<QColor> colour = LabelColourOf(q.Settings, index);
        if (!m || !colour) continue;
        FeatureLabelRec l;
        l.Name = m->Name.left(40);
        l.Latitude = m->Latitude;
        l.Longitude = m->Longitude;
        l.Diameter = m->Diameter;
        l.ColourIndex = index;
        l.Colour = *colour;
        labels.push_back(l);
    }
    ReportDamagedSets();
}

void TClassicExplorer::FeatureRowMenu(TMouseButton button, const QPoint&, int row) {
    if (button != mbRight || row < 0) return;
    // The type is needed as well as the name, because a "Lunar 100" entry loses its number: "014
    // Plato" is searched as "Plato".
    const QString name = PhotoArchiveFeatureName(StringGrid1.Cell(fcType, row), StringGrid1.Cell(fcName, row));
    OpenWebAddress(PhotoArchiveNameSearch(name));
}

PanelLayoutRec TClassicExplorer::PanelLayout() const {
    PanelLayoutRec l = TLunarExplorer::PanelLayout();
    l.LatitudeDegreesRight = true;
    return l;
}

void TClassicExplorer::LiveTerminatorUpdate(const MoonDataRec& moon) {
    // Item 0 is the terminator item. With another list chosen, or the window hidden, the tick must
    // not read files or overwrite the rows.
    if (!isVisible() || cmbDataSet->ItemIndex() != 0) return;
    std::vector<QStringList> rows;
    ReadTerminatorRows(moon, rows);
    FillGrid(rows);
    // Keeps the bar's signals from setting off its handlers while limit and position change; the
    // list is drawn once, at the end.
    const QSignalBlocker quiet(ScrollBar1);
    // With 61 grid rows and a page of 20 the limit is 40, so a position of 45 comes back to 40; a
    // list shorter than a page gives 0.
    const int max = std::max(StringGrid1.RowCount() - Layout.ListPageRows - 1, 0);
    ScrollBar1->SetMax(max);
    ScrollBar1->SetPosition(std::min(ScrollBar1->Position(), max));
    DisplayDataBitmap();
}

void TClassicExplorer::ReportDamagedSets() {
    // Taking the problems out of the cache, and not just looking at them, keeps the repeated ticks
    // from showing the same box again.
    const QStringList problems = sets_.TakeProblems();
    if (!problems.isEmpty()) ReportFeatureFileProblems(problems);
}
