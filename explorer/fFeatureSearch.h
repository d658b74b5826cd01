#pragma once
// The feature search window ("Feature Search"): features of the ticked
// types within a latitude, a longitude and a diameter range, listed with
// their picture and notes marks. A left click on a result shows it on the
// explorer's map; the printer icon prints the results. It opens only
// beside the explorer (the report menu's feature search row) and closes
// with it.
#include "SkinForm.h"
#include "fFeatureSearchModel.h"
#include "fFeaturePanel.h"
#include "fFeatureWindows.h"

#include <QPointer>

class TListView;
class TLunarExplorer;

class TFeatureSearch : public TSkinForm, public FeatureFlagFollower {
public:
    TFeatureSearch();
    ~TFeatureSearch() override;

    TImage *imgTop, *imgLeft, *imgRight, *imgBottom;
    TLabel* lblTitle;
    TLabel* lblExit;
    TEdit *txtLatDegFrom, *txtLatMinFrom, *txtLatSecFrom, *txtLongDegFrom, *txtLongMinFrom, *txtLongSecFrom;
    TEdit *txtLatDegTo, *txtLatMinTo, *txtLatSecTo, *txtLongDegTo, *txtLongMinTo, *txtLongSecTo;
    TEdit *txtDiameterFrom, *txtDiameterTo;
    TPanel *pNSDirectionFrom, *pNSDirectionTo, *pEWDirectionFrom, *pEWDirectionTo;
    TSpinButton *NSSpinButtonFrom, *NSSpinButtonTo, *EWSpinButtonFrom, *EWSpinButtonTo;
    TCheckListBox* chklstFeatures;
    TImage* imgSearch;
    TLabel *lblTickAll, *lblUntickAll;
    TImage* icoPrinter;
    TListView* List;         // imgData, its grid (StringGrid1) and ScrollBar1
    TScrollBar* ScrollBar2;  // the texts' horizontal offset, 0 .. 2500 pixels
    PanelIconsRec Icons;     // imgCameraBlack, imgCameraGrey, imgNotesBlack, imgNotesGrey

    // Runs the search on the criteria boxes.
    void imgSearchClick();
    // Prints the results through the explorer.
    void icoPrinterClick();
    // A feature's pictures or notes flag changed: its result rows follow.
    void FeatureFlagChanged(const QString& type, const QString& name, int column, const QString& value) override;
    // The criteria as the boxes give them now (each non-blank box checked
    // first; bounds completed in their boxes).
    FeatureSearchCriteriaRec Criteria();

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    TLunarExplorer* Explorer() const;
    void DrawRow(TCanvas& c, int entry, int y);
    void ValidateBox(TEdit* box);
};
