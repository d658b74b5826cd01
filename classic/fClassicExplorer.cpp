#include "fClassicExplorer.h"

#include "Pictures.h"
#include "Services.h"
#include "fConfigData.h"
#include "fGlobals.h"
#include "fPrint.h"
#include "fWindowOpeners.h"

#include <QPrinter>

namespace {

const QString kCentreHint = QStringLiteral("Right click on a lunar feature to centre it on the map");
const QString kMeasureHint = QStringLiteral("Right click on two lunar features to measure the distance between them");

QChar DecimalPointOfLocale() {
    const QString d = Services().Locale().decimalPoint();
    return d.isEmpty() ? QLatin1Char('.') : d.front();
}

}  // namespace

void PrintClassicMapPage(TCanvas& Canvas, const QImage& Map) {
    const int side = Canvas.Width();
    if (!Map.isNull()) Canvas.StretchDraw(QRect(0, 0, side, side), Map);
    PrintFooter(Canvas);
}

TClassicExplorer::TClassicExplorer(ExplorerContext context) : TLunarExplorer(std::move(context)) {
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
    icoCentre = icon("icoCentre", QString());
    icoMeasure = icon("icoMeasure", QString());
    icoCentre->SetVisible(false);
    icoMeasure->SetVisible(false);
    icoRightBtn->OnClick = [this] { icoRightBtnClick(); };
    icoLibDiagram->OnClick = [this] { icoLibDiagramClick(); };

    // Right clicks on the globe centre or measure; the other releases go on
    // as in the main program's explorer.
    TMouseEvent globeUp = GLSceneViewer1->OnMouseUp;
    GLSceneViewer1->OnMouseUp = [this, globeUp](TMouseButton b, TShiftState s, int x, int y) {
        if (b == mbRight && RightClickCentres) {
            CentreOnRightClick(x, y);
            return;
        }
        releasePoint_.reset();
        if (const auto p = Scene.PointAt(x + 0.5, y + 0.5)) releasePoint_ = QPointF(p->longitude, p->latitude);
        if (globeUp) globeUp(b, s, x, y);
        else GetDistanceMeasurement(b);
    };
    // On the flat map the window takes the mouse: a release over the map
    // measures first, then goes on to whatever else the window does with it.
    TMouseEvent formUp = OnMouseUp;
    OnMouseUp = [this, formUp](TMouseButton b, TShiftState s, int x, int y) {
        const QRect view(Layout.ViewLeft, Layout.ViewTop, Layout.ViewSize, Layout.ViewSize);
        if (!Scene.SphericalProjection && view.contains(x, y)) MapMouseUp(b, x - view.left(), y - view.top());
        if (formUp) formUp(b, s, x, y);
    };
    // The centring step divides by the zoom of the knob's last release.
    TMouseEvent zoomUp = imgZoom->OnMouseUp;
    imgZoom->OnMouseUp = [this, zoomUp](TMouseButton b, TShiftState s, int x, int y) {
        if (zoomUp) zoomUp(b, s, x, y);
        RightClickZoom = FlatZoomOf(Scene.ZoomSlider);
    };
}

void TClassicExplorer::FormCreate() {
    TLunarExplorer::FormCreate();
    const QString dir = Context.AppFolder.isEmpty() ? AppDir : Context.AppFolder;
    LoadSkinPicture(icoCentre, dir + QStringLiteral("/icons/RightClickCentre.bmp"), TPictureRole::Icon);
    LoadSkinPicture(icoMeasure, dir + QStringLiteral("/icons/RightClickMeasure.bmp"), TPictureRole::Icon);
    LoadSkinPicture(icoLibDiagram, dir + QStringLiteral("/icons/LibDiagram.bmp"), TPictureRole::Icon);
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
    icoLibDiagram->SetVisible(CanOpenWindow(TWindowKind::LibrationDiagram));
    icoMenu->SetVisible(false);
    icoStdView->SetVisible(false);
    icoPrint->SetVisible(true);
    ComboBox1->SetVisible(false);  // the print scale belongs to the print menu
    for (TImage* i : {icoRightBtn, icoLibDiagram}) i->raise();
}

void TClassicExplorer::ShowRightClickMode() {
    icoRightBtn->SetPicture((RightClickCentres ? icoCentre : icoMeasure)->Picture());
    icoRightBtn->SetHint(RightClickCentres ? kCentreHint : kMeasureHint);
}

void TClassicExplorer::icoRightBtnClick() {
    THourglass wait;
    if (!Scene.SphericalProjection) return;  // the flat map always measures
    RightClickCentres = !RightClickCentres;
    Chain.Reset();
    ShowRightClickMode();
}

void TClassicExplorer::icoLibDiagramClick() {
    WindowOpenArgs a;
    a.Caller = Name();
    a.From = this;
    OpenWindow(TWindowKind::LibrationDiagram, a);
}

void TClassicExplorer::icoProjectionClick() {
    TLunarExplorer::icoProjectionClick();
    if (RightClickCentres != Scene.SphericalProjection) Chain.Reset();
    RightClickCentres = Scene.SphericalProjection;
    ShowRightClickMode();
}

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
}

void TClassicExplorer::GetDistanceMeasurement(TMouseButton button) {
    const std::optional<QPointF> point = releasePoint_;
    releasePoint_.reset();
    Distance.Visible = button == mbRight;
    if (button == mbRight) {
        const bool measured = Chain.Add(point);
        const QChar dp = DecimalPointOfLocale();
        const auto ns = [dp](const std::optional<QPointF>& p) { return p ? ReadoutText(p->y(), true, dp) : QString(); };
        const auto ew = [dp](const std::optional<QPointF>& p) { return p ? ReadoutText(p->x(), false, dp) : QString(); };
        Distance.FromNS = ns(Chain.From);
        Distance.FromEW = ew(Chain.From);
        Distance.ToNS = ns(Chain.To);
        Distance.ToEW = ew(Chain.To);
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
    if (!Services().PrintDialog(ProgramPrinter())) return;
    THourglass wait;
    const QImage map = PrintPicture();
    PrintPageOn(ProgramPrinter(), QPageLayout::Portrait, [&map](TCanvas& c) { PrintClassicMapPage(c, map); });
}
