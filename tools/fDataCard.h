#pragma once
// A small window of facts drawn over one background picture (date
// information, equinoxes, lunar data): its title drags it, a clear spot
// closes it, it takes its stored place when shown, and a card that is only
// glanced at closes as soon as another window takes the focus.
//
//   TEquinox::TEquinox() : TDataCard(QStringLiteral("Equinox"), 360, 170, QStringLiteral("Equinox.jpg"), true) {
//       lblSpring = AddLabel(160, 76, value, QString());
//       AddTitleAndExit(QRect(90, 12, 180, 23), QRect(324, 16, 17, 19));
//   }
#include "SkinForm.h"

#include <QRect>
#include <QString>

class TDataCard : public TSkinForm {
public:
    TImage* imgBgnd = nullptr;  // the whole card's picture, drawn on by nothing else
    TLabel* lblTitle = nullptr; // drags the card
    TLabel* lblExit = nullptr;  // "Close window"

protected:
    // A card named (and captioned) name, width x height, whose picture is
    // the file background of the skin's interface folder.
    TDataCard(const QString& name, int width, int height, const QString& background, bool closesOnDeactivate);

    // The title and close spots, laid over everything made before them.
    void AddTitleAndExit(const QRect& title, const QRect& exit);
    // A label at (x, y) sized to its text.
    TLabel* AddLabel(int x, int y, const TFont& font, const QString& text);

    // Loads the picture (a card that overrides this calls it first).
    void FormCreate() override;
    void FormShow() override;
    void FormDeactivate() override;

private:
    QString background_;
    bool closesOnDeactivate_;
};
