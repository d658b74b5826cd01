#include "fMain.h"

#include "Database.h"
#include "FeaturesUserCopy.h"
#include "UserData.h"
#include "fConfiguration.h"
#include "fMainCommands.h"
#include "fPrint.h"
#include "fTimesList.h"
#include "Pictures.h"
#include "fAbout.h"
#include "fFactino.h"
#include "fSplash.h"
#include "fSummerTime.h"
#include "fWindowOpeners.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

#include <array>
#include <cmath>
#include <string>

TMain* Main = nullptr;
QString FeaturesConnectionString;

namespace {

const QColor kAqua(0, 255, 255);
const QColor kValueText(255, 255, 176);
const QColor kMonthColour(60, 60, 60);
const QColor kMonthShadow(210, 210, 210);

QColor ButtonFace() { return QApplication::palette().color(QPalette::Button); }

// The explorer's pointer, the skin's ringed cross-hair with its hot spot
// at the centre; the system's cross when the picture is missing.
QCursor TargetCursor(const QString& appDir) {
    const QImage target = LoadSkinImage(appDir + QStringLiteral("/interface/cursors/Target.png"));
    if (target.isNull()) return QCursor(Qt::CrossCursor);
    return QCursor(QPixmap::fromImage(target), target.width() / 2 - 1, target.height() / 2 - 1);
}

// The main window as the configuration window sees it.
class MainWindowConfigurationHost : public ConfigurationHost {
public:
    QStringList FeatureTypes() const override { return Main && Main->cmbDatafiles ? Main->cmbDatafiles->Items() : QStringList(); }
    void InvertPhaseIcons() override {
        if (Main) Main->InvertPhaseIcons();
    }
    void RefreshLatAndLong() override {
        if (Main) Main->RefreshLatAndLong();
    }
    void SetTooltipDelay(int ms) override { SetHintPause(ms); }
    void TakeNewSettings() override {
        if (!Main) return;
        // Day order, month and the current optics with the new choices.
        Main->OpticsState = (Main->OpticsState + 3) % 4;
        Main->RefreshMoonView();
    }
};

}  // namespace

ConfigurationHost& MainConfigurationHost() {
    static MainWindowConfigurationHost host;
    return host;
}

QString FeaturesDatabasePath(const QString& appDir) {
    const QString wanted = appDir + QStringLiteral("/Data/FeaturesData.dat");
    const QString found = FindFileCaseInsensitive(wanted);
    return found.isEmpty() ? wanted : found;
}

FeaturesAccess FeaturesAccessOf(const QString& path) {
    // Without the user's copy the windows read the shipped file, which is
    // never written: a change then fails with the database's message.
    return QFileInfo(path) == QFileInfo(FeaturesDatabasePath(AppDir)) ? FeaturesAccess::ReadOnly
                                                                      : FeaturesAccess::ReadWrite;
}

std::shared_ptr<FeaturesConnection> ProgramFeaturesConnection() {
    return SharedFeaturesConnection(FeaturesConnectionString, FeaturesAccessOf(FeaturesConnectionString));
}

int ShowAndRun(TMain* main) {
    QPointer<TMain> shown(main);
    shown->Show();
    if (!shown || shown->Released()) return 1;
    return QApplication::exec();
}

// ---------------------------------------------------------------------------

