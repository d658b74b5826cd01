/*
 * Shows a popup with fixed commands and a row for each stored telescope and eyepiece combination,
 * and turns a click into an action on the explorer. Display reads the combinations, has BuildRows
 * size and draw the rows, and places the window last, since the placing needs its final size. A
 * row is known by its tag, its position in the row list, and RowClick relies on the same
 * numbering. The click point and view offset kept by Display let RowClick find the place on the
 * map.
 */
#include "fEyepieceMenu.h"

#include "Database.h"
#include "fFeatureMenu.h"
#include "fGlobals.h"
#include "fGlobe.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kRowHeight = 22;
// Shared by the width measurement and the row itself, so the text that is measured is the text
// that is drawn.
const QString kNoEyepiece = QStringLiteral("No Eyepiece - Standard Map Display");

// A row's picture: a light-to-dark gradient with shaded edges and its text.
QImage RowPicture(int width, const QString& text, bool heading, bool indented) {
    TImage face(nullptr);
    face.SetBounds(0, 0, width, kRowHeight);
    face.NewBitmap(width, kRowHeight);
    FillGradient(&face, 0, 225, 225, 225, 128, 128, 128);
    QImage img = face.Picture();
    QPainter p(&img);
    // Three nested lines fade towards the middle: white at the top with alpha 90, 60, 30 and black
    // at the bottom with 110, 75, 40.
    for (int i = 0; i < 3; ++i) {
        p.setPen(QColor(255, 255, 255, 90 - 30 * i));
        p.drawLine(i, i, width - 1 - i, i);
        p.setPen(QColor(0, 0, 0, 110 - 35 * i));
        p.drawLine(i, kRowHeight - 1 - i, width - 1 - i, kRowHeight - 1 - i);
    }
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    // A heading is drawn twice, first in light grey one pixel right and down, then in black on
    // top. The order matters: the other way round the grey would cover the black.
    if (heading) {
        f.setPointSize(ScaledFontSize(10));
        p.setFont(f);
        p.setPen(QColor(220, 220, 220));
        p.drawText(QRect(13, 3, width - 13, kRowHeight - 3), Qt::AlignLeft | Qt::AlignTop, text);
        p.setPen(Qt::black);
        p.drawText(QRect(12, 2, width - 12, kRowHeight - 2), Qt::AlignLeft | Qt::AlignTop, text);
    } else {
        f.setPointSize(ScaledFontSize(9));
        p.setFont(f);
        p.setPen(Qt::black);
        const int x = indented ? 22 : 12;
        p.drawText(QRect(x, 3, width - x, kRowHeight - 3), Qt::AlignLeft | Qt::AlignTop, text);
    }
    return img;
}

}  // namespace

std::vector<EyepieceMenuRowRec> EyepieceMenuCombinations(const std::vector<EyepieceComboRec>& combos) {
    std::vector<EyepieceComboRec> sorted = combos;
    // The stable sort leaves combinations with the same two names in the order they came in, which
    // for ReadEyepieceCombinations is by focal lengths, apparent field, power and field.
    std::stable_sort(sorted.begin(), sorted.end(), [](const EyepieceComboRec& a, const EyepieceComboRec& b) {
        return a.Telescope != b.Telescope ? a.Telescope < b.Telescope : a.Eyepiece < b.Eyepiece;
    });
    std::vector<EyepieceMenuRowRec> rows;
    for (const EyepieceComboRec& c : sorted)
        rows.push_back({c.Telescope + QStringLiteral(" + ") + c.Eyepiece, c.TelescopeFocal, c.EyepieceFocal, c.ApparentField});
    return rows;
}

TEyepieceMenu::TEyepieceMenu() : TPopupMenu(QStringLiteral("EyepieceMenu"), 180, kRowHeight) {
    SetCaption(QStringLiteral("Eyepiece Menu"));
    ShowArrow = false;  // the hand cursor marks the row
}

