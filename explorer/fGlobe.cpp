/*
 * Runs the Lunar Explorer window: the Moon as a rendered globe or a flat map, with scroll and zoom
 * knobs, pointer readouts, labels, atlas charts, printing and a panel that lists features. Scene
 * holds the state of the view; a command changes it and then calls UpdateIcons and UpdateDisplay,
 * or AfterViewChange where the labels have to be chosen anew. StringGrid1 holds the listed
 * features with one empty row after them, and DisplayDataBitmap paints the part that the scroll
 * bars select. At creation the window's size comes first, then xxx for the layout and skin, then
 * the scene's view size. Callbacks in Context supply the main window's data and may be unset.
 */
#include "fGlobe.h"

#include "AlternateMaps.h"
#include "AtlasCharts.h"
#include "Database.h"
#include "Pictures.h"
#include "SettingsStore.h"
#include "fConfigData.h"
#include "fEdition.h"
#include "fGlobals.h"
#include "fListWindow.h"
#include "fRiseSet.h"
#include "fMainState.h"
#include "fObserver.h"
#include "fExplorerPrint.h"
#include "fFeatureEditing.h"
#include "fPrint.h"
#include "fWindowOpeners.h"

#include <QPrinter>
#include <QFontMetrics>
#include <QPalette>
#include <QSignalBlocker>

#include <cmath>
#include <utility>

namespace {

const QColor kYellow(255, 255, 0);
const QColor kPointValue(255, 255, 192);
const QColor kAqua(0, 255, 255);
const QColor kNavy(0, 0, 128);

const QString kOutOfResourcesCaption = QStringLiteral("Orbelline Pro: Out of Resources");

// The red part is in the lowest byte, then green, then blue: 0x00FFFF gives (255, 255, 0), which
// is yellow.
QColor ColourOf(ColourValue c) { return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff); }

// A picture for one of the icon holders; empty when it cannot be loaded.
QImage HolderPicture(const QString& path) {
    // Only an EOrbError turns into an empty picture; another exception passes through to the
    // caller.
    try {
        return LoadSharedPictureFile(path);
    } catch (const EOrbError&) {
        return QImage();
    }
}

// Copies the configuration as it is now. The scene works on this copy, so a later change of
// ConfigData reaches it only when FormShow copies again or where a single setting is taken over,
// as in FormActivate and ChangeToStandardView.
ExplorerSettingsRec SettingsFromConfig() {
    ExplorerSettingsRec s;
    s.UseOpenGL = ConfigData.UseOpenGL;
    s.Resolution = ConfigData.Resolution;
    // The classic edition has one default optics for both views, and no
    // ring-width setting (the main program's default width).
    s.LEOpticalSetup = ClassicEdition() ? ConfigData.OpticalSetup : ConfigData.LEOpticalSetup;
    // Only the exact text "South" counts as southern; an empty or different value means north.
    s.Southern = ConfigData.LatDir == QLatin1String("South");
    s.ShowParallacticAngle = ConfigData.ShowParallacticAngle;
    s.IdentifyColour = ColourOf(ConfigData.IdentifyColour);
    s.RingWidth = ClassicEdition() ? 2 : ConfigData.RingWidth;
    s.DpiScale = DpiScale;
    return s;
}

QChar DecimalPoint() {
    const QString d = Services().Locale().decimalPoint();
    // The locale gives a string; the readouts need one character, and a point stands in when the
    // string is empty.
    return d.isEmpty() ? QLatin1Char('.') : d.front();
}

}  // namespace

// The index is the position in ComboBox1, whose entries are 100%, 75%, 50% and 25%, so index 2
// gives 0.5. Index 0, and -1 for no choice, fall to the default of full width.
double MapPrintScale(int itemIndex) {
    switch (itemIndex) {
    case 1: return 0.75;
    case 2: return 0.5;
    case 3: return 0.25;
    default: return 1.0;
    }
}

// ---------------------------------------------------------------------------

TLunarExplorer::TLunarExplorer(ExplorerContext context)
    : TSkinForm(QStringLiteral("LunarExplorer"), 800, 600), Context(std::move(context)) {
    // The constructor makes the controls and connects their handlers. Their places come from xxx
    // and their pictures from LoadSkin, both run by FormCreate and again after a change of size.
    SetCaption(QStringLiteral("Lunar Explorer"));
    SetColor(Qt::black);
    auto image = [this](const char* name) {
        TImage* i = new TImage(this);
        i->setObjectName(QString::fromLatin1(name));
        return i;
    };
    auto label = [this](const char* name, const QString& caption, const TFont& font) {
        TLabel* l = new TLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->SetFont(font);
        l->SetCaption(caption);
        l->SetAutoSize(true);
        return l;
    };
    // The size is set here once, because xxx only moves the icons. Centring matters for pictures
    // that are not exactly 32 by 32.
    auto icon = [&](const char* name, const char* hint) {
        TImage* i = image(name);
        i->SetHint(QString::fromLatin1(hint));
        i->SetCursor(crHandPoint);
        i->SetCenter(true);
        i->resize(32, 32);
        return i;
    };
    imgTop = image("imgTop");
    imgBottom = image("imgBottom");
    imgLeft = image("imgLeft");
    imgRight = image("imgRight");
    imgVertical = image("imgVertical");
    imgHorizontal = image("imgHorizontal");
    lblTitle = new TLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    GLSceneViewer1 = image("GLSceneViewer1");
    Image1 = image("Image1");
    Image1->SetEnabled(false);  // on the flat map the window itself takes the mouse
    imgData = image("imgData");
    cmbDataSet = new TComboBox(this);
    cmbDataSet->setObjectName(QStringLiteral("cmbDataSet"));
    // The drop-down's list in the box's own colours (aqua on the system's
    // light list would not read).
    cmbDataSet->setStyleSheet(
        QStringLiteral("QComboBox { background: rgb(0,0,48); color: aqua; }"
                       " QComboBox QAbstractItemView { background: rgb(0,0,48); color: aqua;"
                       " selection-background-color: rgb(0,0,128); selection-color: white; }"));
    ScrollBar1 = new TScrollBar(this);
    ScrollBar2 = new TScrollBar(this, Qt::Horizontal);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    QPalette pp = Panel1->palette();
    pp.setColor(QPalette::Window, Qt::black);
    pp.setColor(QPalette::WindowText, kAqua);
    Panel1->setPalette(pp);
    auto radio = [this](const char* name, const char* caption) {
        TRadioButton* r = new TRadioButton(Panel1);
        r->setObjectName(QString::fromLatin1(name));
        r->SetCaption(QString::fromLatin1(caption));
        // Small round marks, so that the longest caption fits beside the
        // readouts in the 800-wide window.
        r->setStyleSheet(QStringLiteral("QRadioButton { color: rgb(0,255,255); spacing: 3px; }"
                                        "QRadioButton:disabled { color: rgb(0,110,120); }"
                                        "QRadioButton::indicator { width: 10px; height: 10px; }"));
        r->setFont(ArialFont(8, false, kAqua).ToQFont());
        return r;
    };
    // The seven buttons share Panel1 as their parent, which in Qt makes them exclude each other;
    // CheckViewButton relies on this and checks just one.
    rdoAllQuads = radio("rdoAllQuads", "All Quadrants");
    rdoNWQuad = radio("rdoNWQuad", "North West Quadrant");
    rdoNEQuad = radio("rdoNEQuad", "North East Quadrant");
    rdoSEQuad = radio("rdoSEQuad", "South East Quadrant");
    rdoSWQuad = radio("rdoSWQuad", "South West Quadrant");
    rdoNPole = radio("rdoNPole", "North Pole");
    rdoSPole = radio("rdoSPole", "South Pole");
    imgUpDown = image("imgUpDown");
    imgUpDown->SetHint(QStringLiteral("Move up/down to scroll map up/down"));
    imgLeftRight = image("imgLeftRight");
    imgLeftRight->SetHint(QStringLiteral("Move left/right to scroll map left/right"));
    imgZoom = image("imgZoom");
    imgZoom->SetHint(QStringLiteral("Move Left/Right to zoom map in/out"));
    for (TImage* k : {imgUpDown, imgLeftRight, imgZoom}) {
        k->resize(kKnobSize, kKnobSize);
        k->SetCursor(crHandPoint);
    }
    const TFont yellow = ArialFont(9, false, kYellow);
    const TFont value = ArialFont(8, false, kPointValue);
    Label6 = label("Label6", QStringLiteral("Lat.:"), yellow);
    Label7 = label("Label7", QStringLiteral("Long.:"), yellow);
    lblMoonLat = label("lblMoonLat", QString(), yellow);
    lblMoonLong = label("lblMoonLong", QString(), yellow);
    lblDistanceCalc = label("lblDistanceCalc", QStringLiteral("Distance Calc."), yellow);
    lblFrom = label("lblFrom", QStringLiteral("From:"), yellow);
    lblTo = label("lblTo", QStringLiteral("To:"), yellow);
    lblFromNS = label("lblFromNS", QString(), value);
    lblFromEW = label("lblFromEW", QString(), value);
    lblToNS = label("lblToNS", QString(), value);
    lblToEW = label("lblToEW", QString(), value);
    lblDistance = label("lblDistance", QString(), yellow);
    lblDate = new TLabel(this);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    lblDate->SetFont(ArialFont(12, true, kNavy));
    lblDate->SetAlignment(TAlignment::Center);
    ComboBox1 = new TComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // MapPrintScale works by position, so the order of these entries and its cases have to change
    // together.
    for (const char* k : {"100%", "75%", "50%", "25%"}) ComboBox1->AddItem(QString::fromLatin1(k));
    ComboBox1->SetItemIndex(0);
    ComboBox1->SetHint(QStringLiteral("Print scale: the size of the printed map, as a share of the page's width"));
    lblRuklChart = label("lblRuklChart", QString(), ArialFont(9, true, kAqua));
    lblRuklChart->SetVisible(false);
    pnlMapKey = new QWidget(this);
    pnlMapKey->setObjectName(QStringLiteral("pnlMapKey"));
    pnlMapKey->setVisible(false);
    imgMapKey = new TImage(pnlMapKey);
    imgMapKey->setObjectName(QStringLiteral("imgMapKey"));
    icoProjection = icon("icoProjection", "Toggle Spherical or Mercator Projection");
    icoOptics = icon("icoOptics", "Switch Between Different Optics");
    icoFace = icon("icoFace", "Display Near or Far Side of Moon");
    icoTerminator = icon("icoTerminator", "Display Phase On/Off");
    icoStdView = icon("icoStdView", "Return to Standard View");
    icoMenu = icon("icoMenu", "Display Menu of Other Functions");
    icoLibrationAnim = icon("icoLibrationAnim", "Animate Lunar Libration for Selected Month");
    icoLibrationStop = icon("icoLibrationStop", "Stop Lunar Libration Animation");
    icoGrid = icon("icoGrid", "Toggle Lat. and Long. grid on/off");
    icoPrint = icon("icoPrint", "Print current lunar view");
    icoResize = icon("icoResize", "Switch to 1024x768 View");
    icoLabels = icon("icoLabels", "Left-click to toggle labels on/off; Right-click to open Label Setup Screen");
    icoMinimise = icon("icoMinimise", "Minimise this window");
    icoExit = icon("icoExit", "Close this window");
    // The knobs above the bars they run along.
    for (TImage* k : {imgUpDown, imgLeftRight, imgZoom}) k->raise();
    // The scene gets its allocator here, before FormCreate and the showing of the window cause
    // maps to be loaded.
    Scene.Allocator = Context.Allocator;
    WireEvents();
    WireFeaturePanel();
}

