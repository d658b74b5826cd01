#pragma once
// The web-link menu: outside sites about the Moon and two pages of the
// maker, one picture row each; the main window's links icon opens it.
//
// WebMenuRows is the menu: each row's control name (its picture is
// interface/forms/WebMenu/<name>.png) and the page it opens (none for the
// three headings). Every page opens through the URL service. TLinkMenu is
// the menu window both link menus are made of.
#include "PopupMenu.h"

#include <array>
#include <span>

struct MenuLinkRow {
    const char* Control;
    const char* Url;  // nullptr: a heading without a link
};

inline constexpr std::array<MenuLinkRow, 21> WebMenuRows = {{
    {"imgLunarResources", nullptr},
    {"imgLunarPicOfTheDay", "https://www2.lpod.org/"},
    {"imgMoonViews", "https://solarviews.com/eng/moon.htm"},
    {"imgMoonNSSDC", "https://nssdc.gsfc.nasa.gov/planetary/planets/moonpage.html"},
    {"imgExploringTheMoon", "https://moon.nasa.gov/"},
    {"imgAmericanLunarSociety", "https://www.amlunsoc.org/"},
    {"imgALPOLunarSection", "https://alpo-astronomy.org/lunarblog/"},
    {"imgInternationalOccultationTimingAssoc", "https://occultations.org/"},
    {"imgInconstantMoon", "https://en.wikipedia.org/wiki/Supermoon"},
    {"imgLureOfLunarDomes", "https://en.wikipedia.org/wiki/Lunar_dome"},
    {"imgLunarOrbiterPhotographicAtlas", "https://www.lpi.usra.edu/resources/lunar_orbiter/"},
    {"imgLunascan", "https://www.lpi.usra.edu/resources/cla/"},
    {"imgClementineLunarImageBrowser", "https://pds-imaging.jpl.nasa.gov/volumes/clementine.html"},
    {"imgLunarEclipsePhotography", "https://eclipse.gsfc.nasa.gov/lunar.html"},
    {"Image1", nullptr},
    {"imgLunarProspectorMission", "https://nssdc.gsfc.nasa.gov/nmc/spacecraft/display.action?id=1998-001A"},
    {"imgClementineMission", "https://nssdc.gsfc.nasa.gov/planetary/clementine.html"},
    {"imgApolloLunarSurfaceJournal", "https://www.nasa.gov/history/alsj/"},
    {"Image2", nullptr},
    {"imgGLF", "https://gloamfield.example.com/orbelline/"},
    {"imgOBProSupport", "https://gloamfield.example.com/orbelline/support/"},
}};

// The classic edition's menu: without the lunar-picture-of-the-day and
// support rows; its lunar-domes row is kept but hidden, and its Lunar
// Orbiter atlas, Lunascan and eclipse photography rows lead elsewhere.
inline constexpr std::array<MenuLinkRow, 19> ClassicWebMenuRows = {{
    {"imgLunarResources", nullptr},
    {"imgMoonViews", "https://solarviews.com/eng/moon.htm"},
    {"imgMoonNSSDC", "https://nssdc.gsfc.nasa.gov/planetary/planets/moonpage.html"},
    {"imgExploringTheMoon", "https://moon.nasa.gov/"},
    {"imgAmericanLunarSociety", "https://www.amlunsoc.org/"},
    {"imgALPOLunarSection", "https://alpo-astronomy.org/lunarblog/"},
    {"imgInternationalOccultationTimingAssoc", "https://occultations.org/"},
    {"imgInconstantMoon", "https://en.wikipedia.org/wiki/Supermoon"},
    {"imgLureOfLunarDomes", "https://en.wikipedia.org/wiki/Lunar_dome"},
    {"imgLunarOrbiterPhotographicAtlas", "https://www.lpi.usra.edu/research/lunar_orbiter/"},
    {"imgLunascan", "https://www.lpi.usra.edu/lunar/"},
    {"imgClementineLunarImageBrowser", "https://pds-imaging.jpl.nasa.gov/volumes/clementine.html"},
    {"imgLunarEclipsePhotography", "https://www.mreclipse.com/LEphoto/LEphoto.html"},
    {"Image1", nullptr},
    {"imgLunarProspectorMission", "https://nssdc.gsfc.nasa.gov/nmc/spacecraft/display.action?id=1998-001A"},
    {"imgClementineMission", "https://nssdc.gsfc.nasa.gov/planetary/clementine.html"},
    {"imgApolloLunarSurfaceJournal", "https://www.nasa.gov/history/alsj/"},
    {"Image2", nullptr},
    {"imgGLF", "https://gloamfield.example.com/orbelline/"},
}};
// The row the classic menu hides.
inline constexpr const char* kClassicHiddenWebRow = "imgLureOfLunarDomes";

inline constexpr int kLinkMenuWidth = 265;

// A menu of link rows: the pointer over a linked row shows the arrow beside
// it, over a heading hides it; a click on a linked row opens its page and
// the menu stays open until it loses the focus, which closes (and releases)
// it.
class TLinkMenu : public TPopupMenu {
public:
    // name: the form name, which is also the folder of the row pictures
    // (interface/forms/<name>/).
    TLinkMenu(const QString& name, const QString& caption, std::span<const MenuLinkRow> rows);

    // What a click on row i does.
    void RowClick(int i);

protected:
    void FormCreate() override;

private:
    std::span<const MenuLinkRow> links_;
};

// The web-link menu of the running edition (WebMenuRows, or
// ClassicWebMenuRows with its hidden row).
class TWebMenu : public TLinkMenu {
public:
    TWebMenu();
};
