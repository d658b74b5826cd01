#pragma once
// The rise and set window: for every feature of one type, the first lunar
// sunrise and the first lunar sunset over it from the first day of the
// month selected in the main window (at the selected time of day), in local
// time. A drop-down list chooses the type; the database icon opens the
// features list window.
//
//   auto* w = CreateForm<TFeatures>(context);
//   w->Display(ConfigData.FeatureIdx);
#include "Database.h"
#include "ExplorerContext.h"
#include "SkinForm.h"
#include "fDates.h"
#include "fFeatureLists.h"
#include "fListWindow.h"

#include <QStringList>

#include <functional>
#include <memory>

class TFeatures : public TSkinForm {
public:
    // The context gives the features database and the main window's
    // feature types; without types the database's are listed
    // (WindowFeatureTypes).
    explicit TFeatures(ExplorerContext context);

    // Fills the type list, chooses type number Index, works out the table
    // and shows the window.
    void Display(int Index);
    // Works out the table for the chosen type from the main window's
    // selected month (the busy cursor meanwhile) and shows the window.
    void DisplaySunRiseSetTimes();
    void DisplayDataBitmap();
    // The database icon: the features list window.
    void icoDatabaseClick();
    // The texts of an entry of the table (RiseSetColumn), made when first
    // asked for.
    const QStringList& RowTexts(int entry);

    TImage *imgTop, *imgBottom, *imgLeft, *imgRight, *icoDatabase, *icoMinimise, *icoExit;
    TLabel* lblTitle;
    TComboBox* cmbDataFiles;
    TListView* List;  // imgData, ScrollBar1 and the hidden grid (the entries alone)
    // The start of the table last worked out (local date and time).
    DateTimeRec StartDate{};

protected:
    void FormCreate() override;
    void FormShow() override;
    // The places of the features of a type, from the features database; a
    // failure is told in its box. The classic edition's window reads its
    // feature data files instead.
    virtual void ReadPlaces(const QString& type, std::vector<FeaturePlaceRec>& places);

private:
    ExplorerContext context_;
    RiseSetListRows rows_;
    std::shared_ptr<FeaturesConnection> conn_;
};
