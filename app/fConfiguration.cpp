/*
 * Shows the user's settings in a window, checks what was typed and saves what changed. A showing
 * starts with FormShow, which refills the list of saved places; the first FormActivate after it
 * copies ConfigData to shown_ and fills the controls from a ConfigFormRec. lblExitClick goes the
 * other way: ReadForm, PadPlaceBoxes, ConfigFormProblem, CopyConfigForm into ConfigData, then
 * WriteConfigSettings, which compares the record with shown_. Colour and optics clicks change
 * ConfigData at once, ahead of that path. The buttons for saved places work on the store directly,
 * apart from the other settings.
 */
#include "fConfiguration.h"

#include "Services.h"
#include "fEdition.h"
#include "fGlobals.h"
#include "fMainState.h"
#include "fSummerTime.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

// Sets a control's hint from `text` just before the hint appears, so that
// it follows whatever the form holds at that moment.
class ZoneHintOnDemand : public QObject {
public:
    // The parent owns the filter, so it lives as long as the form whose state the text function
    // reads.
    ZoneHintOnDemand(std::function<QString()> text, QObject* parent) : QObject(parent), text_(std::move(text)) {}

protected:
    // An event filter runs before the widget handles the event itself, so a hint set here is
    // already in place when Qt reads it to show the tooltip.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ToolTip)
            if (auto* w = qobject_cast<QWidget*>(watched)) w->setToolTip(text_());
        // False lets the event go on to the widget; returning true would swallow it and no hint
        // would appear.
        return false;
    }

private:
    std::function<QString()> text_;
};

}  // namespace

// ---- lists ------------------------------------------------------------------

QStringList TimeZoneEntries() {
    // The position in this list is the stored TimeZone value itself, so entries must not be
    // reordered or dropped: ReadForm takes the combo's index as the setting.
    QStringList list;
    for (int i = 0; i <= 48; ++i) {
        // Half hours from GMT: index 0 gives -720 minutes ("GMT - 12:00"), index 24 gives 0 and
        // index 37 gives 390 ("GMT + 06:30").
        const int minutes = (i - 24) * 30;
        if (minutes == 0) {
            list << QStringLiteral("GMT");
            continue;
        }
        // The sign is written separately, so hours and minutes are taken from the absolute value.
        // Index 23 is -30 minutes; its hour part is 0 and could not carry the minus sign of "GMT -
        // 00:30".
        const int a = std::abs(minutes);
        list << QStringLiteral("GMT %1 %2:%3")
                    .arg(minutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                    .arg(a / 60, 2, 10, QLatin1Char('0'))
                    .arg(a % 60, 2, 10, QLatin1Char('0'));
    }
    return list;
}

// The position is the DayOrder setting, 0 for a week that starts on Sunday; the texts are for
// display only and are not stored.
QStringList DayOrderEntries() {
    return {QStringLiteral("Sun - Sat"), QStringLiteral("Mon- Sun"),  QStringLiteral("Tue - Mon"),
            QStringLiteral("Wed - Tue"), QStringLiteral("Thu - Wed"), QStringLiteral("Fri - Thu"),
            QStringLiteral("Sat - Fri")};
}

// The position is DateLayoutIdx. CopyConfigForm also stores the text at that position as
// DateFormat, so these strings are data as well as captions.
QStringList DateFormatEntries() { return {QStringLiteral("dd/mm/yyyy"), QStringLiteral("mm/dd/yyyy")}; }

// A text that matches neither the second nor the third choice lights the first radio, so one of
// the three is lit whatever was stored.
int PrinterRadioOf(const QString& printerType) {
    if (printerType == kPrinterChoices[1]) return 1;
    if (printerType == kPrinterChoices[2]) return 2;
    return 0;
}

// Turns the stored 1 to 4 into a radio position 0 to 3; 3 becomes 2. Values outside the range
// light the first radio.
int ResolutionRadioOf(int resolution) { return resolution >= 1 && resolution <= 4 ? resolution - 1 : 0; }

// ---- model ------------------------------------------------------------------

QString ZoneHintOf(const ConfigFormRec& f) {
    // Works from the form's texts and not from ConfigData, so the hint follows a zone, place or
    // DST tick that has not been saved yet. The zone index is first turned into minutes, and
    // latitude and longitude come from the same eight place fields that are saved.
    const auto t = [](const QString& s) { return s.toStdString(); };
    const ObserverPlaceRec place = ObserverPlaceFromTexts(t(f.LatDeg), t(f.LatMin), t(f.LatSec), t(f.LatDir),
                                                          t(f.LongDeg), t(f.LongMin), t(f.LongSec), t(f.LongDir));
    const ObserverZoneRec zone{TZMinutesFromTimeZone(f.TimeZone), f.DaylightSavings, place.Latitude, place.Longitude};
    return SummerRulesText(SummerRulesOf(zone));
}

// Leaves LocationSelected for the caller to fill: whether the stored name is still among the saved
// places can only be told from the combo, which FormActivate asks.
ConfigFormRec ConfigFormFromSettings(const ConfigDataRec& c) {
    ConfigFormRec f;
    f.LatDeg = c.LatDeg;
    f.LatMin = c.LatMin;
    f.LatSec = c.LatSec;
    f.LatDir = c.LatDir;
    f.LongDeg = c.LongDeg;
    f.LongMin = c.LongMin;
    f.LongSec = c.LongSec;
    f.LongDir = c.LongDir;
    f.Location = c.Location;
    f.DayOrder = c.DayOrder;
    f.DateLayoutIdx = c.DateLayoutIdx;
    f.DaylightSavings = c.DaylightSavings;
    f.TimeZone = c.TimeZone;
    f.FeatureIdx = c.FeatureIdx;
    f.PrinterChoice = c.PrinterType;
    f.UseOpenGL = c.UseOpenGL;
    f.ShowEarthshine = c.ShowEarthshine;
    f.ResolutionChoice = c.Resolution;
    f.IdentifyColour = c.IdentifyColour;
    f.EyepieceColour = c.EyepieceColour;
    f.OpticalSetup = c.OpticalSetup;
    f.LEOpticalSetup = c.LEOpticalSetup;
    f.LE1024 = c.LE1024;
    f.DisableFactinos = c.DisableFactinos;
    f.BlackBackgroundChoice = c.PrintBlackBackground;
    f.UseExtendedData = c.UseExtendedData;
    f.LookForUpgrade = c.LookForUpgrade;
    f.RingWidth = QString::number(c.RingWidth);
    // The box holds whole seconds while the record holds milliseconds, so 5000 is shown as "5";
    // CopyConfigForm multiplies by 1000 on the way back.
    f.TooltipPause = QString::number(c.TooltipPause / 1000);  // integer division truncates
    f.ShowParallacticAngle = c.ShowParallacticAngle;
    f.KilometresChoice = true;
    return f;
}

namespace {

// Brings a box to at least two characters: "" becomes "0" and then "00", "7" becomes "07". Longer
// texts are only trimmed, and nothing here checks that they are digits; AngleProblem does that
// later.
QString PadTwo(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty()) t = QStringLiteral("0");
    if (t.size() < 2) t.prepend(QLatin1Char('0'));
    return t;
}

const QString kInvalidLatitude = QStringLiteral("Orbelline Pro Warning: Invalid Latitude");
const QString kInvalidLongitude = QStringLiteral("Orbelline Pro Warning: Invalid Longitude");
const QString kInvalidMinutes = QStringLiteral("Orbelline Pro Warning: Invalid Minutes");
const QString kInvalidSeconds = QStringLiteral("Orbelline Pro Warning: Invalid Seconds");
const QString kInvalidNumber = QStringLiteral("Orbelline Pro Warning: Invalid Number");

// Checks one angle in the order degrees, minutes, seconds and returns the first problem with the
// box to put the cursor in. Latitude and longitude share it and differ only in the maximum, the
// caption for degrees and the boxes.
std::optional<ConfigProblem> AngleProblem(const QString& deg, const QString& min, const QString& sec, int maximum,
                                          const QString& degCaption, ConfigBox degBox, ConfigBox minBox,
                                          ConfigBox secBox) {
    int d = 0, m = 0, s = 0;
    const QString degText = QStringLiteral("Degrees must be between 0 and %1!").arg(maximum);
    // A text NumberBoxValue cannot read gets the same message as a number beyond the limit, so the
    // user needs only one explanation per box.
    if (!NumberBoxValue(deg, d) || d > maximum) return ConfigProblem{{degText, degCaption}, degBox};
    if (!NumberBoxValue(min, m) || m > 59)
        return ConfigProblem{{QStringLiteral("Minutes must be between 0 and 59!"), kInvalidMinutes}, minBox};
    if (!NumberBoxValue(sec, s) || s > 59)
        return ConfigProblem{{QStringLiteral("Seconds must be between 0 and 59!"), kInvalidSeconds}, secBox};
    // Each part can be in range while the whole is not: 90 00 00 is accepted, 90 00 01 is past the
    // pole. The degrees box is blamed, since lowering it cures the problem whatever the other two
    // hold.
    if (d == maximum && (m > 0 || s > 0)) return ConfigProblem{{degText, degCaption}, degBox};
    return std::nullopt;
}

}  // namespace

