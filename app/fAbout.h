#pragma once
// The about window: the about picture with the product name and the maker's
// credits; its close spot and its OK button close it.
#include "SkinForm.h"

class TAbout : public TSkinForm {
public:
    TAbout();
    TImage* imgAbout = nullptr;
    TLabel* lblVersion = nullptr;
    TLabel* lblExit = nullptr;  // the close spot at the top right
    TLabel* Label1 = nullptr;   // the OK button drawn in the picture

protected:
    void FormShow() override;
};