TMain::TMain(MainContext context) : TSkinForm(QStringLiteral("Main"), 800, 600), MainWindowParts(std::move(context)) {
    SetCaption(ApplicationTitle());
    SetColor(Qt::black);
    SetKeyPreview(true);
    auto icon = [this](const char* name, int x, int y, const char* hint) {
        TImage* i = new TImage(this);
        i->setObjectName(QString::fromLatin1(name));
        i->SetBounds(x, y, 32, 32);
        i->SetHint(QString::fromLatin1(hint));
        i->SetCursor(crHandPoint);
        return i;
    };
    auto hidden = [this](const char* name, int w, int h) {
        TImage* i = new TImage(this);
        i->setObjectName(QString::fromLatin1(name));
        i->SetBounds(0, 0, w, h);
        i->SetVisible(false);
        return i;
    };
    imgBackground = hidden("imgBackground", 800, 600);
    icoPrinter = icon("icoPrinter", 26, 10, "Print Calendar for Selected Month");
    icoOptics = icon("icoOptics", 59, 10, "Switch Between Different Optics");
    icoTable = icon("icoTable", 94, 10, "Display Tabular Data for Selected Month");
    icoLinks = icon("icoLinks", 129, 10, "Display List of WebLinks ");
    icoClock = icon("icoClock", 164, 10, "Change the Time");
    icoReports = icon("icoReports", 199, 10, "Display Menu of Other Functions");
    icoExplore = icon("icoExplore", 234, 10, "Call Up Lunar Explorer Screen");
    icoEclipse = icon("icoEclipse", 269, 10, "A Lunar Eclipse is Visible This Month");
    icoEclipse->SetVisible(false);
    icoShop = icon("icoShop", 526, 12, "Visit Online Store");
    icoGLF = icon("icoGLF", 564, 12, "Gloamfield Webpage");
    icoConfig = icon("icoConfig", 600, 12, "Display Configuration Screen");
    icoHelp = icon("icoHelp", 632, 12, "Call Up Orbelline Pro Help");
    icoAbout = icon("icoAbout", 664, 12, "Display About Screen");
    icoMinimise = icon("icoMinimise", 721, 10, "Minimise Orbelline Pro to System Tray");
    icoExit = icon("icoExit", 756, 10, "Exit Orbelline Pro");

    auto label = [this](const char* name, int x, int y, int w, int h, const char* hint) {
        TLabel* l = new TLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->SetBounds(x, y, w, h);
        if (*hint) l->SetHint(QString::fromLatin1(hint));
        return l;
    };
    lblTitle = label("lblTitle", 330, 14, 141, 23, "");
    lblLibrationDiagram = label("lblLibrationDiagram", 502, 360, 15, 17, "Display Lunar Libration Screen");
    lblLibrationDiagram->SetCursor(crHandPoint);
    lblSimilarIllumination = label("lblSimilarIllumination", 438, 426, 75, 23, "");
    lblSimilarIllumination->SetCursor(crHandPoint);
    // Beside the captions it switches (the face's readouts fill its place
    // in the original layout, over the perigee).
    lblLibration = label("lblLibration", 140, 366, 13, 17, "");
    lblLibration->SetCursor(crHandPoint);
    lblSelectedMonthShadow = label("lblSelectedMonthShadow", 0, 0, 10, 20, "");
    lblSelectedYearShadow = label("lblSelectedYearShadow", 0, 0, 10, 20, "");
    lblSelectedmonth = label("lblSelectedmonth", 600, 368, 10, 20, "Select a Different Month");
    lblSelectedYear = label("lblSelectedYear", 700, 368, 10, 20, "Select a Different Year");
    for (TLabel* l : {lblSelectedmonth, lblSelectedYear}) {
        l->SetCursor(crHandPoint);
        l->SetAutoSize(true);
    }
    lblSelectedMonthShadow->SetAutoSize(true);
    lblSelectedYearShadow->SetAutoSize(true);
    imgCurrDate = new TImage(this);
    imgCurrDate->SetBounds(0, 0, 25, 23);
    imgCurrDate->SetEnabled(false);  // the click goes to the day beneath
    for (int i = 0; i < 5; ++i) {
        imgPhase[i] = new TImage(this);
        imgPhase[i]->setObjectName(QStringLiteral("imgPhase%1").arg(i + 1));
        imgPhase[i]->SetBounds(554, 80 + 50 * i, 48, 48);
        lblPhase[i] = label("lblPhase", 614, 98 + 50 * i, 180, 16, "Click to set time and date for this phase");
        lblPhase[i]->setObjectName(QStringLiteral("lblPhase%1").arg(i + 1));
        imgPhase[i]->SetHint(QStringLiteral("Click to set time and date for this phase"));
        imgPhase[i]->SetCursor(crHandPoint);
        lblPhase[i]->SetCursor(crHandPoint);
    }
    const char* const captions[4] = {"Az.:", "Alt.:", "P.A.:", "Ph.A:"};
    for (int i = 0; i < 4; ++i) {
        lblMoonCaption[i] = label("lblMoonCaption", 140, 386 + 16 * i, 34, 16, "");
        lblMoonCaption[i]->SetCaption(QString::fromLatin1(captions[i]));
    }
    imgMoon = new TImage(this);
    imgMoon->setObjectName(QStringLiteral("imgMoon"));
    imgMoon->SetBounds(26, 80, 250, 250);
    imgBinoculars = hidden("imgBinoculars", 32, 32);
    imgTelescope = hidden("imgTelescope", 32, 32);
    imgDiagonal = hidden("imgDiagonal", 32, 32);
    imgRefractorWithDiag = hidden("imgRefractorWithDiag", 32, 32);
    imgMoonParamsOrig = hidden("imgMoonParamsOrig", 100, 70);
    imgMoonParams = hidden("imgMoonParams", 100, 70);
    imgSunParamsOrig = hidden("imgSunParamsOrig", 100, 70);
    imgSunParams = hidden("imgSunParams", 100, 70);
    imgLibParamsOrig = hidden("imgLibParamsOrig", 250, 68);
    imgLibParams = hidden("imgLibParams", 250, 68);
    imgClockBgnd = hidden("imgClockBgnd", 800, 24);
    imgClockBuf = hidden("imgClockBuf", 800, 24);
    cmbDatafiles = new TComboBox(this);
    cmbDatafiles->SetVisible(false);
    Timer1.OnTimer = [this] { Timer1Timer(); };
}

TMain::~TMain() {
    Commands.reset();
    if (tray_) tray_->hide();
    delete tray_;
    if (Main == this) {
        Main = nullptr;
        SetProgramEdition(TEdition::Pro);
    }
}

bool TMain::TrayAvailable() const {
    if (tray_ == nullptr) return false;
    return Context.TrayAvailable ? Context.TrayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
}

