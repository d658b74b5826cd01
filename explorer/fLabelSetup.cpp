/*
 * Puts the label settings on screen, lets the user edit them and stores the edits on closing. The
 * constructor makes the controls and binds their handlers; FormCreate then fills them from
 * ConfigData and keeps a snapshot of the settings as texts. The handlers change ConfigData at
 * once, not on closing. FormClose hands that snapshot and a fresh set of texts to the store, so
 * that only differences are written. Font and pixel texts are read from the controls, colours and
 * flags from ConfigData, so a handler must keep the control and ConfigData in step.
 */
#include "fLabelSetup.h"

#include "SettingsStore.h"
#include "fConfigData.h"
#include "fEdition.h"
#include "fGlobals.h"
#include "fLabels.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kWidth = 480, kHeight = 437;

// The rows the edition has: every type and the terminator, or the classic
// edition's first 20 in two columns of 10.
int LabelRows() { return ClassicEdition() ? kClassicLabelRows : LabelTypeCount; }

const QColor kCaptionColour(0, 0, 0);

// A colour value holds red in its lowest byte, then green, then blue: 0xFF8000 gives red 0, green
// 128, blue 255. ValueOfColour packs the same three parts again, and alpha is not kept.
QColor ColourOfValue(ColourValue c) { return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff); }
ColourValue ValueOfColour(const QColor& c) { return RGBColour(c.red(), c.green(), c.blue()); }

// The parent owns the label, so the constructor can drop the returned pointer for captions that
// never change.
TLabel* StaticCaption(QWidget* parent, const QString& text, int x, int y, bool bold = true) {
    auto* l = new TLabel(parent);
    l->SetFont(ArialFont(9, bold, InterfaceMissing ? QGuiApplication::palette().buttonText().color() : kCaptionColour));
    l->SetAutoSize(true);
    l->move(x, y);
    l->SetCaption(text);
    return l;
}

TPanel* ValuePanel(QWidget* parent, int x, int y, int w) {
    auto* p = new TPanel(parent);
    p->SetBounds(x, y, w, 21);
    p->SetColor(QColor(0, 0, 48));
    p->SetFont(ArialFont(9, false, QColor(255, 255, 176)));
    return p;
}

}  // namespace

// ---- the row controls ------------------------------------------------------

TColourLabel::TColourLabel(QWidget* parent, int row, const QString& text) : TLabel(parent) {
    setObjectName(QStringLiteral("lblColour%1").arg(row));
    SetFont(ArialFont(9, false, InterfaceMissing ? QGuiApplication::palette().button().color() : QColor(Qt::black)));
    SetAutoSize(true);
    SetHeight(16);
    SetAlignment(TAlignment::Left);
    SetTransparent(true);
    SetCaption(text);
}

// The grey is only a placeholder: FormCreate gives the panel its configured colour. The panel's
// colour also serves as the starting colour of the dialog in ColourSelect.
TColourPanel::TColourPanel(QWidget* parent, int row) : TPanel(parent) {
    setObjectName(QStringLiteral("pnlColour%1").arg(row));
    resize(19, 19);
    SetColor(QColor(128, 128, 128));
    // Framed, so that a colour close to the face's still shows as a box.
    SetBordered(true);
    SetCaption(QStringLiteral(" "));
    SetHint(QStringLiteral("Click on this colour to change it."));
    SetCursor(crHandPoint);
}

TColourCheckbox::TColourCheckbox(QWidget* parent, int row) : TCheckBox(parent) {
    setObjectName(QStringLiteral("chkColour%1").arg(row));
    resize(13, 13);
    // The row's text is a TColourLabel of its own, because the colour panel stands between the box
    // and the text.
    SetCaption(QString());
    SetHint(QStringLiteral("Click on this checkbox to turn the labels for this feature type on or off."));
}

// ---- plain helpers ------------------------------------------------------------

