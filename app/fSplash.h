#pragma once
// The splash window: a round picture shown while the main window first
// appears. Its showing also counts the lines of the facts file.
#include "SkinForm.h"

class TSplash : public TSkinForm {
public:
    TSplash();
    TImage* imgSplash = nullptr;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;
};

