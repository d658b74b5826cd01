#pragma once
// The shop menu: pages of the maker's online store, one picture row each
// (interface/forms/ShopMenu/<name>.png); the main window's shop icon opens
// it. Every page opens through the URL service.
#include "fWebMenu.h"

#include <array>

inline constexpr std::array<MenuLinkRow, 5> ShopMenuRows = {{
    {"imgShopHeading", nullptr},
    {"imgStore", "https://gloamfield.example.com/store/"},
    {"imgLicences", "https://gloamfield.example.com/store/orbelline/"},
    {"imgMoonMaps", "https://gloamfield.example.com/store/moon-maps/"},
    {"imgUpgrades", "https://gloamfield.example.com/store/upgrades/"},
}};

class TShopMenu : public TLinkMenu {
public:
    TShopMenu();
    // Places the menu at (Left, Top) and shows it.
    void Display(int Left, int Top);
};
