#pragma once
// The two editions built from this code: the main program (orbelline) and
// the older, smaller classic edition (orbelline-classic). They share the
// windows; where a window differs in the classic edition it asks
// ClassicEdition() and does the classic thing. The classic program says
// which edition it is through its main window's context (MainContext), and
// the main window makes it the program's edition for as long as it lives.
//
// What the classic edition lacks is decided in one place besides these
// switches: its program registers fewer window openers (classic/).

enum class TEdition { Pro, Classic };

// The edition of the running program (Pro while no main window has said
// otherwise).
TEdition ProgramEdition();
bool ClassicEdition();
// Set by the main window at its creation, and back to Pro when it goes.
void SetProgramEdition(TEdition edition);
