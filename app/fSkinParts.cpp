/*
 * Creates the pictures, clickable labels and captions of a skinned window and loads the images of
 * its frame. The makers hand the window to the new control as its parent and return the control,
 * so the caller can keep or adjust it; LoadSkinFrame later gives the four frame pieces their
 * files.
 */
#include "fSkinParts.h"

#include "fGlobals.h"

#include <utility>

TImage* SkinPicture(TSkinForm* window, int x, int y, int w, int h, int cursor) {
    auto* i = new TImage(window);
    i->SetBounds(x, y, w, h);
    i->SetCursor(cursor);
    return i;
}

TImage* SkinButton(TSkinForm* window, int x, int y, int w, int h, const QString& hint,
                   std::function<void()> onClick) {
    TImage* i = SkinPicture(window, x, y, w, h, crHandPoint);
    if (!hint.isEmpty()) i->SetHint(hint);
    i->OnClick = std::move(onClick);
    return i;
}

TLabel* SkinHotSpot(TSkinForm* window, int x, int y, int w, int h, const QString& hint,
                    std::function<void()> onClick) {
    auto* l = new TLabel(window);
    l->SetBounds(x, y, w, h);
    if (!hint.isEmpty()) l->SetHint(hint);
    l->SetCursor(crHandPoint);
    // Without an action the label's handler is left as it was, so the caller can set one later.
    if (onClick) l->OnClick = std::move(onClick);
    return l;
}

TLabel* SkinTitle(TSkinForm* window, int x, int y, int w, int h) {
    auto* l = new TLabel(window);
    l->SetBounds(x, y, w, h);
    BindTitle(window, *l);
    return l;
}

TLabel* SkinCaption(TSkinForm* window, const QString& text, int x, int y, const TFont& font) {
    auto* l = new TLabel(window);
    l->SetFont(font);
    // The size follows the text, so the caption is placed with move and needs no bounds.
    l->SetAutoSize(true);
    l->SetCaption(text);
    l->move(x, y);
    return l;
}

void LoadSkinFrame(const SkinFrameRec& frame, const QString& prefix, TFrameFailure failure) {
    const QString dir = AppDir + QStringLiteral("/interface/") + prefix;
    const std::pair<TImage*, const char*> pieces[] = {
        {frame.Top, "Top.jpg"}, {frame.Bottom, "Bottom.jpg"}, {frame.Left, "Left.jpg"}, {frame.Right, "Right.jpg"}};
    for (const auto& [image, name] : pieces) {
        const QString file = dir + QLatin1String(name);
        // The callback holds the file name by reference, so it has to run before
        // LoadPictureReporting returns.
        if (failure == TFrameFailure::Reported)
            LoadPictureReporting(image, [image = image, &file] { LoadSkinFile(file, image); });
        else
            LoadSkinPicture(image, file, TPictureRole::Background);
    }
}
