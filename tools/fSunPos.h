#pragma once
// "Sun Rise & Set Positions": where the Sun rises and sets on the selected
// day, with the civil and nautical twilight times (fRiseSetPositions.h).
#include "fRiseSetPositions.h"

class TSunPos : public TRiseSetPositions {
public:
    TSunPos() : TRiseSetPositions(QStringLiteral("SunPos"), true) {}
};