void TMain::FormCreate() {
    Main = this;
    SetProgramEdition(Context.Edition);
    // The printouts follow the shown time of the program's main window.
    SetMainTimeOffsetSource([] { return Main ? Main->State.TimeOffset : 0.0; });
    const bool classic = Context.Edition == TEdition::Classic;
    // 1-2. The program's folder and the features database beside it (the
    // classic edition has none: its features are in data files).
    AppDir = Context.AppFolder.isEmpty() ? ProgramFolder() : Context.AppFolder;
    // The windows use the user's own copy of it (made or brought up to date
    // now), which keeps the user's features, pictures, notes and eyepieces
    // through rebuilds, reinstalls and upgrades of the program.
    if (!classic) {
        const QString shipped = FeaturesDatabasePath(AppDir);
        const UserFeaturesCopyRec userCopy = PrepareUserFeaturesDatabase(shipped, UserDataFolder(), Services().Now());
        FeaturesConnectionString = userCopy.Path;
        // A damaged copy was set aside and made afresh: the user hears where
        // the old one is and what of it was saved.
        if (!userCopy.Notice.isEmpty()) ShowMessageBox(userCopy.Notice, kDatabaseErrorCaption, mbOK, TMsgIcon::Warning);
        // A missing shipped file is reported when the feature types are read.
        if (!userCopy.Ok && QFileInfo::exists(shipped)) ShowDatabaseError(this, userCopy.Error);
    } else {
        FeaturesConnectionString.clear();
    }
    // Every date text names the month as the user's regional settings do.
    const QLocale locale = Services().Locale();
    std::array<std::string, 12> monthNames;
    for (int m = 1; m <= 12; ++m) monthNames[m - 1] = locale.standaloneMonthName(m, QLocale::LongFormat).toStdString();
    SetLongMonthNames(monthNames);
    // 3-4. The program's own cursor "target" (a ringed cross-hair) as cursor 1.
    InterfaceMissing = false;
    RegisterCursor(1, TargetCursor(AppDir));
    State.MonthChanged = true;
    State.ExplorerOpen = false;
    State.FirstActivate = true;
    // 5. The notification-area icon with the application's title as its tip.
    tray_ = new QSystemTrayIcon(this);
    tray_->setToolTip(ApplicationTitle());
    QObject::connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        Guarded([&] {
            if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) TrayLeftPress();
            else if (r == QSystemTrayIcon::Context) TrayRightRelease();
        });
    });
    if (TrayAvailable()) tray_->show();
    // 6.
    State.AltAzCaptions = true;
    SetClientSize(800, 600);
    // 7. The application's icon.
    const QString icoPath = FindFileCaseInsensitive(AppDir + QStringLiteral("/OrbellinePro.ico"));
    if (!icoPath.isEmpty()) QApplication::setWindowIcon(QIcon(icoPath));
    tray_->setIcon(QApplication::windowIcon());
    // 8.
    DpiScale = ScreenDpiScale();
    // 9-10. Skin pictures.
    LoadPictures();
    // 11. Canvas, value and calendar label colours.
    SetupFontsAndColours();
    // 13. Buffers' fonts (set again each time they are drawn on).
    // 14. The settings.
    ProgramConfigLoadHooks hooks(this);
    LoadConfigData(ProgramSettings(), hooks, AppDir, ConfigData, Context.Edition);
    // The classic edition's clock line names no constellation.
    State.ConstellationInClock = !classic;
    // 15. Zone and earthshine. The shown date then keeps its own summer time
    // by the configured zone's rules (fSummerTime.h), from the first month
    // shown on.
    Observer.DSTMinutes = DSTMinutesFromFlag(ConfigData.DaylightSavings);
    Observer.TZMinutes = TZMinutesFromTimeZone(ConfigData.TimeZone);
    State.SummerTime = [](double utJD) { return ZoneDSTMinutesAt(utJD, ConfiguredObserverZone()); };
    // 12. The clock, read on the place's clock, once the zone, the summer
    // time's rules and the place (which picks the rules) are known.
    TakeConfiguredPlace();
    StartClock(State, Context.Clock());
    // 16. One optics step behind the stored one; the first showing advances it.
    OpticsState = ((ConfigData.OpticalSetup + 3) % 4 + 4) % 4;
    // 17-18. The calendar cells.
    BuildCalendarCells();
    // 19. Panel backgrounds cut from the skin.
    CutPanelBackgrounds();
    // 20. Hint pause, and the commands of the icons and labels.
    WireCommands();
    Commands = std::make_unique<TMainCommands>(*this, *this);
    UpdateWindowDoors();
}

