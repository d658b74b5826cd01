#pragma once
// The print options: which parts of the month-calendar page are printed and
// how dark the phase discs are shaded. OK stores the choices and prints the
// main window's month.
#include "SkinForm.h"
#include "fConfigData.h"
#include "fLocations.h"

#include <QString>

#include <functional>
#include <optional>

struct PrintOptionsRec {
    bool DailyPhases = false;
    bool MajorPhases = false;
    bool LunarTimes = false;
    bool SunTimes = false;
    QString Density;  // the density box's text
};

PrintOptionsRec PrintOptionsFromSettings(const ConfigDataRec& c);

// The spin button: down lowers a number above 0 by 1, up raises a number
// below 100 by 1; a box that holds no number is left alone.
QString DensityStepped(const QString& text, int step);
// A density box that is empty or not a whole number 0..100 is refused (at
// OK: the box keeps what was typed, nothing is stored or printed).
std::optional<LocationMessage> DensityProblem(const QString& text);

// OK after the checks: the choices into the record and, when the settings
// key opens without being created, those that differ from the record into
// the key (saved together; the store's Saved() tells whether that
// succeeded). False (nothing changed) when the density is refused.
bool StorePrintOptions(const PrintOptionsRec& o, ConfigDataRec& c, SettingsStore& store);

class TPrintOptions : public TSkinForm {
public:
    // `print` prints a month (default: PrintMonthCalendar of the program's
    // printer).
    explicit TPrintOptions(SettingsStore& store = ProgramSettings(),
                           std::function<void(int month, int year)> print = {});

    TImage* Image1;
    TCheckBox *chkDailyPhases, *chkMajorPhases, *chkMoonTimes, *chkSunTimes;
    TEdit* txtDensity;
    TLabel *DensityUp, *DensityDown;  // the two arrows of DensitySpinButton
    TLabel* lblOK;

    void FormShow() override;
    void FormActivate() override;
    void DensitySpin(int step);
    void lblOKClick();

protected:
    void FormCreate() override;

private:
    SettingsStore& store_;
    std::function<void(int, int)> print_;
    bool filledForShowing_ = false;
};

// The print options window of the run (made on first use, then shown and
// hidden).
TPrintOptions* PrintOptions();

// The main window's printer icon: the print dialog, then the print options.
void PrintCalendarCommand();
