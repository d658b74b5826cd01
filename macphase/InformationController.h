// The information window: the phase picture and texts, the choice between
// the current time and a custom date, and the five custom-date fields with
// their steppers. InformationController holds what the window shows and runs
// its actions; InformationWindow only draws it and forwards the clicks.
#pragma once

#include "Platform.h"
#include "TableRange.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QString>
#include <QTimeZone>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace tidepost {

// Whether the custom date may be set to `date`: strictly after the first and
// strictly before the last new moon of the tables (RangeStart, RangeEnd).
// The steppers and the typed dates share it.
bool CustomDateInRange(const QDateTime& date);

// The five custom-date fields as typed (year, month, day, hour, minute) read
// as a date in `zone` at 0 seconds, or the message that refuses them: the
// first field that is not a whole number within its range (the year within
// the years of the tables, the day within its month), a time the zone's
// clocks skip, then a date outside the tables (CustomDateInRange), told with
// the range's ends in that zone.
struct TypedCustomDate {
    QDateTime date;   // valid when taken
    QString message;  // empty when taken
};
TypedCustomDate ReadCustomFields(const QString& year, const QString& month, const QString& day,
                                 const QString& hour, const QString& minute, const QTimeZone& zone);

// What the information window asks of the application (MainAppController).
class InformationHost {
public:
    virtual QSettings& settings() const = 0;
    virtual Platform& platform() const = 0;
    virtual QDateTime now() const = 0;
    virtual QTimeZone systemZone() const = 0;
    // The date shown: now in current-time mode, else the custom date.
    virtual bool currentDateAndTimeMode() const = 0;
    virtual void setCurrentDateAndTimeMode(bool on) = 0;
    virtual QDateTime customDate() const = 0;
    virtual void setCustomDate(const QDateTime& date) = 0;
    // Whether the date shown lies within the tables; the alert when not.
    virtual bool testDateIsInRange() const = 0;
    virtual void dateOutOfRangeSheet() = 0;
    // Recomputes the texts and the picture of the date shown.
    virtual void setMoonDisplay() = 0;
    // The minute timer, which keeps the current-time display at now.
    virtual void setMoonTimer() = 0;
    virtual void clearMoonTimer() = 0;
    // The other windows, opened from the window's menu.
    virtual void displayPreferenceWindow() = 0;
    virtual void displayDesktopMoon() = 0;
    virtual void setInformationWindowClosed() = 0;  // the window has closed

protected:
    ~InformationHost() = default;
};

class InformationController : public QObject {
    Q_OBJECT
public:
    explicit InformationController(InformationHost& app);

    // Setters used by the application controller.
    void setMainTitle(const QString& t) { mainTitle = t; emit changed(); }
    void setUniversalTime(const QString& t) { universalTime = t; emit changed(); }
    void setLocalTime(const QString& t) { localTime = t; emit changed(); }
    void setPhaseName(const QString& t) { phaseName = t; emit changed(); }
    void setLunation(const QString& t) { lunation = t; emit changed(); }
    void setPercentOfPhase(const QString& t) { percentOfPhase = t; emit changed(); }
    void setPercentOfFull(const QString& t) { percentOfFull = t; emit changed(); }
    void setNextFull(const QString& t) { nextFull = t; emit changed(); }
    void setNextNew(const QString& t) { nextNew = t; emit changed(); }
    void setJulian(const QString& t) { julian = t; emit changed(); }
    void setSelenographic(const QString& t) { selenographic = t; emit changed(); }
    void setCustomFields(const QString& minute, const QString& hour, const QString& day,
                         const QString& month, const QString& year);
    void setMoonImage(const QImage& image) { moonImage = image; emit changed(); }
    void setShowNorthSouthTab(int index) { northSouthTab = index; emit changed(); }

    // Window set-up once it exists, and its actions.
    void awakeFromNib();
    void currentDateAndTime();
    void customDateAndTime();
    void customToNow();
    // Step counts of the five steppers (each 0 unless its arrow was clicked).
    void customStepperAction(int years, int months, int days, int hours, int minutes);
    // A date typed into the five fields (Enter, or leaving a changed field):
    // taken as the custom date when ReadCustomFields takes it; otherwise its
    // message is shown over the window and the fields keep what was typed.
    void customFieldsTyped(const QString& year, const QString& month, const QString& day,
                           const QString& hour, const QString& minute);
    void windowDidBecomeMain();
    void windowWillClose();

    // What the window shows.
    QString mainTitle, universalTime, localTime, phaseName, lunation, percentOfPhase,
        percentOfFull, nextFull, nextNew, julian, selenographic;
    QString customMinute, customHour, customDay, customMonth, customYear;
    QImage moonImage;
    int northSouthTab = 0;
    bool currentButtonOn = true;
    bool customButtonOn = false;
    bool customFieldsEnabled = false;  // the five fields and the "now" button
    int stepperValues[5] = {0, 0, 0, 0, 0};  // year, month, day, hour, minute

signals:
    void changed();

private:
    void switchToCustomMode();
    InformationHost& app_;
};

// The window: draws the controller's state and routes the user's clicks.
class InformationWindow : public QWidget {
    Q_OBJECT
public:
    InformationWindow(InformationController& controller, InformationHost& app);
    ~InformationWindow() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void saveFrame();
    void fieldTyped(QLineEdit* field);
    QPointer<InformationController> controller_;
    InformationHost& app_;
    QLabel* title_;
    QLabel* picture_;
    QTabWidget* northSouth_;
    QLabel* texts_[10];
    QRadioButton* current_;
    QRadioButton* custom_;
    QPushButton* toNow_;
    QLineEdit* fields_[5];
    bool closing_ = false;
};

}  // namespace tidepost