void TMain::LoadPictures() {
    LoadSkinBitmap(imgBackground, AppDir + QStringLiteral("/interface/MainInterface.jpg"), TPictureRole::Background);
    struct IconFile { TImage* image; const char* file; };
    const IconFile icons[] = {
        {icoPrinter, "Printer.bmp"}, {imgBinoculars, "Binoculars.bmp"}, {imgTelescope, "Telescope.bmp"},
        {imgDiagonal, "Diagonal.bmp"}, {imgRefractorWithDiag, "RefractorWithDiag.bmp"}, {icoTable, "Table.bmp"},
        {icoLinks, "Links.bmp"}, {icoClock, "Clock.bmp"}, {icoReports, "Reports.bmp"}, {icoExplore, "LunarExp.bmp"},
        {icoEclipse, "Eclipse.bmp"}, {icoMinimise, "Minimise.bmp"}, {icoExit, "Exit.bmp"}, {icoGLF, "Homepage.bmp"},
        {icoConfig, "Config.bmp"}, {icoHelp, "Help.bmp"}, {icoAbout, "About.bmp"}, {icoShop, "Shop.bmp"},
    };
    for (const IconFile& f : icons)
        LoadSkinPicture(f.image, AppDir + QStringLiteral("/icons/") + QString::fromLatin1(f.file), TPictureRole::Icon);
    // The pictures of the form: the reference phase pictures (new, first
    // quarter, full, last quarter, blue), the eight notification icons, the
    // day highlight, and the marks of the hot spots (pictures inside them,
    // so a hidden spot hides its mark and a click goes to the spot).
    const QString forms = AppDir + QStringLiteral("/bitmaps/forms/Main/");
    const char* const phases[5] = {"imgNewMoon", "imgFirstQuarter", "imgFullMoon", "imgLastQuarter", "imgBlueMoon"};
    for (int i = 0; i < 5; ++i) PhasePictures[i] = LoadSkinImage(forms + QString::fromLatin1(phases[i]) + QStringLiteral(".png"));
    for (int i = 0; i < 8; ++i) ImageList1[i] = LoadSkinImage(forms + QStringLiteral("ImageList1_%1.png").arg(i));
    const QString skin = AppDir + QStringLiteral("/interface/forms/Main/");
    LoadSkinPicture(imgCurrDate, skin + QStringLiteral("imgCurrDate.png"), TPictureRole::Icon);
    for (TLabel* spot : {lblLibration, lblLibrationDiagram, lblSimilarIllumination}) {
        auto* mark = new TImage(spot);
        mark->setObjectName(spot->objectName() + QStringLiteral("Mark"));
        mark->SetBounds(0, 0, spot->Width(), spot->Height());
        mark->SetEnabled(false);
        LoadSkinPicture(mark, skin + spot->objectName() + QStringLiteral(".png"), TPictureRole::Icon);
    }
    if (tray_ && !ImageList1[0].isNull() && QApplication::windowIcon().isNull())
        tray_->setIcon(QIcon(QPixmap::fromImage(ImageList1[0])));
    // The background is the form's own surface; the readouts are drawn on it.
    Canvas().Brush.Color = Qt::black;
    Canvas().Brush.Style = TBrushStyle::Solid;
    Canvas().FillRect(0, 0, 800, 600);
    if (!imgBackground->PictureEmpty()) Canvas().Draw(0, 0, imgBackground->Picture());
    drawnReadouts_ = {};  // the face is clean: every readout is drawn afresh
}

void TMain::SetupFontsAndColours() {
    TCanvas& c = Canvas();
    c.Font = ArialFont(9, false, InterfaceMissing ? ButtonFace() : kAqua);
    c.Brush.Color = InterfaceMissing ? ButtonFace() : QColor(Qt::black);
    c.Brush.Style = TBrushStyle::Solid;
    const QColor month = InterfaceMissing ? ButtonFace() : kMonthColour;
    const QColor shadow = InterfaceMissing ? ButtonFace() : kMonthShadow;
    lblSelectedmonth->SetFont(ArialFont(14, true, month));
    lblSelectedYear->SetFont(ArialFont(14, true, month));
    lblSelectedMonthShadow->SetFont(ArialFont(14, true, shadow));
    lblSelectedYearShadow->SetFont(ArialFont(14, true, shadow));
    lblSelectedYear->SetTop(lblSelectedmonth->Top());
    for (TLabel* l : lblPhase) l->SetFont(ArialFont(9, false, InterfaceMissing ? ButtonFace() : kValueText));
    for (TLabel* l : lblMoonCaption) l->SetFont(ArialFont(9, true, InterfaceMissing ? ButtonFace() : kAqua));
}

void TMain::BuildCalendarCells() {
    for (int i = 0; i < 7; ++i) {
        auto* d = new TDayLabel(this, i);
        DayLabels << d;
    }
    SetDayTitles();
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 7; ++c) DateLabels << new TDateLabel(this, r, c, InterfaceMissing);
    for (int i = 0; i < DateLabels.size(); ++i)
        DateLabels[i]->OnMouseDown = [this, i](TMouseButton b, TShiftState, int, int) {
            if (b == mbRight) DayCellRightPress(i);
        };
    // The highlight lies under the day cells, whose numbers show on it.
    imgCurrDate->stackUnder(DateLabels.first());
}

void TMain::UpdateWindowDoors() {
    WindowOpenArgs mine;
    mine.Caller = Name();
    icoReports->SetVisible(CanOpenWindow(TWindowKind::ReportMenu, mine));
    icoLinks->SetVisible(CanOpenWindow(TWindowKind::WebMenu, mine));
    icoShop->SetVisible(CanOpenWindow(TWindowKind::ShopMenu, mine));
    icoExplore->SetVisible(CanOpenWindow(TWindowKind::Explorer, mine));
    lblLibrationDiagram->SetVisible(CanOpenWindow(TWindowKind::LibrationDiagram, mine));
    lblSimilarIllumination->SetVisible(CanOpenWindow(TWindowKind::SimilarIllumination, mine));
    // The eclipse icon shows only for a month with an eclipse.
    icoEclipse->SetVisible(Commands && Commands->LastView.EclipseIconVisible &&
                           CanOpenWindow(TWindowKind::EclipseDetails, mine));
    const bool dateInfo = CanOpenWindow(TWindowKind::DateInformation, mine);
    for (TDateLabel* d : DateLabels)
        d->SetHint(dateInfo ? QStringLiteral("Click on this date to select it. Right-click to get more information on this date.")
                            : QStringLiteral("Click on this date to select it."));
}

