#include "fEdition.h"

#include "fMain.h"

TEdition ProgramEdition() { return Main ? Main->Context.Edition : TEdition::Pro; }

bool ClassicEdition() { return ProgramEdition() == TEdition::Classic; }
