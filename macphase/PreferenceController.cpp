/*
 * Turns choices made in the preferences window into stored settings and immediate changes of the
 * running program. awakeFromNib loads the settings into the controller's public fields and has to
 * run before a window is built, because the window draws itself from those fields. A click or
 * slider move then goes from the widget to a controller action, which updates the field, writes
 * the setting and, where something live is affected, tells the host or the desktop moon. The
 * signals changed and frameChanged lead back to refresh and applyFrame, while updating_ keeps
 * these redraws from being taken for user input.
 */
#include "PreferenceController.h"

#include "DesktopMoonController.h"
#include "WindowFrames.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tidepost {
namespace {

// Used only when no frame is stored; choosing a tab changes the height and leaves the width as it
// is.
constexpr int kDefaultPrefWidth = 460;

// Window height for each tab.
int TabHeight(const QString& identifier) {
    if (identifier == "dateLocation") return 320;
    if (identifier == "informationWindow") return 350;
    if (identifier == "desktopMoon") return 444;
    // Zero marks an identifier that names no tab; tabViewDidSelectTabViewItem tests for it before
    // touching the height.
    return 0;
}

}  // namespace

// Reads no settings yet, so the fields hold their initial values until awakeFromNib runs. Only a
// reference to the host is kept, so the host must outlive the controller.
PreferenceController::PreferenceController(PreferenceHost& app) : app_(app) {}

// Expects a freshly made controller: most settings are compared only with the value that departs
// from the field's initial one, so a missing or unknown text leaves the initial value standing.
void PreferenceController::awakeFromNib() {
    QSettings& s = app_.settings();
    windowFrame = SavedFrame(s, "Preferences");
    if (windowFrame.isNull()) {
        // The height is that of the tab selected when none is stored. On a 1000 x 800 screen the
        // centred frame becomes (270, 178, 460, 444).
        windowFrame = QRect(0, 0, kDefaultPrefWidth, TabHeight("desktopMoon"));
        windowFrame.moveCenter(app_.platform().screenRect().center());
    } else {
        // A saved frame may come from another screen arrangement or a damaged setting, so it is
        // fitted to the present screen before use.
        windowFrame = KeptOnScreen(windowFrame, app_.platform().screenRect());
    }

    if (s.value("viewingLocation").toString() == "southernHemisphere") {
        viewFromSouthHemisphere = true;
        viewFromNorthHemisphere = false;
    }
    if (s.value("displayTimes").toString() == "universalTime") {
        viewInUTC = true;
        viewInLocalTime = false;
    }
    if (s.value("infoWindowOnDockClick").toString() == "DoNotShow") showInfoOnDockClick = false;
    if (s.value("infoWindowOnDesktopClick").toString() == "DoNotShow") showInfoOnDesktopClick = false;
    if (s.value("infoWindowOnLaunch").toString() == "DoNotShow") showInfoOnLaunch = false;
    if (s.value("desktopMoonOnLaunch").toString() == "Show") showMoonOnLaunch = true;
    if (s.value("desktopMoonShadow").toString() == "DoNotShow") moonShadow = false;

    const QString level = s.value("desktopMoonLevel").toString();
    // The normal level is derived from the other two, so exactly one of the three flags is true
    // even when the stored text is missing or unknown.
    moonUnderWindows = level == "Under";
    moonOverWindows = level == "Over";
    moonNormalWindow = !moonUnderWindows && !moonOverWindows;

    // A stored text that is no finite number gives the default, and a finite one outside the range
    // is held to the nearer limit: a size of 30000 becomes 512.
    moonTransparency = StoredNumber(s, "desktopMoonTransparency", kMoonTransparencyDefault, 0, 100);
    moonSize = StoredNumber(s, "desktopMoonSize", kMoonSideDefault, kMoonSideMin, kMoonSideMax);

    const QString tab = s.value("defaultPrefTab").toString();
    if (tab == "dateLocation") {
        selectedTab = 1;
        // The saved frame may have another tab's height, so the first sizing has to keep the
        // bottom edge instead of the top one.
        firstWindowSizingAfterNib = true;
    } else if (tab == "informationWindow") {
        selectedTab = 2;
        firstWindowSizingAfterNib = true;
    } else {
        selectedTab = 0;
        firstWindowSizingAfterNib = false;
    }
    emit changed();
}

