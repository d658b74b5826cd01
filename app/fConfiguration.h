#pragma once
// The configuration window: every user setting of ConfigData, the observer's
// place with the saved-locations panel, and OK (the exit label), which
// checks every box, copies the controls into ConfigData, writes the settings
// key and closes; closing applies the zone and place to the main window.
//
// The model (ConfigFormRec and the functions below) holds what the controls
// show and does every check, copy and write; TConfiguration only shows it
// and routes the events.
#include "SkinForm.h"
#include "fConfigData.h"
#include "fLocations.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// ---- lists of the drop-down boxes -------------------------------------------

// 49 entries "GMT - 12:00" .. "GMT" (index 24) .. "GMT + 12:00" in half hours.
QStringList TimeZoneEntries();
// "Sun - Sat", "Mon- Sun", ... "Sat - Fri" (index = first weekday, 0 Sunday).
QStringList DayOrderEntries();
// "dd/mm/yyyy", "mm/dd/yyyy".
QStringList DateFormatEntries();

// The texts of the printer radios, in radio order.
inline const std::array<QString, 3> kPrinterChoices = {QStringLiteral("Laser"), QStringLiteral("BW Inkjet"),
                                                        QStringLiteral("Colour Inkjet")};
// The radio shown for a stored printer text: 1 B/W, 2 colour, 0 for any other.
int PrinterRadioOf(const QString& printerType);
// The radio shown for a resolution: 1..4 give 0..3, any other value 0 (low).
int ResolutionRadioOf(int resolution);

// ---- what the controls hold ------------------------------------------------

struct ConfigFormRec {
    QString LatDeg, LatMin, LatSec, LatDir;      // boxes and the N/S panel
    QString LongDeg, LongMin, LongSec, LongDir;  // boxes and the E/W panel
    bool LocationSelected = false;               // an entry of the location box is selected
    QString Location;                            // its text
    int DayOrder = 0, DateLayoutIdx = 0, TimeZone = 24, FeatureIdx = 0;
    bool DaylightSavings = false, UseOpenGL = false, ShowEarthshine = false, LE1024 = false,
         DisableFactinos = false, UseExtendedData = false, LookForUpgrade = false, ShowParallacticAngle = false;
    QString PrinterChoice;                       // held as read until a radio is clicked
    int ResolutionChoice = 1;
    bool BlackBackgroundChoice = false;
    bool KilometresChoice = true;
    ColourValue IdentifyColour = 0, EyepieceColour = 0;
    int OpticalSetup = 0, LEOpticalSetup = 0;
    QString RingWidth;                           // box texts: pixels, seconds
    QString TooltipPause;
};

// What activation shows: every control from the settings; the tooltip box
// shows whole seconds (TooltipPause div 1000); the Km radio is selected.
// The location selection is left to the caller (it depends on the list).
ConfigFormRec ConfigFormFromSettings(const ConfigDataRec& c);

// Pads the six place boxes as leaving them does: trimmed, at least two
// digits ("" becomes "00"), longitude degrees three.
void PadPlaceBoxes(ConfigFormRec& f);

// Which box a refusal concerns (the window focuses it).
enum class ConfigBox { None, Location, LatDeg, LatMin, LatSec, LongDeg, LongMin, LongSec, RingWidth, TooltipPause };

struct ConfigProblem {
    LocationMessage Message;
    ConfigBox Box = ConfigBox::None;
};

// Checks the whole form before anything is copied: a location selected;
// latitude degrees 0..90 and longitude degrees 0..180, minutes and seconds
// 0..59, the whole angle not beyond 90 (180) degrees; ring width and tooltip
// pause whole numbers (at most two digits). Nothing when all is well.
std::optional<ConfigProblem> ConfigFormProblem(const ConfigFormRec& f);

// Copies a checked form into the record. When the hemisphere changes,
// `invertPhaseIcons` runs before LatDir takes the new text. Texts are cut to
// their capacities; the tooltip pause is stored in milliseconds.
void CopyConfigForm(const ConfigFormRec& f, ConfigDataRec& c, const std::function<void()>& invertPhaseIcons);

// The values the window owns as it writes them, in the window's order: only
// those the edition knows (EditionKnowsSetting).
std::vector<SettingText> ConfigSettingTexts(const ConfigDataRec& c, TEdition edition = TEdition::Pro);

// Writes the settings the window owns into the settings key, in the window's
// order, opening the key without creating it, and saves them together;
// `setTooltipDelay` runs with the pause (ms) where the order puts it. With
// `shown` (the settings as the window showed them when it opened) only the
// values whose text differs from it are written, so that a value this copy
// did not change keeps what another running copy saved. False when the key
// is missing (nothing written); whether the save succeeded is the store's
// Saved(). The classic edition writes only the values it knows and has no
// tooltip pause.
bool WriteConfigSettings(SettingsStore& store, const ConfigDataRec& c,
                         const std::function<void(int)>& setTooltipDelay, TEdition edition = TEdition::Pro,
                         const ConfigDataRec* shown = nullptr);

// The hint of the zone and summer-time controls: whose rules give the form's
// place, offset and switch their summer time (fSummerTime.h).
QString ZoneHintOf(const ConfigFormRec& f);

