/*
 * Keeps the running program's edition in one file-local variable that starts as Pro.
 */
#include "fEdition.h"

namespace {

TEdition g_edition = TEdition::Pro;

}  // namespace

TEdition ProgramEdition() { return g_edition; }

bool ClassicEdition() { return g_edition == TEdition::Classic; }

void SetProgramEdition(TEdition edition) { g_edition = edition; }