void TMain::DayCellRightPress(int cell) {
    if (cell < 0 || cell >= DateLabels.size()) return;
    bool ok = false;
    const int day = DateLabels[cell]->Caption().trimmed().toInt(&ok);
    if (!ok || day < 1) return;  // an empty cell
    WindowOpenArgs a;
    a.Caller = Name();
    a.Date = Observer.SelectedDate;
    a.Date.Day = static_cast<std::uint16_t>(day);
    a.Date.JD = JulianDayFromDate(a.Date);
    OpenWindow(TWindowKind::DateInformation, a);
}

void TMain::SetDayTitles() {
    const QLocale locale = Services().Locale();
    for (int i = 0; i < 7 && i < DayLabels.size(); ++i) {
        // Weekday (DayOrder + i) mod 7, 0 Sunday; the locale counts Monday 1 .. Sunday 7.
        const int wd = (ConfigData.DayOrder + i) % 7;
        DayLabels[i]->SetCaption(locale.dayName(wd == 0 ? 7 : wd, QLocale::ShortFormat));
    }
}

void TMain::CutPanelBackgrounds() {
    auto cut = [this](TImage* img, int x, int y) {
        QImage part = imgBackground->PictureEmpty() ? QImage(img->Width(), img->Height(), QImage::Format_RGB32)
                                                    : imgBackground->Picture().copy(x, y, img->Width(), img->Height());
        if (imgBackground->PictureEmpty()) part.fill(Qt::black);
        img->SetPicture(part);
    };
    cut(imgMoonParamsOrig, 174, 382);
    cut(imgSunParamsOrig, 174, 503);
    cut(imgLibParamsOrig, 284, 384);
    cut(imgClockBgnd, 0, 48);
    // The captions in the colour of the Moon panel's captions, readable on
    // the dark face; regular, so that "N-S:" and "in P.A.:" keep clear of the
    // values drawn right after them.
    TCanvas& c = imgLibParamsOrig->Canvas();
    SetPanelFont(c, false, InterfaceMissing ? QColor(Qt::black) : kAqua);
    c.TextOut(3, 2, QStringLiteral("N-S:"));
    c.TextOut(115, 2, QStringLiteral("E-W:"));
    c.TextOut(115, 18, QStringLiteral("in P.A.:"));
    c.TextOut(3, 34, QStringLiteral("Pos.Ang.:"));
    c.TextOut(3, 50, QStringLiteral("CoLong.:"));
}

void TMain::SetPanelFont(TCanvas& c, bool bold, const QColor& colour) {
    c.Brush.Style = TBrushStyle::Clear;
    c.Font = ArialFont(9, bold, colour);
}

void TMain::WireCommands() {
    BindTitle(this, *lblTitle);
    icoExit->OnClick = [this] { Close(); };
    icoMinimise->OnClick = [this] { MinimiseToTray(); };
    icoOptics->OnClick = [this] { RefreshMoonView(); };
    icoAbout->OnClick = [this] {
        if (IsFormOpen(About.data())) return;
        About = CreateForm<TAbout>();
        About->Show();
    };
    icoGLF->OnClick = [] { Services().OpenUrl(kMakerHomePage); };
    // The doors to the windows of the other folders (fWindowOpeners.h).
    const auto at = [this](const TImage* icon, int dy) { return QPoint(Left() + icon->Left(), Top() + dy); };
    icoReports->OnClick = [this, at] {
        WindowOpenArgs a;
        a.Caller = Name();
        a.Position = at(icoReports, 48);
        OpenWindow(TWindowKind::ReportMenu, a);
    };
    icoLinks->OnClick = [this, at] {
        WindowOpenArgs a;
        a.Caller = Name();
        a.Position = at(icoLinks, 40);
        OpenWindow(TWindowKind::WebMenu, a);
    };
    icoShop->OnClick = [this, at] {
        WindowOpenArgs a;
        a.Caller = Name();
        a.Position = at(icoShop, 48);
        OpenWindow(TWindowKind::ShopMenu, a);
    };
    const auto plain = [this](TWindowKind kind) {
        return [this, kind] {
            WindowOpenArgs a;
            a.Caller = Name();
            a.Date = Observer.SelectedDate;
            OpenWindow(kind, a);
        };
    };
    icoExplore->OnClick = plain(TWindowKind::Explorer);
    icoEclipse->OnClick = plain(TWindowKind::EclipseDetails);
    lblLibrationDiagram->OnClick = plain(TWindowKind::LibrationDiagram);
    lblSimilarIllumination->OnClick = plain(TWindowKind::SimilarIllumination);
    icoTable->OnClick = [] { ShowEphemerisTable(); };
    icoConfig->OnClick = [this] {
        OpenConfiguration(MainConfigurationHost());
        // The new settings: weekday headings, the month, the earthshine.
        SetDayTitles();
        ShowSelectedMonth(Observer.SelectedDate);
        moonPictureStale_ = true;
    };
    icoHelp->OnClick = [] {
        Services().OpenUrl(QUrl::fromLocalFile(AppDir + QStringLiteral("/Docs/orbelline.htm")).toString());
    };
    lblLibration->OnClick = [this] {
        State.AltAzCaptions = !State.AltAzCaptions;
        const char* const on[4] = {"Az.:", "Alt.:", "P.A.:", "Ph.A:"};
        const char* const off[4] = {"Co:", "lo:", "bo:", "PAA:"};
        const char* const hints[4] = {"Selenographic CoLongitude of the Sun", "Moon's topocentric libration in longitude",
                                      "Moon's topocentric libration in latitude", "Position angle of Moon's axis of rotation"};
        for (int i = 0; i < 4; ++i) {
            lblMoonCaption[i]->SetCaption(QString::fromLatin1(State.AltAzCaptions ? on[i] : off[i]));
            lblMoonCaption[i]->SetHint(State.AltAzCaptions ? QString() : QString::fromLatin1(hints[i]));
        }
        // The values under the new captions at once, not at the next tick.
        LastReadout.MoonPanel = MoonPanelReadout(State.MoonData, State.AltAzCaptions);
        DrawPanel(imgMoonParamsOrig, imgMoonParams, LastReadout.MoonPanel);
        drawnReadouts_[std::size_t(TReadoutPart::MoonPanel)].clear();  // drawn outside the tick
        update();
    };
    // Moving over the background shows the arrow.
    SetCursor(crArrow);
    // The hint pause applies to the whole application; the configuration
    // window changes it through the same routine. The classic edition has no
    // such setting and keeps the platform's pause.
    if (!ClassicEdition()) SetHintPause(ConfigData.TooltipPause);
}

