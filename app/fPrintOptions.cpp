/*
 * Runs the dialog behind calendar printing: it shows the stored choices, takes the user's edits,
 * saves them and prints the selected month. PrintCalendarCommand asks for the printer first and
 * then shows the one window; FormShow and FormActivate fill it from ConfigData, and lblOKClick
 * checks the density, stores through StorePrintOptions, reports the save and prints. The density
 * stays text until it is stored, so an entry that is no number can be refused without being
 * altered.
 */
#include "fPrintOptions.h"

#include "Services.h"
#include "fGlobals.h"
#include "fObserver.h"
#include "fPrint.h"

#include <QPointer>

PrintOptionsRec PrintOptionsFromSettings(const ConfigDataRec& c) {
    return {c.PrintDailyPhases, c.PrintMajorPhases, c.PrintLunarTimes, c.PrintSunTimes, QString::number(c.PhaseDensity)};
}

// A typed number above 100 is not pulled into range: 250 goes to 249 on a down step and stays 250
// on an up step.
QString DensityStepped(const QString& text, int step) {
    int v = 0;
    if (!NumberBoxValue(text, v)) return text;
    if (step < 0 && v > 0) --v;
    if (step > 0 && v < 100) ++v;
    return QString::number(v);
}

// An empty result means the text is acceptable. The upper limit is tested here, while what counts
// as a number is left to NumberBoxValue.
std::optional<LocationMessage> DensityProblem(const QString& text) {
    int v = 0;
    if (NumberBoxValue(text, v) && v <= 100) return std::nullopt;
    return LocationMessage{QStringLiteral("The shading density must be a whole number from 0 to 100."),
                           QStringLiteral("Orbelline Pro Warning: Invalid Number")};
}

namespace {

// The values the print options own, as the key holds them.
std::vector<SettingText> PrintOptionTexts(bool daily, bool major, bool lunar, bool sun, const QString& density) {
    // StorePrintOptions builds this list twice, for the old and the new values, so both have the
    // same keys in the same order and can be compared.
    return {{QStringLiteral("PrintDailyPhases"), SettingBoolText(daily)},
            {QStringLiteral("PrintMajorPhases"), SettingBoolText(major)},
            {QStringLiteral("PrintLunarTimes"), SettingBoolText(lunar)},
            {QStringLiteral("PrintSunTimes"), SettingBoolText(sun)},
            {QStringLiteral("PhaseDensity"), density}};
}

}  // namespace

bool StorePrintOptions(const PrintOptionsRec& o, ConfigDataRec& c, SettingsStore& store) {
    if (DensityProblem(o.Density)) return false;
    // What this copy held: only what the user changed is written.
    const auto shown = PrintOptionTexts(c.PrintDailyPhases, c.PrintMajorPhases, c.PrintLunarTimes, c.PrintSunTimes,
                                        QString::number(c.PhaseDensity));
    // The old texts must be taken before these assignments; taken after them, both lists would
    // agree and no change would reach the store.
    c.PrintDailyPhases = o.DailyPhases;
    c.PrintMajorPhases = o.MajorPhases;
    c.PrintLunarTimes = o.LunarTimes;
    c.PrintSunTimes = o.SunTimes;
    // The check at the top holds the number to 100 at most, which fits the byte.
    c.PhaseDensity = static_cast<std::uint8_t>(o.Density.trimmed().toInt());
    // The box's text as typed (checked above to be a number 0..100).
    WriteChangedSettings(store, shown,
                         PrintOptionTexts(o.DailyPhases, o.MajorPhases, o.LunarTimes, o.SunTimes, o.Density.trimmed()));
    return true;
}

