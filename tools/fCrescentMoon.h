#pragma once
// The young crescent window ("Young Crescent Visibility"): for a range of
// years, the evenings after each new moon on which the young Moon sets after
// the Sun with an illumination between two limits. A double click on an
// evening makes its sunset the main window's date and time; the printer icon
// prints the whole list over as many portrait pages as it needs.
//
// FindCrescentEvenings (fCrescentMoonModel.h) computes the evenings; the
// window reads the boxes, shows the list and routes the clicks.
#include "SkinForm.h"
#include "fCrescentMoonModel.h"
#include "fPrint.h"

#include <vector>

class TBoxChecks;
class TListView;

// The printout of a list of evenings: the page header with the main
// window's month and year and the title "Crescent Visibility: " + From +
// " to " + To (the years listed, both included; the year alone when they
// are one), the column titles, one striped row per evening.
PrintTableRec CrescentPrintTable(const std::vector<CrescentEveningRec>& evenings, int fromYear, int toYear, int month,
                                 int year);

class TCrescentMoon : public TSkinForm {
public:
    TCrescentMoon();

    TImage *imgTop, *imgLeft, *imgRight, *imgBottom;
    TImage *icoPrinter, *icoExit;
    TLabel* Label6;  // title drag handle
    TEdit *txtYearFrom, *txtYearTo, *txtMinPercent, *txtMaxPercent;
    TListView* List;
    TBoxChecks* Checks;

    std::vector<CrescentEveningRec> Evenings;
    // The years of the last search, both included: what Evenings holds.
    int ListedFromYear = 0, ListedToYear = 0;

    // The search for the boxes' years and limits (a refusal shows its
    // message, once per mistake unless Enter asks again, and keeps the
    // boxes and the list as they were); then the list.
    void DisplayCrescentData();
    // The main window takes the evening's sunset as its date and time; the
    // window closes.
    void SelectEvening(int entry);
    // The print dialog, then the list on the program's printer.
    void icoPrinterClick();

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    QString DecimalSeparator() const;
    void BoxKey(QChar& key, bool decimal);
};