// The host's time zone has to be set before setMoonDisplay, which rebuilds the displayed texts; in
// the other order they would still show the old zone.
void PreferenceController::setTimePreferencesToUTC() {
    app_.settings().setValue("displayTimes", "universalTime");
    viewInUTC = true;
    viewInLocalTime = false;
    app_.setUserTimeFormatPreferences(QTimeZone::utc());
    app_.setMoonDisplay();
    emit changed();
}

void PreferenceController::setTimePreferencesToLocal() {
    app_.settings().setValue("displayTimes", "localTime");
    viewInUTC = false;
    viewInLocalTime = true;
    app_.setUserTimeFormatPreferences(app_.systemZone());
    app_.setMoonDisplay();
    emit changed();
}

// The prefix is the first part of a picture's name, as in "northernmoon12". It must reach the host
// before setMoonDisplay picks the picture again.
void PreferenceController::setNorthernHemisphere() {
    app_.settings().setValue("viewingLocation", "northernHemisphere");
    viewFromNorthHemisphere = true;
    viewFromSouthHemisphere = false;
    app_.setUserMoonViewNamePreferences("northernmoon");
    app_.setMoonDisplay();
    emit changed();
}

void PreferenceController::setSouthernHemisphere() {
    app_.settings().setValue("viewingLocation", "southernHemisphere");
    viewFromNorthHemisphere = false;
    viewFromSouthHemisphere = true;
    app_.setUserMoonViewNamePreferences("southernmoon");
    app_.setMoonDisplay();
    emit changed();
}

// Both words are written out, although awakeFromNib looks for just one of them per key: "Show" for
// the moon at launch, "DoNotShow" for the other switches.
static const char* ShowText(bool on) { return on ? "Show" : "DoNotShow"; }

// Nothing is passed to the host here, since the choice matters only at the next launch.
void PreferenceController::setOpenInfoOnLaunch(bool on) {
    showInfoOnLaunch = on;
    app_.settings().setValue("infoWindowOnLaunch", ShowText(on));
}

// Besides storing the choice for the next launch, this opens or closes the desktop moon now.
void PreferenceController::setOpenMoonOnLaunch(bool on) {
    showMoonOnLaunch = on;
    app_.settings().setValue("desktopMoonOnLaunch", ShowText(on));
    if (on)
        app_.displayDesktopMoon();
    else
        app_.closeDesktopMoon();
}

// The host keeps its own copy of this flag beside the stored setting, so both have to be updated.
void PreferenceController::setOpenInfoOnDockClick(bool on) {
    showInfoOnDockClick = on;
    app_.settings().setValue("infoWindowOnDockClick", ShowText(on));
    app_.setInfoWindowOnDockClick(on);
}

void PreferenceController::setOpenInfoOnDesktopClick(bool on) {
    showInfoOnDesktopClick = on;
    app_.settings().setValue("infoWindowOnDesktopClick", ShowText(on));
    app_.setInfoWindowOnDesktopClick(on);
}

void PreferenceController::setMoonSize(double size) {
    // This has to come before the clamp: NaN fails every comparison and would pass through
    // std::clamp unchanged. Infinities are dropped here too, leaving the field, the setting and
    // the moon as they were.
    if (!std::isfinite(size)) return;
    size = std::clamp(size, double(kMoonSideMin), double(kMoonSideMax));
    moonSize = size;
    app_.settings().setValue("desktopMoonSize", size);
    if (DesktopMoonController* moon = app_.desktopMoonController()) {
        // A square of the new side round the old centre.
        QRect f = moon->frame;
        // Half the growth is taken off each coordinate: going from 108 to 208 at (300, 200) gives
        // (250, 150). Rounding happens only here, so the setting keeps the exact size.
        const int x = static_cast<int>(std::nearbyint(f.x() - (size - f.width()) / 2.0));
        const int y = static_cast<int>(std::nearbyint(f.y() - (size - f.height()) / 2.0));
        const int side = static_cast<int>(std::nearbyint(size));
        moon->frame = QRect(x, y, side, side);
        emit moon->changed();
    }
}

// Expects 0 to 100, the slider's range. The moon's alpha is the value divided by 100 and is not
// inverted, so 40 gives 0.40 and a higher value gives a higher alpha.
void PreferenceController::setMoonTransparency(double value) {
    moonTransparency = value;
    app_.settings().setValue("desktopMoonTransparency", value);
    if (DesktopMoonController* moon = app_.desktopMoonController()) {
        moon->alpha = value / 100.0;
        emit moon->changed();
    }
}