TLunarExplorer::~TLunarExplorer() = default;

void TLunarExplorer::WireEvents() {
    BindTitle(this, *lblTitle);
    icoProjection->OnClick = [this] { icoProjectionClick(); };
    icoOptics->OnClick = [this] { icoOpticsClick(); };
    icoFace->OnClick = [this] { icoFaceClick(); };
    icoTerminator->OnClick = [this] { icoTerminatorClick(); };
    icoGrid->OnClick = [this] { icoGridClick(); };
    icoResize->OnClick = [this] { icoResizeClick(); };
    icoLibrationAnim->OnClick = [this] { icoLibrationAnimClick(); };
    icoLibrationStop->OnClick = [this] { icoLibrationStopClick(); };
    icoMinimise->OnClick = [this] { Minimise(); };
    icoMenu->OnClick = [this] { icoMenuClick(); };
    icoPrint->OnClick = [this] { icoPrintClick(); };
    icoLabels->OnMouseUp = [this](TMouseButton b, TShiftState, int, int) { icoLabelsMouseUp(b); };
    icoStdView->OnClick = [this] { icoStdViewClick(); };
    icoExit->OnClick = [this] { icoExitClick(); };
    Timer2.OnTimer = [this] { Timer2Timer(); };
    const struct { TRadioButton* button; ExplorerView view; } views[] = {
        {rdoAllQuads, ExplorerView::AllQuadrants}, {rdoNWQuad, ExplorerView::NorthWest},
        {rdoNEQuad, ExplorerView::NorthEast},      {rdoSEQuad, ExplorerView::SouthEast},
        {rdoSWQuad, ExplorerView::SouthWest},      {rdoNPole, ExplorerView::NorthPole},
        {rdoSPole, ExplorerView::SouthPole},
    };
    for (const auto& v : views) {
        // The view is copied for the handler, because the views table is a local that is gone when
        // a button is clicked.
        const ExplorerView view = v.view;
        v.button->OnClick = [this, view] { SelectView(view); };
    }
    for (TImage* k : {imgUpDown, imgLeftRight, imgZoom}) {
        // The knob is captured by value, so that the same three functions serve all knobs and can
        // tell which one is moving.
        k->OnMouseDown = [this, k](TMouseButton, TShiftState, int x, int y) { KnobDown(k, x, y); };
        k->OnMouseMove = [this, k](TShiftState, int x, int y) { KnobMove(k, x, y); };
        k->OnMouseUp = [this, k](TMouseButton, TShiftState, int, int) { KnobUp(k); };
    }
    GLSceneViewer1->OnMouseMove = [this](TShiftState, int x, int y) { PointerMovedTo(x, y); };
    GLSceneViewer1->OnMouseUp = [this](TMouseButton b, TShiftState, int x, int y) {
        // A release of any button reaches the distance calculation, which works on the position
        // last stored by PointerMovedTo and not on the x and y given here.
        GetDistanceMeasurement(b);
        if (b == mbRight) OpenEyepieceMenu(x, y);
    };
    // On the flat map the view is the window's own: its moves give the readout.
    OnMouseMove = [this](TShiftState, int x, int y) {
        // While the busy cursor is up the move is ignored, so that it is not replaced by the
        // pointer's own cursor.
        if (ScreenCursor() == crHourGlass) return;
        const QRect view(Layout.ViewLeft, Layout.ViewTop, Layout.ViewSize, Layout.ViewSize);
        if (!Scene.SphericalProjection && view.contains(x, y)) {
            // PointerMovedTo expects positions relative to the view, as the globe's viewer reports
            // them, so the view's corner is taken off.
            PointerMovedTo(x - view.left(), y - view.top());
        } else {
            SetCursor(crDefault);
        }
    };
    // On the flat map PointerMovedTo sets its cursor on the window, and a Qt child without a
    // cursor of its own shows its parent's. The skin pictures therefore set the default one
    // themselves.
    for (TImage* skin : {imgTop, imgBottom, imgLeft, imgRight, imgVertical, imgHorizontal})
        skin->OnMouseMove = [skin](TShiftState, int, int) { skin->SetCursor(crDefault); };
}

// ---------------------------------------------------------------------------
// Creation, layout, showing

void TLunarExplorer::FormCreate() {
    // No database named, none opened (the classic edition keeps its
    // features in data files).
    if (!Context.FeaturesDatabase.isEmpty())
        db_ = SharedFeaturesConnection(Context.FeaturesDatabase, Context.FeaturesDatabaseAccess);
    MeasuringDistance = false;
    SearchInProgress = false;
    MainActivatedMeanwhile = false;
    Scene.BaseFocalLength = 100;
    Scene.AppDir = Context.AppFolder;
    Scene.Settings = SettingsFromConfig();
    // The size has to be set before xxx, which chooses the layout by the window's width.
    if (ConfigData.LE1024) SetClientSize(1024, 768);
    xxx();
    // The view size is part of the layout that xxx has just worked out.
    Scene.SetViewSize(Layout.ViewSize);
    AlternateMapType = 0;
    Scene.NearSideShown = true;
    // The globe is shown only with UseOpenGL on; without it the window starts on the flat map.
    Scene.SphericalProjection = Scene.Settings.UseOpenGL;
    Scene.PhaseShading = true;
    Scene.PoleViewShown = false;
    ParallacticTilt = Scene.Settings.ShowParallacticAngle;
    // The icons take their pictures from the holders that LoadSkin filled during xxx.
    UpdateIcons();
}

// Lays out the controls for the present window width, loads the skin of that size, and resets the
// labels and the distance readout. It does not draw the Moon: after a change of size the caller
// must pass the new view size to the scene and redraw.
void TLunarExplorer::xxx() {
    Layout = ExplorerLayout(Width());
    SetColor(Qt::black);
    const ExplorerLayoutRec& l = Layout;
    imgTop->SetBounds(l.imgTop.left(), l.imgTop.top(), l.imgTop.width(), l.imgTop.height());
    imgBottom->SetBounds(l.imgBottom.left(), l.imgBottom.top(), l.imgBottom.width(), l.imgBottom.height());
    imgLeft->SetBounds(l.imgLeft.left(), l.imgLeft.top(), l.imgLeft.width(), l.imgLeft.height());
    imgRight->SetBounds(l.imgRight.left(), l.imgRight.top(), l.imgRight.width(), l.imgRight.height());
    imgVertical->SetBounds(l.imgVertical.left(), l.imgVertical.top(), l.imgVertical.width(), l.imgVertical.height());
    imgHorizontal->SetBounds(l.imgHorizontal.left(), l.imgHorizontal.top(), l.imgHorizontal.width(),
                             l.imgHorizontal.height());
    lblTitle->SetBounds(l.lblTitle.left(), l.lblTitle.top(), l.lblTitle.width(), l.lblTitle.height());
    GLSceneViewer1->SetBounds(l.ViewLeft, l.ViewTop, l.ViewSize, l.ViewSize);
    Image1->SetBounds(l.ViewLeft, l.ViewTop, l.ViewSize, l.ViewSize);
    imgData->SetBounds(l.imgData.left(), l.imgData.top(), l.imgData.width(), l.imgData.height());
    // A black picture stands in the panel until DisplayDataBitmap paints the list.
    QImage panel(l.imgData.width(), l.imgData.height(), QImage::Format_RGB32);
    panel.fill(Qt::black);
    imgData->SetPicture(panel);
    cmbDataSet->SetBounds(l.cmbDataSet.left(), l.cmbDataSet.top(), l.cmbDataSet.width(), l.cmbDataSet.height());
    // The vertical bar overlaps the picture's last column by one pixel and ends 17 pixels early,
    // leaving the corner free; the horizontal bar covers the picture's lowest 17 pixels.
    ScrollBar1->SetBounds(l.imgData.left() + l.imgData.width() - 1, l.imgData.top(), 17, l.imgData.height() - 17);
    ScrollBar2->SetBounds(l.imgData.left(), l.imgData.top() + l.imgData.height() - 17, l.imgData.width() - 1, 17);
    // The view buttons stand against the right bar, as wide as their
    // longest caption needs (mark 10, spacing 3, margins).
    TRadioButton* const buttons[] = {rdoAllQuads, rdoNWQuad, rdoNEQuad, rdoSEQuad, rdoSWQuad, rdoNPole, rdoSPole};
    int captionWidth = 0;
    for (TRadioButton* b : buttons) captionWidth = std::max(captionWidth, b->fontMetrics().horizontalAdvance(b->Caption()));
    // A longest caption of 130 pixels needs 130 + 10 + 3 + 12 = 155; a wider panel in the layout
    // is kept as it is.
    const int panelWidth = std::max(l.Panel1.width(), captionWidth + 10 + 3 + 12);
    // QRect's right() is the last pixel inside, hence the + 1. The right edge stays and the panel
    // grows to the left: with a layout panel from 600 to 699 and a width of 155, it starts at 545.
    Panel1->setGeometry(l.Panel1.right() + 1 - panelWidth, l.Panel1.top(), panelWidth, l.Panel1.height());
    // The rows are 17 pixels apart, so the seventh button starts at 2 + 6 * 17 = 104 and ends at
    // 121.
    for (int i = 0; i < 7; ++i) buttons[i]->SetBounds(4, 2 + 17 * i, panelWidth - 6, 17);
    const int x = l.ReadoutLeft;
    const int* line = l.ReadoutTop;
    Label6->SetBounds(x, line[l.rlLatitude], 30, 16);
    Label7->SetBounds(x, line[l.rlLongitude], 30, 16);
    lblMoonLat->SetBounds(x + 38, line[l.rlLatitude], 50, 16);
    lblMoonLong->SetBounds(x + 38, line[l.rlLongitude], 50, 16);
    lblDistanceCalc->SetBounds(x, line[l.rlDistanceCalc], 80, 16);
    lblFrom->SetBounds(x, line[l.rlFromTo], 40, 16);
    lblTo->SetBounds(x + 46, line[l.rlFromTo], 40, 16);
    lblFromNS->SetBounds(x, line[l.rlNS], 44, 16);
    lblFromEW->SetBounds(x, line[l.rlEW], 44, 16);
    lblToNS->SetBounds(x + 46, line[l.rlNS], 44, 16);
    lblToEW->SetBounds(x + 46, line[l.rlEW], 44, 16);
    lblDistance->SetBounds(x, line[l.rlDistance], 90, 16);
    lblRuklChart->move(x, line[l.rlChart]);
    ComboBox1->SetBounds(l.ComboBox1.left(), l.ComboBox1.top(), l.ComboBox1.width(), l.ComboBox1.height());
    const int top = 10;
    // The order has to match LeftIcons in the layout, which holds one left position for each of
    // these.
    TImage* left[8] = {icoProjection, icoOptics, icoFace, icoTerminator, icoStdView, icoMenu, icoLibrationAnim,
                       icoLibrationStop};
    for (int i = 0; i < 8; ++i) left[i]->move(l.LeftIcons[i], top);
    icoExit->move(l.icoExit, top);
    icoMinimise->move(l.icoMinimise, top);
    icoResize->move(l.icoResize, top);
    icoResize->SetHint(l.ResizeHint);
    icoPrint->move(l.icoPrint, top);
    icoGrid->move(l.icoGrid, top);
    icoLabels->move(l.icoLabels, top);
    // The knobs start at the beginning of their tracks; the next UpdateDisplay moves them to the
    // sliders' offsets through PlaceKnobs.
    imgUpDown->move(l.UpDownKnobLeft, l.ViewTop);
    imgLeftRight->move(l.ViewLeft, l.LeftRightKnobTop);
    imgZoom->move(l.ViewLeft, l.ZoomKnobTop);
    // The skin comes after the bounds, because DrawTracks works out its lines from the positions
    // of the bottom and vertical bars.
    LoadSkin();
    lblDate->SetBounds(l.lblDate.left(), l.lblDate.top(), l.lblDate.width(), l.lblDate.height());
    // A new size starts without labels and without a distance measurement.
    LabelsOn = false;
    Distance = DistanceReadoutRec{};
    ShowDistanceLabels();
    lblTitle->raise();
    lblDate->raise();
    PlaceMapKey();
    // The knobs are raised last, so that neither the bars nor the title and date cover them and
    // take their mouse events.
    for (TImage* k : {imgUpDown, imgLeftRight, imgZoom}) k->raise();
}

