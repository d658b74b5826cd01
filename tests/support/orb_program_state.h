#pragma once
// The program's shared state for a scope's lifetime: whatever a test, or a
// main window or explorer it starts, changes of it is put back when the
// scope ends, however the test ends (a failed ASSERT returns early). That
// is the observer, the settings record and file, the program folder, the
// features database, the screen scale, the month names, the hint pause,
// the main form and where the printouts take its shown time from, the
// edition and the window openers. A fixture that starts the program's
// windows holds one as its first member (its windows are destroyed in
// TearDown, before the scope ends):
//
//   class MyWindowTest : public ::testing::Test {
//       orbtest::ScopedProgramState state;
//       ...
//   };
//
// The state guard (orb_state_guard.h) fails a test that leaves any of it
// changed.
#include "Controls.h"
#include "SettingsStore.h"
#include "SkinForm.h"
#include "fConfigData.h"
#include "fDates.h"
#include "fEdition.h"
#include "fGlobals.h"
#include "fMain.h"
#include "fObserver.h"
#include "fPrint.h"
#include "fWindowOpeners.h"

#include <QGuiApplication>
#include <QString>

#include <array>
#include <cstdint>
#include <string>

namespace orbtest {

class ScopedProgramState {
public:
    ScopedProgramState() {
        for (int m = 1; m <= 12; ++m) monthNames_[std::size_t(m - 1)] = LongMonthName(m);
    }
    ~ScopedProgramState() {
        SetMainForm(mainForm_);
        QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed_);
        Main = main_;
        Observer = observer_;
        ConfigData = config_;
        AppDir = appDir_;
        FeaturesConnectionString = featuresDatabase_;
        DpiScale = dpiScale_;
        InterfaceMissing = interfaceMissing_;
        MoonFactCount = moonFactCount_;
        PrintHeaderHeight = printHeaderHeight_;
        PrintFooterReserve = printFooterReserve_;
        PrintFooterText = printFooterText_;
        SetMainTimeOffsetSource(mainTimeOffsetSource_);
        SetProgramEdition(edition_);
        SetLongMonthNames(monthNames_);
        if (hintPause_ < 0) ResetHintPause();
        else SetHintPause(hintPause_);
        SetScreenCursor(screenCursor_);
        if (ProgramSettings().FilePath() != settingsFile_) ProgramSettings().SetFilePath(settingsFile_);
    }
    ScopedProgramState(const ScopedProgramState&) = delete;
    ScopedProgramState& operator=(const ScopedProgramState&) = delete;

private:
    ScopedWindowOpeners openers_;
    TSkinForm* mainForm_ = MainForm();
    bool quitOnLastWindowClosed_ = QGuiApplication::quitOnLastWindowClosed();
    TMain* main_ = Main;
    ObserverStateRec observer_ = Observer;
    ConfigDataRec config_ = ConfigData;
    QString appDir_ = AppDir;
    QString featuresDatabase_ = FeaturesConnectionString;
    double dpiScale_ = DpiScale;
    bool interfaceMissing_ = InterfaceMissing;
    int moonFactCount_ = MoonFactCount;
    std::int16_t printHeaderHeight_ = PrintHeaderHeight;
    std::int16_t printFooterReserve_ = PrintFooterReserve;
    QString printFooterText_ = PrintFooterText;
    TimeOffsetSource mainTimeOffsetSource_ = MainTimeOffsetSource();
    TEdition edition_ = ProgramEdition();
    std::array<std::string, 12> monthNames_;
    int hintPause_ = HintPause();
    int screenCursor_ = ScreenCursor();
    QString settingsFile_ = ProgramSettings().FilePath();
};

}  // namespace orbtest
