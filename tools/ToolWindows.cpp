/*
 * Ties each TWindowKind to a form class and to a lambda that puts the form on show, so a caller
 * opens a window by its kind and a WindowOpenArgs, without knowing its class. Each lambda takes
 * from the arguments just what its window needs: a position, a date, a caller or nothing. Three
 * charts also register a refresher, which redraws or updates a window through a base-class
 * pointer. The date-range windows register through RegisterDateListWindows(), and
 * CreateStartToolWindows() makes the two eclipse windows ahead of use.
 */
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

#include "fDailyView.h"
#include "fMonthlyPhases.h"
#include "fMoonPos.h"
#include "fObservingAid.h"
#include "fSunPos.h"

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
    // Only the year of the date counts: 15 March 2026 and 1 December 2026 show the same equinoxes
    // and solstices.
    RegisterSingleWindow<TEquinox>(TWindowKind::Equinoxes, [](TEquinox* w, const WindowOpenArgs& a) {
        w->EquinoxesAndSolstices(a.Date.Year);
    });
    // The openers that call plain Show() ignore their arguments, so a date or position given for
    // these kinds has no effect.
    RegisterSingleWindow<TEaster>(TWindowKind::Easter, [](TEaster* w, const WindowOpenArgs&) { w->Show(); });
    RegisterSingleWindow<TMoonData>(TWindowKind::LunarData, [](TMoonData* w, const WindowOpenArgs&) { w->Show(); });
    RegisterSingleWindow<TRSSNews>(TWindowKind::RssNews, [](TRSSNews* w, const WindowOpenArgs&) { w->Show(); });
    // The NASA news window refuses to open on a damaged skin (it is then released).
    RegisterSingleWindow<TNASANews>(TWindowKind::NasaNews, [](TNASANews* w, const WindowOpenArgs&) {
        // The form may already be released when it arrives here, and showing it would bring up a
        // window that is about to be deleted.
        if (!w->Released()) w->Show();
    });
    RegisterSingleWindow<TCrescentMoon>(TWindowKind::CrescentVisibility,
                                        [](TCrescentMoon* w, const WindowOpenArgs&) { w->Show(); });
    RegisterSingleWindow<TSimilarIllumination>(TWindowKind::SimilarIllumination,
                                               [](TSimilarIllumination* w, const WindowOpenArgs&) { w->Show(); });
    RegisterSingleWindow<TLibrationDiagram>(TWindowKind::LibrationDiagram,
                                            [](TLibrationDiagram* w, const WindowOpenArgs&) { w->Show(); });
    RegisterDateListWindows();

    // The month and day charts; the month picker redraws the two month charts.
    RegisterSingleWindow<TLunarVisibility>(TWindowKind::LunarVisibility,
                                           [](TLunarVisibility* w, const WindowOpenArgs&) { w->Show(); });
    // A refresher gets a plain TSkinForm, and the static_cast checks nothing at run time. The kind
    // given here must therefore be the one registered with this same class; a mismatch would be
    // undefined behaviour.
    RegisterWindowRefresher(TWindowKind::LunarVisibility,
                            [](TSkinForm* w) { static_cast<TLunarVisibility*>(w)->doa(); });
    RegisterSingleWindow<TMonthlyPhases>(TWindowKind::MonthlyPhases,
                                         [](TMonthlyPhases* w, const WindowOpenArgs&) { w->Show(); });
    RegisterWindowRefresher(TWindowKind::MonthlyPhases,
                            [](TSkinForm* w) { static_cast<TMonthlyPhases*>(w)->DrawMoonPhases(); });
    RegisterSingleWindow<TDailyView>(TWindowKind::DailyView, [](TDailyView* w, const WindowOpenArgs&) { w->Show(); });
    // The daily view follows every change of the main window's date.
    RegisterWindowRefresher(TWindowKind::DailyView, [](TSkinForm* w) { static_cast<TDailyView*>(w)->Follow(); });
    // The two position windows need the whole date, so they are shown through Display() rather
    // than Show().
    RegisterSingleWindow<TSunPos>(TWindowKind::SunPositions,
                                  [](TSunPos* w, const WindowOpenArgs& a) { w->Display(a.Date); });
    RegisterSingleWindow<TMoonPos>(TWindowKind::MoonPositions,
                                   [](TMoonPos* w, const WindowOpenArgs& a) { w->Display(a.Date); });
}

void CreateStartToolWindows() { CreateEclipseWindows(); }