// Loads the skin and icons for the current layout. Files with the suffix exist for each window
// size; the rest serve both. The two-state icons only go into holders here, and UpdateIcons
// chooses between them.
void TLunarExplorer::LoadSkin() {
    const QString s = Layout.SkinSuffix;
    const QString dir = Context.AppFolder.isEmpty() ? AppDir : Context.AppFolder;
    const struct { TImage* image; const char* name; } skin[] = {
        {imgTop, "Top"}, {imgBottom, "Bottom"}, {imgLeft, "Left"}, {imgRight, "Right"}, {imgVertical, "Vert"},
        {imgHorizontal, "Horiz"},
    };
    for (const auto& k : skin)
        LoadSkinBitmap(k.image, dir + QStringLiteral("/interface/LunarExplorer") + QString::fromLatin1(k.name) + s
                                    + QStringLiteral(".jpg"),
                       TPictureRole::Background);
    // The grooves are painted into the bar pictures themselves, so they have to follow the loading
    // of the bars, which also clears away grooves from the former layout.
    DrawTracks();
    auto iconFile = [&](TImage* image, const QString& file) {
        LoadSkinPicture(image, dir + QStringLiteral("/icons/") + file, TPictureRole::Icon);
    };
    iconFile(icoPrint, QStringLiteral("LEPrint") + s + QStringLiteral(".bmp"));
    iconFile(icoResize, QStringLiteral("LEResize") + s + QStringLiteral(".bmp"));
    iconFile(icoMinimise, QStringLiteral("LEMinimise") + s + QStringLiteral(".bmp"));
    iconFile(icoExit, QStringLiteral("LEExit") + s + QStringLiteral(".bmp"));
    LoadSkinPicture(icoLabels, dir + QStringLiteral("/icons/Labels") + s + QStringLiteral(".bmp"), TPictureRole::Icon);
    iconFile(icoMenu, QStringLiteral("Reports.bmp"));
    iconFile(icoStdView, QStringLiteral("LEStdView.bmp"));
    for (TImage* k : {imgUpDown, imgLeftRight, imgZoom})
        LoadSkinPicture(k, dir + QStringLiteral("/interface/forms/LunarExplorer/") + k->objectName() + QStringLiteral(".png"),
                        TPictureRole::Icon);
    const QString marks = dir + QStringLiteral("/interface/forms/LunarExplorer/");
    panelIcons_.CameraBlack = HolderPicture(marks + QStringLiteral("imgCameraBlack.png"));
    panelIcons_.CameraGrey = HolderPicture(marks + QStringLiteral("imgCameraGrey.png"));
    panelIcons_.NotesBlack = HolderPicture(marks + QStringLiteral("imgNotesBlack.png"));
    panelIcons_.NotesGrey = HolderPicture(marks + QStringLiteral("imgNotesGrey.png"));
    auto holder = [&](const QString& file) { return HolderPicture(dir + QStringLiteral("/icons/") + file); };
    IconPictures& p = Pictures;
    p.icoGridOn = holder(QStringLiteral("LEGridOn") + s + QStringLiteral(".bmp"));
    p.icoGridOff = holder(QStringLiteral("LEGridOff") + s + QStringLiteral(".bmp"));
    p.icoLibrationAnimEnabled = holder(QStringLiteral("LibrationAnim.bmp"));
    p.icoLibrationAnimDisabled = holder(QStringLiteral("LibrationAnimDisabled.bmp"));
    p.icoLibrationStopEnabled = holder(QStringLiteral("LibrationAnimStop.bmp"));
    p.icoLibrationStopDisabled = holder(QStringLiteral("LibrationAnimStopDisabled.bmp"));
    p.icoSpherical = holder(QStringLiteral("SphereProj.bmp"));
    p.icoMercator = holder(QStringLiteral("MercProj.bmp"));
    p.icoNHemisphere = holder(QStringLiteral("NHemisphere.bmp"));
    p.icoSHemisphere = holder(QStringLiteral("SHemisphere.bmp"));
    p.icoNearSide = holder(QStringLiteral("NearSide.bmp"));
    p.icoFarSide = holder(QStringLiteral("FarSide.bmp"));
    p.icoNearSideDisabled = holder(QStringLiteral("NearSideDisabled.bmp"));
    p.icoFarSideDisabled = holder(QStringLiteral("FarSideDisabled.bmp"));
    p.icoTerminatorYes = holder(QStringLiteral("Terminator.bmp"));
    p.icoTerminatorNo = holder(QStringLiteral("NoTerminator.bmp"));
    // The order is that of Scene.OpticsIndex, which UpdateIcons uses to pick from both arrays.
    const char* optics[4] = {"Binoculars", "Telescope", "Diagonal", "RefractorWithDiag"};
    for (int i = 0; i < 4; ++i) {
        p.Optics[i] = holder(QString::fromLatin1(optics[i]) + QStringLiteral(".bmp"));
        p.OpticsDisabled[i] = holder(QString::fromLatin1(optics[i]) + QStringLiteral("Disabled.bmp"));
    }
}

// Grooves along the knobs' travel, so that the knobs read as sliders.
void TLunarExplorer::DrawTracks() {
    // A knob's position is its top left corner, so half a knob is added to reach its middle. Each
    // groove runs from the middle of a knob at the start of its travel to the middle at the end,
    // which is V - half.
    const int V = Layout.ViewSize, half = kKnobSize / 2;
    auto groove = [](TImage* bar, int x0, int y0, int x1, int y1) {
        // A bar whose picture did not load has nothing to paint on.
        if (bar->PictureEmpty()) return;
        TCanvas& c = bar->Canvas();
        c.Pen.Width = 2;
        c.Pen.Color = QColor(8, 9, 12);
        c.MoveTo(x0, y0);
        c.LineTo(x1, y1);
        c.Pen.Width = 1;
        c.Pen.Color = QColor(110, 120, 140);
        // The light line lies two pixels below a horizontal groove or two pixels to the right of a
        // vertical one, which makes the groove look sunk.
        const bool across = y0 == y1;
        c.MoveTo(x0 + (across ? 0 : 2), y0 + (across ? 2 : 0));
        c.LineTo(x1 + (across ? 0 : 2), y1 + (across ? 2 : 0));
    };
    // The knob positions are window coordinates. The top bar takes them unchanged, while the other
    // two subtract their own corner to get positions within their picture.
    groove(imgTop, Layout.ViewLeft + half, Layout.ZoomKnobTop + half, Layout.ViewLeft + V - half,
           Layout.ZoomKnobTop + half);
    groove(imgBottom, Layout.ViewLeft + half, Layout.LeftRightKnobTop - imgBottom->Top() + half,
           Layout.ViewLeft + V - half, Layout.LeftRightKnobTop - imgBottom->Top() + half);
    groove(imgVertical, Layout.UpDownKnobLeft - imgVertical->Left() + half, half,
           Layout.UpDownKnobLeft - imgVertical->Left() + half, V - half);
}

void TLunarExplorer::FormShow() {
    // The viewer stays hidden until UpdateDisplay has a new picture for it, so the frame of the
    // last showing does not appear.
    GLSceneViewer1->SetVisible(false);
    if (Context.SetExplorerOpen) Context.SetExplorerOpen(true);
    SelectedListRow = 32000;
    Timer1.SetEnabled(true);
    // A window shown again takes over settings that were changed while it was closed.
    Scene.Settings = SettingsFromConfig();
    Scene.SphericalProjection = Scene.Settings.UseOpenGL;
    Scene.NearSideShown = true;
    Scene.SouthernView = Scene.Settings.Southern;
    FillFeatureSets();
    // The listener holds a pointer to this window, so FormClose has to remove it again.
    SetFeatureFlagListener([this](int, const QString& type, const QString& name, TFeatureFlag flag, bool on) {
        FeatureFlagChanged(type, name, flag, on);
    });
    ShowWithFallback();
    RestoreFormPosition(this);
    UpdateIcons();
    UpdateDisplay();
    // The activation that follows the showing reads this flag and can then leave out a second
    // drawing of the same view.
    shownFrameUnseen_ = true;
    InitialiseScrollBars();
    // Fills the list at once; without this it would stay empty until the first tick of Timer1.
    UpdateTerminatorFeatures();
}

// Tries to load the maps at the configured resolution and, if memory runs out, once more at the
// next lower one. From 3 it goes to 2 and from 2 to 1; at 1 there is nothing lower, and only the
// message follows.
void TLunarExplorer::ShowWithFallback() {
    try {
        InitExplorerScreen();
        return;
    } catch (const EOutOfResources&) {
    }
    ShowMessageBox(QStringLiteral("Your PC does not have enough resources to use maps at the currently selected "
                                  "resolution.\r\n\r\nOrbelline Pro will now be set to use the next lowest resolution."),
                   ApplicationTitle(), mbOK, TMsgIcon::Information);
    // A value outside 1..3 already gives the smallest maps.
    const int resolution = Scene.Settings.Resolution;
    if (resolution == 2 || resolution == 3) {
        // Both copies change: the scene's for the second try, and the configuration's because
        // later calls of SettingsFromConfig would bring the old value back.
        ConfigData.Resolution = resolution - 1;
        Scene.Settings.Resolution = resolution - 1;
        SettingsKey key;
        // The lower value is also written to the stored settings. The report appears only if the
        // key opened and the write then failed.
        if (key.OpenKey(SettingsKeyName, false) &&
            !key.WriteString(QStringLiteral("Resolution"), QString::number(resolution - 1)))
            ReportUnsavedSettings(key.Store(), QStringLiteral("The lower map resolution"));
        key.CloseKey();
        // A second failure is not the window's to handle.
        InitExplorerScreen();
        return;
    }
    ShowMessageBox(QStringLiteral("Your PC does not have enough resources to display the Lunar Explorer screen, even "
                                  "at the lowest map resolution possible."),
                   ApplicationTitle(), mbOK, TMsgIcon::Information);
}