TPrintOptions::TPrintOptions(SettingsStore& store, std::function<void(int, int)> print)
    : TSkinForm(QStringLiteral("PrintOptions"), 220, 260), store_(store), print_(std::move(print)) {
    SetCaption(QStringLiteral("Print Options"));
    // Closing hides the window, so PrintOptions can show the same one again.
    SetCloseAction(caHide);
    Image1 = new TImage(this);
    Image1->SetBounds(0, 0, 220, 260);
    BindTitle(this, *Image1);
    // The captions are part of the face; the boxes only tick.
    const auto check = [this](int y) {
        auto* c = new TCheckBox(this);
        c->SetBounds(30, y, 17, 17);
        return c;
    };
    chkDailyPhases = check(70);
    chkMajorPhases = check(90);
    chkMoonTimes = check(110);
    chkSunTimes = check(130);
    txtDensity = new TEdit(this);
    txtDensity->SetBounds(120, 165, 36, 19);
    txtDensity->SetMaxLength(3);
    // The filter sees single keys; the text as a whole is judged by DensityProblem at OK.
    txtDensity->OnKeyPress = [](QChar& key) { FilterNumericKey(key, 0); };
    // Two labels 10 pixels high, at 165 and 175, form the spin button beside the density box; each
    // keeps its own step for DensitySpin.
    const auto arrow = [this](int y, const QString& glyph, int step) {
        auto* l = new TLabel(this);
        l->SetBounds(158, y, 14, 10);
        l->SetCaption(glyph);
        TFont f;
        f.Color = QColor(208, 224, 255);  // the face's caption colour
        l->SetFont(f);
        l->SetCursor(crHandPoint);
        l->OnClick = [this, step] { DensitySpin(step); };
        return l;
    };
    DensityUp = arrow(165, QStringLiteral("\u25B2"), 1);
    DensityDown = arrow(175, QStringLiteral("\u25BC"), -1);
    lblOK = new TLabel(this);
    lblOK->SetBounds(62, 210, 99, 29);
    lblOK->SetCursor(crHandPoint);
    lblOK->OnClick = [this] { lblOKClick(); };
    // The face goes beneath its siblings so that it covers neither the boxes nor the labels.
    Image1->lower();
}

void TPrintOptions::FormCreate() {
    txtDensity->SetColors(Qt::black, QColor(255, 255, 176));
    // The face, with the captions and the OK button, is the skin's picture.
    LoadSkinPicture(Image1, AppDir + QStringLiteral("/interface/forms/PrintOptions/Image1.png"), TPictureRole::Icon);
}

void TPrintOptions::FormShow() {
    // Lets the next activation fill the boxes again, which drops edits left from a showing that
    // ended without OK.
    filledForShowing_ = false;
    if (TSkinForm* main = MainForm(); main && main != this)
        move(main->x() + (main->width() - width()) / 2, main->y() + (main->height() - height()) / 2);
}

// Filled once per showing: a message box activates the window again.
void TPrintOptions::FormActivate() {
    // Without this test, closing the warning from lblOKClick would reload the settings over what
    // the user has typed.
    if (filledForShowing_) return;
    filledForShowing_ = true;
    const PrintOptionsRec o = PrintOptionsFromSettings(ConfigData);
    chkDailyPhases->SetChecked(o.DailyPhases);
    chkMajorPhases->SetChecked(o.MajorPhases);
    chkMoonTimes->SetChecked(o.LunarTimes);
    chkSunTimes->SetChecked(o.SunTimes);
    txtDensity->SetText(o.Density);
}

void TPrintOptions::DensitySpin(int step) { txtDensity->SetText(DensityStepped(txtDensity->Text(), step)); }

void TPrintOptions::lblOKClick() {
    const PrintOptionsRec o{chkDailyPhases->Checked(), chkMajorPhases->Checked(), chkMoonTimes->Checked(),
                            chkSunTimes->Checked(), txtDensity->Text()};
    if (const auto problem = DensityProblem(o.Density)) {
        ShowMessageBox(problem->Text, problem->Caption, mbOK, TMsgIcon::Warning);
        txtDensity->SetFocus();
        return;
    }
    // Counted before storing, so that changes left unsaved by something earlier are not reported
    // as a failure of this OK.
    const qsizetype unsaved = store_.UnsavedChangeCount();
    StorePrintOptions(o, ConfigData, store_);
    ReportSettingsSave(store_, store_.UnsavedChangeCount() > unsaved, QStringLiteral("The print options"));
    const int month = Observer.SelectedDate.Month, year = Observer.SelectedDate.Year;
    // A print function handed to the constructor replaces the program's own printing.
    if (print_) print_(month, year);
    else PrintMonthCalendar(month, year);
    Close();
}

TPrintOptions* PrintOptions() {
    // QPointer turns null if the window is destroyed, and the next call then creates a new one
    // instead of using a dead pointer.
    static QPointer<TPrintOptions> window;
    if (!window) window = CreateForm<TPrintOptions>();
    return window.data();
}

void PrintCalendarCommand() {
    // Cancelling the print dialog ends the command before the options appear. Printing itself
    // waits for OK in the options window.
    if (!Services().PrintDialog(ProgramPrinter())) return;
    TPrintOptions* options = PrintOptions();
    options->Show();
}