// ---- the window's host ------------------------------------------------------

// What the configuration window needs of the main window.
class ConfigurationHost {
public:
    virtual ~ConfigurationHost() = default;
    // The feature types of the main window's hidden type list, in order.
    virtual QStringList FeatureTypes() const = 0;
    // Turns the phase pictures by 180 degrees (the hemisphere changed).
    virtual void InvertPhaseIcons() = 0;
    // The zone and place of ConfigData have changed: the observer is
    // recomputed and the month redrawn.
    virtual void RefreshLatAndLong() = 0;
    // The program's tooltip delay, milliseconds.
    virtual void SetTooltipDelay(int ms) = 0;
    // The window shown by OpenConfiguration has closed: the main window
    // takes the settings afresh.
    virtual void TakeNewSettings() = 0;
};

// ---- the window -------------------------------------------------------------

class TConfiguration : public TSkinForm {
public:
    TConfiguration(ConfigurationHost& host, SettingsStore& store = ProgramSettings());

    // Controls (positions as laid out in the window).
    TImage *imgInterface, *imgTop;
    TLabel *lblTitle, *lblExit;
    TEdit *txtLatDeg, *txtLatMin, *txtLatSec, *txtLongDeg, *txtLongMin, *txtLongSec;
    TPanel *pNSDirection, *pEWDirection;
    TLabel *NSSpinButton, *EWSpinButton;  // either arrow switches the direction
    TComboBox *cmbLocation, *cmbTimeZone, *cmbDataFiles, *cmbDayOrder, *cmbDateFormat;
    TCheckBox *chkDaylightSavings, *chkOpenGL, *chkEarthShine, *chkUpgrade, *ckhDisableFactino, *chkUse1024,
        *chkExtendedData, *chkParallacticAngle;
    TImage *imgAdd, *imgUpdate, *imgDelete, *imgCancel;
    TImage *imgPrintBlack, *imgPrintWhite, *imgKm, *imgMiles;
    TImage *imgLowRes, *imgMedRes, *imgHighRes, *imgVeryHighRes;
    TImage *imgLaser, *imgBWInkjet, *imgColourInkjet;
    TPanel *pnlLineColour, *pnlEyepieceColour;
    TImage *icoOptical, *icoLEOptical;
    TImage *imgBinoculars, *imgTelescope, *imgDiagonal, *imgRefractorWithDiag;
    TImage *imgRBSet, *imgRBUnset;
    TEdit *txtIDRingWidth, *txtTooltipPause;

    // Radio choices held until OK.
    QString PrinterChoice;
    int ResolutionChoice = 1;
    bool BlackBackgroundChoice = false;
    bool KilometresChoice = true;
    // The place whose values the boxes last received ("" when none).
    QString LoadedLocationName;

    // Handlers (public so that tests can run them where no window activates).
    void FormShow() override;
    void FormActivate() override;
    void lblExitClick();
    void NSSpinClick();
    void EWSpinClick();
    void SelectPrinter(int radio);
    void SelectResolution(int choice);
    void SelectBackground(bool black);
    void SelectDistance(bool kilometres);
    void pnlLineColourClick();
    void pnlEyepieceColourClick();
    void icoOpticalClick();
    void icoLEOpticalClick();
    void DisplayOpticalIcon(TImage* Image, int OpticsValue);

    // Saved locations.
    void LoadLocationKeys();
    void FindLocation(const QString& Name);
    void cmbLocationClick();
    void imgAddClick();
    void imgUpdateClick();
    void imgDeleteClick();
    void imgCancelClick();

    // The caption label showing this text (null when none does).
    TLabel* CaptionLabel(const QString& text) const;
    // The hint the zone and summer-time controls show now (ZoneHintOf of the
    // form); each shows it afresh when its hint is about to appear.
    QString ZoneHint() const;

    // The controls as a form record, and back.
    ConfigFormRec ReadForm() const;
    void ShowForm(const ConfigFormRec& f);
    LocationRec ReadPlace() const;
    void ShowPlace(const LocationRec& r);

protected:
    void FormCreate() override;
    void FormClose(TCloseAction& action) override;

private:
    void PaintInterface();
    void Radio(TImage* image, bool set);
    // The classic edition's smaller window: its options hidden, the groups
    // moved up.
    void ArrangeForClassic();
    void PlaceBoxExit(TEdit* box, int maximum, bool degrees);
    void Tell(const LocationMessage& m);
    bool Ask(const QString& text);
    QString TypedName() const;

    ConfigurationHost& host_;
    SettingsStore& store_;
    bool filledForShowing_ = false;
    // The settings as this showing found them: OK writes what differs.
    ConfigDataRec shown_;
};

// Opens the configuration window for the main window `host` (unless it is
// open), modally, and has the host take the settings afterwards.
void OpenConfiguration(ConfigurationHost& host);
// Makes the configuration window for `host` now, hidden, and keeps it:
// closing then only hides it and OpenConfiguration shows it again (the
// classic edition makes it at start). Gives the window.
TConfiguration* MakeKeptConfiguration(ConfigurationHost& host);
