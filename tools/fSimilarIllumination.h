#pragma once
// The similar-illumination window ("Find Similar Illumination"): the
// instants over a number of months at which the Sun's colongitude on the
// Moon equals a target, so the Moon is lit as at a chosen moment (at first
// the main window's). A double click on an instant makes it the main
// window's date and time.
//
// FindSimilarIllumination (fSimilarIlluminationModel.h) computes the
// instants; the window reads the boxes, shows the list and routes the clicks.
#include "SkinForm.h"
#include "fSimilarIlluminationModel.h"

#include <vector>

class TBoxChecks;
class TListView;

class TSimilarIllumination : public TSkinForm {
public:
    TSimilarIllumination();

    TImage *imgTop, *imgLeft, *imgRight, *imgBottom;
    TImage *icoExit, *icoMinimise;
    TLabel *lblTitle, *lblSelectedDate;
    TEdit *txtColongDeg, *txtColongMin, *txtColongSec, *txtYear, *txtNumMonths;
    TComboBox* cmbMonths;
    TListView* List;
    TBoxChecks* Checks;

    std::vector<SimilarIlluminationRec> Instants;

    // The search for the boxes' target and months (a refusal shows its
    // message, once per mistake unless Enter asks again, and keeps the
    // boxes and the list as they were); then the list.
    void DisplaySimilar();
    // The main window moves to the instant (its phase-text route).
    void SelectInstant(int entry);

    // Whether the window closed itself at its creation (damaged skin).
    bool RefusedToOpen() const { return refused_; }

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void BoxKey(QChar& key);
    void PadAndSearch(TEdit* box, int width);
    bool refused_ = false;
};