void TLunarExplorer::InitExplorerScreen() {
    // The Moon's data must be in place before the scene prepares its view; without the callback it
    // starts from an empty record.
    Scene.ExplorerMoonData = Context.MainMoonData ? Context.MainMoonData() : MoonDataRec{};
    // FormShow calls RestoreFormPosition after this, so a position restored there has the last
    // word.
    if (MainForm()) PlaceOverMainForm(this);
    Scene.InitExplorerScreen();
    CheckViewButton();
    // The date includes the main window's time offset, which is taken as zero when there is no
    // callback.
    SetDateText(QString::fromStdString(
        FormatOffsetDateTime(Observer.SelectedDate, Context.TimeOffset ? Context.TimeOffset() : 0.0)));
    UpdateIcons();
}

void TLunarExplorer::FormClose(TCloseAction& action) {
    (void)action;
    THourglass wait;
    // The timers stop first, because their handlers fill the list and redraw the view of a window
    // that is closing.
    Timer1.SetEnabled(false);
    Timer2.SetEnabled(false);
    if (Context.SetExplorerOpen) Context.SetExplorerOpen(false);
    // An empty function removes the listener that FormShow set, so that no flag change is sent to
    // a closed window.
    SetFeatureFlagListener({});
    StringGrid1.Clear();
    // With no rows left, the loops that run to the row before the last do nothing until FormShow
    // fills the grid again.
    StringGrid1.SetRowCount(0);
    // The windows that exist only beside the explorer close with it.
    for (TWindowKind k : {TWindowKind::FeatureNotes, TWindowKind::FeatureImages, TWindowKind::Eyepieces,
                          TWindowKind::UserFeatures, TWindowKind::FeatureSearch})
        if (TSkinForm* w = OpenedWindow(k)) w->Close();
    if (TSkinForm* search = FindForm(QStringLiteral("FeatureSearch"))) search->Close();
}

void TLunarExplorer::FormActivate() {
    // These three values are kept to find out below whether the activation itself changed the
    // view.
    const bool spherical = Scene.SphericalProjection, openGL = Scene.Settings.UseOpenGL,
               southern = Scene.SouthernView;
    // The projection can only fall back from globe to flat map here. If OpenGL has been switched
    // on meanwhile, the flat map stays until the projection icon is clicked.
    Scene.SphericalProjection = Scene.SphericalProjection && ConfigData.UseOpenGL;
    Scene.Settings.UseOpenGL = ConfigData.UseOpenGL;
    // A change of location to the north clears the southern view; it comes
    // back only when the window is shown again.
    if (Scene.SouthernView && ConfigData.LatDir != QLatin1String("South")) Scene.SetSouthernView(false);
    UpdateIcons();
    // The activation that follows the showing finds the view the showing has
    // just drawn; it draws only what it changed itself.
    const bool drawn = std::exchange(shownFrameUnseen_, false) && spherical == Scene.SphericalProjection &&
                       openGL == Scene.Settings.UseOpenGL && southern == Scene.SouthernView;
    // If the focus had gone to the main window, its date or data may be new, so they are fetched
    // before drawing. Otherwise the view is drawn unless the showing has just done it.
    if (MainActivatedMeanwhile) NewDateDisplayUpdate();
    else if (!drawn) UpdateDisplay();
}

void TLunarExplorer::FormDeactivate() {
    // Asked while the focus is leaving: the answer is true when the main window got it, and false
    // without a callback. FormActivate uses it when the focus comes back.
    MainActivatedMeanwhile = Context.MainWindowHasFocus && Context.MainWindowHasFocus();
}

// ---------------------------------------------------------------------------
// Drawing

void TLunarExplorer::UpdateDisplay() {
    // Only one of the two pictures is visible at a time, and each gets its new contents before it
    // is shown.
    if (Scene.SphericalProjection) {
        // The frame is a member that is passed in again at each drawing, which saves setting up a
        // new image for every step of a drag or animation.
        Scene.RenderGlobeInto(frame_);
        // The overlays are drawn over the finished globe with the scene's own view parameters, so
        // that they fall on the right places. The flat map gets none of them.
        DrawOverlays(frame_, Scene.GlobeParams(), labels_);
        GLSceneViewer1->SetPicture(frame_);
        GLSceneViewer1->SetVisible(true);
        Image1->SetVisible(false);
    } else {
        Image1->SetPicture(Scene.FlatViewPicture());
        Image1->SetVisible(true);
        GLSceneViewer1->SetVisible(false);
    }
    // The scene may have changed a slider by itself, for instance when a feature is centred, so
    // the knobs follow after each drawing.
    PlaceKnobs();
}

void TLunarExplorer::PlaceKnobs() {
    // A slider's Offset is the distance in pixels from the start of its track, which begins at the
    // edge of the view.
    imgUpDown->move(Layout.UpDownKnobLeft, Layout.ViewTop + Scene.UpDownSlider.Offset);
    imgLeftRight->move(Layout.ViewLeft + Scene.LeftRightSlider.Offset, Layout.LeftRightKnobTop);
    imgZoom->move(Layout.ViewLeft + Scene.ZoomSlider.Offset, Layout.ZoomKnobTop);
    imgZoom->SetHint(ZoomKnobHint(Scene.MapDetailRatio(), Scene.Settings.Resolution));
}

// Brings pictures, enabling and visibility of the icons in line with the scene. It only reads
// state, so each command calls it after its change.
void TLunarExplorer::UpdateIcons() {
    const bool globe = Scene.SphericalProjection;
    const bool pole = Scene.PoleViewShown;
    const IconPictures& p = Pictures;
    icoProjection->SetPicture(globe ? p.icoSpherical : p.icoMercator);
    // The index is limited to the four pictures in each optics array, whatever the scene holds.
    const int o = std::clamp(Scene.OpticsIndex, 0, 3);
    icoOptics->SetPicture(pole ? p.OpticsDisabled[o] : p.Optics[o]);
    icoOptics->SetEnabled(!pole);
    // A pole view has no near or far side to switch between, so the icon keeps the picture of the
    // last side in its disabled form.
    if (pole) icoFace->SetPicture(Scene.NearSideShown ? p.icoNearSideDisabled : p.icoFarSideDisabled);
    else icoFace->SetPicture(Scene.NearSideShown ? p.icoNearSide : p.icoFarSide);
    icoFace->SetEnabled(!pole);
    icoTerminator->SetPicture(Scene.PhaseShading ? p.icoTerminatorYes : p.icoTerminatorNo);
    icoGrid->SetPicture(Scene.GridOn ? p.icoGridOn : p.icoGridOff);
    const bool animating = AnimationRunning();
    // The animation needs the globe, OpenGL and a view that is not a pole's, and must not be
    // running already.
    const bool canAnimate = globe && Scene.Settings.UseOpenGL && !pole && !animating;
    icoLibrationAnim->SetPicture(canAnimate ? p.icoLibrationAnimEnabled : p.icoLibrationAnimDisabled);
    icoLibrationAnim->SetEnabled(canAnimate);
    icoLibrationStop->SetPicture(animating ? p.icoLibrationStopEnabled : p.icoLibrationStopDisabled);
    icoLibrationStop->SetEnabled(animating);
    icoLibrationAnim->SetVisible(globe);
    icoLibrationStop->SetVisible(globe);
    // The doors to windows that are not there stay hidden: the menus, the
    // label settings (which come with the labels) and the eyepiece menu
    // (whose eyepiece view the standard view icon leaves).
    WindowOpenArgs me;
    me.Caller = Name();
    icoMenu->SetVisible(CanOpenWindow(TWindowKind::ReportMenu, me));
    icoPrint->SetVisible(CanOpenWindow(TWindowKind::ExplorerPrintMenu, me));
    icoLabels->SetVisible(globe && !pole && CanOpenWindow(TWindowKind::LabelSetup, me));
    icoStdView->SetVisible(true);
    // These are the same conditions under which SelectView refuses a pole view.
    rdoNPole->setEnabled(globe && !animating);
    rdoSPole->setEnabled(globe && !animating);
}

void TLunarExplorer::CheckViewButton() {
    // The first value also covers a view that no case names, so there is a button to check in any
    // event.
    TRadioButton* b = rdoAllQuads;
    switch (Scene.View) {
    case ExplorerView::AllQuadrants: b = rdoAllQuads; break;
    case ExplorerView::NorthWest: b = rdoNWQuad; break;
    case ExplorerView::NorthEast: b = rdoNEQuad; break;
    case ExplorerView::SouthEast: b = rdoSEQuad; break;
    case ExplorerView::SouthWest: b = rdoSWQuad; break;
    case ExplorerView::NorthPole: b = rdoNPole; break;
    case ExplorerView::SouthPole: b = rdoSPole; break;
    }
    // The button shows the view without running its handler again.
    const QSignalBlocker block(b);
    b->SetChecked(true);
}

void TLunarExplorer::SetDateText(const QString& text) {
    // Navy bold 12 points; a long month name in the narrow window takes a
    // point or two less, so that the date stays whole on its strip.
    for (double points = 12; points >= 9; points -= 1) {
        // The sizes 12, 11, 10 and 9 are tried in turn, and the first that leaves 4 pixels free is
        // taken. If none does, the label stays at 9 points with the text too wide.
        lblDate->SetFont(ArialFont(points, true, kNavy));
        if (QFontMetrics(lblDate->Font().ToQFont()).horizontalAdvance(text) <= Layout.lblDate.width() - 4) break;
    }
    lblDate->SetCaption(text);
    CentreDateLabel();
}

void TLunarExplorer::CentreDateLabel() {
    // The label keeps the full width of its strip and its own alignment centres the text, so these
    // bounds do not depend on the caption.
    lblDate->SetBounds(Layout.lblDate.left(), Layout.lblDate.top(), Layout.lblDate.width(), Layout.lblDate.height());
}

// Copies the Distance record into the labels. It does not run by itself, so it has to follow each
// change of that record.
void TLunarExplorer::ShowDistanceLabels() {
    for (TLabel* l : {lblDistanceCalc, lblFrom, lblTo, lblFromNS, lblFromEW, lblToNS, lblToEW, lblDistance})
        l->SetVisible(Distance.Visible);
    lblFromNS->SetCaption(Distance.FromNS);
    lblFromEW->SetCaption(Distance.FromEW);
    lblToNS->SetCaption(Distance.ToNS);
    lblToEW->SetCaption(Distance.ToEW);
    lblDistance->SetCaption(Distance.Distance);
}

// ---------------------------------------------------------------------------
// Commands

void TLunarExplorer::icoProjectionClick() {
    // Without OpenGL there is only the flat map, and nothing to switch to.
    if (!Scene.Settings.UseOpenGL) return;
    THourglass wait;
    Scene.ProjectionClick();
    if (!Scene.SphericalProjection) {
        // The flat map runs neither the periodic refresh of the list nor the animation. Switching
        // back does not start them again: Timer1 returns with the first entry of the list box or
        // the next showing.
        Timer1.SetEnabled(false);
        Timer2.SetEnabled(false);
    }
    CheckViewButton();
    UpdateIcons();
    UpdateDisplay();
}

void TLunarExplorer::icoOpticsClick() {
    THourglass wait;
    Scene.OpticsClick();
    UpdateIcons();
    // Different optics put the features elsewhere on the screen, so the labels have to be placed
    // anew, not just redrawn.
    AfterViewChange();
}

