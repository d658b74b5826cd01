#include "ClassicWindows.h"

#include "Services.h"
#include "fConfiguration.h"
#include "fPrintOptions.h"
#include "fShopMenu.h"
#include "fTimesList.h"

QString ClassicShopPage() {
    for (const MenuLinkRow& r : ShopMenuRows)
        if (r.Url) return QString::fromLatin1(r.Url);  // the store's front page
    return QString();
}

void RegisterClassicWindows() {
    for (TWindowKind kind : kClassicMissingWindows) UnregisterWindowOpener(kind);
    for (TWindowKind kind : kClassicKeptWindows) KeepSingleWindow(kind);
    RegisterWindowOpener(TWindowKind::ShopMenu, [](const WindowOpenArgs&) -> TSkinForm* {
        Services().OpenUrl(ClassicShopPage());
        return nullptr;
    });
}

void CreateClassicStartWindows() {
    TimesList();
    MakeKeptConfiguration();
    MakeKeptWindow(TWindowKind::WebMenu);
    MakeKeptWindow(TWindowKind::EclipseDetails);
    PrintOptions();
    MakeKeptWindow(TWindowKind::DateInformation);
    MakeKeptWindow(TWindowKind::Equinoxes);
    MakeKeptWindow(TWindowKind::EclipseList);
    MakeKeptWindow(TWindowKind::FeaturesList);
    MakeKeptWindow(TWindowKind::LibrationDiagram);
}