// Works on the form record alone. A caller that wants the user to see the padded texts must write
// them back to the boxes, as lblExitClick does.
void PadPlaceBoxes(ConfigFormRec& f) {
    for (QString* box : {&f.LatDeg, &f.LatMin, &f.LatSec, &f.LongDeg, &f.LongMin, &f.LongSec}) *box = PadTwo(*box);
    // Longitude has three digits: "5" is already "05" here and becomes "005", and an empty box
    // ends as "000". One more zero is enough because PadTwo never leaves fewer than two
    // characters.
    if (f.LongDeg.size() < 3) f.LongDeg.prepend(QLatin1Char('0'));
}

// Returns the first problem found, or nothing when the form may be saved: the place name first,
// then latitude, longitude and the two number boxes. CopyConfigForm relies on this having passed,
// because it converts the numbers without checking them again.
std::optional<ConfigProblem> ConfigFormProblem(const ConfigFormRec& f) {
    if (!f.LocationSelected)
        return ConfigProblem{{QStringLiteral("You must select a location before you can exit from this screen."),
                              QStringLiteral("Orbelline Pro: Missing Information")},
                             ConfigBox::Location};
    if (auto p = AngleProblem(f.LatDeg, f.LatMin, f.LatSec, 90, kInvalidLatitude, ConfigBox::LatDeg, ConfigBox::LatMin,
                              ConfigBox::LatSec))
        return p;
    if (auto p = AngleProblem(f.LongDeg, f.LongMin, f.LongSec, 180, kInvalidLongitude, ConfigBox::LongDeg,
                              ConfigBox::LongMin, ConfigBox::LongSec))
        return p;
    // One variable serves both number boxes; only the range test matters here, and the values are
    // read again from the text when they are copied.
    int v = 0;
    if (!NumberBoxValue(f.RingWidth, v) || v > 99)
        return ConfigProblem{{QStringLiteral("The identification ring width must be a whole number of pixels (0 to 99)."),
                              kInvalidNumber},
                             ConfigBox::RingWidth};
    if (!NumberBoxValue(f.TooltipPause, v) || v > 99)
        return ConfigProblem{{QStringLiteral("The tooltips pause must be a whole number of seconds (0 to 99)."),
                              kInvalidNumber},
                             ConfigBox::TooltipPause};
    return std::nullopt;
}

// Moves a checked form into the settings record and cuts each text to its field's capacity. Fields
// the window does not show, such as PhaseDensity or the label colours, are left as they are, so
// the record passed in must be the one in use and not a fresh one.
void CopyConfigForm(const ConfigFormRec& f, ConfigDataRec& c, const std::function<void()>& invertPhaseIcons) {
    c.LatDeg = CutToCapacity(f.LatDeg, ConfigDataRec::LatDegCap);
    c.LatMin = CutToCapacity(f.LatMin, ConfigDataRec::LatMinCap);
    c.LatSec = CutToCapacity(f.LatSec, ConfigDataRec::LatSecCap);
    // This must come before LatDir is assigned, or the two sides would no longer differ. The icons
    // are inverted only when the hemisphere changes: "North" to "South" calls the function once,
    // saving "South" again does not. An empty function is allowed.
    if (c.LatDir != f.LatDir && invertPhaseIcons) invertPhaseIcons();
    c.LatDir = CutToCapacity(f.LatDir, ConfigDataRec::LatDirCap);
    c.LongDeg = CutToCapacity(f.LongDeg, ConfigDataRec::LongDegCap);
    c.LongMin = CutToCapacity(f.LongMin, ConfigDataRec::LongMinCap);
    c.LongSec = CutToCapacity(f.LongSec, ConfigDataRec::LongSecCap);
    c.LongDir = CutToCapacity(f.LongDir, ConfigDataRec::LongDirCap);
    c.Location = CutToCapacity(f.Location, ConfigDataRec::LocationCap);
    c.DayOrder = static_cast<std::uint8_t>(f.DayOrder);
    c.DateLayoutIdx = static_cast<std::uint8_t>(f.DateLayoutIdx);
    const QStringList formats = DateFormatEntries();
    // Without a selected entry the index is -1; the guard then keeps the format text the record
    // already has instead of reading outside the list.
    if (f.DateLayoutIdx >= 0 && f.DateLayoutIdx < formats.size())
        c.DateFormat = CutToCapacity(formats[f.DateLayoutIdx], ConfigDataRec::DateFormatCap);
    c.TimeZone = f.TimeZone;
    c.DaylightSavings = f.DaylightSavings;
    c.FeatureIdx = f.FeatureIdx;
    c.PrinterType = CutToCapacity(f.PrinterChoice, ConfigDataRec::PrinterTypeCap);
    c.UseOpenGL = f.UseOpenGL;
    c.ShowEarthshine = f.ShowEarthshine;
    c.LE1024 = f.LE1024;
    c.DisableFactinos = f.DisableFactinos;
    c.PrintBlackBackground = f.BlackBackgroundChoice;
    c.UseExtendedData = f.UseExtendedData;
    c.LookForUpgrade = f.LookForUpgrade;
    c.UseKilometres = f.KilometresChoice;
    // QString::toInt gives 0 for a text that is not a number, so a bad entry would become 0
    // silently here; ConfigFormProblem has to refuse it beforehand.
    c.RingWidth = f.RingWidth.trimmed().toInt();
    c.TooltipPause = f.TooltipPause.trimmed().toInt() * 1000;
    c.ShowParallacticAngle = f.ShowParallacticAngle;
    c.Resolution = f.ResolutionChoice;
    c.IdentifyColour = f.IdentifyColour;
    c.EyepieceColour = f.EyepieceColour;
    c.OpticalSetup = f.OpticalSetup;
    c.LEOpticalSetup = f.LEOpticalSetup;
}

// Turns the record into name and text pairs as they stand in the settings key. Only settings this
// window can change are listed; a new one needs an entry here as well as in ReadForm, ShowForm,
// ConfigFormFromSettings and CopyConfigForm, or it will be shown but not kept.
std::vector<SettingText> ConfigSettingTexts(const ConfigDataRec& c, TEdition edition) {
    const auto b = [](bool v) { return SettingBoolText(v); };
    const auto n = [](std::int64_t v) { return SettingIntText(v); };
    const std::vector<SettingText> all = {
        {QStringLiteral("LatDeg"), c.LatDeg},
        {QStringLiteral("LatMin"), c.LatMin},
        {QStringLiteral("LatSec"), c.LatSec},
        {QStringLiteral("LatDir"), c.LatDir},
        {QStringLiteral("LongDeg"), c.LongDeg},
        {QStringLiteral("LongMin"), c.LongMin},
        {QStringLiteral("LongSec"), c.LongSec},
        {QStringLiteral("LongDir"), c.LongDir},
        {QStringLiteral("Location"), c.Location},
        {QStringLiteral("DayOrder"), n(c.DayOrder)},
        {QStringLiteral("DateLayoutIdx"), n(c.DateLayoutIdx)},
        {QStringLiteral("DateFormat"), c.DateFormat},
        {QStringLiteral("TimeZone"), n(c.TimeZone)},
        {QStringLiteral("DaylightSavings"), b(c.DaylightSavings)},
        {QStringLiteral("FeatureIdx"), n(c.FeatureIdx)},
        {QStringLiteral("PrinterType"), c.PrinterType},
        {QStringLiteral("UseOpenGL"), b(c.UseOpenGL)},
        {QStringLiteral("ShowEarthshine"), b(c.ShowEarthshine)},
        {QStringLiteral("Resolution"), n(c.Resolution)},
        {QStringLiteral("IdentifyColour"), n(c.IdentifyColour)},
        {QStringLiteral("EyepieceColour"), n(c.EyepieceColour)},
        {QStringLiteral("OpticalSetup"), n(c.OpticalSetup)},
        {QStringLiteral("LEOpticalSetup"), n(c.LEOpticalSetup)},
        {QStringLiteral("LE1024"), b(c.LE1024)},
        {QStringLiteral("DisableFactinos"), b(c.DisableFactinos)},
        {QStringLiteral("PrintBlackBackground"), b(c.PrintBlackBackground)},
        {QStringLiteral("UseExtendedData"), b(c.UseExtendedData)},
        {QStringLiteral("LookForUpgrade"), b(c.LookForUpgrade)},
        {QStringLiteral("RingWidth"), n(c.RingWidth)},
        {QStringLiteral("TooltipPause"), n(c.TooltipPause)},
        {QStringLiteral("ShowParallacticAngle"), b(c.ShowParallacticAngle)},
        {QStringLiteral("UseKilometres"), b(c.UseKilometres)},
    };
    // The values the edition knows; the others stay as the key holds them.
    std::vector<SettingText> known;
    // Filtering by name keeps the order, so two lists made for the same edition match entry by
    // entry, which WriteConfigSettings depends on. For the classic edition entries such as
    // "RingWidth" drop out, and the main program's values stay untouched in the shared key.
    for (const SettingText& v : all)
        if (EditionKnowsSetting(edition, v.Name)) known.push_back(v);
    return known;
}

