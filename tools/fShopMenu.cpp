/*
 * Gives the shared link menu its shop rows and title.
 */
#include "fShopMenu.h"

TShopMenu::TShopMenu() : TLinkMenu(QStringLiteral("ShopMenu"), QStringLiteral("Shop Menu"), ShopMenuRows) {}

void TShopMenu::Display(int Left, int Top) { Popup(Left, Top); }
