#pragma once
// The Easter window: the date of Easter Sunday in the main window's selected
// year.
//
// EasterSundayDate is the computus; TEaster::Sunday turns it into the shown
// text.
#include "SkinForm.h"

#include <QString>

// Easter Sunday of a year in the calendar the program uses for that year.
struct EasterDateRec {
    int Day = 0;
    int Month = 0;         // 3 or 4
    bool Julian = false;   // reckoned by the Julian computus
};

// Years up to 1582 keep the Julian calendar (the program's calendar before
// the reform), so their Easter is the Julian computus' (Meeus, Astronomical
// Algorithms, 2nd ed., ch. 8, Julian calendar); from 1583 on the Gregorian
// computus of the same chapter. Any year >= 1.
EasterDateRec EasterSundayDate(int year);

class TEaster : public TSkinForm {
public:
    TEaster();

    // "day Monthname year" (the long month name of the user's regional
    // settings), at most 60 characters.
    static QString Sunday(int year);

    TImage* imgBgnd = nullptr;
    TLabel* lblEaster = nullptr;
    TLabel* lblExit = nullptr;
    TLabel* Label1 = nullptr;  // the title: drags the window

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDeactivate() override;
};
