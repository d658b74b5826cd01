/*
 * Serves the feature windows with shared parts: the type list, the passing on of a flag change,
 * and the building and drawing of titles, headings and list rows. A flag change goes through
 * TellFeatureFlag to the one listener held here, which SetFeatureFlagListener replaces. The Make
 * functions create controls on the window passed in and return them for further setting.
 */
#include "fFeatureWindows.h"

#include "fFeatureLists.h"
#include "fGlobals.h"
#include "fListWindow.h"
#include "fSkinParts.h"
#include "fWindowOpeners.h"


namespace {

// Made on first use and shared by the setter and the teller; the reference returned lets the
// setter replace it.
FeatureFlagListener& Listener() {
    static FeatureFlagListener listener;
    return listener;
}

const QColor kCaptionColour(214, 220, 232);

}  // namespace

QStringList WindowFeatureTypes(const ExplorerContext& context) {
    if (context.FeatureTypes) {
        QStringList listed = context.FeatureTypes();
        // An empty list from the context is not taken as the answer: the database is asked
        // instead.
        if (!listed.isEmpty()) return listed;
    }
    auto conn = OpenFeaturesDatabase(context);
    const auto types = FeatureTypeList(*conn);
    if (!types) {
        ShowDatabaseError(nullptr, conn->lastError());
        return {};
    }
    return *types;
}

void SetFeatureFlagListener(FeatureFlagListener listener) { Listener() = std::move(listener); }

void TellFeatureFlag(int explorerRow, const QString& type, const QString& name, TFeatureFlag flag, bool on) {
    // An empty std::function throws when called, so the listener is tested first. With no explorer
    // open the news is dropped.
    if (Listener() && OpenedWindow(TWindowKind::Explorer) != nullptr) Listener()(explorerRow, type, name, flag, on);
}

void FocusFeatureSearch() {
    if (TSkinForm* search = OpenedWindow(TWindowKind::FeatureSearch)) search->BringToFront();
}

QString SkinPath(const QString& relative) { return AppDir + relative; }

TLabel* MakeTitleLabel(TSkinForm* window, const QRect& bounds) {
    return Named(SkinTitle(window, bounds.x(), bounds.y(), bounds.width(), bounds.height()), "lblTitle");
}

FeatureWindowTopRec MakeFeatureWindowTop(TSkinForm* window, int nameTop) {
    FeatureWindowTopRec r;
    r.Title = MakeTitleLabel(window, QRect(200, 2, 400, 36));
    r.Minimise = Named(SkinButton(window, 740, 10, 21, 21, QStringLiteral("Minimize this screen"),
                                  [window] { window->Minimise(); }),
                       "icoMinimise");
    r.Exit = Named(SkinButton(window, 767, 10, 21, 21, QStringLiteral("Close down this screen"),
                              [window] { window->Close(); }),
                   "icoExit");
    r.FeatureName = Named(new TLabel(window), "lblFeatureName");
    r.FeatureName->SetFont(ArialFont(10, true, kListValueColour));
    r.FeatureName->SetAutoSize(true);
    r.FeatureName->SetTop(nameTop);
    return r;
}

TLabel* MakeHeading(TSkinForm* window, const QString& text, int x, int y) {
    auto* l = new TLabel(window);
    TFont f;
    f.Name = QStringLiteral("Arial");
    f.Size = ScaledFontSize(8.25);  // 11 pixels at 96 dpi
    f.Color = kCaptionColour;
    l->SetFont(f);
    l->SetAutoSize(true);
    l->SetCaption(text);
    l->SetLeft(x);
    l->SetTop(y);
    return l;
}

TLabel* MakeCaption(TSkinForm* window, const QString& text, int x, int y) {
    auto* l = MakeHeading(window, text, x, y);
    TFont f = l->Font();
    f.Size = ScaledFontSize(9);
    f.Bold = true;
    l->SetFont(f);
    return l;
}

void DrawRowTexts(TCanvas& canvas, const std::vector<RowTextRec>& texts, int y) {
    canvas.Brush.Style = TBrushStyle::Clear;
    for (const RowTextRec& t : texts) {
        canvas.Font.Color = t.Colour;
        // The canvas must already hold the row's font, since both the cut and the width are
        // measured with it. MaxWidth 0 means no limit.
        const QString text = t.MaxWidth > 0 ? CutToWidth(canvas, t.Text, t.MaxWidth) : t.Text;
        // Measured after the cut, so the text as drawn ends at X: 20 pixels wide with X at 484, it
        // starts at 464.
        const int x = t.RightEdge ? t.X - canvas.TextWidth(text) : t.X;
        canvas.TextOut(x, y, text);
    }
}
