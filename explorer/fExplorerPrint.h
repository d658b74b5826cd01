#pragma once
// The explorer's list printout as plain functions: the rows of a feature
// list with each feature's comment and the user's observing notes, the
// title, and the table that the shared multi-page printout lays out on
// landscape pages (fPrint.h).
#include "Controls.h"
#include "fDates.h"
#include "fPrint.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// One printed row.
struct PrintedFeatureRec {
    QString Name;
    QString Latitude;    // degrees, "° ", minutes, "' ", seconds, '"', " ", direction
    QString Longitude;
    QString Diameter;    // + " km"
    QStringList Paragraphs;  // the comment, then "Observing Notes: " + the notes
};

// The user's notes on a feature (type, name), or nothing when it has none
// (a reader that fails keeps that to itself and gives nothing).
using ObservingNotesReader = std::function<std::optional<QString>(const QString& type, const QString& name)>;

// The rows of a grid of feature list rows (16 columns, rows 0 .. RowCount -
// 2). The notes of the rows whose notes flag is "1" are read here, all of
// them before anything is printed; their line feeds become blanks and their
// carriage returns go.
std::vector<PrintedFeatureRec> FeatureListPrintRows(const TStringGrid& grid, const ObservingNotesReader& notes);

// The page title: the list's title followed by the date as "%d %s %d, %s"
// (day, the locale's long month name, year, hh:mm), at most 80 characters.
QString FeatureListPrintTitle(const QString& title, const DateTimeRec& date, const QLocale& locale);

// The row pitch P: (page height - LH - header reserve - footer reserve - 2)
// div 32, with LH the text height of "Tg"; 32 one-line rows fill a page.
int FeatureListRowPitch(int pageHeight, int lineHeight, int headerReserve, int footerReserve);

// The table of the rows: the five column titles ("Feature Name", "Latitude",
// "Longitude", "Diameter", "Comment/Notes"), each row P + LH x (n - 1)
// high for its n lines of comment and notes (broken to the page's width
// from 47 % of it; at least one line), striped, and cut at the page's
// foot when it is taller than a page.
PrintTableRec FeatureListTable(const QString& title, const std::vector<PrintedFeatureRec>& rows);