QString FontStyleWord(int index) {
    switch (index) {
    case 1: return QStringLiteral("Bold");
    case 2: return QStringLiteral("Italic");
    case 3: return QStringLiteral("Bold Italic");
    default: return QStringLiteral("Regular");
    }
}

// Searches through FontStyleWord, so that the words are spelt in one place only. The match is
// exact, including case; the callers in this window turn -1 into 0, the regular style.
int FontStyleIndex(const QString& word) {
    for (int i = 0; i < 4; ++i)
        if (FontStyleWord(i) == word) return i;
    return -1;
}

int FontStyleIndexOf(const QFont& f) {
    if (f.underline() || f.strikeOut()) return -1;
    return (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0);
}

// Centres first and then clamps. An 800 by 600 window at (100, 50) puts a 480 by 437 one at (260,
// 131); were its left edge at 900, the result 1060 would be held to 544 on a screen 1024 wide. The
// inner max keeps the upper limit from falling below 0, which std::clamp does not allow, so a
// window larger than the screen starts at 0.
QPoint CentredOn(const QRect& over, const QSize& window, const QSize& screen) {
    int left = over.left() + (over.width() - window.width()) / 2;
    int top = over.top() + (over.height() - window.height()) / 2;
    left = std::clamp(left, 0, std::max(0, screen.width() - window.width()));
    top = std::clamp(top, 0, std::max(0, screen.height() - window.height()));
    return QPoint(left, top);
}

// ---- the window -------------------------------------------------------------------

