#include "fAbout.h"

#include "fGlobals.h"
#include "fMain.h"

#include <QPainter>

#include <cmath>

QImage AboutPicture() {
    QImage img(230, 220, QImage::Format_RGB32);
    img.fill(QColor(10, 14, 40));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(90, 110, 170));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, 229, 219);
    // Close spot at (204,12), 15 x 15.
    p.setPen(QColor(200, 200, 220));
    p.drawRect(204, 12, 14, 14);
    p.drawLine(207, 15, 215, 23);
    p.drawLine(215, 15, 207, 23);
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(22);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(255, 255, 176));
    p.drawText(QRect(0, 36, 230, 30), Qt::AlignCenter, QStringLiteral("Orbelline Pro"));
    QFont body(QStringLiteral("Arial"));
    body.setPixelSize(11);
    p.setFont(body);
    p.setPen(QColor(0, 255, 255));
    p.drawText(QRect(10, 70, 210, 60), Qt::AlignCenter | Qt::TextWordWrap,
               QStringLiteral("A lunar almanac and Moon observing program\nby Gloamfield"));
    // OK button at (54,138), 125 x 27.
    p.setPen(QColor(220, 220, 220));
    p.setBrush(QColor(60, 70, 110));
    p.drawRoundedRect(QRectF(54.5, 138.5, 124, 26), 5, 5);
    QFont ok(QStringLiteral("Arial"));
    ok.setPixelSize(13);
    ok.setBold(true);
    p.setFont(ok);
    p.drawText(QRect(54, 138, 125, 27), Qt::AlignCenter, QStringLiteral("OK"));
    return img;
}

TAbout::TAbout() : TSkinForm(QStringLiteral("About"), 230, 220) {
    SetCaption(QStringLiteral("About"));
    imgAbout = new TImage(this);
    imgAbout->SetBounds(0, 0, 230, 220);
    imgAbout->SetPicture(AboutPicture());
    imgAbout->SetCursor(crArrow);
    lblVersion = new TLabel(this);
    lblVersion->SetBounds(10, 190, 210, 16);
    lblVersion->SetAlignment(TAlignment::Center);
    TFont f;
    f.Size = ScaledFontSize(8);
    f.Color = QColor(160, 170, 200);
    lblVersion->SetFont(f);
    lblVersion->SetCaption(QStringLiteral("Orbelline Pro"));
    lblExit = new TLabel(this);
    lblExit->SetBounds(204, 12, 15, 15);
    lblExit->OnClick = [this] { Close(); };
    Label1 = new TLabel(this);
    Label1->SetBounds(54, 138, 125, 27);
    Label1->SetCursor(crHandPoint);
    Label1->OnClick = [this] { Close(); };
}

void TAbout::FormShow() {
    if (TSkinForm* m = MainForm())
        SetBounds(m->Left() + (m->Width() - Width()) / 2, m->Top() + (m->Height() - Height()) / 2, Width(), Height());
}
