#pragma once
// The facts file and the help page shipped beside the program.
#include <QString>
#include <QStringList>

// The Moon facts, plain text, one per entry.
QStringList MoonFacts();

// Data/MoonFacts.rec: one fact per line, each scrambled with shift 32.
QString MoonFactsFileText();

// Docs/orbelline.htm: the short help page.
QString HelpPageHtml();