// Writes the record into the settings key. With `shown` given, only texts that differ from it are
// written; with a null `shown`, every value the edition knows is written. True means that the key
// was there, not that the file reached the disk: that is for the store to tell.
bool WriteConfigSettings(SettingsStore& store, const ConfigDataRec& c, const std::function<void(int)>& setTooltipDelay,
                         TEdition edition, const ConfigDataRec* shown) {
    SettingsKey key(store);
    // The key is opened without being created, so a missing key ends the call before anything is
    // written and before the hint pause is set.
    if (!key.OpenKey(SettingsKeyName, false)) return false;
    // From here to Commit the store holds back its saves, so many changed values reach the file
    // together and not one by one.
    SettingsStore::DeferSave batch(store);
    const std::vector<SettingText> now = ConfigSettingTexts(c, edition);
    const std::vector<SettingText> before = shown ? ConfigSettingTexts(*shown, edition) : std::vector<SettingText>();
    // The same index is used in both lists. That holds because both come from ConfigSettingTexts
    // with the same edition, which yields the same names in the same order whatever the values
    // are.
    for (std::size_t i = 0; i < now.size(); ++i) {
        // The comparison is made on the texts, exactly what the file would hold. If the window
        // opened with RingWidth "2" and another running copy has since saved "3", leaving the box
        // alone keeps that "3".
        if (!shown || before[i].Text != now[i].Text) key.WriteString(now[i].Name, now[i].Text);
        // The application's hint pause follows its value.
        if (now[i].Name == QLatin1String("TooltipPause") && setTooltipDelay) setTooltipDelay(c.TooltipPause);
    }
    key.CloseKey();
    batch.Commit();
    return true;
}

// ---- window -----------------------------------------------------------------

namespace {

// The low byte is red, so 255 is pure red and 16711680 (255 << 16) is pure blue. Qt orders the
// bytes of its own QRgb differently, so the parts are split out here and must not be passed on as
// one number.
QColor ToQColor(ColourValue v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }
ColourValue FromQColor(const QColor& c) { return RGBColour(c.red(), c.green(), c.blue()); }

const QColor kValueBackground(255, 255, 176);

// The window's frame: its height and the etched group frames. The classic
// edition's window is lower: fewer options, no explorer-values group.
struct ConfigFrameLayout {
    // The height is used for the background bitmap. The window's own size is set apart from it, in
    // the constructor and in ArrangeForClassic, so the two must be changed together.
    int Height;
    std::vector<QRect> Groups;
};

// Both layouts are built once, on the first call. Each rectangle is left, top, width and height,
// so {20, 50, 495, 84} spans 50 to 134 down the window, and controls placed by the constructor
// have to fall inside these frames.
const ConfigFrameLayout& FrameLayout() {
    static const ConfigFrameLayout pro{416, {{20, 50, 495, 84}, {20, 140, 495, 114}, {20, 260, 495, 78},
                                             {20, 344, 292, 54}, {316, 344, 199, 54}}};
    static const ConfigFrameLayout classic{334, {{20, 50, 495, 84}, {20, 140, 495, 78}, {20, 224, 495, 64},
                                                 {20, 294, 495, 34}}};
    return ClassicEdition() ? classic : pro;
}

}  // namespace