// The font must stay the one RowPicture uses for item rows, or the measured width no longer fits
// the text. The extra 34 pixels are the indent of 22 plus 12 on the right, so a widest text of 200
// gives a menu 234 wide.
void TEyepieceMenu::BuildRows() {
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPointSize(ScaledFontSize(9));
    const QFontMetrics fm(f);
    int widest = fm.horizontalAdvance(kNoEyepiece);
    for (const EyepieceMenuRowRec& r : Combinations) widest = std::max(widest, fm.horizontalAdvance(r.Text));
    width_ = widest + 34;
    SetClientSize(width_, Height());
    struct Row {
        QString text;
        const char* hint;
        bool heading, indented;
    };
    // A row's position here becomes its tag. RowClick counts on four fixed rows, so adding or
    // moving one means changing its cases and its offset of 4 as well.
    std::vector<Row> rows = {
        {QStringLiteral("Center"), "Center map on point just click on", false, false},
        {QStringLiteral("Measure Distance"),
         "Measure Distance between two points on the Moon (left click on map to select points)", false, false},
        {QStringLiteral("Eyepieces:"), nullptr, true, false},
        {kNoEyepiece, "Turn off Eyepiece View mode and return to standard map display", false, true},
    };
    for (const EyepieceMenuRowRec& c : Combinations)
        rows.push_back({c.Text, "Click on Telescope/Eyepiece combination to emulate view", false, true});
    for (int tag = 0; tag < int(rows.size()); ++tag) {
        const Row& r = rows[std::size_t(tag)];
        TImage* row = AddRow(QStringLiteral("MenuRow%1").arg(tag), RowPicture(width_, r.text, r.heading, r.indented),
                             r.heading ? TMenuRowKind::Heading : TMenuRowKind::Item, tag == 2 ? 2 : 0);
        if (r.hint) row->SetHint(QString::fromLatin1(r.hint));
        row->OnClick = [this, tag] { RowClick(tag); };
        MenuRows.push_back(row);
    }
    FitToRows();
}

void TEyepieceMenu::Display(const QPoint& screen, TLunarExplorer* explorer) {
    explorer_ = explorer;
    if (explorer) {
        FeaturesConnection conn(explorer->Context.FeaturesDatabase);
        // When the read fails, the error is shown and the menu still opens with whatever
        // Combinations held before.
        if (const auto combos = ReadEyepieceCombinations(conn)) Combinations = EyepieceMenuCombinations(*combos);
        else ShowDatabaseError(this, conn.lastError());
        const QPoint view = explorer->GLSceneViewer1->mapToGlobal(QPoint(0, 0));
        OffsetX = view.x();
        OffsetY = view.y();
    }
    BuildRows();
    ClickedAt = screen;
    // At the click, moved left or up where the menu would leave the screen.
    const QPoint at = FeatureMenuPlace(screen.x(), screen.y(), QSize(Width(), Height()), Services().ScreenSize());
    Popup(std::max(0, at.x()), std::max(0, at.y()));
}

// The explorer pointer, the map point and the combination are copied before Close, so nothing
// after it depends on the menu's members. The QPointer is null if the explorer has been destroyed,
// and the click then does nothing more.
void TEyepieceMenu::RowClick(int tag) {
    const QPointer<TLunarExplorer> e = explorer_;
    // Changes the screen point into one relative to the globe's view: a click at x 500 with the
    // view starting at 120 gives 380.
    const QPoint at(ClickedAt.x() - OffsetX, ClickedAt.y() - OffsetY);
    // Tag 4 is combination 0. A tag outside the combinations gets an empty record with zero focal
    // lengths.
    const EyepieceMenuRowRec combo =
        tag >= 4 && tag - 4 < int(Combinations.size()) ? Combinations[std::size_t(tag - 4)] : EyepieceMenuRowRec{};
    Close();
    if (!e) return;
    switch (tag) {
    case 0: e->CentreOnSelectedPoint(at.x(), at.y()); break;
    case 1: e->MeasuringDistance = true; break;
    case 2: break;
    case 3:
        e->ChangeToStandardView(false, 100);
        e->SetEyepieceView(false, 100);
        break;
    default:
        // A combination for which no factor can be worked out switches the eyepiece view off.
        if (const auto factor = EyepieceFactor(combo.TelescopeFocal, combo.EyepieceFocal, combo.ApparentField))
            e->SetEyepieceView(true, *factor);
        else e->SetEyepieceView(false, 100);
    }
}