void TLunarExplorer::icoFaceClick() {
    // On a pole map the icon is disabled; the test also covers a call from elsewhere.
    if (Scene.PoleViewShown) return;
    THourglass wait;
    Scene.FaceClick();
    // An alternate map follows to the other side; without one for that side
    // the standard map stays.
    if (AlternateMapType != 0) {
        // FaceClick has already switched NearSideShown, so these are the files of the new side.
        const AlternateMapRec m = AlternateMapFiles(Scene.AppDir, AlternateMapType, Scene.NearSideShown,
                                                    Scene.Settings.Resolution);
        if (AlternateMapAvailable(Scene.AppDir, AlternateMapType, Scene.NearSideShown, Scene.Settings.Resolution))
            DisplayAlternateMap(m.Map, m.Key);
        else pnlMapKey->setVisible(false);
    }
    CheckViewButton();
    UpdateIcons();
    AfterViewChange();
}

void TLunarExplorer::icoTerminatorClick() {
    THourglass wait;
    Scene.TerminatorClick();
    UpdateIcons();
    UpdateDisplay();
}

void TLunarExplorer::icoGridClick() {
    THourglass wait;
    Scene.GridClick();
    UpdateIcons();
    UpdateDisplay();
}

void TLunarExplorer::SelectView(ExplorerView v) {
    // Clicking the button has already moved the mark. When the pole view is refused,
    // CheckViewButton puts it back on the view still shown.
    if (IsPoleView(v) && (!Scene.SphericalProjection || AnimationRunning())) {
        CheckViewButton();
        return;
    }
    THourglass wait;
    if (IsPoleView(v)) {
        // The pole maps have no alternates and no key.
        AlternateMapType = 0;
        pnlMapKey->setVisible(false);
    }
    Scene.SelectView(v);
    CheckViewButton();
    // The icons follow the scene's change, since a pole view disables the optics and side icons
    // and hides the label icon.
    UpdateIcons();
    AfterViewChange();
}

void TLunarExplorer::icoResizeClick() {
    THourglass wait;
    // There are two sizes only: a width of 800 goes to 1024 by 768, and any other width goes back
    // to 800 by 600.
    const bool large = Width() == 800;
    SetClientSize(large ? 1024 : 800, large ? 768 : 600);
    Canvas().Brush.Color = Qt::black;
    Canvas().Brush.Style = TBrushStyle::Solid;
    // The window is painted black, so that nothing of the old layout remains between the newly
    // placed parts.
    Canvas().FillRect(0, 0, Width(), Height());
    // The order matters: xxx reads the new window width, and the scene then takes its view size
    // from the layout xxx made.
    xxx();
    Scene.SetViewSize(Layout.ViewSize);
    CentreDateLabel();
    UpdateIcons();
    // The list for the panel's new size, the labels for the view's.
    InitialiseScrollBars();
    DisplayDataBitmap();
    // An identified feature fills the panel without scrolling, so the bars come back only for a
    // list.
    ShowListScrollBars(!FeatureIdentifiedShown());
    AfterViewChange();
}

void TLunarExplorer::icoMenuClick() {
    WindowOpenArgs a;
    a.Caller = Name();
    // The icon starts 10 pixels down and is 32 high, so 48 places the menu 6 pixels below it.
    a.Position = QPoint(Left() + icoMenu->Left(), Top() + 48);
    a.From = this;
    OpenWindow(TWindowKind::ReportMenu, a);
}

void TLunarExplorer::icoPrintClick() {
    WindowOpenArgs a;
    a.Caller = Name();
    a.Position = QPoint(Left() + icoPrint->Left(), Top() + 48);
    a.From = this;
    OpenWindow(TWindowKind::ExplorerPrintMenu, a);
}

void TLunarExplorer::icoExitClick() {
    // The animation stops before the closing starts, so no further frame is drawn meanwhile.
    Timer2.SetEnabled(false);
    Close();
}

// ---- knobs ------------------------------------------------------------------

void TLunarExplorer::KnobDown(TImage* knob, int x, int y) {
    Dragging = true;
    dragKnob_ = knob;
    // This is the point within the knob where it was taken hold of; KnobMove measures the movement
    // from it.
    DragX = x;
    DragY = y;
}

void TLunarExplorer::KnobMove(TImage* knob, int x, int y) {
    // Moves without a pressed button, and moves reported by a knob other than the one taken, do
    // nothing.
    if (!Dragging || dragKnob_ != knob) return;
    if (knob == imgZoom) {
        THourglass wait;
        SliderRec& z = Scene.ZoomSlider;
        // The x is relative to the knob, so x - DragX is how far the pointer has gone beyond the
        // knob's present place. With an offset of 40, a grip at 5 and the pointer at 12, the
        // wanted offset is 47.
        const int offset = z.Offset + x - DragX;
        // Scales the offset from pixels to zoom steps: 47 on a track of 200 with a range of 10 is
        // 2.35, which rounds to step 2 above Min. A track without length gives Min instead of
        // dividing by zero.
        const int position = z.Track > 0 ? int(std::nearbyint(double(offset) * z.Range / z.Track)) + z.Min : z.Min;
        // Within the same step nothing is redrawn and the knob stays put, so small movements add
        // up until the next step is reached.
        if (position == z.Position) return;
        if (!Scene.SetZoomPosition(position))
            ShowMessageBox(QStringLiteral("Your PC does not have enough resources to zoom to this resolution."),
                           kOutOfResourcesCaption, mbOK, TMsgIcon::Information);
        // Drawn after a refusal as well, which also sets the knob to the position the scene really
        // holds.
        UpdateDisplay();
        return;
    }
    // Nothing to pan on the flat map at zoom 0.
    if (!Scene.SphericalProjection && Scene.StretchSize() <= Scene.ViewSize()) return;
    THourglass wait;
    // These two sliders move by one position for each pixel of pointer movement, with no scaling
    // by the track as for the zoom.
    if (knob == imgUpDown) Scene.SetUpDownPosition(Scene.UpDownSlider.Position + y - DragY);
    else Scene.SetLeftRightPosition(Scene.LeftRightSlider.Position + x - DragX);
    UpdateDisplay();
}

void TLunarExplorer::KnobUp(TImage* knob) {
    // Worked out before the drag is cleared, because the release of the zoom knob needs to know
    // that it was really being dragged.
    const bool wasDragging = Dragging && dragKnob_ == knob;
    Dragging = false;
    dragKnob_ = nullptr;
    if (wasDragging && knob == imgZoom) {
        THourglass wait;
        // During the drag only UpdateDisplay ran, with the labels chosen for the former zoom. On
        // release the scene finishes the zoom and the labels are read again for it.
        Scene.ZoomRelease();
        AfterViewChange();
    }
}

void TLunarExplorer::CentreOnSelectedPoint(int X, int Y) {
    THourglass wait;
    Scene.CentreOnSelectedPoint(X, Y);
    UpdateDisplay();
}

// ---- readouts -----------------------------------------------------------------

void TLunarExplorer::PointerMovedTo(int x, int y) {
    // Half a pixel is added to ask for the middle of the pixel and not for its corner.
    const auto p = Scene.PointAt(x + 0.5, y + 0.5);
    // Off the Moon the readouts go blank, while PointerLatitude and PointerLongitude keep the last
    // point that was on it.
    if (!p) {
        GLSceneViewer1->SetCursor(crDefault);
        lblMoonLat->SetCaption(QString());
        lblMoonLong->SetCaption(QString());
        return;
    }
    // The globe's viewer takes the mouse itself, but on the flat map Image1 is disabled and the
    // window gets the moves, so the cursor has to be set on the window.
    if (Scene.SphericalProjection) GLSceneViewer1->SetCursor(1);
    else SetCursor(1);
    PointerLatitude = p->latitude;
    PointerLongitude = p->longitude;
    lblMoonLat->SetCaption(ReadoutText(PointerLatitude, true, DecimalPoint()));
    lblMoonLong->SetCaption(ReadoutText(PointerLongitude, false, DecimalPoint()));
}

// The work is done by the free function of the same name, which updates Distance and
// MeasuringDistance. The leading :: is needed because the member hides that name.
void TLunarExplorer::GetDistanceMeasurement(TMouseButton button) {
    ::GetDistanceMeasurement(Distance, MeasuringDistance, button == mbLeft, PointerLatitude, PointerLongitude,
                             DecimalPoint());
    ShowDistanceLabels();
}

// ---- features -----------------------------------------------------------------

std::optional<FeatureMarkRec> TLunarExplorer::ReadFeatureMark(const QString& type, const QString& name) {
    // The result is empty in three cases: no database, a failed query, which is told in a box, and
    // no feature with this name and type.
    if (!db_) return std::nullopt;
    // Name and type go in as parameters, so an apostrophe in a name needs no special care. Both
    // are cut to 80 and 25 characters before the comparison.
    auto q = db_->Run(QStringLiteral("SELECT name, latitude, longitude, diameter FROM features "
                                     "WHERE name = ? AND featuretype = ?"),
                      {name.left(80), type.left(25)});
    if (!q) {
        ShowDatabaseError(this, db_->lastError());
        return std::nullopt;
    }
    QSqlQuery query = std::move(*q);
    // A new query stands before its first row, so next() has to succeed before a value can be
    // read. Further rows are ignored.
    if (!query.next()) return std::nullopt;
    FeatureMarkRec f;
    f.Name = query.value(0).toString();
    f.Type = type.left(25);
    f.Latitude = query.value(1).toDouble();
    f.Longitude = query.value(2).toDouble();
    f.Diameter = query.value(3).toDouble();
    return f;
}

bool TLunarExplorer::DisplayFeatureOnMap(const QString& Type, const QString& Name) {
    const std::optional<FeatureMarkRec> found = ReadFeatureMark(Type, Name);
    if (!found) return false;
    const FeatureMarkRec& f = *found;
    THourglass wait;
    // On a pole map the feature is marked where it lies on it; anywhere else
    // the view returns to the hemisphere that holds it.
    if (Scene.PoleViewShown && std::abs(ToMapFrame(Scene.Frame(), f.Latitude, f.Longitude).longitude) > 90.0)
        Scene.SelectView(ExplorerView::AllQuadrants);
    // The near side holds longitudes from -90 to 90, both included. A feature at 120 while the
    // near side is shown makes the two sides of the comparison differ, and the view turns to the
    // far side.
    if (!Scene.PoleViewShown && (std::abs(f.Longitude) <= 90.0) != Scene.NearSideShown) Scene.FaceClick();
    const bool marked = Scene.MarkFeature(f);
    // The view may have been changed above, so buttons, icons and picture follow even if the
    // feature could not be marked.
    CheckViewButton();
    UpdateIcons();
    UpdateDisplay();
    return marked;
}

void TLunarExplorer::UnmarkFeature() {
    Scene.UnmarkFeature();
    UpdateDisplay();
}

// ---- date and animation ----------------------------------------------------------

void TLunarExplorer::NewDateDisplayUpdate() {
    // Without the callback the scene keeps the data it has.
    Scene.ExplorerMoonData = Context.MainMoonData ? Context.MainMoonData() : Scene.ExplorerMoonData;
    SetDateText(QString::fromStdString(
        FormatOffsetDateTime(Observer.SelectedDate, Context.TimeOffset ? Context.TimeOffset() : 0.0)));
    UpdateDisplay();
}