// ---------------------------------------------------------------------------

void TMain::FormShow() {
    RestoreFormPosition(this);
    if (InterfaceMissing) {
        ShowMessageBox(QStringLiteral("Orbelline Pro has become corrupted. Orbelline Pro will now close down."),
                       QStringLiteral("Application Error"), mbOK, TMsgIcon::Error);
        Timer1.SetEnabled(false);
        Close();
        return;
    }
    if (!FirstShowDone) {
        // The first showing: the splash for a while, the southern turn of the
        // phase pictures, then the live loop. Later showings (a restore from
        // the notification area, or with the timer stopped by the time editor)
        // never show it again. The wait runs on the message loop, so the
        // splash is drawn and the desktop stays answered; the main window
        // takes no input meanwhile. An activation that arrives meanwhile is
        // run once the showing is complete.
        FirstShowDone = true;
        inFirstShow_ = true;
        if (!IsFormOpen(Splash.data())) {
            Splash = CreateForm<TSplash>();
            Splash->SetStayOnTop(true);  // above the main window, which is shown after it
            Splash->Show();
        }
        // The window beneath the splash is drawn complete: the southern turn
        // of the phase pictures, the stored optics (one step on from
        // creation), the month and one set of readouts.
        if (ConfigData.LatDir == QStringLiteral("South")) InvertPhaseIcons();
        RefreshMoonView();
        RefreshLatAndLong();
        Timer1Timer();
        if (Context.SplashWaitMs > 0) {
            setEnabled(false);
            QTimer::singleShot(Context.SplashWaitMs, this, [this] { Guarded([this] { FinishFirstShow(); }); });
        } else {
            FinishFirstShow();
        }
        return;
    }
    FillFeatureTypes();
    UpdateWindowDoors();
}

void TMain::FinishFirstShow() {
    if (!inFirstShow_) return;
    if (Splash) Splash->Close();
    setEnabled(true);
    Timer1.SetEnabled(true);
    FillFeatureTypes();
    UpdateWindowDoors();
    inFirstShow_ = false;
    BringToFront();
    if (activatePending_) {
        activatePending_ = false;
        FormActivate();
    }
}

void TMain::FillFeatureTypes() {
    cmbDatafiles->ClearItems();
    if (ClassicEdition()) {
        // The classic edition's sets: the data files it names.
        if (Context.FeatureSetFiles)
            for (const QString& file : Context.FeatureSetFiles(AppDir)) cmbDatafiles->AddItem(file);
        return;
    }
    // A missing database file is reported, never created empty by opening it.
    if (!QFileInfo::exists(FeaturesConnectionString)) {
        ShowDatabaseError(this, {QStringLiteral("DatabaseConnectionError"),
                                 QStringLiteral("The features database was not found: ") + FeaturesConnectionString});
        return;
    }
    // The shipped file may sit in a read-only installation. The connection
    // is kept: the windows opened later share it.
    features_ = ProgramFeaturesConnection();
    const auto types = features_->isOpen() ? FeatureTypeList(*features_) : std::nullopt;
    if (!types) {
        ShowDatabaseError(this, features_->lastError());
        features_.reset();
        return;
    }
    for (const QString& t : *types) cmbDatafiles->AddItem(t);
}

void TMain::FormActivate() {
    if (inFirstShow_) {
        activatePending_ = true;
        return;
    }
    RefreshLatAndLong();
    if (State.FirstActivate) {
        State.FirstActivate = false;
        ShowRandomFact();
    }
}

void TMain::ShowRandomFact() {
    Services().Randomize();
    const QStringList lines = ReadFactLines(FactsFilePath(AppDir));
    const int n = PickRandomFact(lines, Services().Random);
    FirstFactIndex = n;
    if (n < 0 || IsFormOpen(Factino.data()) || ConfigData.DisableFactinos) return;
    Factino = CreateForm<TFactino>();
    Factino->MoonFactCount = MoonFactCount > 0 ? MoonFactCount : static_cast<int>(lines.size());
    if (Context.FactBoxModal) Factino->Display(lines[n], n);
    else Factino->DisplayModeless(lines[n], n);
}

void TMain::FormClose(TCloseAction& action) {
    action = caFree;
    Timer1.SetEnabled(false);
    if (tray_) tray_->hide();
}

// ---------------------------------------------------------------------------
// Month and observer

