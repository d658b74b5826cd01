#include "ToolWindows.h"

#include "DateListWindows.h"
#include "fCrescentMoon.h"
#include "fDateInfo.h"
#include "fEaster.h"
#include "fEquinox.h"
#include "fLibrationDiagram.h"
#include "fMoonData.h"
#include "fNASANews.h"
#include "fRSSNews.h"
#include "fReportMenu.h"
#include "fShopMenu.h"
#include "fSimilarIllumination.h"
#include "fWebMenu.h"

void RegisterToolWindows() {
    // The report menu is offered to a caller only when it has a row to show.
    RegisterSingleWindow<TReportMenu>(
        TWindowKind::ReportMenu,
        [](TReportMenu* menu, const WindowOpenArgs& a) { menu->Display(a.Position.x(), a.Position.y(), a.Caller); },
        [](const WindowOpenArgs& a) { return !ReportMenuVisibleRows(a.Caller).empty(); });
    RegisterSingleWindow<TWebMenu>(TWindowKind::WebMenu,
                                   [](TWebMenu* w, const WindowOpenArgs& a) { w->Popup(a.Position.x(), a.Position.y()); });
    RegisterSingleWindow<TShopMenu>(TWindowKind::ShopMenu, [](TShopMenu* w, const WindowOpenArgs& a) {
        w->Display(a.Position.x(), a.Position.y());
    });
    RegisterSingleWindow<TDateInfo>(TWindowKind::DateInformation,
                                    [](TDateInfo* w, const WindowOpenArgs& a) { w->ShowDateInfo(a.Date); });
    RegisterSingleWindow<TEquinox>(TWindowKind::Equinoxes, [](TEquinox* w, const WindowOpenArgs& a) {
        w->EquinoxesAndSolstices(a.Date.Year);
    });
    RegisterSingleWindow<TEaster>(TWindowKind::Easter, [](TEaster* w, const WindowOpenArgs&) { w->Show(); });
    RegisterSingleWindow<TMoonData>(TWindowKind::LunarData, [](TMoonData* w, const WindowOpenArgs&) { w->Show(); });
    RegisterSingleWindow<TRSSNews>(TWindowKind::RssNews, [](TRSSNews* w, const WindowOpenArgs&) { w->Show(); });
    // The NASA news window refuses to open on a damaged skin (it is then released).
    RegisterSingleWindow<TNASANews>(TWindowKind::NasaNews, [](TNASANews* w, const WindowOpenArgs&) {
        if (!w->Released()) w->Show();
    });
    RegisterSingleWindow<TCrescentMoon>(TWindowKind::CrescentVisibility,
                                        [](TCrescentMoon* w, const WindowOpenArgs&) { w->Show(); });
    RegisterSingleWindow<TSimilarIllumination>(TWindowKind::SimilarIllumination,
                                               [](TSimilarIllumination* w, const WindowOpenArgs&) { w->Show(); });
    RegisterSingleWindow<TLibrationDiagram>(TWindowKind::LibrationDiagram,
                                            [](TLibrationDiagram* w, const WindowOpenArgs&) { w->Show(); });
    RegisterDateListWindows();
}

void CreateStartToolWindows() { CreateEclipseWindows(); }
