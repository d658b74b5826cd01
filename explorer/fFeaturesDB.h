#pragma once
// The features list window: every feature of one type with its place,
// diameter and comment, sorted by name. A drop-down list chooses the type;
// a right click on a row opens the outside photo archive's search for the
// feature in the browser.
//
//   auto* w = CreateForm<TFeaturesDB>(context);
//   w->Display(ConfigData.FeatureIdx);
#include "Database.h"
#include "ExplorerContext.h"
#include "SkinForm.h"
#include "fFeatureLists.h"
#include "fListWindow.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TFeaturesDB : public TSkinForm {
public:
    // The context gives the features database and the main window's
    // feature types; without types the database's are listed
    // (WindowFeatureTypes).
    explicit TFeaturesDB(ExplorerContext context);

    // Fills the type list, chooses type number Index and shows the window.
    void Display(int Index);
    // Reads the chosen type into the list (the scroll bars back to the top
    // and the left) and draws it.
    void LoadFeatureData();
    // Draws the visible rows.
    void DisplayDataBitmap();
    // A right button released over the list at (x, y) (window coordinates).
    void ListRightRelease(int x, int y);
    // The texts of an entry of the list (FeatureListColumn), read when first
    // asked for.
    const QStringList& RowTexts(int entry);

    TImage *imgTop, *imgBottom, *imgLeft, *imgRight, *icoMinimise, *icoExit;
    TLabel* lblTitle;
    TComboBox* cmbDataFiles;
    TListView* List;         // the list picture (imgData), ScrollBar1 and the hidden grid
    TScrollBar* ScrollBar2;  // horizontal: the texts move left by its position (pixels)
    QList<TLabel*> Headings;

protected:
    void FormCreate() override;
    void FormShow() override;
    // The rows of a feature type (FeatureListColumn), read from the
    // features database as they are shown; a failure is told in its box.
    // The classic edition's window reads its feature data files instead.
    virtual void ReadRows(const QString& type, FeatureListRows& rows);
    // The row text that holds the comment, and whether atlas chart rows are
    // drawn without place and size (FeatureRowTexts).
    int CommentColumn = flComment;
    bool ChartsWithoutPlace = true;

private:
    void PlaceHeadings();
    // Tells, after the event that drew them, why rows could not be read:
    // each different failure once for each list read.
    void TellUnreadRows();

    ExplorerContext context_;
    FeatureListRows rows_;
    std::vector<DatabaseError> told_;  // this list read's failures told
    std::shared_ptr<FeaturesConnection> conn_;
};
