#pragma once
// The user features window: the user's own features (type "Lunar
// Property"), listed by name; a double click on a row loads it into the
// entry boxes, where it is changed (Update) or deleted, or a new one is
// made (Add). Rows of the shipped catalogue are never touched here.
//
//   auto* w = CreateForm<TFeatureEdit>(context);
//   w->Show();
#include "Database.h"
#include "ExplorerContext.h"
#include "SkinForm.h"
#include "fFeatureEditing.h"
#include "fListWindow.h"

#include <cstdint>
#include <memory>

class TFeatureEdit : public TSkinForm {
public:
    // The context gives the features database.
    explicit TFeatureEdit(ExplorerContext context);

    static constexpr int kNoRow = 32000;  // SelectedRow when no row is chosen

    // Reads the user's features into the list and draws it.
    void LoadFeatures();
    void InitialiseScrollBar();
    void DisplayDataBitmap();
    // Empties the entry boxes (the chosen row stays chosen).
    void CleanUp();
    // The comment to store for the comment box (EncodeCommentText, not yet scrambled).
    QString EncodeComment() const;
    // A double click at the last mouse press chose entry `entry` of the list.
    void ChooseRow(int entry);

    void imgAddClick();
    void imgUpdateClick();
    void imgDeleteClick();
    void imgCancelClick() { CleanUp(); }

    // The boxes as typed.
    UserFeatureBoxesRec Boxes() const;

    TImage *imgTop, *imgBottom, *imgLeft, *imgRight, *imgGlowingEdge, *imgAdd, *imgUpdate, *imgDelete, *imgCancel;
    TLabel *lblTitle, *lblExit, *lblMinimise;
    TComboBox *cmbFeatureType, *cmbFeatureTypeIdx;
    TEdit *txtFeatureName, *txtLatDeg, *txtLatMin, *txtLatSec, *txtLongDeg, *txtLongMin, *txtLongSec, *txtDiameter;
    TPanel *pNSDirection, *pEWDirection;
    TSpinButton *NSSpinButton, *EWSpinButton;
    TMemo* txtComment;
    TListView* List;         // imgData, ScrollBar1 and the hidden grid (14 columns)
    TScrollBar* ScrollBar2;  // horizontal text offset, 0..750 pixels

    int SelectedRow = kNoRow;
    std::int64_t SelectedId = 0;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    // Shows a failed check and focuses its box.
    void ShowProblem(const UserFeatureProblem& p);
    TEdit* BoxOf(TUserFeatureBox box) const;
    // Refuses Update and Delete when no row is chosen.
    bool RowChosen();
    void SetRows(std::vector<QStringList> rows);

    ExplorerContext context_;
    std::shared_ptr<FeaturesConnection> conn_;
};
