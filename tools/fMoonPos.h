#pragma once
// "Moon Rise & Set Positions": where the Moon rises and sets on the selected
// day (fRiseSetPositions.h).
#include "fRiseSetPositions.h"

class TMoonPos : public TRiseSetPositions {
public:
    TMoonPos() : TRiseSetPositions(QStringLiteral("MoonPos"), false) {}
};