void TMain::TakeConfiguredPlace() {
    const auto t = [](const QString& s) { return s.toStdString(); };
    const ObserverPlaceRec p = ObserverPlaceFromTexts(t(ConfigData.LatDeg), t(ConfigData.LatMin), t(ConfigData.LatSec),
                                                      t(ConfigData.LatDir), t(ConfigData.LongDeg), t(ConfigData.LongMin),
                                                      t(ConfigData.LongSec), t(ConfigData.LongDir));
    Observer.ObserverLongitude = p.Longitude;
    Observer.ObserverLatitude = p.Latitude;
}

void TMain::RefreshLatAndLong() {
    TakeConfiguredPlace();
    ShowSelectedMonth(Observer.SelectedDate);
}

void TMain::ShowSelectedMonth(const DateTimeRec& date) { Commands->ShowSelectedMonth(date); }

void TMain::SelectMajorPhaseDate(const QString& phaseText) {
    Commands->SelectMajorPhaseDate(phaseText);
}

void TMain::AcceptYear() {
    Commands->AcceptYear();
}

void TMain::ResetTime() {
    Commands->ResetTime();
}

void TMain::InvertPhaseIcons() {
    for (QImage& p : PhasePictures) p = p.mirrored(true, true);
    PhasePicturesTurned = !PhasePicturesTurned;
    for (int i = 0; i < 5 && i < State.PhaseCount; ++i) {
        int pic = 0;
        switch (State.PhaseItems[i].Code) {
            case kPhaseFirstQuarter: pic = 1; break;
            case kPhaseFullMoon: pic = (i == 4) ? 4 : 2; break;
            case kPhaseLastQuarter: pic = 3; break;
            default: pic = 0;
        }
        imgPhase[i]->SetPicture(PhasePictures[pic]);
    }
}

void TMain::RefreshMoonView() {
    Commands->RefreshMoonView();
    moonPictureStale_ = true;  // redraw the Moon for the new optics
    if (TickCount > 0) DrawMoonPicture();
}

// ---------------------------------------------------------------------------
// The live loop

void TMain::Timer1Timer() {
    const ClockTime now = Context.Clock();
    const TickResult t = MainTick(State, now);
    if (t.DateChanged) ShowSelectedMonth(Observer.SelectedDate);
    // Between two ticks the shown instant moves as the clock does; any other
    // move is a jump (a typed time, another day or month, back to now, a
    // date handed in by another window) and the Moon is drawn afresh for it.
    const double shown = CalculationJD(State);
    if (ShownInstantJumped(lastTickShownJD_, lastTickClockJD_, shown, now.Utc.JD)) moonPictureStale_ = true;
    lastTickShownJD_ = shown;
    lastTickClockJD_ = now.Utc.JD;
    LastReadout = t.Readout;
    ++TickCount;
    DrawReadouts(t.Readout);
    if (State.ExplorerOpen && Context.ExplorerTick) Context.ExplorerTick(State.MoonData);
}

void TMain::DrawPanel(TImage* orig, TImage* buf, const PanelReadout& panel) {
    buf->SetPicture(orig->Picture());
    TCanvas& c = buf->Canvas();
    SetPanelFont(c, false, kValueText);
    for (const PlacedDms& v : panel.Values) DrawDmsText(c, v.X, v.MinutesX, v.SecondsX, v.Y, v.Value, v.Mode);
    Canvas().Draw(panel.Left, panel.Top, buf->Picture());
}

void TMain::RestoreReadoutWell(const ReadoutWellRec& w) {
    TCanvas& c = Canvas();
    if (imgBackground->PictureEmpty()) {
        c.Brush.Color = Qt::black;
        c.Brush.Style = TBrushStyle::Solid;
        c.FillRect(w.X, w.Y, w.X + w.Width, w.Y + w.Height);
    } else {
        c.Draw(w.X, w.Y, imgBackground->Picture().copy(w.X, w.Y, w.Width, w.Height));
    }
}

