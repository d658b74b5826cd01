#pragma once
// The label settings window ("Label Setup"): a colour and an on/off flag
// for the labels of each feature type and of the features on the
// terminator, the labels' font (through the font dialog service), and the
// smallest feature, in pixels on the screen, that gets a label.
//
// The window edits ConfigData while it is open; closing it writes the label
// settings the user changed to the settings key (opened, never created),
// leaving the others as the key holds them, and tells the user when they
// could not be saved. The explorer
// shows it modally from a right click on its labels icon and rebuilds its
// labels when it closes.
//
//   auto* setup = CreateForm<TLabelSetup>();
//   setup->PlaceOver(explorer);
//   setup->ShowModal();
#include "SettingsStore.h"
#include "SkinForm.h"
#include "fConfigData.h"

#include <QFont>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// One row's controls; each only sets itself up.
class TColourLabel : public TLabel {
public:
    TColourLabel(QWidget* parent, int row, const QString& text);
};
class TColourPanel : public TPanel {
public:
    TColourPanel(QWidget* parent, int row);
};
class TColourCheckbox : public TCheckBox {
public:
    TColourCheckbox(QWidget* parent, int row);
};

// The word of a font style index (0 "Regular", 1 "Bold", 2 "Italic", 3
// "Bold Italic") and back (-1 for another word).
QString FontStyleWord(int index);
int FontStyleIndex(const QString& word);
// The style index of a font, or -1 when it has other attributes than bold
// and italic (underline, strike-out).
int FontStyleIndexOf(const QFont& f);

// Where a window of the given size stands centred on another, held on the
// screen.
QPoint CentredOn(const QRect& over, const QSize& window, const QSize& screen);

class TLabelSetup : public TSkinForm {
public:
    explicit TLabelSetup(SettingsStore& store = ProgramSettings());

    TImage* Image1;    // the background
    TImage* imgTitle;  // the title picture
    TLabel* Label2;    // the title (drag handle)
    TLabel* lblExit;
    std::array<TColourCheckbox*, 22> chkColour{};
    std::array<TColourPanel*, 22> pnlColour{};
    std::array<TColourLabel*, 22> lblColour{};
    TPanel *pnlFontName, *pnlFontStyle, *pnlFontSize;
    TPanel* Button1;   // "..." opens the font dialog
    TEdit* txtFeaturePixels;
    TImage *imgTickAll, *imgUntickAll;

    // Centres the window on the window `over` (the explorer), on the screen.
    void PlaceOver(const QWidget* over);

    void Button1Click();
    void ColourSelect(int row);
    void CheckboxSelect(int row);
    void TickAllCheckboxes(bool checked);

protected:
    void FormCreate() override;
    void FormClose(TCloseAction& action) override;

private:
    // The values the window owns, as it writes them.
    std::vector<SettingText> SettingTexts() const;
    // Writes what changed since the window was made; true when saved.
    bool WriteSettings();

    SettingsStore& store_;
    std::vector<SettingText> shown_;  // as the window was filled
};