void TLunarExplorer::icoLibrationAnimClick() {
    if (!Scene.SphericalProjection || AnimationRunning()) return;
    THourglass wait;
    // The animation starts from the date selected in the main window and keeps its progress in
    // Animation, which each tick of Timer2 moves on.
    Animation = StartAnimation(Observer.SelectedDate);
    Timer2.SetEnabled(true);
    UpdateIcons();
}

// Also called for the last frame and when another list is chosen. The Moon's data stays that of
// the last frame until the main window's data is fetched again.
void TLunarExplorer::icoLibrationStopClick() {
    Timer2.SetEnabled(false);
    UpdateIcons();
}

void TLunarExplorer::Timer2Timer() {
    // Moves the animation on by one frame and gives the frame's date, its Julian date for the
    // calculation and whether it is the last.
    const AnimationFrameRec f = AnimationTick(Animation, Observer.TZMinutes, Observer.DSTMinutes);
    // CalculateMoonData also fills in the Sun's data, which is not used here.
    SunDataRec sun{};
    CalculateMoonData(Scene.ExplorerMoonData, sun, f.CalculationJD);
    // The label shows the frame's own instant (the time offset belongs to
    // the main window's shown time, not to the frames).
    SetDateText(QString::fromStdString(FormatOffsetDateTime(f.Date, 0.0)));
    // The frames are drawn without the parallactic roll that ChangeToStandardView may have set.
    Scene.ParallacticRoll = 0.0;
    UpdateDisplay();
    // The last frame has been drawn by now, so it stays on the screen when the timer stops.
    if (f.Last) icoLibrationStopClick();
}

// ---- labels ---------------------------------------------------------------------

void TLunarExplorer::AfterViewChange() {
    // Labels depend on the side, the focal length and the place of each feature in the view, so a
    // changed view needs them read again. Without labels, or on the flat map, drawing is enough.
    if (LabelsOn && Scene.SphericalProjection) RefreshMapDisplay();
    else UpdateDisplay();
}

// The rows go together with the sprites made from them; PrintPicture makes its own sprites from
// the same rows and would otherwise print labels no longer on the screen.
void TLunarExplorer::DestroyObjects() {
    labels_ = LabelSprites();
    labelRows_.clear();
}

// Builds the labels for the present view: reads the features that the settings allow, keeps one
// for each place, makes the sprites and draws. With the labels off, or on the flat map, it just
// leaves none.
void TLunarExplorer::UpdateLabelFont() {
    THourglass wait;
    DestroyObjects();
    if (LabelsOn && Scene.SphericalProjection) {
        LabelQueryRec q;
        q.Settings = LabelSettingsFromConfig(ConfigData);
        q.Moon = Scene.ExplorerMoonData;
        q.NearSide = Scene.NearSideShown;
        // View width and focal length tell the query how large the Moon is drawn at present.
        q.ViewWidth = Scene.ViewSize();
        q.FocalLength = Scene.CameraFocalLength();
        ReadLabels(q, labelRows_);
        // One label a place, where this view draws them.
        std::vector<std::optional<QPointF>> spots;
        spots.reserve(labelRows_.size());
        const GlobeViewParams view = Scene.GlobeParams();
        // Entry i of spots belongs to row i of labelRows_, so the rows must not change between
        // here and LabelEachPlaceOnce. A place that cannot be projected in this view has an empty
        // entry.
        for (const FeatureLabelRec& l : labelRows_) spots.push_back(HemisphereGlobe::Project(view, l.Latitude, l.Longitude));
        LabelEachPlaceOnce(labelRows_, spots);
        // The sprites are made after the thinning out, in a font suited to the size of the view.
        labels_ = LabelSprites(labelRows_, LabelFontFor(q.Settings, Scene.ViewSize()));
    }
    UpdateDisplay();
}

void TLunarExplorer::ReadLabels(const LabelQueryRec& query, std::vector<FeatureLabelRec>& labels) {
    // A failure keeps the labels read before it.
    if (db_ && !ReadFeatureLabels(*db_, query, labels)) ShowDatabaseError(this, db_->lastError());
}

// Draws twice: first the new view without labels, then again once the labels have been read, so
// that labels of the old view are not seen on the new one.
void TLunarExplorer::RefreshMapDisplay() {
    DestroyObjects();
    UpdateDisplay();
    UpdateLabelFont();
}

void TLunarExplorer::icoLabelsMouseUp(TMouseButton button) {
    if (button == mbLeft) {
        LabelsOn = !LabelsOn;
    } else if (button == mbRight) {
        WindowOpenArgs a;
        a.Caller = Name();
        a.From = this;
        OpenWindow(TWindowKind::LabelSetup, a);
    }
    // Both buttons end here. After a right click the labels are rebuilt as well, and the left
    // button's toggle has already decided which branch runs.
    DestroyObjects();
    if (LabelsOn) UpdateLabelFont();
    else UpdateDisplay();
}

// Draws in this order, so that the chart frame lies over the labels and the eyepiece ring over
// both. View and sprites are passed in because PrintPicture calls it with a larger view and its
// own sprites.
void TLunarExplorer::DrawOverlays(QImage& picture, const GlobeViewParams& p, const LabelSprites& labels) const {
    if (LabelsOn) DrawFeatureLabels(picture, p, labels);
    if (chartFrameShown_ && RuklChartNumber >= 1) DrawChartOverlay(picture, ChartOverlay(p, RuklChartNumber));
    if (Scene.EyepieceViewOn) DrawEyepieceRing(picture);
}

// ---- eyepiece view and standard view ------------------------------------------------

void TLunarExplorer::SetEyepieceView(bool on, double factor) {
    // The eyepiece view and the chart frame are not shown together; DisplayRuklChart in turn
    // switches the eyepiece view off.
    chartFrameShown_ = false;
    // The ring colour is taken from the configuration at each call, because the scene's copy of
    // the settings does not carry it.
    Scene.EyepieceColour = ColourOf(ConfigData.EyepieceColour);
    Scene.SetEyepieceView(on, factor);
    UpdateDisplay();
}

// Returns from a chart, an animation or the eyepiece to the view for the main window's date. With
// on set it goes to the eyepiece view instead, by the given factor.
void TLunarExplorer::ChangeToStandardView(bool on, double factor) {
    ParallacticTilt = ConfigData.ShowParallacticAngle;
    Scene.Settings.ShowParallacticAngle = ParallacticTilt;
    const MoonDataRec main = Context.MainMoonData ? Context.MainMoonData() : Scene.ExplorerMoonData;
    // In the southern view the angle counts the other way round: 20 degrees becomes -20.
    if (ParallacticTilt) Scene.ParallacticRoll = (Scene.SouthernView ? -1.0 : 1.0) * main.ParallacticAngle;
    SetEyepieceView(on, factor);
    // Hiding the chart may also refill the feature list, if the chart's own list was the one
    // shown.
    if (ChartShown()) HideRuklChart();
    // A chart overwrites the libration in the scene's data and the animation replaces the data
    // frame by frame, so the main window's is put back before the final drawing.
    Scene.ExplorerMoonData = main;
    AfterViewChange();
}

void TLunarExplorer::icoStdViewClick() {
    THourglass wait;
    // The whole disc, centred, at the zoom knob's left end, on the
    // standard map of the side shown.
    Scene.SelectView(ExplorerView::AllQuadrants);
    CheckViewButton();
    AlternateMapType = 0;
    // Two empty paths mean the standard map of the side shown, without a key.
    DisplayAlternateMap(QString(), QString());
    ChangeToStandardView(false, 100);
    UpdateIcons();
}

// ---- atlas charts and alternate maps ---------------------------------------------

bool TLunarExplorer::ChartShown() const { return !lblRuklChart->isHidden(); }

void TLunarExplorer::DisplayRuklChart(int chartNumber) {
    // This is the scene's own method. The window's SetEyepieceView would also clear the chart
    // frame and draw at once.
    Scene.SetEyepieceView(false, 100);
    Scene.SelectView(ExplorerView::AllQuadrants);
    // The roll and the date's libration give way to fixed mean values, so a chart's frame looks
    // the same whatever date is selected.
    Scene.ParallacticRoll = 0.0;
    Scene.ExplorerMoonData.TopoLibrationLat = kChartMeanLibrationLatitude;
    Scene.ExplorerMoonData.TopoLibrationLong = kChartMeanLibrationLongitude;
    // Numbers outside the atlas go to its first or last chart: 0 becomes 1.
    RuklChartNumber = std::clamp(chartNumber, 1, kAtlasChartCount);
    chartFrameShown_ = true;
    CheckViewButton();
    UpdateIcons();
    AfterViewChange();
}

void TLunarExplorer::HideRuklChart() {
    chartFrameShown_ = false;
    // This label is what ChartShown asks about, so hiding it ends the chart's state for the rest
    // of the window.
    lblRuklChart->SetVisible(false);
    // The chart's entry is the last but one, before the entry of the identified feature: with 10
    // entries it is index 8. A list too short to hold it is left alone.
    const int item = cmbDataSet->ItemCount() - 2;
    if (item <= 0) return;
    cmbDataSet->setItemText(item, kNoChartItem);
    // The chart's list was shown: the list of no chart (empty) instead.
    if (cmbDataSet->ItemIndex() == item) cmbDataSetClick();
}

// Loads a map and its key, where an empty map path means the standard map of the current view. If
// something fails, the former file name is put back, the exception is shown and the result is
// false.
bool TLunarExplorer::DisplayAlternateMap(const QString& mapPath, const QString& keyPath) {
    const QString previous = Scene.MapFileName;
    try {
        Scene.MapFileName = mapPath.isEmpty()
                                ? GetMapName(Scene.AppDir, Scene.View, Scene.NearSideShown, Scene.Settings.Resolution)
                                : mapPath;
        Scene.LoadMap();
        if (keyPath.isEmpty()) {
            pnlMapKey->setVisible(false);
        } else {
            // An exception from loading the key's picture ends in the same handler as one from the
            // map.
            imgMapKey->SetPicture(LoadPictureFile(keyPath));
            // The panel takes its size from the key's picture, so it is placed after the picture
            // has been set and before it is shown.
            PlaceMapKey();
            pnlMapKey->setVisible(true);
            pnlMapKey->raise();
        }
    } catch (const std::exception& e) {
        Scene.MapFileName = previous;
        ShowMessageBox(QStringLiteral("Exception: ") + ExceptionClassName(e) + QStringLiteral("\r\nException Message: ")
                           + ExceptionMessage(e),
                       QStringLiteral("Orbelline Pro Graphics Error"), mbOK, TMsgIcon::Error);
        UpdateDisplay();
        return false;
    }
    UpdateDisplay();
    return true;
}

void TLunarExplorer::PlaceMapKey() {
    const QSize key = imgMapKey->Picture().size();
    imgMapKey->SetBounds(0, 0, key.width(), key.height());
    // The key sits in the top right corner of the view: its left edge is the view's right edge
    // less its own width. Without a picture the size is zero.
    pnlMapKey->setGeometry(Layout.ViewLeft + Layout.ViewSize - key.width(), Layout.ViewTop, key.width(), key.height());
}

// ---- printing ---------------------------------------------------------------------