void PreferenceController::setMoonShadow(bool on) {
    moonShadow = on;
    app_.settings().setValue("desktopMoonShadow", ShowText(on));
    if (DesktopMoonController* moon = app_.desktopMoonController()) {
        moon->shadow = on;
        emit moon->changed();
    }
}

// Shared by the three level actions, which set their flags first. The setting is written even
// while the moon is closed; an open moon also gets the level at once.
static void SetLevel(PreferenceHost& app, MoonLevel level, const char* text) {
    app.settings().setValue("desktopMoonLevel", text);
    if (DesktopMoonController* moon = app.desktopMoonController()) {
        moon->level = level;
        emit moon->changed();
    }
}

void PreferenceController::setMoonOverWindows() {
    moonOverWindows = true;
    moonUnderWindows = moonNormalWindow = false;
    SetLevel(app_, MoonLevel::Over, "Over");
}

void PreferenceController::setMoonUnderWindows() {
    moonUnderWindows = true;
    moonOverWindows = moonNormalWindow = false;
    SetLevel(app_, MoonLevel::Under, "Under");
}

void PreferenceController::setMoonNormalWindow() {
    moonNormalWindow = true;
    moonOverWindows = moonUnderWindows = false;
    SetLevel(app_, MoonLevel::Normal, "Normal");
}

// Puts shadow, level, transparency, size and position back to fixed values. The level becomes
// "Over", which differs from the normal level that empty settings give.
void PreferenceController::resetMoonLocation() {
    QSettings& s = app_.settings();
    DesktopMoonController* moon = app_.desktopMoonController();
    moonShadow = true;
    s.setValue("desktopMoonShadow", "Show");
    moonUnderWindows = false;
    moonOverWindows = true;
    moonNormalWindow = false;
    s.setValue("desktopMoonLevel", "Over");
    moonTransparency = 51;
    s.setValue("desktopMoonTransparency", 51.0);
    moonSize = 108;
    s.setValue("desktopMoonSize", 108.0);
    // The position exists only in an open moon, so a closed one gets just the settings. The moon's
    // fields are all set before the single signal, so its listeners see the complete new state.
    if (moon) {
        moon->shadow = true;
        moon->level = MoonLevel::Over;
        moon->alpha = 0.51;
        QRect f(0, 0, 108, 108);
        f.moveCenter(app_.platform().screenRect().center());
        moon->frame = f;
        emit moon->changed();
    }
    // Brings the window's controls in line, as the values changed without the user touching them.
    emit changed();
}

void PreferenceController::tabViewDidSelectTabViewItem(const QString& identifier) {
    // Screen coordinates run downwards: keeping the top edge keeps y, keeping
    // the bottom edge moves y by the change of height.
    QRect frame = windowFrame;
    // This is one past the last row, unlike QRect::bottom(), so subtracting a height from it gives
    // the new top directly.
    const int rememberedBottom = frame.y() + frame.height();
    const int height = TabHeight(identifier);
    if (height == 0) {
        // An unknown identifier leaves the height, the selected tab and the stored tab alone, but
        // the steps below still run with the unchanged height.
        app_.platform().log(QStringLiteral("Unknown Tab identifier: %1").arg(identifier));
    } else {
        frame.setHeight(height);
        app_.settings().setValue("defaultPrefTab", identifier);
        for (int i = 0; i < 3; ++i)
            if (identifier == kPrefTabIdentifiers[i]) selectedTab = i;
    }
    if (firstWindowSizingAfterNib) {
        firstWindowSizingAfterNib = false;
        // With a saved frame at y 100 and height 444 the bottom is 544, so a 350 high tab moves
        // the top to 194. The flag is cleared first, so later choices keep the top edge.
        frame.moveTop(rememberedBottom - frame.height());
    }
    windowFrame = frame;
    SaveFrame(app_.settings(), "Preferences", windowFrame);
    // applyFrame reads windowFrame when this arrives, so the field has to be assigned before the
    // signal.
    emit frameChanged();
}

void PreferenceController::windowWillClose() { app_.setPreferenceWindowClosed(); }

// ---------------------------------------------------------------------------