// Builds the whole window at the main edition's coordinates; the classic edition then hides and
// moves controls in ArrangeForClassic. Nothing is read from the settings here: pictures come in
// FormCreate and values in FormActivate.
TConfiguration::TConfiguration(ConfigurationHost& host, SettingsStore& store)
    : TSkinForm(QStringLiteral("Configuration"), 532, 416), host_(host), store_(store) {
    SetCaption(QStringLiteral("Configuration"));
    imgInterface = new TImage(this);
    imgInterface->SetBounds(0, 0, 532, 416);
    imgTop = new TImage(this);
    imgTop->SetBounds(0, 0, 532, 41);
    lblTitle = new TLabel(this);
    lblTitle->SetBounds(0, 8, 532, 24);
    lblTitle->SetAlignment(TAlignment::Center);
    TFont titleFont;
    titleFont.Name = QStringLiteral("Arial");
    titleFont.Size = ScaledFontSize(12);
    titleFont.Bold = true;
    titleFont.Color = Qt::white;
    lblTitle->SetFont(titleFont);
    lblTitle->SetCaption(QStringLiteral("Configuration"));
    BindTitle(this, *lblTitle);
    lblExit = new TLabel(this);
    lblExit->setObjectName(QStringLiteral("lblExit"));
    lblExit->SetBounds(532 - 29, 8, 21, 21);
    lblExit->SetCursor(crHandPoint);
    lblExit->SetHint(QStringLiteral("Save settings and close"));
    lblExit->OnClick = [this] { lblExitClick(); };

    // The helpers below capture this font by reference, so changing its size later affects the
    // captions made after the change and leaves the earlier ones as they are.
    TFont captionFont;
    captionFont.Name = QStringLiteral("Arial");
    captionFont.Size = ScaledFontSize(8);
    // Makes a text label. With a click function it also gets the hand cursor, which lets a caption
    // act for the check box or radio beside it; without one it is plain text.
    const auto caption = [&](const QString& text, int x, int y, std::function<void()> click = {}) {
        auto* l = new TLabel(this);
        l->SetFont(captionFont);
        l->SetAutoSize(true);
        l->SetCaption(text);
        l->SetLeft(x);
        l->SetTop(y);
        if (click) {
            l->OnClick = std::move(click);
            l->SetCursor(crHandPoint);
        }
        return l;
    };
    // The length limit is the first guard on the ranges: two digits for minutes, seconds and
    // latitude degrees, three for longitude degrees. Two digits still allow 75 minutes, so the
    // checks on leaving the box and on closing are needed too.
    const auto box = [&](int x, int y, int w, int maxLength) {
        auto* e = new TEdit(this);
        e->SetBounds(x, y, w, 19);
        e->SetMaxLength(maxLength);
        e->OnKeyPress = [](QChar& key) { FilterNumericKey(key, 0); };
        return e;
    };
    const auto combo = [&](int x, int y, int w) {
        auto* c = new TComboBox(this);
        c->SetBounds(x, y, w, 21);
        return c;
    };
    const auto check = [&](int x, int y) {
        auto* c = new TCheckBox(this);
        c->SetBounds(x, y, 16, 16);
        return c;
    };
    // A radio button is an image without any state of its own. The choice lives in the form's
    // members, and Radio swaps the picture, so the two must be changed together through the Select
    // functions.
    const auto radio = [&](int x, int y, std::function<void()> click) {
        auto* r = new TImage(this);
        r->SetBounds(x, y, 13, 13);
        r->SetCursor(crHandPoint);
        r->OnClick = std::move(click);
        return r;
    };
    const auto picture = [&](const char* name, int x, int y, const QString& hint, std::function<void()> click) {
        auto* p = new TImage(this);
        // The object name doubles as the file name of the button's picture: FormCreate loads
        // "imgAdd.png" for "imgAdd". Renaming one without the other leaves the button without its
        // picture.
        p->setObjectName(QString::fromLatin1(name));
        p->SetBounds(x, y, 60, 20);
        p->SetHint(hint);
        p->SetCursor(crHandPoint);
        p->OnClick = std::move(click);
        return p;
    };
    const auto panel = [&](int x, int y, int w, int h) {
        auto* p = new TPanel(this);
        p->SetBounds(x, y, w, h);
        p->SetFont(captionFont);
        p->SetBordered(true);
        return p;
    };

    // Place (group 50..134): latitude, longitude and the two first check
    // boxes on the left; the saved places, their buttons and the zone on the
    // right.
    caption(QStringLiteral("Latitude:"), 28, 59);
    txtLatDeg = box(92, 57, 24, 2);
    txtLatMin = box(120, 57, 24, 2);
    txtLatSec = box(148, 57, 24, 2);
    pNSDirection = panel(176, 57, 44, 19);
    NSSpinButton = caption(QStringLiteral("\u25B2\u25BC"), 224, 59, [this] { NSSpinClick(); });
    caption(QStringLiteral("Longitude:"), 28, 83);
    txtLongDeg = box(92, 81, 30, 3);
    txtLongMin = box(126, 81, 24, 2);
    txtLongSec = box(154, 81, 24, 2);
    pEWDirection = panel(182, 81, 38, 19);
    EWSpinButton = caption(QStringLiteral("\u25B2\u25BC"), 224, 83, [this] { EWSpinClick(); });
    caption(QStringLiteral("Location:"), 260, 59);
    cmbLocation = combo(318, 56, 192);
    cmbLocation->setEditable(true);
    // The box is editable so that a new name can be typed. NoInsert keeps Qt from adding that text
    // to the list when Enter is pressed; names get into the list only through LoadLocationKeys,
    // from the store.
    cmbLocation->setInsertPolicy(QComboBox::NoInsert);
    imgAdd = picture("imgAdd", 258, 81, QStringLiteral("Add location"), [this] { imgAddClick(); });
    imgUpdate = picture("imgUpdate", 322, 81, QStringLiteral("Update location"), [this] { imgUpdateClick(); });
    imgDelete = picture("imgDelete", 386, 81, QStringLiteral("Delete location"), [this] { imgDeleteClick(); });
    imgCancel = picture("imgCancel", 450, 81, QStringLiteral("New location"), [this] { imgCancelClick(); });
    chkOpenGL = check(98, 110);
    caption(QStringLiteral("Use OpenGL:"), 28, 110, [this] { chkOpenGL->SetChecked(!chkOpenGL->Checked()); });
    chkEarthShine = check(212, 110);
    caption(QStringLiteral("Show Earthshine:"), 124, 110, [this] { chkEarthShine->SetChecked(!chkEarthShine->Checked()); });
    TLabel* zoneCaption = caption(QStringLiteral("Timezone:"), 260, 110);
    cmbTimeZone = combo(318, 107, 110);
    // The check box does not exist yet at this point. The function captures the form and reads the
    // member when it is clicked, by which time the constructor has finished.
    TLabel* summerCaption =
        caption(QStringLiteral("DST:"), 438, 110, [this] { chkDaylightSavings->SetChecked(!chkDaylightSavings->Checked()); });
    chkDaylightSavings = check(468, 110);
    // One filter serves the four controls of the zone, so the same hint appears whichever of them
    // the mouse rests on, and it is worked out anew each time.
    auto* zoneHint = new ZoneHintOnDemand([this] { return ZoneHint(); }, this);
    for (QWidget* w : std::initializer_list<QWidget*>{zoneCaption, cmbTimeZone, summerCaption, chkDaylightSavings})
        w->installEventFilter(zoneHint);

    // Features and options (group 140..254).
    caption(QStringLiteral("Features Startup:"), 28, 149);
    cmbDataFiles = combo(124, 146, 130);
    caption(QStringLiteral("Print Map"), 266, 145);
    caption(QStringLiteral("Background:"), 266, 159);
    imgPrintBlack = radio(334, 146, [this] { SelectBackground(true); });
    caption(QStringLiteral(" Black"), 348, 145, [this] { SelectBackground(true); });
    imgPrintWhite = radio(334, 162, [this] { SelectBackground(false); });
    caption(QStringLiteral(" White"), 348, 161, [this] { SelectBackground(false); });
    caption(QStringLiteral("Distances:"), 396, 149);
    imgKm = radio(454, 146, [this] { SelectDistance(true); });
    caption(QStringLiteral(" Km"), 468, 145, [this] { SelectDistance(true); });
    imgMiles = radio(454, 162, [this] { SelectDistance(false); });
    caption(QStringLiteral(" Miles"), 468, 161, [this] { SelectDistance(false); });
    caption(QStringLiteral("Identification Colour (Features):"), 28, 184);
    pnlLineColour = panel(210, 182, 30, 16);
    pnlLineColour->SetCursor(crHandPoint);
    pnlLineColour->OnClick = [this] { pnlLineColourClick(); };
    caption(QStringLiteral("Eyepiece Sky B'gnd Colour:"), 266, 184);
    pnlEyepieceColour = panel(444, 182, 30, 16);
    pnlEyepieceColour->SetCursor(crHandPoint);
    pnlEyepieceColour->OnClick = [this] { pnlEyepieceColourClick(); };
    caption(QStringLiteral("Check for Upgrade on Startup:"), 28, 203);
    chkUpgrade = check(210, 202);
    caption(QStringLiteral("Disable \"Did You Know\" Screen:"), 266, 203,
            [this] { ckhDisableFactino->SetChecked(!ckhDisableFactino->Checked()); });
    ckhDisableFactino = check(444, 202);
    caption(QStringLiteral("Use Lunar Explorer Large Screen:"), 28, 219,
            [this] { chkUse1024->SetChecked(!chkUse1024->Checked()); });
    chkUse1024 = check(210, 218);
    caption(QStringLiteral("Use Extended Crater Data:"), 266, 219);
    chkExtendedData = check(444, 218);
    caption(QStringLiteral("Show Parallactic Angle:"), 28, 235);
    chkParallacticAngle = check(210, 234);

    // Graphics and printing (group 260..338).
    const QString res[4] = {QStringLiteral("Low Resolution Graphics"), QStringLiteral("Medium Resolution Graphics"),
                            QStringLiteral("High Resolution Graphics"), QStringLiteral("Very High Resolution Graphics")};
    // Holds the addresses of the members so that the loop can create each image and store it in
    // its own member. The loop index runs from 0, while SelectResolution takes the stored value 1
    // to 4, hence i + 1.
    TImage** resImages[4] = {&imgLowRes, &imgMedRes, &imgHighRes, &imgVeryHighRes};
    for (int i = 0; i < 4; ++i) {
        *resImages[i] = radio(28, 267 + 17 * i, [this, i] { SelectResolution(i + 1); });
        caption(res[i], 44, 266 + 17 * i, [this, i] { SelectResolution(i + 1); });
    }
    const QString printers[3] = {QStringLiteral("Laser Printer"), QStringLiteral("B/W Inkjet Printer"),
                                 QStringLiteral("Colour Inkjet Printer")};
    TImage** printerImages[3] = {&imgLaser, &imgBWInkjet, &imgColourInkjet};
    for (int i = 0; i < 3; ++i) {
        *printerImages[i] = radio(210, 267 + 17 * i, [this, i] { SelectPrinter(i); });
        caption(printers[i], 226, 266 + 17 * i, [this, i] { SelectPrinter(i); });
    }
    caption(QStringLiteral("Day Order:"), 340, 269);
    cmbDayOrder = combo(404, 266, 108);
    caption(QStringLiteral("Date Format:"), 340, 299);
    cmbDateFormat = combo(404, 296, 108);

    // Optics (group 344..398): each icon beside its own caption's row.
    caption(QStringLiteral("Default Optical Setup (Main Screen):"), 28, 353);
    icoOptical = new TImage(this);
    icoOptical->SetBounds(234, 346, 32, 32);
    icoOptical->SetCursor(crHandPoint);
    icoOptical->OnClick = [this] { icoOpticalClick(); };
    caption(QStringLiteral("Default Optical Setup (Lunar Explorer):"), 28, 375);
    icoLEOptical = new TImage(this);
    icoLEOptical->SetBounds(272, 363, 32, 32);
    icoLEOptical->SetCursor(crHandPoint);
    icoLEOptical->OnClick = [this] { icoLEOpticalClick(); };
    // Explorer values (group 316..515 x 344..398).
    captionFont.Size = ScaledFontSize(7);
    // These captions use the smaller font size set just above, which applies to labels created
    // from here on.
    caption(QStringLiteral("Identification Ring Width (pixels):"), 322, 353);
    txtIDRingWidth = box(488, 350, 22, 2);
    caption(QStringLiteral("Tooltips Pause (secs):"), 322, 375);
    txtTooltipPause = box(488, 372, 22, 2);

    // Hidden pictures.
    imgBinoculars = new TImage(this);
    imgTelescope = new TImage(this);
    imgDiagonal = new TImage(this);
    imgRefractorWithDiag = new TImage(this);
    imgRBSet = new TImage(this);
    imgRBUnset = new TImage(this);
    // These images are never shown themselves; they hold the pictures that Radio and
    // DisplayOpticalIcon copy into the visible controls.
    for (TImage* hidden : {imgBinoculars, imgTelescope, imgDiagonal, imgRefractorWithDiag, imgRBSet, imgRBUnset})
        hidden->SetVisible(false);

    // Leaving a place box pads it and checks its range.
    txtLatDeg->OnExit = [this] { PlaceBoxExit(txtLatDeg, 90, true); };
    txtLatMin->OnExit = [this] { PlaceBoxExit(txtLatMin, 59, false); };
    txtLatSec->OnExit = [this] { PlaceBoxExit(txtLatSec, 59, false); };
    txtLongDeg->OnExit = [this] { PlaceBoxExit(txtLongDeg, 180, true); };
    txtLongMin->OnExit = [this] { PlaceBoxExit(txtLongMin, 59, false); };
    txtLongSec->OnExit = [this] { PlaceBoxExit(txtLongSec, 59, false); };

    // These three lists are fixed and filled once. The places and the feature types can change
    // between showings and are filled later.
    cmbTimeZone->addItems(TimeZoneEntries());
    cmbDayOrder->addItems(DayOrderEntries());
    cmbDateFormat->addItems(DateFormatEntries());
    // Qt sends activated only when the user picks an entry, not when code sets the index.
    // LoadLocationKeys and FindLocation can therefore move the selection without loading a place
    // over what is in the boxes. With currentIndexChanged they would do so.
    QObject::connect(cmbLocation, qOverload<int>(&QComboBox::activated), this, [this](int) { cmbLocationClick(); });
    // This must follow the creation of all the controls, since it looks them up and moves them
    // from their finished positions.
    if (ClassicEdition()) ArrangeForClassic();
    imgInterface->lower();
}

