/*
 * Decides which date is shown, computes its phase and hands the texts and picture to the open
 * windows. setMoonDisplay does this for the date of the current mode, loading a picture when its
 * name changes. In current-time mode a one-shot timer leads to mainMoonEvent, which redraws and
 * arms the timer for the next minute. A date outside the tables draws nothing; at launch or on a
 * timer event it raises an alert, whose answer goes to dateOutOfRangeSheetHandler. Window
 * controllers are made on demand and dropped on closing.
 */
#include "MainAppController.h"

#include "CalendarFormat.h"
#include "TableRange.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <locale.h>

namespace tidepost {
namespace {

// printf-style numbers exactly as the C library gives them ("%.0f" rounds an
// exact half to the even neighbour), independent of Qt's own formatting.
// The texts are English whatever the user's locale: the numbers are written
// in the "C" locale (a decimal point), not in the one the application set up.
QString Printf(const char* format, ...) {
    // The locale is made once and kept. uselocale switches the calling thread alone, and the
    // previous locale is restored below so that other code keeps the user's. If newlocale fails,
    // the active locale is used.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const locale_t previous = cLocale ? uselocale(cLocale) : locale_t(0);
    char buf[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    if (cLocale) uselocale(previous);
    return QString::fromUtf8(buf);
}

}  // namespace

RangeAlert DateRangeAlert() {
    // The tables' first and last new moons, as dates in Universal Time.
    const QString from = RangeStart().toString(QStringLiteral("yyyy-MM-dd"));
    const QString to = RangeEnd().toString(QStringLiteral("yyyy-MM-dd"));
    return {QStringLiteral("Alert"),
            QStringLiteral("Tidepost can only display Moon phase information for dates between "
                           "%1 and %2, your system date and time settings are "
                           "currently outside of this calculation range.")
                .arg(from, to),
            QStringLiteral("Quit"), QStringLiteral("Retry")};
}

// A preference that is absent or holds an unknown text takes the default branch, which also writes
// the default back. The custom date starts as the launch time and does not follow the clock.
MainAppController::MainAppController(const DataModel& model, QSettings& settings, Clock& clock,
                                     MoonTimer& timer, QTimeZone systemZone, Platform& platform)
    : model_(model), settings_(settings), clock_(clock), moonTimer_(timer),
      systemZone_(std::move(systemZone)), platform_(platform) {
    quickStartupRefresh_ = true;
    customDate_ = now().toTimeZone(systemZone_);
    lastImageFileName_ = QString();
    dateErrorSheetOpen_ = false;
    currentDateAndTimeMode_ = true;

    // The text is more than a flag: setMoonDisplay appends the picture number to it to name the
    // picture, and compares it to choose the tab.
    if (settings_.value("viewingLocation").toString() == "southernHemisphere") {
        userMoonViewNamePreferences_ = "southernmoon";
    } else {
        userMoonViewNamePreferences_ = "northernmoon";
        settings_.setValue("viewingLocation", "northernHemisphere");
    }
    if (settings_.value("displayTimes").toString() == "universalTime") {
        userTimeFormatPreferences_ = QTimeZone::utc();
    } else {
        userTimeFormatPreferences_ = systemZone_;
        settings_.setValue("displayTimes", "localTime");
    }
    if (settings_.value("infoWindowOnDockClick").toString() == "DoNotShow") {
        infoWindowOnDockClick_ = false;
    } else {
        infoWindowOnDockClick_ = true;
        settings_.setValue("infoWindowOnDockClick", "Show");
    }
    if (settings_.value("infoWindowOnDesktopClick").toString() == "DoNotShow") {
        infoWindowOnDesktopClick_ = false;
    } else {
        infoWindowOnDesktopClick_ = true;
        settings_.setValue("infoWindowOnDesktopClick", "Show");
    }
}

// The timer stops first because its callback uses this object. A controller already closed has
// left a null pointer here, which delete ignores.
MainAppController::~MainAppController() {
    moonTimer_.stop();
    delete informationController_;
    delete preferenceController_;
    delete desktopMoonController_;
}

QDateTime MainAppController::now() const { return clock_.now().toUTC(); }

QDateTime MainAppController::displayDate() const {
    return currentDateAndTimeMode_ ? now() : customDate_;
}

void MainAppController::applicationDidFinishLaunching() {
    // Comes before the windows so that the dock can get its picture even when the settings open
    // none of them.
    setMoonDisplay();
    if (settings_.value("infoWindowOnLaunch").toString() != "DoNotShow") {
        settings_.setValue("infoWindowOnLaunch", "Show");
        displayInformationWindow();
    }
    if (settings_.value("desktopMoonOnLaunch").toString() == "Show") {
        settings_.setValue("desktopMoonOnLaunch", "Show");
        displayDesktopMoon();
    }
    if (testDateIsInRange())
        setMoonTimer();
    else
        dateOutOfRangeSheet();
}

bool MainAppController::applicationShouldHandleReopen() {
    if (infoWindowOnDockClick_) {
        setMoonDisplay();
        displayInformationWindow();
    }
    return true;
}

void MainAppController::displayInformationWindow() {
    if (!informationController_) {
        informationController_ = new InformationController(*this);
        lastImageFileName_ = QString();  // the new window gets the picture
        informationController_->awakeFromNib();
    }
    platform_.showInformationWindow(*informationController_);
}

void MainAppController::displayPreferenceWindow() {
    if (!preferenceController_) {
        preferenceController_ = new PreferenceController(*this);
        preferenceController_->awakeFromNib();
    }
    platform_.showPreferenceWindow(*preferenceController_);
}

void MainAppController::displayDesktopMoon() {
    if (!desktopMoonController_) {
        desktopMoonController_ = new DesktopMoonController(*this);
        desktopMoonController_->awakeFromNib();
    }
    platform_.showDesktopMoon(*desktopMoonController_);
}

void MainAppController::closeDesktopMoon() {
    if (desktopMoonController_) desktopMoonController_->close();
}

// The pointer is cleared at once, so the next request builds a new controller. The old object
// lives until the event loop runs again, which lets a call made from one of its own methods
// finish.
void MainAppController::setInformationWindowClosed() {
    if (informationController_) informationController_->deleteLater();
    informationController_ = nullptr;
}

void MainAppController::setPreferenceWindowClosed() {
    if (preferenceController_) preferenceController_->deleteLater();
    preferenceController_ = nullptr;
}

void MainAppController::setDesktopMoonClosed() {
    if (desktopMoonController_) desktopMoonController_->deleteLater();
    desktopMoonController_ = nullptr;
}

void MainAppController::setMoonTimer() {
    // A one-shot timer that has fired no longer counts, so the minute timer
    // can always be armed again after an alert.
    if (moonTimer_.active()) return;
    int seconds;
    if (quickStartupRefresh_) {
        // Forgetting the name makes the redraw two seconds later load and hand out the picture
        // again, even if it is the same.
        lastImageFileName_ = QString();
        quickStartupRefresh_ = false;
        seconds = 2;
    } else {
        seconds = secondsUntilNextMinute();
    }
    moonTimer_.start(seconds * 1000, [this] { mainMoonEvent(); });
}

void MainAppController::clearMoonTimer() { moonTimer_.stop(); }

// Runs from 60 at second 0 down to 1 at second 59, never 0: at 12:34:56 it gives 4. Milliseconds
// are left out, so the timer comes due shortly after the minute has changed.
int MainAppController::secondsUntilNextMinute() const { return 60 - now().time().second(); }

// Out of range, the timer is not armed again; that is left to the answer to the alert.
void MainAppController::mainMoonEvent() {
    if (!testDateIsInRange()) {
        dateOutOfRangeSheet();
        return;
    }
    if (currentDateAndTimeMode_) {
        setMoonDisplay();
        // setMoonTimer does nothing while a timer is active, so one still running is stopped first
        // and the delay is counted afresh.
        clearMoonTimer();
        setMoonTimer();
    }
}

namespace {
// Both ends count as inside here, unlike in CustomDateInRange: the exact last new moon can be
// shown but not reached with the steppers.
bool InRange(const QDateTime& date) {
    const Instant t = ToInstant(date);
    return t >= FirstTableNewMoon() && t <= LastTableNewMoon();
}
}  // namespace

bool MainAppController::testDateIsInRange() const { return InRange(displayDate()); }

bool MainAppController::clockIsInRange() const { return InRange(now()); }

// One alert at a time: the flag stays up until the alert is answered. On Quit it is not lowered,
// so no further alert opens while the application ends.
void MainAppController::dateOutOfRangeSheet() {
    if (dateErrorSheetOpen_) return;
    dateErrorSheetOpen_ = true;
    platform_.beginRangeAlert(DateRangeAlert(), informationController_);
}

void MainAppController::dateOutOfRangeSheetHandler(AlertAnswer answer) {
    if (answer == AlertAnswer::Quit) {
        platform_.terminate();
        return;
    }
    // Lowered first, because mainMoonEvent below may have to raise the alert again.
    dateErrorSheetOpen_ = false;
    if (clockIsInRange()) {
        // With the custom date reset to now, the date shown is in range in either mode.
        // mainMoonEvent redraws in current-time mode but does nothing for a custom date, hence the
        // separate setMoonDisplay.
        customDate_ = now().toTimeZone(systemZone_);
        mainMoonEvent();
        if (!currentDateAndTimeMode_) setMoonDisplay();
        return;
    }
    // The clock stays outside the tables: go on with a custom date at the
    // nearer end of the range (one minute inside it, so that the steppers
    // can move it) and open the information window to choose another.
    const Instant t = ToInstant(now());
    // A clock before the first new moon gets the first end, a later one the last. With a last new
    // moon at 23:56 UT the custom date becomes 23:55.
    const Instant inside = t < FirstTableNewMoon() ? FirstTableNewMoon() + 60.0
                                                   : LastTableNewMoon() - 60.0;
    customDate_ = FromInstant(inside).toTimeZone(systemZone_);
    // Date and mode are set before the window opens, so that it starts with a date that can be
    // drawn; the clock's own date is still outside the tables.
    currentDateAndTimeMode_ = false;
    clearMoonTimer();
    displayInformationWindow();
    if (informationController_) informationController_->customDateAndTime();
}

void MainAppController::setMoonDisplay() {
    // The phase and the date lines share this one reading of the clock, so they cannot disagree
    // when a minute passes in between. Out of range, the earlier texts and picture stay.
    const QDateTime shown = displayDate();
    if (!testDateIsInRange()) return;

    const PhaseDisplay p = ComputePhaseDisplay(model_, ToInstant(shown));

    if (InformationController* info = informationController_) {
        info->setShowNorthSouthTab(userMoonViewNamePreferences_ == "southernmoon" ? 1 : 0);
        info->setMainTitle(currentDateAndTimeMode_ ? "Todays Moon Information"
                                                   : "Custom Date Moon Information");
        // The date whose phase the lines below give: the clock's now in
        // current-time mode, the custom date otherwise, never the one under
        // the other's phase.
        info->setUniversalTime(FormatCalendarDate(
            shown, QTimeZone::utc(), "Universal Time: %A %B %e, %H:%M %Z (%z) %Y"));
        info->setLocalTime(
            FormatCalendarDate(shown, systemZone_, "Local: %A %B %e, %H:%M %Z (%z) %Y"));
        info->setPhaseName(QStringLiteral("Phase: ") + QString::fromStdString(p.phaseName));
        info->setLunation(Printf("Lunation: %.2f%% through lunation %d",
                                 static_cast<double>(p.percent), p.lunation));
        info->setPercentOfPhase(
            Printf("Age: %d days, %d hours, %d minutes", p.ageDays, p.ageHours, p.ageMinutes));
        info->setPercentOfFull(Printf("Surface Visibility : %.0f%% (estimated)",
                                      static_cast<double>(p.illumination)));
        info->setNextFull(FormatCalendarDate(FromInstant(p.nextFull), userTimeFormatPreferences_,
                                             "Next Full Moon: %a, %b %e, %Y, %H:%M (%z)") +
                          QString::fromStdString(TimeUntilText(p.thisFull)));
        info->setNextNew(FormatCalendarDate(FromInstant(p.nextNew), userTimeFormatPreferences_,
                                            "Next New Moon: %a, %b %e, %Y, %H:%M (%z)") +
                         QString::fromStdString(TimeUntilText(p.thisNew)));
        info->setJulian(Printf("Julian Date: %.2f (astronomical)", p.julianDate));
        const QString side = p.sunset ? QStringLiteral("Sunset") : QStringLiteral("Sunrise");
        // The sign becomes a word: at sunrise 12.34 ends in "12.3˚west (Sunrise)" and -12.34 in
        // "12.3˚east (Sunrise)"; exactly 0 counts as east.
        info->setSelenographic(
            Printf("Selenographic Terminator Longitude: %.1f",
                   std::fabs(static_cast<double>(p.terminator))) +
            QChar(0x02DA) + (p.terminator > 0 ? QStringLiteral("west (%1)") : QStringLiteral("east (%1)")).arg(side));
        // Filled from the custom date in both modes, minute first. A redraw therefore replaces
        // whatever stands in the fields.
        info->setCustomFields(FormatCalendarDate(customDate_, systemZone_, "%M"),
                              FormatCalendarDate(customDate_, systemZone_, "%H"),
                              FormatCalendarDate(customDate_, systemZone_, "%d"),
                              FormatCalendarDate(customDate_, systemZone_, "%m"),
                              FormatCalendarDate(customDate_, systemZone_, "%Y"));
    }

    // A picture number of 7.4 gives "northernmoon7". While the rounded name stays the same, a
    // redraw loads nothing.
    const QString name = userMoonViewNamePreferences_ + Printf("%.0f", p.pictureNumber);
    if (name != lastImageFileName_) {
        const QImage picture = platform_.loadPicture(name);
        if (!picture.isNull()) {
            masterImage_ = picture;
            setDockImage();
            setInformationImage();
            setDesktopMoonImage();
        } else {
            platform_.log(QStringLiteral("Warning: failed to load moon image: %1").arg(name));
        }
        // Remembered after a failed load too, so the warning is not repeated each minute; the old
        // picture stays in use until another one loads.
        lastImageFileName_ = name;
    }
}

void MainAppController::setDockImage() { platform_.setDockImage(masterImage_); }

void MainAppController::setInformationImage() {
    if (informationController_) informationController_->setMoonImage(masterImage_);
}

void MainAppController::setDesktopMoonImage() {
    if (desktopMoonController_) desktopMoonController_->setMoonImage(masterImage_);
}

}  // namespace tidepost