QImage TLunarExplorer::PrintPicture(const QColor& background) const {
    // The flat map prints at the resolution of the map itself; the background colour plays no part
    // there.
    if (!Scene.SphericalProjection) return Scene.FlatViewAtMapResolution();
    constexpr int kSize = 2048;
    GlobeViewParams p = Scene.GlobeParams();
    // Everything measured in pixels is scaled by the same factor. For a view of 512 it is 4, so a
    // centre at 256 moves to 1024 and the print shows the same section as the screen.
    const double k = double(kSize) / Scene.ViewSize();
    p.width = p.height = kSize;
    p.centreX *= k;
    p.centreY *= k;
    p.radiusPx *= k;
    // In the eyepiece view the background already set in the view parameters is kept.
    if (!Scene.EyepieceViewOn) p.background = background;
    QImage picture = Scene.RenderGlobeWith(p);
    // The labels are the ones chosen for the screen, but their font is made for 2048 pixels; the
    // screen's sprites would be too small.
    const LabelSprites labels(labelRows_, LabelFontFor(LabelSettingsFromConfig(ConfigData), kSize));
    DrawOverlays(picture, p, labels);
    return picture;
}

void TLunarExplorer::PrintCurrentMap() {
    THourglass wait;
    QPrinter& printer = ProgramPrinter();
    // A cancelled dialog ends here, before the large picture is made.
    if (!Services().PrintDialog(printer)) return;
    const QImage picture = PrintPicture(ConfigData.PrintBlackBackground ? QColor(Qt::black) : QColor(Qt::white));
    const double scale = MapPrintScale(ComboBox1->ItemIndex());
    PrintPageOn(printer, QPageLayout::Portrait, [&](TCanvas& canvas) {
        // The print is a square at the top left of the page: a canvas 2001 wide at 50% gives (2001
        // - 1) * 0.5 = 1000 pixels.
        const int side = int(std::nearbyint((canvas.Width() - 1) * scale));
        canvas.StretchDraw(QRect(0, 0, side, side), picture);
        PrintFooter(canvas);
    });
}

void TLunarExplorer::PrintListedFeatures() {
    // The title is the last list shown; identifying a feature does not change it. Before any list
    // has been filled it is that of the terminator features.
    PrintFeaturesList((listTitle_.isEmpty() ? kTerminatorFeaturesItem : listTitle_) + QStringLiteral(": "), StringGrid1);
}

void TLunarExplorer::PrintFeaturesList(const QString& title, const TStringGrid& grid) {
    THourglass wait;
    // Everything the printout shows is read before the print job begins.
    bool failed = false;
    // The notes are fetched row by row through the callback, which reports a failure in the shared
    // flag because it can only return a text or nothing.
    const std::vector<PrintedFeatureRec> rows = FeatureListPrintRows(grid, [&](const QString& type, const QString& name) {
        return ObservingNotes(type, name, failed);
    });
    // A failed read prints nothing at all, and the box appears once, however many rows remained.
    if (failed) {
        ShowDatabaseError(this, db_->lastError());
        return;
    }
    const DateTimeRec date = Observer.SelectedDate;
    QPrinter& printer = ProgramPrinter();
    // The dialog comes after the reading, so cancelling it costs no more than that and no job has
    // begun.
    if (!Services().PrintDialog(printer)) return;
    PrintTableOn(printer, FeatureListTable(FeatureListPrintTitle(title.left(80), date, Services().Locale()), rows),
                 QPageLayout::Landscape);
}

std::optional<QString> TLunarExplorer::ObservingNotes(const QString& type, const QString& name, bool& failed) {
    // After the first failure the remaining rows return at once without asking the database again.
    if (!db_ || failed) return std::nullopt;
    const std::optional<FeatureNotesRec> n = ReadFeatureNotes(*db_, type, name);
    if (!n) {
        failed = true;
        return std::nullopt;
    }
    // No stored notes give an empty optional; stored notes that are only blanks give an empty
    // text.
    if (n->Stored == 0) return std::nullopt;
    return n->Notes.trimmed();
}

// ---- the feature list panel ---------------------------------------------------------

void TLunarExplorer::WireFeaturePanel() {
    // While Timer1 runs, the list of terminator features is read again at each tick. Choosing
    // another list or identifying a feature switches it off, since the tick would overwrite what
    // they show.
    Timer1.OnTimer = [this] { UpdateTerminatorFeatures(); };
    cmbDataSet->OnChange = [this] { cmbDataSetClick(); };
    ScrollBar1->OnChange = [this] {
        SetCursor(crDefault);
        DisplayDataBitmap();
    };
    // The handler may change pos, which is a reference, and so decides where the bar goes.
    ScrollBar1->OnScroll = [this](TScrollCode code, int& pos) {
        ScrollListPage(ScrollBar1, code, pos, ListShownRows, Layout.ListPageRows, StringGrid1);
    };
    ScrollBar2->SetMin(0);
    ScrollBar2->SetMax(2500);
    ScrollBar2->OnChange = [this] { DisplayDataBitmap(); };
    ScrollBar2->OnScroll = [this](TScrollCode code, int& pos) {
        // A page is 50 pixels, held within 0 and 2500: page down from 2480 goes to 2500.
        if (code == scPageUp) pos = std::max(0, ScrollBar2->Position() - 50);
        else if (code == scPageDown) pos = std::min(2500, ScrollBar2->Position() + 50);
    };
    // The wheel moves the list wherever the pointer is in the window. The helper keeps its state
    // between two turns in wheelToggle_.
    OnMouseWheel = [this](TShiftState, int delta, QPoint, bool& handled) {
        ScrollBar1->SetPosition(ListWheelStep(ScrollBar1->Position(), delta, wheelToggle_, ScrollBar1->Max()));
        DisplayDataBitmap();
        handled = true;
    };
    imgData->OnMouseUp = [this](TMouseButton b, TShiftState, int x, int y) { ListMouseUp(b, x, y); };
    imgData->OnMouseMove = [this](TShiftState, int, int y) {
        // ListShownRows is the number of rows last drawn, so the empty space below a short list
        // does not count as a row.
        const bool overRows = !FeatureIdentifiedShown() && y >= 0 && y < Layout.ListRowHeight * ListShownRows;
        imgData->SetCursor(overRows ? crHandPoint : crDefault);
        // A name cut to its column is whole in the hint.
        if (FeatureIdentifiedShown()) {
            const bool overName = y >= 0 && y < Layout.ListRowHeight + 2;
            imgData->SetHint(overName ? PanelIdentifiedHint(IdentifiedFeature, Layout.imgData.width(), PanelLayout()) : QString());
        } else {
            // The row under the pointer is the row on the panel plus the scroll position: at y =
            // 40 with rows 16 high and position 10 it is 2 + 10 = 12.
            imgData->SetHint(overRows ? PanelRowHint(StringGrid1, y / Layout.ListRowHeight + ScrollBar1->Position(),
                                                     PanelLayout())
                                      : QString());
        }
    };
    GLSceneViewer1->OnClick = [this] { IdentifySelectedFeature(); };
    // On the flat map a release on the map identifies the feature under it.
    OnMouseUp = [this](TMouseButton b, TShiftState, int x, int y) {
        const QRect view(Layout.ViewLeft, Layout.ViewTop, Layout.ViewSize, Layout.ViewSize);
        if (b == mbLeft && !Scene.SphericalProjection && view.contains(x, y)) {
            THourglass wait;
            // The identification uses the stored pointer position, so it is first brought to the
            // point of the release.
            PointerMovedTo(x - view.left(), y - view.top());
            IdentifySelectedFeature();
        }
    };
}

void TLunarExplorer::FillFeatureSets() {
    QStringList types = Context.FeatureTypes ? Context.FeatureTypes() : QStringList();
    // The database is asked only when the main window gives no types. If that read fails too, the
    // box keeps just its fixed entries.
    if (types.isEmpty() && db_) {
        if (const auto t = FeatureTypeList(*db_)) types = *t;
    }
    featureTypes_ = types;
    cmbDataSet->ClearItems();
    for (const QString& item : FeatureSetListItems(types)) cmbDataSet->AddItem(item);
    // The first entry is the list of terminator features, the one cmbDataSetClick treats specially
    // and Timer1 refreshes.
    cmbDataSet->SetItemIndex(0);
    ShowListScrollBars(true);
}

QStringList TLunarExplorer::FeatureSetListItems(const QStringList& types) {
    // Chart number 0 stands for no chart shown.
    return FeatureSetItems(types, ChartShown() ? RuklChartNumber : 0);
}

// The entry is recognised by its text, so it must be put into the box with exactly this constant.
bool TLunarExplorer::FeatureIdentifiedShown() const { return cmbDataSet->Text() == kFeatureIdentifiedItem; }

// Replaces the grid's contents. One empty row always follows: 3 features give a RowCount of 4, and
// the methods that go through the list stop before the last row.
void TLunarExplorer::FillGrid(const std::vector<QStringList>& rows) {
    StringGrid1.SetColCount(kExplorerListColumnCount);
    // Sized once for the rows and the empty row after them: growing it row
    // by row copies the whole grid each time (minutes for the craters).
    StringGrid1.SetRowCount(int(rows.size()) + 1);
    StringGrid1.Clear();
    // Rows may have fewer columns than the grid; the cells left over stay blank from the Clear
    // above, and surplus columns are dropped.
    for (std::size_t k = 0; k < rows.size(); ++k)
        for (int c = 0; c < kExplorerListColumnCount && c < rows[k].size(); ++c) StringGrid1.SetCell(c, int(k), rows[k][c]);
}

// Without a database there are no rows and no message; a failed read is told in a box, and the
// list is then filled with the rows that did arrive.
void TLunarExplorer::ReadTerminatorRows(const MoonDataRec& moon, std::vector<QStringList>& rows) {
    if (db_ && !ReadTerminatorFeatures(*db_, TerminatorBand(moon, ConfigData.UseExtendedData), rows))
        ShowDatabaseError(this, db_->lastError());
}

void TLunarExplorer::ReadSetRows(const QString& item, std::vector<QStringList>& rows) {
    // The chart number goes along for the entry that lists one chart's features, because the
    // entry's text alone is not what selects the chart.
    if (db_ && !ReadFeatureSet(*db_, item, RuklChartNumber, ConfigData.UseExtendedData, rows))
        ShowDatabaseError(this, db_->lastError());
}

// Uses the scene's data and not the main window's, so during an animation the list follows the
// frames. It only fills the grid; scroll bars and drawing are left to the callers.
void TLunarExplorer::OnTerminator() {
    std::vector<QStringList> rows;
    ReadTerminatorRows(Scene.ExplorerMoonData, rows);
    FillGrid(rows);
    listTitle_ = kTerminatorFeaturesItem;
}

// Runs at the showing and at each tick of Timer1, and puts the list back to its top every time.
void TLunarExplorer::UpdateTerminatorFeatures() {
    OnTerminator();
    InitialiseScrollBars();
    DisplayDataBitmap();
}

void TLunarExplorer::ShowListScrollBars(bool shown) {
    ScrollBar1->SetVisible(shown);
    ScrollBar2->SetVisible(shown);
}