QString TConfiguration::ZoneHint() const { return ZoneHintOf(ReadForm()); }

// Finds a label by its exact text, leading spaces included: " Km" is found, "Km" is not. Changing
// a caption in the constructor therefore means changing it in ArrangeForClassic as well; a text
// that no longer matches gives null, and that label simply stays where it was.
TLabel* TConfiguration::CaptionLabel(const QString& text) const {
    // The controls have no meta-object of their own: a dynamic cast tells a label.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (auto* l = dynamic_cast<TLabel*>(w); l && l->Caption() == text) return l;
    return nullptr;
}

// Hides what this edition has no settings for and closes the gaps. Hidden controls still exist and
// are still filled and read by ShowForm and ReadForm; their values stay out of the settings key
// because ConfigSettingTexts leaves out the names this edition does not know.
void TConfiguration::ArrangeForClassic() {
    SetClientSize(532, 334);
    imgInterface->SetBounds(0, 0, 532, 334);
    imgTop->SetVisible(false);
    // What the classic edition has no settings for.
    for (QWidget* w : std::initializer_list<QWidget*>{imgKm, imgMiles, imgVeryHighRes, chkUpgrade, chkExtendedData,
                                                      chkParallacticAngle, pnlEyepieceColour, txtIDRingWidth,
                                                      txtTooltipPause, icoLEOptical})
        w->setVisible(false);
    for (const char* text : {"Distances:", " Km", " Miles", "Very High Resolution Graphics", "Eyepiece Sky B'gnd Colour:",
                             "Check for Upgrade on Startup:", "Use Extended Crater Data:", "Show Parallactic Angle:",
                             "Default Optical Setup (Lunar Explorer):", "Identification Ring Width (pixels):",
                             "Tooltips Pause (secs):", "Background:"})
        if (TLabel* l = CaptionLabel(QString::fromUtf8(text))) l->SetVisible(false);
    const auto place = [](QWidget* w, int x, int y) {
        if (w) w->move(x, y);
    };
    // Features and options: the print background on one line, the rest
    // closed up into two rows.
    if (TLabel* l = CaptionLabel(QStringLiteral("Print Map"))) {
        // Once the caption is changed, the label can no longer be found under its old text, so it
        // is moved through the pointer already in hand.
        l->SetCaption(QStringLiteral("Print Map Background: "));
        place(l, 266, 149);
    }
    place(imgPrintBlack, 392, 149);
    place(CaptionLabel(QStringLiteral(" Black")), 406, 148);
    place(imgPrintWhite, 452, 149);
    place(CaptionLabel(QStringLiteral(" White")), 466, 148);
    place(CaptionLabel(QStringLiteral("Identification Colour (Features):")), 28, 174);
    place(pnlLineColour, 210, 172);
    place(CaptionLabel(QStringLiteral("Disable \"Did You Know\" Screen:")), 266, 174);
    place(ckhDisableFactino, 444, 173);
    place(CaptionLabel(QStringLiteral("Use Lunar Explorer Large Screen:")), 28, 196);
    place(chkUse1024, 210, 195);
    // Graphics and printing move up with their group.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->y() >= 260 && w->y() < 340) w->move(w->x(), w->y() - 36);
    // The one optics setting.
    if (TLabel* l = CaptionLabel(QStringLiteral("Default Optical Setup (Main Screen):"))) {
        // This comes after the loop that moves everything between 260 and 339 up by 36. Placed at
        // 305 before the loop, this label would be caught by it and end at 269, inside the group
        // above. The icon placed at 295 below depends on the same order.
        l->SetCaption(QStringLiteral("Default Optical Setup:"));
        place(l, 28, 305);
    }
    place(icoOptical, 234, 295);
}

// Loads the pictures once per window. Radio and DisplayOpticalIcon copy from the hidden images
// filled here, so this has to run before ShowForm first uses them.
void TConfiguration::FormCreate() {
    PaintInterface();
    // The top picture carries the title; the label shows it only without
    // one (the classic edition's window has none).
    if (!ClassicEdition() &&
        LoadSkinPicture(imgTop, AppDir + QStringLiteral("/Interface/ConfigurationTop.jpg"), TPictureRole::Background))
        lblTitle->SetCaption(QString());
    LoadSkinPicture(imgBinoculars, AppDir + QStringLiteral("/icons/ConfigBinoculars.bmp"), TPictureRole::Icon);
    LoadSkinPicture(imgTelescope, AppDir + QStringLiteral("/icons/ConfigRefractor.bmp"), TPictureRole::Icon);
    LoadSkinPicture(imgDiagonal, AppDir + QStringLiteral("/icons/ConfigDiagonl.bmp"), TPictureRole::Icon);
    LoadSkinPicture(imgRefractorWithDiag, AppDir + QStringLiteral("/icons/ConfigRefractorWithDiag.bmp"), TPictureRole::Icon);
    // The window's own pictures: the radio states, the location buttons and
    // the mark of the OK spot (inside it, so the click goes to the spot).
    const QString skin = AppDir + QStringLiteral("/interface/forms/Configuration/");
    LoadSkinPicture(imgRBSet, skin + QStringLiteral("imgRBSet.png"), TPictureRole::Icon);
    LoadSkinPicture(imgRBUnset, skin + QStringLiteral("imgRBUnset.png"), TPictureRole::Icon);
    for (TImage* b : {imgAdd, imgUpdate, imgDelete, imgCancel})
        LoadSkinPicture(b, skin + b->objectName() + QStringLiteral(".png"), TPictureRole::Icon);
    auto* okMark = new TImage(lblExit);
    okMark->SetBounds(0, 0, lblExit->Width(), lblExit->Height());
    // Qt gives no mouse input to a disabled widget and passes the event to its parent, so a click
    // on the mark arrives at lblExit.
    okMark->SetEnabled(false);
    LoadSkinPicture(okMark, skin + QStringLiteral("lblExit.png"), TPictureRole::Icon);
}

