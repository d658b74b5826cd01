#pragma once
// The NASA news window: a small framed window with a fixed picture whose
// two controls put it above all other windows or return it to the normal
// order.
#include "SkinForm.h"

#include <QString>

// The page of NASA's broadcasts and their schedule that "TV Schedule" opens.
inline const QString kNasaTvSchedulePage = QStringLiteral("https://plus.nasa.gov/");

class TNASANews : public TSkinForm {
public:
    TNASANews();

    // "Show NASA TV over all other windows": the window stays above the
    // others without taking the focus; Timer1 keeps it raised.
    void Label1Click();
    // "Stop showing NASA TV over all other windows": the normal order.
    void Label2Click();
    // Every second while above the others: raised again, never activated;
    // the timer stops while the window is minimised or hidden.
    void Timer1Timer();
    // "See the NASA TV Schedule": the schedule page in the browser.
    void lblNTVClick();

    TImage *imgTop = nullptr, *imgBottom = nullptr, *imgLeft = nullptr, *imgRight = nullptr;
    TImage* imgMiddle = nullptr;
    TImage *imgOnTop = nullptr, *imgNormal = nullptr, *imgSchedule = nullptr, *imgExit = nullptr;
    TLabel *Label1 = nullptr, *Label2 = nullptr, *lblNTV = nullptr, *lblExit = nullptr, *lblTitle = nullptr;
    TTimer Timer1{1000, false};

protected:
    void FormCreate() override;
    void FormShow() override;
};