TLabelSetup::TLabelSetup(SettingsStore& store) : TSkinForm(QStringLiteral("LabelSetup"), kWidth, kHeight), store_(store) {
    SetCaption(QStringLiteral("Label Setup"));
    Image1 = new TImage(this);
    Image1->SetBounds(0, 0, kWidth, kHeight);
    imgTitle = new TImage(this);
    imgTitle->SetBounds(0, 0, kWidth, 44);
    Label2 = new TLabel(this);
    Label2->SetBounds(60, 4, kWidth - 120, 34);
    lblExit = new TLabel(this);
    lblExit->setObjectName(QStringLiteral("lblExit"));
    lblExit->SetBounds(kWidth - 36, 12, 22, 22);
    lblExit->SetCursor(crHandPoint);
    lblExit->SetHint(QStringLiteral("Exit from this screen"));

    StaticCaption(this, QStringLiteral("Label Font:"), 30, 62);
    pnlFontName = ValuePanel(this, 112, 58, 176);
    pnlFontName->setObjectName(QStringLiteral("pnlFontName"));
    pnlFontStyle = ValuePanel(this, 292, 58, 86);
    pnlFontStyle->setObjectName(QStringLiteral("pnlFontStyle"));
    pnlFontSize = ValuePanel(this, 382, 58, 34);
    pnlFontSize->setObjectName(QStringLiteral("pnlFontSize"));
    Button1 = new TPanel(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->SetBounds(420, 58, 30, 21);
    Button1->SetColor(QColor(212, 212, 212));
    Button1->SetFont(ArialFont(9, true, Qt::black));
    Button1->SetCaption(QStringLiteral("..."));
    Button1->SetCursor(crHandPoint);
    Button1->SetHint(QStringLiteral("Choose the labels' font"));

    StaticCaption(this, QStringLiteral("Smallest feature labelled:"), 30, 96);
    txtFeaturePixels = new TEdit(this);
    txtFeaturePixels->setObjectName(QStringLiteral("txtFeaturePixels"));
    txtFeaturePixels->SetBounds(212, 92, 40, 21);
    // Three characters limit what can be typed to 999.
    txtFeaturePixels->SetMaxLength(3);
    txtFeaturePixels->SetFont(ArialFont(9, false, QColor(255, 255, 176)));
    txtFeaturePixels->SetColors(QColor(255, 255, 176), QColor(0, 0, 48));
    txtFeaturePixels->SetHint(QStringLiteral("Features smaller than this many pixels on the screen get no label"));
    StaticCaption(this, QStringLiteral("pixels"), 258, 96, false);

    imgTickAll = new TImage(this);
    imgTickAll->setObjectName(QStringLiteral("imgTickAll"));
    imgTickAll->SetBounds(30, 126, 90, 24);
    imgTickAll->SetCursor(crHandPoint);
    imgTickAll->SetHint(QStringLiteral("Turn the labels of every feature type on"));
    imgUntickAll = new TImage(this);
    imgUntickAll->setObjectName(QStringLiteral("imgUntickAll"));
    imgUntickAll->SetBounds(130, 126, 90, 24);
    imgUntickAll->SetCursor(crHandPoint);
    imgUntickAll->SetHint(QStringLiteral("Turn the labels of every feature type off"));
    StaticCaption(this, QStringLiteral("Labels shown and their colours:"), 30, 157);

    // Rounded up, so that an odd row count would put the extra row in the left column. With 22
    // rows each column has 11, and row 13 lands in the right column at r = 2, its checkbox at
    // (250, 225).
    const int perColumn = (LabelRows() + 1) / 2;
    for (int n = 0; n < LabelTypeCount; ++n) {
        const int c = n < perColumn ? 0 : 1, r = n < perColumn ? n : n - perColumn;
        chkColour[std::size_t(n)] = new TColourCheckbox(this, n);
        chkColour[std::size_t(n)]->move(30 + 220 * c, 181 + 22 * r);
        pnlColour[std::size_t(n)] = new TColourPanel(this, n);
        pnlColour[std::size_t(n)]->move(48 + 220 * c, 177 + 22 * r);
        lblColour[std::size_t(n)] = new TColourLabel(
            this, n, QString::fromUtf8(kFeatureTypeNames[std::size_t(n)]) + QStringLiteral(" Label Colour"));
        lblColour[std::size_t(n)]->move(74 + 220 * c, 181 + 22 * r);
        // Rows the edition lacks are still created, only hidden, because FormCreate and the
        // handler loop below index all the rows without asking for the edition.
        if (n >= LabelRows())
            for (QWidget* w : {static_cast<QWidget*>(chkColour[std::size_t(n)]),
                               static_cast<QWidget*>(pnlColour[std::size_t(n)]),
                               static_cast<QWidget*>(lblColour[std::size_t(n)])})
                w->setVisible(false);
    }

    // Dragged by its title; the position is not kept.
    BindTitleDrag(*Label2, {});
    lblExit->OnClick = [this] { Close(); };
    Button1->OnClick = [this] { Button1Click(); };
    for (int n = 0; n < LabelTypeCount; ++n) {
        // The row number is captured by value; a reference to the loop variable would dangle once
        // the constructor is done.
        pnlColour[std::size_t(n)]->OnClick = [this, n] { ColourSelect(n); };
        chkColour[std::size_t(n)]->OnClick = [this, n] { CheckboxSelect(n); };
    }
    txtFeaturePixels->OnKeyPress = [](QChar& key) { FilterNumericKey(key, 0); };
    // The threshold follows the typing. While the text is no number, such as an emptied box,
    // ConfigData keeps the last value that could be read.
    txtFeaturePixels->OnChange = [this] {
        int value = 0;
        if (NumberBoxValue(txtFeaturePixels->Text(), value)) ConfigData.PixelThreshhold = value;
    };
    imgTickAll->OnClick = [this] { TickAllCheckboxes(true); };
    imgUntickAll->OnClick = [this] { TickAllCheckboxes(false); };
}

// Fills the controls from ConfigData. The snapshot at the end depends on every control having its
// value by then.
void TLabelSetup::FormCreate() {
    // A light face with lines sloping at 30 degrees, its edges shaded. The
    // slope carries the gradient past its end colour towards the bottom
    // right corner; ending at 175 keeps that corner light enough for the
    // black captions of the last rows there (the classic edition's darker
    // face has no row that low).
    const int end = ClassicEdition() ? 128 : 175;
    FillGradient(Image1, 30, 225, 225, 225, end, end, end);
    {
        QPainter p(&Image1->PictureRef());
        // Twelve nested white frames, one pixel apart, grow from alpha 10 at the rim to 43 at the
        // innermost. The extra -1 is there because drawRect's outline reaches one pixel beyond the
        // given width and height.
        for (int i = 0; i < 12; ++i) {
            p.setPen(QColor(255, 255, 255, 10 + 3 * i));
            p.drawRect(QRect(i, i, kWidth - 1 - 2 * i, kHeight - 1 - 2 * i).adjusted(0, 0, 0, 0));
        }
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(0, 45, kWidth, 45);
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(0, 47, kWidth, 47);
    }
    Image1->update();
    LoadSkinPicture(imgTitle, AppDir + QStringLiteral("/Interface/FLSTop.jpg"), TPictureRole::Background);
    const QString folder = AppDir + QStringLiteral("/interface/forms/LabelSetup/");
    LoadSkinPicture(imgTickAll, folder + QStringLiteral("imgTickAll.png"), TPictureRole::Icon);
    LoadSkinPicture(imgUntickAll, folder + QStringLiteral("imgUntickAll.png"), TPictureRole::Icon);
    for (int n = 0; n < LabelTypeCount; ++n) {
        const std::size_t i = std::size_t(n);
        // The flag's change handler is not wanted while the row is set up.
        const auto handler = std::move(chkColour[i]->OnClick);
        chkColour[i]->SetChecked(ConfigData.ShowLabel[i]);
        chkColour[i]->OnClick = handler;
        pnlColour[i]->SetColor(ColourOfValue(ConfigData.LabelColour[i]));
    }
    pnlFontName->SetCaption(ConfigData.LabelFontName);
    // The mask drops the underline and strike-out bits, for which there is no word: style 5, bold
    // and underlined, shows as "Bold".
    pnlFontStyle->SetCaption(FontStyleWord(ConfigData.LabelFontStyle & 3));
    // The size is kept as a tenth of the points shown, so 1.6 appears as 16. Rounding matters
    // because a product a little under 16 would otherwise be cut to 15.
    pnlFontSize->SetCaption(QString::number(int(std::nearbyint(ConfigData.LabelFontSize * 10.0))));
    txtFeaturePixels->SetText(QString::number(ConfigData.PixelThreshhold));
    for (QWidget* w : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(lblExit)}) w->raise();
    // Has to come last: SettingTexts reads the font and pixel values from the controls, and a
    // snapshot of unfilled controls would make untouched settings look changed on closing.
    shown_ = SettingTexts();
}