// Draws the background in a fixed order: gradient, title line, group frames, then the edge shading
// over all of it. The shading works on finished pixels, so anything drawn after it would stay at
// full brightness along the border.
void TConfiguration::PaintInterface() {
    const ConfigFrameLayout& frame = FrameLayout();
    imgInterface->NewBitmap(532, frame.Height);
    FillGradient(imgInterface, 30, 225, 225, 225, 128, 128, 128);
    QImage& pic = imgInterface->PictureRef();
    {
        // The braces end the painter before the image is converted and its lines are written
        // directly; an image must not be replaced while a painter is still active on it.
        QPainter p(&pic);
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(0, 37, 532, 37);
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(0, 39, 532, 39);
        // Etched group frames: a dark outline and a white one shifted by a pixel.
        const std::vector<QRect>& groups = frame.Groups;
        // A light wash inside each group keeps its dark captions readable
        // where the gradient and the edge shading darken the face.
        for (const QRect& g : groups) p.fillRect(g.adjusted(2, 2, -1, -1), QColor(255, 255, 255, 90));
        p.setBrush(Qt::NoBrush);
        for (const QRect& g : groups) {
            p.setPen(QPen(QColor(128, 128, 128), 0));
            // Qt draws a rectangle's outline one pixel beyond its width and height, hence the -1.
            // The group {20, 50, 495, 84} gets a dark frame from 20 to 514 across, and the white
            // one below runs from 21 to 515, which gives the etched look.
            p.drawRect(g.adjusted(0, 0, -1, -1));
            p.setPen(QPen(Qt::white, 0));
            p.drawRect(g.adjusted(1, 1, 0, 0));
        }
    }
    // Edge shading: twelve passes, pass i darkening a border of 12 - i (+1)
    // pixels by (3i + 10)/255 of each pixel's value.
    if (pic.format() != QImage::Format_RGB32) pic = pic.convertToFormat(QImage::Format_RGB32);
    const int w = pic.width(), h = pic.height();
    for (int i = 0; i < 12; ++i) {
        // The border shrinks from 13 pixels in the first pass to 2 in the last, so the shading
        // builds up outwards: the outermost two pixels are darkened twelve times, a pixel 12 in
        // from the edge only once. In the first pass a value of 200 loses 200 * 10 / 255 = 7 and
        // becomes 193.
        const int border = 12 - i + 1;
        const int strength = 3 * i + 10;
        for (int y = 0; y < h; ++y) {
            // Treating a line as QRgb values needs 32 bits per pixel, which the conversion to
            // Format_RGB32 above ensures.
            auto* line = reinterpret_cast<QRgb*>(pic.scanLine(y));
            for (int x = 0; x < w; ++x) {
                // Skips the inside of the picture; only pixels within the border of at least one
                // edge go on to be darkened.
                if (x >= border && y >= border && x < w - border && y < h - border) continue;
                const QRgb c = line[x];
                const auto dark = [strength](int v) { return v - v * strength / 255; };
                line[x] = qRgb(dark(qRed(c)), dark(qGreen(c)), dark(qBlue(c)));
            }
        }
    }
    imgInterface->update();
}

void TConfiguration::FormShow() {
    // Lets the next FormActivate fill the controls again. A kept window is shown many times, and
    // without this reset it would come back with the values of its first showing.
    filledForShowing_ = false;
    // The list must be filled before FormActivate looks up the stored place in it.
    LoadLocationKeys();
    RestoreFormPosition(this);
    for (TEdit* e : {txtLatDeg, txtLatMin, txtLatSec, txtLongDeg, txtLongMin, txtLongSec})
        e->SetColors(Qt::black, kValueBackground);
    for (TComboBox* c : {cmbLocation, cmbDayOrder, cmbDateFormat, cmbTimeZone, cmbDataFiles}) {
        QPalette pal = c->palette();
        pal.setColor(QPalette::Base, kValueBackground);
        pal.setColor(QPalette::Button, kValueBackground);
        c->setPalette(pal);
    }
    pNSDirection->SetColor(kValueBackground);
    pEWDirection->SetColor(kValueBackground);
}

// The controls are filled once per showing: the window is activated again
// after every message box and colour dialog, and a refill then would wipe
// what the user has typed.
void TConfiguration::FormActivate() {
    if (filledForShowing_) return;
    filledForShowing_ = true;
    // The snapshot is taken before the user can touch anything. The colour panels and optics icons
    // change ConfigData straight away, so a copy made when the window closes would already contain
    // those changes and they would never be written.
    shown_ = ConfigData;
    cmbDataFiles->ClearItems();
    // The list has to be filled before ShowForm selects the feature type by its index.
    CopyFeatureTypes(cmbDataFiles, host_.FeatureTypes());
    ConfigFormRec f = ConfigFormFromSettings(ConfigData);
    // Selects the stored place by name. When it is no longer saved, nothing is selected, and
    // ConfigFormProblem will not let the window be saved until the user picks a place.
    FindLocation(ConfigData.Location);
    f.LocationSelected = cmbLocation->ItemIndex() >= 0;
    f.Location = cmbLocation->Text();
    ShowForm(f);
}

// Gathers the window's present state without checking or changing anything. The zone hint and
// ReadPlace use it while the user is still typing, so the texts may be empty or out of range.
ConfigFormRec TConfiguration::ReadForm() const {
    ConfigFormRec f;
    f.LatDeg = txtLatDeg->Text();
    f.LatMin = txtLatMin->Text();
    f.LatSec = txtLatSec->Text();
    f.LatDir = pNSDirection->Caption();
    f.LongDeg = txtLongDeg->Text();
    f.LongMin = txtLongMin->Text();
    f.LongSec = txtLongSec->Text();
    f.LongDir = pEWDirection->Caption();
    // A selected entry whose text the user has since changed is not selected.
    const int i = cmbLocation->currentIndex();
    // In an editable combo the index can stay on an entry while its text is changed: with
    // "Harbour" picked and "Harbour 2" typed, the index still points to "Harbour". Only equal
    // texts count as a selection.
    f.LocationSelected = i >= 0 && cmbLocation->itemText(i) == cmbLocation->currentText();
    f.Location = f.LocationSelected ? cmbLocation->itemText(i) : QString();
    f.DayOrder = cmbDayOrder->ItemIndex();
    f.DateLayoutIdx = cmbDateFormat->ItemIndex();
    f.TimeZone = cmbTimeZone->ItemIndex();
    f.FeatureIdx = cmbDataFiles->ItemIndex();
    f.DaylightSavings = chkDaylightSavings->Checked();
    f.UseOpenGL = chkOpenGL->Checked();
    f.ShowEarthshine = chkEarthShine->Checked();
    f.LE1024 = chkUse1024->Checked();
    f.DisableFactinos = ckhDisableFactino->Checked();
    f.UseExtendedData = chkExtendedData->Checked();
    f.LookForUpgrade = chkUpgrade->Checked();
    f.ShowParallacticAngle = chkParallacticAngle->Checked();
    f.PrinterChoice = PrinterChoice;
    f.ResolutionChoice = ResolutionChoice;
    f.BlackBackgroundChoice = BlackBackgroundChoice;
    f.KilometresChoice = KilometresChoice;
    f.IdentifyColour = FromQColor(pnlLineColour->Color());
    f.EyepieceColour = FromQColor(pnlEyepieceColour->Color());
    // The icons hold only a picture, so the optics codes are read from the record, where a click
    // on an icon has already put them.
    f.OpticalSetup = ConfigData.OpticalSetup;
    f.LEOpticalSetup = ConfigData.LEOpticalSetup;
    f.RingWidth = txtIDRingWidth->Text();
    f.TooltipPause = txtTooltipPause->Text();
    return f;
}

// Puts a form record into the controls, along with the members that stand behind the radio images.
// The place combo is left alone, as FindLocation has set it already.
void TConfiguration::ShowForm(const ConfigFormRec& f) {
    txtLatDeg->SetText(f.LatDeg);
    txtLatMin->SetText(f.LatMin);
    txtLatSec->SetText(f.LatSec);
    pNSDirection->SetCaption(f.LatDir);
    txtLongDeg->SetText(f.LongDeg);
    txtLongMin->SetText(f.LongMin);
    txtLongSec->SetText(f.LongSec);
    pEWDirection->SetCaption(f.LongDir);
    cmbDayOrder->SetItemIndex(f.DayOrder);
    cmbDateFormat->SetItemIndex(f.DateLayoutIdx);
    chkDaylightSavings->SetChecked(f.DaylightSavings);
    cmbTimeZone->SetItemIndex(f.TimeZone);
    cmbDataFiles->SetItemIndex(f.FeatureIdx);
    // Keeps the stored text itself instead of going through SelectPrinter, which would replace it
    // by the text of the radio. A text that fits no radio is thus kept until the user clicks one.
    PrinterChoice = f.PrinterChoice;
    const int printer = PrinterRadioOf(f.PrinterChoice);
    Radio(imgLaser, printer == 0);
    Radio(imgBWInkjet, printer == 1);
    Radio(imgColourInkjet, printer == 2);
    chkOpenGL->SetChecked(f.UseOpenGL);
    chkEarthShine->SetChecked(f.ShowEarthshine);
    ResolutionChoice = f.ResolutionChoice;
    const int res = ResolutionRadioOf(f.ResolutionChoice);
    Radio(imgLowRes, res == 0);
    Radio(imgMedRes, res == 1);
    Radio(imgHighRes, res == 2);
    Radio(imgVeryHighRes, res == 3);
    pnlLineColour->SetColor(ToQColor(f.IdentifyColour));
    pnlEyepieceColour->SetColor(ToQColor(f.EyepieceColour));
    DisplayOpticalIcon(icoOptical, f.OpticalSetup);
    DisplayOpticalIcon(icoLEOptical, f.LEOpticalSetup);
    chkUse1024->SetChecked(f.LE1024);
    ckhDisableFactino->SetChecked(f.DisableFactinos);
    SelectBackground(f.BlackBackgroundChoice);
    chkExtendedData->SetChecked(f.UseExtendedData);
    chkUpgrade->SetChecked(f.LookForUpgrade);
    txtIDRingWidth->SetText(f.RingWidth);
    txtTooltipPause->SetText(f.TooltipPause);
    chkParallacticAngle->SetChecked(f.ShowParallacticAngle);
    SelectDistance(f.KilometresChoice);
}

