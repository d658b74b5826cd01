#pragma once
// What the feature windows share: the list of feature types, and the news
// they give the explorer's feature list when a feature's pictures or notes
// change. Each window takes the features database from its context
// (OpenFeaturesDatabase in ExplorerContext.h).
#include "Controls.h"
#include "Database.h"
#include "ExplorerContext.h"
#include "SkinForm.h"
#include "fFeatureLists.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// The feature types in display order: the main window's (the context's
// FeatureTypes, when it gives any), or else those of the context's
// database (the database error box when it cannot be read).
QStringList WindowFeatureTypes(const ExplorerContext& context);

// Which flag of the explorer's feature list a change concerns.
enum class TFeatureFlag { Images, Notes };
// The explorer's feature list listens while it is open: the flag of the
// feature (type and name) shown in its row `explorerRow` (the row the
// feature menu was opened for) is now on or off. An empty listener stops
// listening.
using FeatureFlagListener = std::function<void(int explorerRow, const QString& type, const QString& name,
                                               TFeatureFlag flag, bool on)>;
void SetFeatureFlagListener(FeatureFlagListener listener);
// Tells the explorer's list, when the explorer is open and listening.
void TellFeatureFlag(int explorerRow, const QString& type, const QString& name, TFeatureFlag flag, bool on);
// A window beside the explorer that lists features with their flags (the
// feature search's results): the explorer passes each change on to it.
class FeatureFlagFollower {
public:
    virtual ~FeatureFlagFollower() = default;
    // The flag's column of the feature's rows (fcImages or fcNotes) now
    // holds `value` ("1" or "0").
    virtual void FeatureFlagChanged(const QString& type, const QString& name, int column, const QString& value) = 0;
};

// Gives the feature search window the focus when it is open.
void FocusFeatureSearch();

// A frame or background picture of a feature window (AppDir + relative).
QString SkinPath(const QString& relative);

// A label used as a window's title: its drag handle, with the title text.
TLabel* MakeTitleLabel(TSkinForm* window, const QRect& bounds);
// The top of the 800-pixel-wide picture and notes windows: the title, the
// minimise and close buttons, and the feature's name (in the list's value
// colour, sized to its text) with its top at `nameTop`.
struct FeatureWindowTopRec {
    TLabel* Title;
    TImage* Minimise;
    TImage* Exit;
    TLabel* FeatureName;
};
FeatureWindowTopRec MakeFeatureWindowTop(TSkinForm* window, int nameTop);
// A column heading over a list (Arial, 11 pixels, the skin's caption colour).
TLabel* MakeHeading(TSkinForm* window, const QString& text, int x, int y);
// A caption beside an entry box.
TLabel* MakeCaption(TSkinForm* window, const QString& text, int x, int y);

// Draws the texts of a list row (FeatureRowTexts) on a list picture's canvas.
void DrawRowTexts(TCanvas& canvas, const std::vector<RowTextRec>& texts, int y);
