#pragma once
// The doors of the date-range windows: the eclipse details and the eclipse
// list (made at start, hidden on close), the apogee and perigee lists and
// the meteor showers (made when opened, released on close).
#include "fWindowOpeners.h"

// Registers their openers: the eclipse details for the main window's
// eclipse icon and the eclipse list's double click, the three lists for
// the report menu. An open window is shown and brought to the front.
void RegisterDateListWindows();

// Makes the eclipse details and the eclipse list, hidden; they live for
// the whole run.
void CreateEclipseWindows();
// Each of the two on its own (a start that makes other windows between
// them, as the classic edition's does).
void CreateEclipseDetailsWindow();
void CreateEclipseListWindow();