// With no window to stand on, the whole screen is the area to centre on. 1024 by 768 stands in
// when no ScreenSize service is set.
void TLabelSetup::PlaceOver(const QWidget* over) {
    const QSize screen = Services().ScreenSize ? Services().ScreenSize() : QSize(1024, 768);
    const QRect area = over ? over->frameGeometry() : QRect(QPoint(0, 0), screen);
    move(CentredOn(area, size(), screen));
}

void TLabelSetup::ColourSelect(int row) {
    if (row < 0 || row >= LabelTypeCount) return;
    const std::size_t i = std::size_t(row);
    // An empty result leaves both the setting and the panel as they were.
    if (const auto c = Services().ColourDialog(pnlColour[i]->Color())) {
        ConfigData.LabelColour[i] = ValueOfColour(*c);
        // Rebuilt from the three stored parts, so the panel shows exactly what ConfigData now
        // holds, without any alpha from the dialog.
        pnlColour[i]->SetColor(QColor(c->red(), c->green(), c->blue()));
    }
}

// Copies the state the box has now instead of inverting the flag, so calling it twice does no
// harm.
void TLabelSetup::CheckboxSelect(int row) {
    if (row < 0 || row >= LabelTypeCount) return;
    ConfigData.ShowLabel[std::size_t(row)] = chkColour[std::size_t(row)]->Checked();
}