PreferencesWindow::PreferencesWindow(PreferenceController& controller, PreferenceHost& app)
    : controller_(&controller), app_(app) {
    // Qt deletes the window once a close is accepted, so a later opening needs a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Tidepost Preferences");
    auto* outer = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    outer->addWidget(tabs_);

    // Desktop moon
    auto* moonPage = new QWidget;
    auto* moonForm = new QFormLayout(moonPage);
    moonOnLaunch_ = new QCheckBox("Show the desktop Moon at launch");
    moonForm->addRow(moonOnLaunch_);
    transparency_ = new QSlider(Qt::Horizontal);
    transparency_->setRange(0, 100);
    moonForm->addRow("Transparency", transparency_);
    size_ = new QSlider(Qt::Horizontal);
    // Raising the minimum above the slider's initial 0 moves its value. No action runs, because
    // the signals are connected only after the controls are built.
    size_->setRange(kMoonSideMin, kMoonSideMax);
    moonForm->addRow("Size", size_);
    shadow_ = new QCheckBox("Shadow");
    moonForm->addRow(shadow_);
    over_ = new QRadioButton("Over other windows");
    under_ = new QRadioButton("Under other windows");
    normal_ = new QRadioButton("Like a normal window");
    auto* levelGroup = new QButtonGroup(moonPage);
    for (QRadioButton* b : {over_, under_, normal_}) {
        levelGroup->addButton(b);
        moonForm->addRow(b);
    }
    auto* reset = new QPushButton("Reset Desktop Moon");
    moonForm->addRow(reset);
    tabs_->addTab(moonPage, "Desktop Moon");

    // Date and location
    auto* datePage = new QWidget;
    auto* dateForm = new QFormLayout(datePage);
    north_ = new QRadioButton("Northern hemisphere");
    south_ = new QRadioButton("Southern hemisphere");
    // Radio buttons under one parent exclude each other by default. This page holds two
    // independent choices, and without separate groups picking a time zone would clear the
    // hemisphere.
    auto* hemi = new QButtonGroup(datePage);
    hemi->addButton(north_);
    hemi->addButton(south_);
    dateForm->addRow(new QLabel("View the Moon from the"));
    dateForm->addRow(north_);
    dateForm->addRow(south_);
    local_ = new QRadioButton("Local time");
    utc_ = new QRadioButton("Universal Time (UTC)");
    auto* times = new QButtonGroup(datePage);
    times->addButton(local_);
    times->addButton(utc_);
    dateForm->addRow(new QLabel("Show the next full and new moon in"));
    dateForm->addRow(local_);
    dateForm->addRow(utc_);
    // The doubled ampersand shows as one; a single one would mark a shortcut letter.
    tabs_->addTab(datePage, "Date && Location");

    // Information window
    auto* infoPage = new QWidget;
    auto* infoForm = new QVBoxLayout(infoPage);
    infoOnLaunch_ = new QCheckBox("Open the information window at launch");
    infoOnDock_ = new QCheckBox("Open the information window on a click on the icon");
    infoOnDesktop_ = new QCheckBox("Open the information window on a double click on the desktop Moon");
    infoForm->addWidget(infoOnLaunch_);
    infoForm->addWidget(infoOnDock_);
    infoForm->addWidget(infoOnDesktop_);
    infoForm->addStretch(1);
    tabs_->addTab(infoPage, "Information Window");

    // Wraps an action so that it runs only for user input and while the controller exists. The
    // QPointer turns null when the controller is destroyed, which may happen before the window
    // goes.
    auto guard = [this](auto fn) {
        return [this, fn](auto... args) {
            if (!updating_ && controller_) fn(*controller_, args...);
        };
    };
    connect(north_, &QRadioButton::clicked, this, guard([](PreferenceController& c, bool) { c.setNorthernHemisphere(); }));
    connect(south_, &QRadioButton::clicked, this, guard([](PreferenceController& c, bool) { c.setSouthernHemisphere(); }));
    connect(local_, &QRadioButton::clicked, this, guard([](PreferenceController& c, bool) { c.setTimePreferencesToLocal(); }));
    connect(utc_, &QRadioButton::clicked, this, guard([](PreferenceController& c, bool) { c.setTimePreferencesToUTC(); }));
    connect(infoOnLaunch_, &QCheckBox::clicked, this, guard([](PreferenceController& c, bool on) { c.setOpenInfoOnLaunch(on); }));
    connect(infoOnDock_, &QCheckBox::clicked, this, guard([](PreferenceController& c, bool on) { c.setOpenInfoOnDockClick(on); }));
    connect(infoOnDesktop_, &QCheckBox::clicked, this, guard([](PreferenceController& c, bool on) { c.setOpenInfoOnDesktopClick(on); }));
    connect(moonOnLaunch_, &QCheckBox::clicked, this, guard([](PreferenceController& c, bool on) { c.setOpenMoonOnLaunch(on); }));
    connect(shadow_, &QCheckBox::clicked, this, guard([](PreferenceController& c, bool on) { c.setMoonShadow(on); }));
    connect(over_, &QRadioButton::clicked, this, guard([](PreferenceController& c, bool) { c.setMoonOverWindows(); }));
    connect(under_, &QRadioButton::clicked, this, guard([](PreferenceController& c, bool) { c.setMoonUnderWindows(); }));
    connect(normal_, &QRadioButton::clicked, this, guard([](PreferenceController& c, bool) { c.setMoonNormalWindow(); }));
    // Unlike clicked, valueChanged also fires when refresh sets the slider, so updating_ is
    // essential here; the same holds for currentChanged below.
    connect(transparency_, &QSlider::valueChanged, this, guard([](PreferenceController& c, int v) { c.setMoonTransparency(v); }));
    connect(size_, &QSlider::valueChanged, this, guard([](PreferenceController& c, int v) { c.setMoonSize(v); }));
    connect(reset, &QPushButton::clicked, this, guard([](PreferenceController& c, bool) { c.resetMoonLocation(); }));
    connect(tabs_, &QTabWidget::currentChanged, this, guard([](PreferenceController& c, int index) {
        // The index goes straight into kPrefTabIdentifiers, so the pages must be added in that
        // array's order. Qt reports -1 when no tab is current.
        if (index >= 0 && index < 3) c.tabViewDidSelectTabViewItem(kPrefTabIdentifiers[index]);
    }));
    connect(controller_, &PreferenceController::changed, this, &PreferencesWindow::refresh);
    connect(controller_, &PreferenceController::frameChanged, this, &PreferencesWindow::applyFrame);

    // refresh selects the remembered tab with the guard up, so currentChanged does not reach the
    // controller and the first sizing has to be asked for explicitly below.
    refresh();
    applyFrame();
    // The first sizing after opening, for the remembered tab.
    controller.tabViewDidSelectTabViewItem(kPrefTabIdentifiers[controller.selectedTab]);
}

