#pragma once
// Reading back PDF files that a printout wrote (poppler's command-line
// tools): the text of a page and the page count and size.
#include "orb_test_env.h"

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace orbtest {

// The text of the whole file (page = 0) or of one page (from 1), in reading
// order, as pdftotext gives it.
inline QString PdfText(const QString& pdf, int page = 0) {
    QStringList args;
    if (page > 0) args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << pdf << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(kLongWaitMs)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct PdfInfoRec {
    int Pages = 0;
    double Width = 0.0, Height = 0.0;  // the first page, in points
};

// Pages and page size as pdfinfo gives them (zeros when it cannot read it).
inline PdfInfoRec PdfInfo(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    PdfInfoRec r;
    if (!p.waitForFinished(kLongWaitMs)) return r;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    if (pages.hasMatch()) r.Pages = pages.captured(1).toInt();
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(out);
    if (size.hasMatch()) {
        r.Width = size.captured(1).toDouble();
        r.Height = size.captured(2).toDouble();
    }
    return r;
}

}  // namespace orbtest