// Sets no flag itself: ConfigData.ShowLabel follows through each box's OnClick, the handler
// FormCreate takes off while it fills the rows. Rows hidden in the classic edition are left out
// and keep their flags.
void TLabelSetup::TickAllCheckboxes(bool checked) {
    for (int n = 0; n < LabelRows(); ++n) chkColour[std::size_t(n)]->SetChecked(checked);
}

// Starts the dialog from what the panels show, falling back to 16 points and the regular style
// when a caption cannot be read. The choice then goes to both the panels, which SettingTexts
// reads, and ConfigData, which holds the values in use.
void TLabelSetup::Button1Click() {
    QFont initial(pnlFontName->Caption());
    bool ok = false;
    const int size = pnlFontSize->Caption().toInt(&ok);
    initial.setPointSize(ok && size > 0 ? size : 16);
    const int style = std::max(0, FontStyleIndex(pnlFontStyle->Caption()));
    initial.setBold(style & 1);
    initial.setItalic(style & 2);
    const auto chosen = Services().FontDialog(initial);
    if (!chosen) return;
    // pointSizeF is -1 for a font sized in pixels; such a font counts as 16 points.
    const int points = int(std::nearbyint(chosen->pointSizeF() > 0 ? chosen->pointSizeF() : 16.0));
    pnlFontName->SetCaption(chosen->family());
    const int index = FontStyleIndexOf(*chosen);
    // An underlined or struck-out font keeps those for this run; its stored
    // style stays as it was.
    if (index >= 0) pnlFontStyle->SetCaption(FontStyleWord(index));
    pnlFontSize->SetCaption(QString::number(points));
    ConfigData.LabelFontName = chosen->family();
    // The reverse of the step in FormCreate: 16 points become 1.6.
    ConfigData.LabelFontSize = points / 10.0;
    ConfigData.LabelFontStyle = std::uint8_t((chosen->bold() ? 1 : 0) | (chosen->italic() ? 2 : 0)
                                             | (chosen->underline() ? 4 : 0) | (chosen->strikeOut() ? 8 : 0));
}

// Called for the snapshot and again on closing, so a value that has not changed gives the same
// text both times. The font size goes out as the caption's whole points, 16 and not the 1.6 of
// ConfigData.
std::vector<SettingText> TLabelSetup::SettingTexts() const {
    std::vector<SettingText> texts = {
        {QStringLiteral("LabelFontName"), pnlFontName->Caption()},
        {QStringLiteral("LabelFontSize"), pnlFontSize->Caption()},
        {QStringLiteral("LabelFontStyle"), QString::number(std::max(0, FontStyleIndex(pnlFontStyle->Caption())))},
        {QStringLiteral("PixelThreshhold"), txtFeaturePixels->Text()},
    };
    // The classic edition has its own rows only; the others stay as the
    // main program stored them.
    for (int i = 0; i < LabelRows(); ++i) {
        texts.push_back({LabelValueName(QStringLiteral("LabelColour"), i),
                         SettingIntText(ConfigData.LabelColour[std::size_t(i)])});
        texts.push_back({LabelValueName(QStringLiteral("ShowLabel"), i),
                         SettingBoolText(ConfigData.ShowLabel[std::size_t(i)])});
    }
    return texts;
}

// The result is the state of the store after the write, not a count of what this window changed.
bool TLabelSetup::WriteSettings() {
    WriteChangedSettings(store_, shown_, SettingTexts());
    return store_.Saved();
}

void TLabelSetup::FormClose(TCloseAction& action) {
    // Counted before writing, so that the report can tell changes this window failed to save from
    // those already waiting in the store.
    const qsizetype unsaved = store_.UnsavedChangeCount();
    if (!WriteSettings())
        ReportSettingsSave(store_, store_.UnsavedChangeCount() > unsaved, QStringLiteral("The label settings"));
    action = caFree;
}