void PreferencesWindow::refresh() {
    if (!controller_) return;
    const PreferenceController& c = *controller_;
    updating_ = true;
    tabs_->setCurrentIndex(c.selectedTab);
    // Qt refuses to uncheck the checked button of an exclusive group; it gives way only when
    // another is checked. Exactly one flag per group must therefore be true for the display to
    // follow.
    north_->setChecked(c.viewFromNorthHemisphere);
    south_->setChecked(c.viewFromSouthHemisphere);
    local_->setChecked(c.viewInLocalTime);
    utc_->setChecked(c.viewInUTC);
    infoOnLaunch_->setChecked(c.showInfoOnLaunch);
    infoOnDock_->setChecked(c.showInfoOnDockClick);
    infoOnDesktop_->setChecked(c.showInfoOnDesktopClick);
    moonOnLaunch_->setChecked(c.showMoonOnLaunch);
    shadow_->setChecked(c.moonShadow);
    over_->setChecked(c.moonOverWindows);
    under_->setChecked(c.moonUnderWindows);
    normal_->setChecked(c.moonNormalWindow);
    // The sliders take whole numbers while the fields may hold fractions; the guard keeps the
    // rounded value from being written back.
    transparency_->setValue(static_cast<int>(std::nearbyint(c.moonTransparency)));
    size_->setValue(static_cast<int>(std::nearbyint(c.moonSize)));
    updating_ = false;
}

void PreferencesWindow::applyFrame() {
    if (!controller_) return;
    updating_ = true;
    setGeometry(controller_->windowFrame);
    updating_ = false;
}

void PreferencesWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Moves caused by applyFrame, or made before the window is shown, are not the user's and must
    // not overwrite the saved frame.
    if (!updating_ && controller_ && isVisible()) {
        controller_->windowFrame = geometry();
        SaveFrame(app_.settings(), "Preferences", geometry());
    }
}

void PreferencesWindow::closeEvent(QCloseEvent* event) {
    if (!closing_ && controller_) {
        // Set before the controller is told, so a second close event arriving during or after that
        // call does not report the closing again.
        closing_ = true;
        controller_->windowWillClose();
    }
    event->accept();
}

}  // namespace tidepost