void TConfiguration::Radio(TImage* image, bool set) { image->SetPicture((set ? imgRBSet : imgRBUnset)->Picture()); }

// The maximum counts only for a degrees box: 90 or 180. Minutes and seconds go to their own
// checks, chosen by which box was left. The angle as a whole, such as 90 degrees with minutes
// above 0, is checked when the window is closed.
void TConfiguration::PlaceBoxExit(TEdit* box, int maximum, bool degrees) {
    QString padded;
    ZeroPadEdit(box, padded);
    if (degrees) ValidateDegreesEdit(box, maximum);
    else if (box == txtLatSec || box == txtLongSec) ValidateSecondsEdit(box);
    else ValidateMinutesEdit(box);
}

void TConfiguration::NSSpinClick() {
    // Any caption other than "North" turns into "North", so the first click also brings an empty
    // panel to a valid direction.
    pNSDirection->SetCaption(pNSDirection->Caption() == QStringLiteral("North") ? QStringLiteral("South")
                                                                                : QStringLiteral("North"));
}

void TConfiguration::EWSpinClick() {
    pEWDirection->SetCaption(pEWDirection->Caption() == QStringLiteral("East") ? QStringLiteral("West")
                                                                               : QStringLiteral("East"));
}

// Takes a position from 0 to 2 and keeps the matching text, which is what gets stored.
void TConfiguration::SelectPrinter(int radio) {
    Radio(imgLaser, radio == 0);
    Radio(imgBWInkjet, radio == 1);
    Radio(imgColourInkjet, radio == 2);
    if (radio >= 0 && radio < 3) PrinterChoice = kPrinterChoices[radio];
}

// Takes the stored value 1 to 4, not the position 0 to 3 that ResolutionRadioOf returns.
void TConfiguration::SelectResolution(int choice) {
    Radio(imgLowRes, choice == 1);
    Radio(imgMedRes, choice == 2);
    Radio(imgHighRes, choice == 3);
    Radio(imgVeryHighRes, choice == 4);
    ResolutionChoice = choice;
}

void TConfiguration::SelectBackground(bool black) {
    Radio(imgPrintBlack, black);
    Radio(imgPrintWhite, !black);
    BlackBackgroundChoice = black;
}

void TConfiguration::SelectDistance(bool kilometres) {
    Radio(imgKm, kilometres);
    Radio(imgMiles, !kilometres);
    KilometresChoice = kilometres;
}

void TConfiguration::pnlLineColourClick() {
    // Cancelling the dialog gives no colour, and then neither the panel nor the record changes.
    if (const auto c = Services().ColourDialog(pnlLineColour->Color())) {
        pnlLineColour->SetColor(*c);
        // The record changes at once, while the settings key is written only when the window is
        // closed through lblExit.
        ConfigData.IdentifyColour = FromQColor(*c);
    }
}

void TConfiguration::pnlEyepieceColourClick() {
    if (const auto c = Services().ColourDialog(pnlEyepieceColour->Color())) {
        pnlEyepieceColour->SetColor(*c);
        ConfigData.EyepieceColour = FromQColor(*c);
    }
}

void TConfiguration::icoOpticalClick() {
    // Steps through the codes 0, 1, 2, 3 and back to 0. A remainder keeps its sign in C++, so a
    // stored -2 would give -1 here; the next line brings such a value back to 0.
    ConfigData.OpticalSetup = (ConfigData.OpticalSetup + 1) % 4;
    if (ConfigData.OpticalSetup < 0) ConfigData.OpticalSetup = 0;
    DisplayOpticalIcon(icoOptical, ConfigData.OpticalSetup);
}

void TConfiguration::icoLEOpticalClick() {
    ConfigData.LEOpticalSetup = (ConfigData.LEOpticalSetup + 1) % 4;
    if (ConfigData.LEOpticalSetup < 0) ConfigData.LEOpticalSetup = 0;
    DisplayOpticalIcon(icoLEOptical, ConfigData.LEOpticalSetup);
}

void TConfiguration::DisplayOpticalIcon(TImage* Image, int OpticsValue) {
    TImage* const pics[4] = {imgBinoculars, imgTelescope, imgDiagonal, imgRefractorWithDiag};
    // A code outside 0 to 3 leaves the picture as it is, which keeps the index within the array.
    if (OpticsValue >= 0 && OpticsValue < 4) Image->SetPicture(pics[OpticsValue]->Picture());
}

// Saves and closes, or reports the first problem and stays open with the user's entries in place.
// The settings record is not written from the form until every check has passed.
void TConfiguration::lblExitClick() {
    ConfigFormRec f = ReadForm();
    PadPlaceBoxes(f);
    // The padded texts go back into the boxes, so that a message about a value refers to what the
    // user sees.
    txtLatDeg->SetText(f.LatDeg);
    txtLatMin->SetText(f.LatMin);
    txtLatSec->SetText(f.LatSec);
    txtLongDeg->SetText(f.LongDeg);
    txtLongMin->SetText(f.LongMin);
    txtLongSec->SetText(f.LongSec);
    if (const auto problem = ConfigFormProblem(f)) {
        ShowMessageBox(problem->Message.Text, problem->Message.Caption, mbOK, TMsgIcon::Warning);
        // Stays null for a missing location, for which no edit box gets the cursor.
        TEdit* focus = nullptr;
        switch (problem->Box) {
            case ConfigBox::LatDeg: focus = txtLatDeg; break;
            case ConfigBox::LatMin: focus = txtLatMin; break;
            case ConfigBox::LatSec: focus = txtLatSec; break;
            case ConfigBox::LongDeg: focus = txtLongDeg; break;
            case ConfigBox::LongMin: focus = txtLongMin; break;
            case ConfigBox::LongSec: focus = txtLongSec; break;
            case ConfigBox::RingWidth: focus = txtIDRingWidth; break;
            case ConfigBox::TooltipPause: focus = txtTooltipPause; break;
            default: break;
        }
        if (focus) focus->SetFocus();
        return;
    }
    // The record is updated before the key is written, so the running program uses the new values
    // even if saving them fails.
    CopyConfigForm(f, ConfigData, [this] { host_.InvertPhaseIcons(); });
    // Counted before the write so that the report can tell a change made by this window from one
    // an earlier save left behind; only growth of the count means that this window's own change is
    // unsaved.
    const qsizetype unsaved = store_.UnsavedChangeCount();
    if (WriteConfigSettings(store_, ConfigData, [this](int ms) { host_.SetTooltipDelay(ms); }, ProgramEdition(),
                            &shown_))
        ReportSettingsSave(store_, store_.UnsavedChangeCount() > unsaved, QStringLiteral("The configuration"));
    Close();
}

void TConfiguration::FormClose(TCloseAction& action) {
    // The observer's minutes are derived from the record, so they are worked out again here,
    // before the host is told to refresh. This runs at each close, whether or not anything was
    // changed.
    Observer.DSTMinutes = DSTMinutesFromFlag(ConfigData.DaylightSavings);
    Observer.TZMinutes = TZMinutesFromTimeZone(ConfigData.TimeZone);
    host_.RefreshLatAndLong();
    (void)action;  // released, or only hidden where the window is kept (MakeKeptConfiguration)
}

// ---- saved locations ----------------------------------------------------------

void TConfiguration::Tell(const LocationMessage& m) { ShowMessageBox(m.Text, m.Caption, mbOK, TMsgIcon::Information); }

// Only Yes counts as consent; any other way of leaving the box means no.
bool TConfiguration::Ask(const QString& text) {
    return ShowMessageBox(text, ApplicationTitle(), mbYes | mbNo, TMsgIcon::Question) == mrYes;
}

QString TConfiguration::TypedName() const { return cmbLocation->currentText().trimmed(); }

// Pads a copy of the form, so the boxes keep what the user typed until ShowPlace is called with
// the result. The place carries its own zone and DST flag, and the ranges are not checked here.
LocationRec TConfiguration::ReadPlace() const {
    ConfigFormRec f = ReadForm();
    PadPlaceBoxes(f);
    LocationRec r;
    r.LatDeg = f.LatDeg;
    r.LatMin = f.LatMin;
    r.LatSec = f.LatSec;
    r.LatDir = f.LatDir;
    r.LongDeg = f.LongDeg;
    r.LongMin = f.LongMin;
    r.LongSec = f.LongSec;
    r.LongDir = f.LongDir;
    r.TimeZone = f.TimeZone;
    r.DST = f.DaylightSavings;
    return r;
}

