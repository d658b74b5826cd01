/*
 * Builds a fixed sheet from the MoonDataRows table: the constructor makes one caption label and
 * one value label per row, and FormCreate then recolours the captions.
 */
#include "fMoonData.h"

#include "fDates.h"
#include "fGlobals.h"

TMoonData::TMoonData() : TDataCard(QStringLiteral("MoonData"), 480, 500, QStringLiteral("LunarData.jpg"), false) {
    // Arial 8 points in 12-pixel rows: the sheet is laid out in pixels, not
    // scaled with the screen.
    TFont font;
    font.Size = 8;
    font.Color = QColor(0, 255, 255);
    for (std::size_t i = 0; i < MoonDataRows.size(); ++i) {
        const MoonDataRow& r = MoonDataRows[i];
        Captions[i] = new TLabel(this);
        Captions[i]->SetFont(font);
        // The caption ends 4 pixels before the value column: from 36 the width is 270 - 36 - 4 =
        // 230.
        Captions[i]->SetBounds(r.CaptionX, r.Y, kMoonDataValueX - r.CaptionX - 4, 12);
        Captions[i]->SetCaption(QString::fromUtf8(r.Caption));
        Values[i] = new TLabel(this);
        Values[i]->SetFont(font);
        Values[i]->SetBounds(kMoonDataValueX, r.Y, 480 - kMoonDataValueX - 12, 12);
        Values[i]->SetCaption(QString::fromUtf8(r.Value));
    }
    AddTitleAndExit(QRect(174, 12, 131, 27), QRect(442, 16, 17, 15));
}

void TMoonData::FormCreate() {
    TDataCard::FormCreate();
    const RgbColour v = ValueTextColour();
    // Replaces the constructor's cyan on the captions; this loop leaves Values alone.
    for (TLabel* c : Captions) c->SetFontColor(QColor(v.R, v.G, v.B));
}
