#pragma once
// The telescope and eyepiece combinations window: works out the
// magnification and true field of a telescope and eyepiece, and keeps the
// user's list of combinations (the explorer's eyepiece view shows the Moon
// through them).
//
//   auto* w = CreateForm<TEyepieces>(context);   // refuses (closes) with a damaged skin
//   if (!w->Released()) w->Show();
#include "Database.h"
#include "ExplorerContext.h"
#include "SkinForm.h"
#include "fEyepieceData.h"
#include "fListWindow.h"

#include <cstdint>
#include <memory>
#include <vector>

class TEyepieces : public TSkinForm {
public:
    // The context gives the features database.
    explicit TEyepieces(ExplorerContext context);

    // Works out power and field from the three edits into the panels.
    void CalculatePower();
    // Reads the telescopes, eyepieces and combinations and draws the list.
    void UpdateOnscreenData();
    void DisplayDataBitmap();
    void cmbTelescopesClick();
    void cmbEyepiecesClick();
    // A double click at the last mouse press chose entry `entry`.
    void ChooseCombination(int entry);
    // Empties the edits, panels and names; no combination chosen.
    void CleanUp();
    // Trims the names, naming an empty one.
    void SetEquipmentNames();
    void lblAddClick();
    void lblUpdateClick();
    void lblDeleteClick();

    TImage *imgTop, *imgBottom, *imgLeft, *imgRight, *icoExit;
    TLabel *lblTitle, *lblAdd, *lblUpdate, *lblDelete, *lblCancel;
    TComboBox *cmbTelescopes, *cmbEyepieces;  // the names, typed or chosen
    TEdit *txtTelescopeFL, *txtEyepieceFL, *txtApparentField;
    TPanel *pPower, *pTrueField;
    TListView* List;  // imgData, ScrollBar1 and the hidden grid StringGrid1

    int TelescopeFocalX10 = 0, EyepieceFocalX10 = 0, ApparentFieldDeg = 0;
    double PowerX10 = 0, TrueFieldX10 = 0;
    int SelectedCombination = -1;
    std::int64_t SelectedCombinationId = 0;
    std::vector<EquipmentRec> Telescopes, Eyepieces;  // sgTelescopes, sgEyepieces
    std::vector<EyepieceComboRec> Combinations;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    EyepieceEntryRec Entry() const;
    bool CombinationChosen();
    ExplorerContext context_;
    std::shared_ptr<FeaturesConnection> conn_;
};