// Fills the boxes and the zone but leaves the name in the combo, so it can be used while the user
// is typing a new one.
void TConfiguration::ShowPlace(const LocationRec& r) {
    txtLatDeg->SetText(r.LatDeg);
    txtLatMin->SetText(r.LatMin);
    txtLatSec->SetText(r.LatSec);
    pNSDirection->SetCaption(r.LatDir);
    txtLongDeg->SetText(r.LongDeg);
    txtLongMin->SetText(r.LongMin);
    txtLongSec->SetText(r.LongSec);
    pEWDirection->SetCaption(r.LongDir);
    cmbTimeZone->SetItemIndex(r.TimeZone);
    chkDaylightSavings->SetChecked(r.DST);
}

// Rebuilds the list from the store and ends with nothing selected and no text. Qt selects the
// first entry when items are added to an empty combo, so the index is reset after adding them.
// Callers select the wanted name afterwards with FindLocation.
void TConfiguration::LoadLocationKeys() {
    cmbLocation->ClearItems();
    cmbLocation->setEditText(QString());
    cmbLocation->addItems(LocationNames(store_));
    cmbLocation->setCurrentIndex(-1);
}

// Matches the whole name with its letter case, so callers pass the spelling in the store. A match
// only moves the selection and notes the name as the loaded one; it does not read the place's
// values into the boxes.
void TConfiguration::FindLocation(const QString& Name) {
    const int i = cmbLocation->findText(Name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    cmbLocation->setCurrentIndex(i);
    if (i < 0) {
        cmbLocation->setEditText(QString());
        return;
    }
    LoadedLocationName = cmbLocation->itemText(i);
}

void TConfiguration::cmbLocationClick() {
    const QString name = cmbLocation->currentText();
    LocationRec r = ReadPlace();
    // When the place cannot be read, the boxes and the loaded name both stay as they were.
    if (!ReadLocation(store_, name, r)) return;
    // Remembers which stored place the boxes belong to; imgUpdateClick compares it with the typed
    // name to tell a renaming from a plain update.
    LoadedLocationName = name;
    ShowPlace(r);
}

void TConfiguration::imgAddClick() {
    const QString name = TypedName();
    if (const auto problem = LocationNameProblem(
            name, QStringLiteral("You must enter a location name before it can be added to the database."))) {
        Tell(*problem);
        return;
    }
    QString selected;
    // A name that is already stored is not overwritten by Add; changing a stored place is left to
    // Update.
    if (!StoredLocationName(store_, name)) {
        const LocationRec r = ReadPlace();
        // Shows the padded values, so the boxes hold exactly what is about to be stored.
        ShowPlace(r);
        if (WriteLocation(store_, name, r, true)) {
            // Added only once it is on disk; otherwise it holds for the
            // session and the user is told why it is not saved.
            if (store_.Saved()) Tell({LocationAddedText(name), ApplicationTitle()});
            else ReportUnsavedSettings(store_, QStringLiteral("The location \"%1\"").arg(name));
            selected = name;
        }
    }
    LoadLocationKeys();
    FindLocation(selected);
}

// Handles both new values for a place and a new name for it. With "Harbour" loaded, typing "Pier"
// renames it and removes "Harbour"; leaving "Harbour" writes the present values to it.
void TConfiguration::imgUpdateClick() {
    const QString name = TypedName();
    if (const auto problem = LocationNameProblem(
            name, QStringLiteral("You must enter a location name before it can be updated."))) {
        Tell(*problem);
        return;
    }
    const std::optional<QString> existing = StoredLocationName(store_, name);
    // Letter case is ignored, so typing "harbour" over a loaded "Harbour" is an update and keeps
    // the stored spelling. With nothing loaded there is nothing to rename.
    const bool renaming = !LoadedLocationName.isEmpty() && LoadedLocationName.compare(name, Qt::CaseInsensitive) != 0;
    if (renaming && existing &&
        !Ask(QStringLiteral("A location named \"%1\" is already saved. Do you want to replace it with \"%2\"?")
                 .arg(*existing, LoadedLocationName)))
        return;
    const LocationRec r = ReadPlace();
    bool written = false;
    {
        // A renaming reaches the disk as one replacement of the file.
        SettingsStore::DeferSave batch(store_);
        if (renaming) {
            ShowPlace(r);
            if (existing) DeleteLocation(store_, *existing);
            written = WriteLocation(store_, name, r, true);
            // The old name goes only after the new one has been written, so a failed write does
            // not lose the place that was loaded.
            if (written) DeleteLocation(store_, LoadedLocationName);
        } else if (existing) {
            // The loaded place itself. A name that is not stored (typed after
            // a Cancel or a Delete, with nothing loaded) is not created here:
            // Add does that.
            ShowPlace(r);
            written = WriteLocation(store_, *existing, r, false);
        }
        // The save takes place here, and only after it does store_.Saved() below tell how it went.
        batch.Commit();
    }
    // Asks the store again for the spelling it holds, since FindLocation needs the exact letter
    // case; the typed name is the fallback when no such place is stored.
    const QString stored = StoredLocationName(store_, name).value_or(name);
    if (written) {
        if (store_.Saved()) Tell({LocationUpdatedText(stored), ApplicationTitle()});
        else ReportUnsavedSettings(store_, QStringLiteral("The location \"%1\"").arg(stored));
        LoadedLocationName = stored;
    }
    LoadLocationKeys();
    FindLocation(stored);
}

// Removes the place named in the box, whatever letter case was typed, after the user has agreed;
// the question shows the stored spelling.
void TConfiguration::imgDeleteClick() {
    const QString name = TypedName();
    if (const auto problem = LocationNameProblem(
            name, QStringLiteral("You must select a location before it can be deleted."))) {
        Tell(*problem);
        return;
    }
    const std::optional<QString> existing = StoredLocationName(store_, name);
    if (!existing) {
        Tell({QStringLiteral("There is no saved location named \"%1\".").arg(name),
              QStringLiteral("Orbelline Pro: Missing Information")});
        return;
    }
    if (!Ask(QStringLiteral("Do you want to delete the location \"%1\"?").arg(*existing))) return;
    DeleteLocation(store_, *existing);
    // Without this, a later Update under another name would be taken for a renaming of a place
    // that no longer exists.
    if (LoadedLocationName.compare(*existing, Qt::CaseInsensitive) == 0) LoadedLocationName.clear();
    if (store_.Saved()) Tell({LocationDeletedText(*existing), ApplicationTitle()});
    else ReportUnsavedSettings(store_, QStringLiteral("The deletion of the location \"%1\"").arg(*existing));
    LoadLocationKeys();
    if (cmbLocation->ItemCount() > 0) {
        // Setting the index from code does not trigger the combo's activated signal, so the first
        // remaining place is loaded by the explicit call below. With an empty list the boxes keep
        // their values.
        cmbLocation->setCurrentIndex(0);
        cmbLocationClick();
    }
}

void TConfiguration::imgCancelClick() {
    ShowPlace(BlankLocation());
    cmbLocation->setCurrentIndex(-1);
    cmbLocation->setEditText(QString());
    // With no loaded name, what is typed next counts as a new place and not as a renaming of the
    // one shown before. The store is not touched here.
    LoadedLocationName.clear();
}

// ---- opening from the main window ------------------------------------------------

namespace {

// A QPointer turns null by itself when the window is destroyed, so this never points to a freed
// window.
QPointer<TConfiguration> OpenWindow;

}  // namespace

// Creates the window ahead of its first use and sets it to hide on closing, so later showings
// reuse it. A window that is still alive is returned as it is. The host must outlive it, since the
// form keeps a reference.
TConfiguration* MakeKeptConfiguration(ConfigurationHost& host) {
    if (!IsLiveForm(OpenWindow.data())) {
        OpenWindow = CreateForm<TConfiguration>(host);
        OpenWindow->SetCloseAction(caHide);
    }
    return OpenWindow;
}

// Opens the window in one of two ways: a kept window is shown again, otherwise a new one is
// created. A kept window that is already visible is only brought to the front, and any other open
// one makes the call do nothing, so there are never two.
void OpenConfiguration(ConfigurationHost& host) {
    // A kept window lives hidden between showings.
    const bool kept = IsLiveForm(OpenWindow.data()) && OpenWindow->CloseAction() == caHide;
    if (!kept && IsFormOpen(OpenWindow.data())) return;
    if (kept && OpenWindow->isVisible()) {
        OpenWindow->BringToFront();
        return;
    }
    if (!kept) OpenWindow = CreateForm<TConfiguration>(host);
    // Returns only when the window has been closed. A window that is not kept may be released by
    // then, so nothing below uses OpenWindow.
    OpenWindow->ShowModal();
    // Runs after every showing, whichever way it ended, because colour and optics clicks may have
    // changed the record even without a save.
    host.TakeNewSettings();
}