void TLunarExplorer::cmbDataSetClick() {
    THourglass wait;
    const QString item = cmbDataSet->Text();
    // The first entry is the only one that changes with time, so the timer runs for it alone. Any
    // other list also stops a running animation.
    if (cmbDataSet->ItemIndex() == 0) {
        Timer1.SetEnabled(true);
        OnTerminator();
    } else {
        Timer1.SetEnabled(false);
        if (AnimationRunning()) icoLibrationStopClick();
        std::vector<QStringList> rows;
        ReadSetRows(item, rows);
        FillGrid(rows);
        // The entry of the identified feature is no list of its own, so the title for printing
        // stays that of the list before it.
        if (item != kFeatureIdentifiedItem) listTitle_ = item;
    }
    // The bars are set to the new number of rows before drawing, because DisplayDataBitmap starts
    // at their positions.
    InitialiseScrollBars();
    SelectedListRow = 32000;
    ShowListScrollBars(item != kFeatureIdentifiedItem);
    DisplayDataBitmap();
    if (ScrollBar1->Visible()) ScrollBar1->setFocus();
}

void TLunarExplorer::InitialiseScrollBars() {
    // The signals are blocked because the change handlers would draw the panel in the middle of
    // this; the callers draw afterwards.
    const QSignalBlocker block1(ScrollBar1), block2(ScrollBar2);
    ScrollBar1->SetPosition(0);
    // The last position shows a full page that ends with the last feature: 100 features make 101
    // rows, and with 20 to a page the maximum is 101 - 20 - 1 = 80, showing rows 80 to 99.
    const int max = StringGrid1.RowCount() - Layout.ListPageRows - 1;
    ScrollBar1->SetMax(max >= 1 ? max : 0);
    ScrollBar2->SetPosition(0);
}

// Paints the whole panel into a new picture, either the identified feature or the visible rows of
// the list, and shows it in one step.
void TLunarExplorer::DisplayDataBitmap() {
    QImage panel(Layout.imgData.width(), Layout.imgData.height(), QImage::Format_RGB32);
    const PanelLayoutRec layout = PanelLayout();
    if (FeatureIdentifiedShown()) {
        // The identified feature stays on the panel (its marks redrawn).
        if (IdentifiedFeature.Name.isEmpty()) {
            panel.fill(Qt::black);
        } else {
            std::optional<PanelEventsRec> events;
            // Features without a diameter get no sunrise and sunset lines.
            if (IdentifiedFeature.Diameter != 0) {
                DateTimeRec rise{}, set{};
                // The function takes the longitude before the latitude.
                FeatureSunriseSunset(rise, set, Observer.SelectedDate.JD, DmsRecordToDegrees(IdentifiedFeature.Longitude),
                                     DmsRecordToDegrees(IdentifiedFeature.Latitude));
                events = PanelEventsRec{PanelEventText(rise), PanelEventText(set)};
            }
            DrawIdentifiedFeature(panel, IdentifiedFeature, layout, events, panelIcons_);
        }
        // With no rows counted, the mouse handlers find none under the pointer while a single
        // feature is shown.
        ListShownRows = 0;
    } else {
        // The number of rows really drawn is kept for the mouse handlers and for the scrolling by
        // pages.
        ListShownRows = DrawFeatureList(panel, StringGrid1, ScrollBar1->Position(), ScrollBar2->Position(), SelectedListRow,
                                        layout, panelIcons_);
    }
    imgData->SetPicture(panel);
}

PanelLayoutRec TLunarExplorer::PanelLayout() const { return PanelLayoutFor(Width(), DpiScale); }

std::optional<FeatureRec> TLunarExplorer::ReadFeatureAt(double latitude, double longitude) {
    if (!db_) return std::nullopt;
    bool failed = false;
    std::optional<FeatureRec> found = SearchForFeature(*db_, latitude, longitude, &failed);
    // An empty result alone can mean that nothing lies there; the flag tells a failed search apart
    // from that.
    if (failed) ShowDatabaseError(this, db_->lastError());
    return found;
}

void TLunarExplorer::IdentifySelectedFeature() {
    // The former feature is dropped first, so that a search without a result leaves nothing behind
    // for the menu or a later drawing.
    IdentifiedFeature = FeatureRec{};
    std::optional<FeatureRec> found;
    // ReadFeatureAt may show an error box, and the flag keeps a click handled meanwhile from
    // starting a second search inside the first.
    if (!SearchInProgress) {
        SearchInProgress = true;
        found = ReadFeatureAt(PointerLatitude, PointerLongitude);
        SearchInProgress = false;
    }
    // With nothing found the panel goes black, but the chosen list, its rows and the timer are
    // left as they are.
    if (!found) {
        QImage panel(Layout.imgData.width(), Layout.imgData.height(), QImage::Format_RGB32);
        panel.fill(Qt::black);
        imgData->SetPicture(panel);
        return;
    }
    // Otherwise the next tick would put the terminator features back into the grid.
    Timer1.SetEnabled(false);
    IdentifiedFeature = *found;
    // The last entry is that of the identified feature. It has to be chosen before the drawing,
    // which looks at the box's text to decide what to paint.
    cmbDataSet->SetItemIndex(cmbDataSet->ItemCount() - 1);
    DisplayDataBitmap();
    ShowListScrollBars(false);
}

void TLunarExplorer::SelectQuadrantAndMarkFeature(int latitude, int longitude, const QString& name, const QString& type) {
    // The whole degrees serve only to choose the quadrant; the exact place for the mark is read
    // from the database by name and type.
    const ExplorerView v =
        QuadrantForFeature(latitude, longitude, Scene.View, Scene.NearSideShown, Scene.SphericalProjection);
    if (v != Scene.View) SelectView(v);
    DisplayFeatureOnMap(type.left(25), name.left(80));
}

void TLunarExplorer::ListMouseUp(TMouseButton button, int x, int y) {
    // The menu opens at a screen position, so it is worked out from the panel's coordinates before
    // anything else changes.
    const QPoint screen = imgData->mapToGlobal(QPoint(x, y));
    if (FeatureIdentifiedShown()) {
        // The identified feature's own menu; left clicks do nothing here.
        if (button != mbLeft && !IdentifiedFeature.Name.isEmpty()) FeatureRowMenu(button, screen, -1);
        return;
    }
    const int R = Layout.ListRowHeight;
    // Below the last drawn row there is nothing to choose.
    if (y < 0 || y >= R * ListShownRows) return;
    const int row = y / R + ScrollBar1->Position();
    // The grid's last row is the empty one added by FillGrid.
    if (row < 0 || row >= StringGrid1.RowCount() - 1) return;
    if (button != mbLeft) {
        FeatureRowMenu(button, screen, row);
        return;
    }
    SelectedListRow = row;
    DisplayDataBitmap();
    if (cmbDataSet->Text() == kChartListItem) {
        // In the list of charts row 0 is chart 1. These rows are not features, so nothing is
        // marked for them.
        ChooseRuklChart(row + 1);
        return;
    }
    // The row's own type: a type list's, or any of the terminator's or a
    // chart's rows.
    const QString type = StringGrid1.Cell(fcType, row).left(25);
    // Joins the degrees and the direction into a signed number: 12 with "S" becomes -12. A cell
    // that holds no number counts as 0.
    auto whole = [&](int degrees, int direction, const char* negative) {
        const int v = StringGrid1.Cell(degrees, row).trimmed().toInt();
        return StringGrid1.Cell(direction, row).trimmed() == QLatin1String(negative) ? -v : v;
    };
    SelectQuadrantAndMarkFeature(whole(fcLatDeg, fcLatDir, "S"), whole(fcLongDeg, fcLongDir, "W"),
                                 StringGrid1.Cell(fcName, row), type);
}

// Row -1 means the identified feature, whose place is kept in degrees, minutes and seconds and has
// to be converted; a list row already has decimal values in its cells.
void TLunarExplorer::FeatureRowMenu(TMouseButton, const QPoint& screen, int row) {
    if (row < 0)
        OpenFeatureMenu(screen, IdentifiedFeature.FeatureType, IdentifiedFeature.Name,
                        DmsRecordToDegrees(IdentifiedFeature.Latitude), DmsRecordToDegrees(IdentifiedFeature.Longitude));
    else
        OpenFeatureMenu(screen, StringGrid1.Cell(fcType, row), StringGrid1.Cell(fcName, row),
                        StringGrid1.Cell(fcLatitude, row).toDouble(), StringGrid1.Cell(fcLongitude, row).toDouble());
}

void TLunarExplorer::ChooseRuklChart(int chartNumber) {
    RuklChartNumber = std::clamp(chartNumber, 1, kAtlasChartCount);
    lblRuklChart->SetCaption(QStringLiteral("R\u00fckl Chart: %1").arg(RuklChartNumber));
    // The label has to be visible before the chart is drawn and listed, because ChartShown takes
    // its answer from it.
    lblRuklChart->SetVisible(true);
    DisplayRuklChart(RuklChartNumber);
    const int item = cmbDataSet->ItemCount() - 2;
    // The entry before the last now names this chart, so choosing it lists the chart's features;
    // HideRuklChart puts the neutral text back.
    if (item > 0) cmbDataSet->setItemText(item, ChartFeaturesItem(RuklChartNumber));
}

// ---- the feature menu, the pictures' and notes' flags, the eyepiece menu ---------------

void TLunarExplorer::OpenFeatureMenu(const QPoint& screen, const QString& type, const QString& name, double latitude,
                                     double longitude) {
    // Only one feature menu is open at a time; a second click leaves the first menu in place.
    if (OpenedWindow(TWindowKind::FeatureMenu)) return;
    WindowOpenArgs a;
    a.Caller = Name();
    a.From = this;
    a.Position = screen;
    a.Type = type.left(80);
    a.Name = name.left(80);
    // The menu and the windows it opens address the feature by its name and
    // type, never by a row of a list.
    a.Index = -1;
    a.Latitude = latitude;
    a.Longitude = longitude;
    OpenWindow(TWindowKind::FeatureMenu, a);
}

// Called through the listener when pictures or notes of a feature are added or removed. It updates
// the copies held by this window, so the list need not be read again.
void TLunarExplorer::FeatureFlagChanged(const QString& type, const QString& name, TFeatureFlag flag, bool on) {
    const int column = flag == TFeatureFlag::Images ? fcImages : fcNotes;
    const QString value = on ? QStringLiteral("1") : QStringLiteral("0");
    // Name and type are compared together, as features of two types may share a name. The
    // condition leaves out the empty last row and also holds for a grid without rows.
    for (int r = 0; r + 1 < StringGrid1.RowCount(); ++r)
        if (StringGrid1.Cell(fcName, r) == name && StringGrid1.Cell(fcType, r) == type) StringGrid1.SetCell(column, r, value);
    if (IdentifiedFeature.Name == name && IdentifiedFeature.FeatureType == type) {
        if (flag == TFeatureFlag::Images) IdentifiedFeature.Images = on ? 1 : 0;
        else IdentifiedFeature.Notes = on ? 1 : 0;
    }
    DisplayDataBitmap();
    // If the search window is not open the cast of a null pointer gives null, and nothing is
    // passed on.
    if (auto* search = dynamic_cast<FeatureFlagFollower*>(FindForm(QStringLiteral("FeatureSearch"))))
        search->FeatureFlagChanged(type, name, column, value);
}

void TLunarExplorer::OpenEyepieceMenu(int x, int y) {
    if (OpenedWindow(TWindowKind::EyepieceMenu)) return;
    WindowOpenArgs a;
    a.Caller = Name();
    a.From = this;
    // The viewer reports positions relative to itself, while the menu needs a place on the screen.
    a.Position = GLSceneViewer1->mapToGlobal(QPoint(x, y));
    OpenWindow(TWindowKind::EyepieceMenu, a);
}