void TMain::DrawReadouts(const LiveReadoutRec& r) {
    // Only the parts whose texts changed since they were drawn are drawn
    // again, and only they are repainted: the idle program redraws a few
    // boxes a second, not the whole window with every control on it.
    TCanvasRepaint repaint(*this);
    std::array<std::string, kReadoutPartCount> keys = ReadoutPartKeys(r);
    // What a part is drawn on counts too: a new face or panel background.
    const auto under = [](const TImage* img) {
        return img->PictureEmpty() ? std::string("|none") : "|" + std::to_string(img->Picture().cacheKey());
    };
    for (std::size_t i = 0; i < kReadoutWells.size(); ++i) keys[i] += under(imgBackground);
    keys[std::size_t(TReadoutPart::SunPanel)] += under(imgSunParamsOrig);
    keys[std::size_t(TReadoutPart::MoonPanel)] += under(imgMoonParamsOrig);
    keys[std::size_t(TReadoutPart::LibrationPanel)] += under(imgLibParamsOrig);
    keys[std::size_t(TReadoutPart::ClockLine)] += under(imgClockBgnd);
    const auto due = [&](TReadoutPart p) { return keys[std::size_t(p)] != drawnReadouts_[std::size_t(p)]; };

    // The value boxes: each one due is cleared to the clean face, then its
    // texts are drawn into it.
    std::array<bool, kReadoutWells.size()> wellDue{};
    bool anyWellDue = false;
    for (std::size_t i = 0; i < kReadoutWells.size(); ++i) {
        wellDue[i] = due(static_cast<TReadoutPart>(i));
        anyWellDue |= wellDue[i];
        if (!wellDue[i]) continue;
        const ReadoutWellRec& w = kReadoutWells[i];
        RestoreReadoutWell(w);
        repaint.Changed(QRect(w.X, w.Y, w.Width, w.Height));
    }
    TCanvas& c = Canvas();
    c.Font = ArialFont(9, false, kAqua);
    c.Brush.Style = TBrushStyle::Clear;
    for (const FaceReadoutRec& f : FaceReadouts(r)) {
        const int well = f.Text ? ReadoutWellAt(f.Text->X, f.Text->Y) : ReadoutWellAt(f.Dms->X, f.Dms->Y);
        if (well >= 0 ? !wellDue[std::size_t(well)] : !anyWellDue) continue;
        // A text outside every box (none is) would be repainted with the window.
        if (well < 0) repaint.Changed(rect());
        if (f.Text) c.TextOut(f.Text->X, f.Text->Y, QString::fromUtf8(f.Text->Text.c_str()));
        else DrawDmsText(c, f.Dms->X, f.Dms->MinutesX, f.Dms->SecondsX, f.Dms->Y, f.Dms->Value, f.Dms->Mode);
    }

    const struct { TReadoutPart part; TImage *orig, *buf; const PanelReadout& panel; } panels[] = {
        {TReadoutPart::SunPanel, imgSunParamsOrig, imgSunParams, r.SunPanel},
        {TReadoutPart::MoonPanel, imgMoonParamsOrig, imgMoonParams, r.MoonPanel},
        {TReadoutPart::LibrationPanel, imgLibParamsOrig, imgLibParams, r.LibrationPanel}};
    for (const auto& p : panels) {
        if (!due(p.part)) continue;
        DrawPanel(p.orig, p.buf, p.panel);
        repaint.Changed(QRect(QPoint(p.panel.Left, p.panel.Top), p.buf->Picture().size()));
    }

    SetTrayIcon(r.Phase.Icon);
    DrawMoonPicture();

    // The clock line: restored from its clean copy, drawn, copied in one piece.
    if (due(TReadoutPart::ClockLine)) {
        imgClockBuf->SetPicture(imgClockBgnd->Picture());
        TCanvas& b = imgClockBuf->Canvas();
        b.Brush.Style = TBrushStyle::Clear;
        b.Font = ArialFont(11, true, QColor(0, 0, 128));
        const QString sidereal = QString::fromUtf8(r.SiderealText.c_str());
        b.TextOut(SiderealTextX(b.TextWidth(sidereal)), 4, sidereal);
        const QString clock = QString::fromUtf8(r.ClockText.c_str());
        b.TextOut(ClockTextX(b.TextWidth(clock)), 4, clock);
        c.Draw(0, 48, imgClockBuf->Picture());
        repaint.Changed(QRect(QPoint(0, 48), imgClockBuf->Picture().size()));
    }
    drawnReadouts_ = std::move(keys);
}

void TMain::SetTrayIcon(int index) {
    if (index < 0 || index > 7 || index == TrayIconIndex) return;
    TrayIconIndex = index;
    if (tray_) tray_->setIcon(QIcon(QPixmap::fromImage(ImageList1[index])));
}

void TMain::DrawMoonPicture() {
    const MoonDataRec& m = State.MoonData;
    // While the clock runs on, redrawn when the Sun's colongitude moved 0.05
    // degrees (about every six minutes at its 12.2 degrees a day) or the
    // Moon turned from waxing to waning; at once after a jump.
    const int side = MoonWaxingSide(LastReadout.Phase.Percent);
    if (!moonPictureStale_ && side == lastMoonSide_ && std::fabs(m.Colongitude - lastMoonColongitude_) < 0.05) return;
    moonPictureStale_ = false;
    lastMoonSide_ = side;
    lastMoonColongitude_ = m.Colongitude;
    ++MoonPictureDraws;
    // The commands draw the Moon (globe or flat picture) for the optics in use.
    if (Commands) Commands->DrawMoon();
}

// ---------------------------------------------------------------------------
// Notification area

void TMain::MinimiseToTray() {
    if (!TrayAvailable()) {
        // No notification area: minimise to the task bar, so the window can
        // always come back.
        Minimise();
        return;
    }
    hiddenToTray_.clear();
    const QList<TSkinForm*> forms = OpenForms();
    for (int i = static_cast<int>(forms.size()) - 1; i >= 0; --i) {
        TSkinForm* f = forms[i];
        if (!f->isVisible()) continue;
        f->setEnabled(false);
        f->hide();
        hiddenToTray_ << QPointer<TSkinForm>(f);
    }
}

void TMain::RestoreFromTray() {
    const QList<QPointer<TSkinForm>> forms = hiddenToTray_;
    hiddenToTray_.clear();
    for (int i = static_cast<int>(forms.size()) - 1; i >= 0; --i) {
        if (!forms[i]) continue;
        forms[i]->setEnabled(true);
        forms[i]->show();
    }
}

void TMain::TrayLeftPress() { RestoreFromTray(); }

void TMain::TrayRightRelease() {
    ShowMessage(QStringLiteral("Left-click the System Tray icon to maximise Orbelline Pro"));
}
