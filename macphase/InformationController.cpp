/*
 * Keeps the mode, texts and custom date fields behind the information window, and builds the
 * window that shows them. Clicks and typed fields go from the widgets to the controller, which
 * changes the mode or date through app_ and asks for a new display; its changed signal then runs
 * refresh, which copies the controller's values into the widgets. Typed and stepped dates must
 * pass CustomDateInRange before they are stored, whereas customToNow stores the date first and
 * tests the range afterwards. The order year, month, day, hour, minute links the field array, the
 * steppers and the parsing.
 */
#include "InformationController.h"

#include "CalendarFormat.h"
#include "WindowFrames.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tidepost {

// Both ends are excluded: a date equal to RangeStart() or RangeEnd() is refused. Steppers and
// typed fields share this test, so neither can reach a date the other would reject.
bool CustomDateInRange(const QDateTime& date) { return date > RangeStart() && date < RangeEnd(); }

namespace {

// One to four digits, spaces around them allowed.
bool WholeField(const QString& text, int& value) {
    // The length limit also keeps toInt far from overflow. The output is written only on success,
    // so a caller must test the result before using the value.
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 4) return false;
    // Compares with the ASCII digits, so a sign, a decimal point or an inner space makes the whole
    // field fail.
    for (QChar c : t)
        if (c < u'0' || c > u'9') return false;
    value = t.toInt();
    return true;
}

}  // namespace

// Checks the fields from the largest unit to the smallest, then the date as a whole. The first
// failure fills message and returns with date not set, so callers must look at message first; an
// empty message means that date holds the result.
TypedCustomDate ReadCustomFields(const QString& year, const QString& month, const QString& day,
                                 const QString& hour, const QString& minute, const QTimeZone& zone) {
    TypedCustomDate r;
    // The limits are turned into years in the user's zone, because the typed year is in that zone
    // too. This is a coarse test that lets the whole first and last year through;
    // CustomDateInRange settles the exact moment at the end.
    const int firstYear = RangeStart().toTimeZone(zone).date().year();
    const int lastYear = RangeEnd().toTimeZone(zone).date().year();
    const auto within = [](const QString& name, int low, int high) {
        return QStringLiteral("%1 must be a whole number from %2 to %3.").arg(name).arg(low).arg(high);
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    if (!WholeField(year, y) || y < firstYear || y > lastYear) {
        r.message = within(QStringLiteral("Year"), firstYear, lastYear);
        return r;
    }
    if (!WholeField(month, mo) || mo < 1 || mo > 12) {
        r.message = within(QStringLiteral("Month"), 1, 12);
        return r;
    }
    // The year and month must have passed by now, since the length of the month depends on both:
    // February gives 29 days for 2024 and 28 for 2023, and the message names that number.
    const int days = QDate(y, mo, 1).daysInMonth();
    if (!WholeField(day, d) || d < 1 || d > days) {
        r.message = within(QStringLiteral("Day"), 1, days);
        return r;
    }
    if (!WholeField(hour, h) || h > 23) {
        r.message = within(QStringLiteral("Hour"), 0, 23);
        return r;
    }
    if (!WholeField(minute, mi) || mi > 59) {
        r.message = within(QStringLiteral("Minute"), 0, 59);
        return r;
    }
    const QDateTime date(QDate(y, mo, d), QTime(h, mi), zone);
    if (!date.isValid()) {
        // A time the clocks skip (the hour lost in spring).
        r.message = QStringLiteral("%1 does not exist in your time zone: the clocks are put forward over it.")
                        .arg(QDate(y, mo, d).toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
                             QTime(h, mi).toString(QStringLiteral("HH:mm")));
        return r;
    }
    // Reached by dates within the first or last year that still lie on or beyond the exact limit.
    // The message gives both limits in the user's zone, down to the minute.
    if (!CustomDateInRange(date)) {
        const QString format = QStringLiteral("%Y-%m-%d %H:%M");
        r.message = QStringLiteral("Tidepost can only display Moon phase information for dates after %1 and "
                                   "before %2.")
                        .arg(FormatCalendarDate(RangeStart(), zone, format),
                             FormatCalendarDate(RangeEnd(), zone, format));
        return r;
    }
    r.date = date;
    return r;
}

InformationController::InformationController(InformationHost& app) : app_(app) {}

// The arguments run from minute to year, the reverse of customFieldsTyped and ReadCustomFields.
// All five are strings, so a call in the wrong order would still compile.
void InformationController::setCustomFields(const QString& minute, const QString& hour,
                                            const QString& day, const QString& month,
                                            const QString& year) {
    customMinute = minute;
    customHour = hour;
    customDay = day;
    customMonth = month;
    customYear = year;
    emit changed();
}

void InformationController::awakeFromNib() {
    if (app_.settings().value("viewingLocation").toString() == "southernHemisphere")
        northSouthTab = 1;
    // In custom mode this brings the buttons, the fields and the timer into line with the mode the
    // application already holds. The display request at the end is what serves the current mode,
    // which skips this call.
    if (!app_.currentDateAndTimeMode()) customDateAndTime();
    for (int& v : stepperValues) v = 0;
    app_.setMoonDisplay();
}

// Puts the window back on the running clock: the buttons and the application's mode change first
// and the fields are disabled, and only then are the timer and the display asked for, so both
// start from the new mode.
void InformationController::currentDateAndTime() {
    customButtonOn = false;
    currentButtonOn = true;
    app_.setCurrentDateAndTimeMode(true);
    customFieldsEnabled = false;
    emit changed();
    app_.setMoonTimer();
    app_.setMoonDisplay();
}

// The counterpart of currentDateAndTime: it enables the fields and clears the timer. It stores no
// date, so the display is asked for with the custom date the application already has.
void InformationController::customDateAndTime() {
    currentButtonOn = false;
    customButtonOn = true;
    app_.setCurrentDateAndTimeMode(false);
    customFieldsEnabled = true;
    emit changed();
    app_.clearMoonTimer();
    app_.setMoonDisplay();
}

// Called by the actions that set a custom date while the current mode is still on. It asks for a
// display before the new date is stored, so those callers must ask again after setCustomDate.
void InformationController::switchToCustomMode() {
    app_.setCurrentDateAndTimeMode(false);
    customButtonOn = true;
    customDateAndTime();
}

void InformationController::customToNow() {
    if (app_.currentDateAndTimeMode()) switchToCustomMode();
    app_.setCustomDate(app_.now().toTimeZone(app_.systemZone()));
    app_.setMoonDisplay();
    // With the clock outside the tables the shown date is too: say so, and
    // let the alert offer a date inside the range.
    if (!app_.testDateIsInRange()) app_.dateOutOfRangeSheet();
}

// Moves the custom date by the given amounts, which may be negative. The base is read after any
// switch to custom mode. Years are added before months and days, and a day that the target month
// lacks is cut back: 29 February 2024 plus one year is 28 February 2025.
void InformationController::customStepperAction(int years, int months, int days, int hours,
                                                int minutes) {
    stepperValues[0] = years;
    stepperValues[1] = months;
    stepperValues[2] = days;
    stepperValues[3] = hours;
    stepperValues[4] = minutes;
    if (app_.currentDateAndTimeMode()) switchToCustomMode();

    // Calendar units in the system zone (a month on from 31 January ends on
    // the last day of February); hours and minutes as elapsed time.
    const QDateTime next = app_.customDate()
                               .toTimeZone(app_.systemZone())
                               .addYears(years)
                               .addMonths(months)
                               .addDays(days)
                               .addSecs(qint64(hours) * 3600 + qint64(minutes) * 60);
    // A step that would leave the range is dropped without a message and the date stays as it was.
    // The stepper values return to zero either way, so each click counts as one separate step.
    if (CustomDateInRange(next)) {
        app_.setCustomDate(next);
        app_.setMoonDisplay();
    }
    for (int& v : stepperValues) v = 0;
    emit changed();
}

void InformationController::customFieldsTyped(const QString& year, const QString& month,
                                              const QString& day, const QString& hour,
                                              const QString& minute) {
    const TypedCustomDate typed = ReadCustomFields(year, month, day, hour, minute, app_.systemZone());
    // A refused entry changes neither the mode nor the date. The typed texts must be stored in the
    // controller because fieldTyped has already cleared the modified mark, so the next refresh
    // would otherwise put the older values back over them.
    if (!typed.message.isEmpty()) {
        // The fields keep what was typed, for the user to put right.
        setCustomFields(minute, hour, day, month, year);
        app_.platform().showMessage(typed.message, this);
        return;
    }
    if (app_.currentDateAndTimeMode()) switchToCustomMode();
    app_.setCustomDate(typed.date);
    app_.setMoonDisplay();
    emit changed();
}

void InformationController::windowDidBecomeMain() {
    if (!app_.testDateIsInRange()) app_.dateOutOfRangeSheet();
}

void InformationController::windowWillClose() { app_.setInformationWindowClosed(); }

// ---------------------------------------------------------------------------

namespace {

// Up and down arrows whose clicks are single steps, one above the other at
// a fixed size whatever the window's size.
QWidget* MakeStepper(QWidget* parent, std::function<void(int)> step) {
    auto* box = new QWidget(parent);
    box->setFixedSize(18, 24);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton(box);
    up->setArrowType(Qt::UpArrow);
    up->setFixedSize(18, 12);
    auto* down = new QToolButton(box);
    down->setArrowType(Qt::DownArrow);
    down->setFixedSize(18, 12);
    layout->addWidget(up);
    layout->addWidget(down);
    // The box is the context of both connections, so they end when it is destroyed. Each lambda
    // holds its own copy of step.
    QObject::connect(up, &QToolButton::clicked, box, [step] { step(+1); });
    QObject::connect(down, &QToolButton::clicked, box, [step] { step(-1); });
    return box;
}

}  // namespace

InformationWindow::InformationWindow(InformationController& controller, InformationHost& app)
    : controller_(&controller), app_(app) {
    // Qt deletes the window once a close is accepted, so it must be created with new and not be
    // used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("Information");
    setWindowTitle("Tidepost");

    auto* outer = new QVBoxLayout(this);
    auto* menuBar = new QMenuBar(this);
    QMenu* appMenu = menuBar->addMenu("Tidepost");
    appMenu->addAction("Preferences...", this, [this] { app_.displayPreferenceWindow(); });
    appMenu->addAction("Desktop Moon", this, [this] { app_.displayDesktopMoon(); });
    appMenu->addSeparator();
    appMenu->addAction("Quit Tidepost", this, [this] { app_.platform().terminate(); });
    outer->setMenuBar(menuBar);

    title_ = new QLabel(this);
    QFont bold = title_->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title_->setFont(bold);
    title_->setAlignment(Qt::AlignCenter);
    outer->addWidget(title_);

    auto* middle = new QHBoxLayout;
    northSouth_ = new QTabWidget(this);
    // With its bar hidden the tab widget serves as a stack of two pages, and refresh picks the
    // page from northSouthTab. Both pages must stay QLabels, because refresh casts them.
    northSouth_->tabBar()->hide();
    northSouth_->setDocumentMode(true);
    for (int i = 0; i < 2; ++i) {
        auto* pic = new QLabel;
        pic->setFixedSize(128, 128);
        pic->setAlignment(Qt::AlignCenter);
        northSouth_->addTab(pic, i == 0 ? "North" : "South");
    }
    picture_ = static_cast<QLabel*>(northSouth_->widget(0));
    middle->addWidget(northSouth_, 0, Qt::AlignTop);
    auto* textColumn = new QVBoxLayout;
    // A reference to the pointer, so that the assignment fills texts_ itself. The labels are
    // stacked in array order, which makes the order of the lines in refresh the order on the
    // screen.
    for (QLabel*& label : texts_) {
        label = new QLabel(this);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        textColumn->addWidget(label);
    }
    textColumn->addStretch(1);
    middle->addLayout(textColumn, 1);
    // A taller window gives its height to the texts' column, below them; the
    // rows of buttons and fields keep theirs.
    outer->addLayout(middle, 1);

    auto* modeRow = new QHBoxLayout;
    current_ = new QRadioButton("Current Date and Time", this);
    custom_ = new QRadioButton("Custom Date and Time", this);
    toNow_ = new QPushButton("Set to Now", this);
    modeRow->addWidget(current_);
    modeRow->addWidget(custom_);
    modeRow->addStretch(1);
    modeRow->addWidget(toNow_);
    outer->addLayout(modeRow);

    // Each caption, field and stepper keep together at their own sizes; a
    // wider window gives its width to the end of the row.
    auto* fieldRow = new QHBoxLayout;
    const char* captions[5] = {"Year", "Month", "Day", "Hour", "Minute"};
    for (int i = 0; i < 5; ++i) {
        auto* group = new QHBoxLayout;
        group->setSpacing(2);
        auto* caption = new QLabel(captions[i], this);
        caption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        group->addWidget(caption, 0, Qt::AlignVCenter);
        fields_[i] = new QLineEdit(this);
        // Digits only (a whole year, month, day, hour or minute); what they
        // say is checked when the field is done with.
        fields_[i]->setMaxLength(i == 0 ? 4 : 2);
        // The pattern accepts an empty text on purpose of the signals: QLineEdit emits
        // returnPressed and editingFinished only for acceptable input, so a blank field still
        // reaches ReadCustomFields and gets its message.
        fields_[i]->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), fields_[i]));
        fields_[i]->setFixedWidth(i == 0 ? 56 : 36);
        group->addWidget(fields_[i], 0, Qt::AlignVCenter);
        group->addWidget(MakeStepper(this, [this, i](int step) {
            if (!controller_) return;
            // Only the clicked unit is set: the down arrow beside Month passes 0, -1, 0, 0, 0.
            int v[5] = {0, 0, 0, 0, 0};
            v[i] = step;
            controller_->customStepperAction(v[0], v[1], v[2], v[3], v[4]);
        }), 0, Qt::AlignVCenter);
        fieldRow->addLayout(group);
        // Enter takes the typed date even unchanged (the message again when
        // it is still wrong); leaving a field takes it only when it changed.
        QLineEdit* field = fields_[i];
        // QLineEdit emits returnPressed before editingFinished. The first call clears the modified
        // mark again, so the second signal finds nothing to do and one press of Enter is handled
        // once.
        connect(field, &QLineEdit::returnPressed, this, [this, field] {
            field->setModified(true);
            fieldTyped(field);
        });
        connect(field, &QLineEdit::editingFinished, this, [this, field] { fieldTyped(field); });
    }
    fieldRow->addStretch(1);
    outer->addLayout(fieldRow);

    // The radio buttons use clicked, which setChecked does not emit, so refresh can set them
    // without calling back into the controller.
    connect(current_, &QRadioButton::clicked, this, [this] {
        if (controller_) controller_->currentDateAndTime();
    });
    connect(custom_, &QRadioButton::clicked, this, [this] {
        if (controller_) controller_->customDateAndTime();
    });
    connect(toNow_, &QPushButton::clicked, this, [this] {
        if (controller_) controller_->customToNow();
    });
    connect(controller_, &InformationController::changed, this, &InformationWindow::refresh);

    // The texts have to be in place before adjustSize below, which takes the window's size from
    // its contents.
    refresh();
    const QRect saved = SavedFrame(app_.settings(), "Information");
    if (!saved.isNull()) {
        setGeometry(KeptOnScreen(saved, app_.platform().screenRect()));
    } else {
        // The first time: centred on the screen, placed by the program so that
        // anything opened over it (the date-range alert) knows where it is.
        adjustSize();
        QRect f(QPoint(0, 0), size());
        f.moveCenter(app_.platform().screenRect().center());
        move(f.topLeft());
    }
}

InformationWindow::~InformationWindow() = default;

void InformationWindow::refresh() {
    if (!controller_) return;
    const InformationController& c = *controller_;
    title_->setText(c.mainTitle);
    // The entries must match the order and number of the labels in texts_. They point into the
    // controller, so no text is copied until setText.
    const QString* lines[10] = {&c.universalTime, &c.localTime,  &c.phaseName,
                                &c.lunation,      &c.percentOfPhase, &c.percentOfFull,
                                &c.nextFull,      &c.nextNew,    &c.julian,
                                &c.selenographic};
    for (int i = 0; i < 10; ++i) texts_[i]->setText(*lines[i]);
    northSouth_->setCurrentIndex(c.northSouthTab);
    // A null image gives an empty pixmap, which clears the picture. Others are fitted into the 128
    // by 128 label with their proportions kept: 200 by 100 becomes 128 by 64.
    const QPixmap pixmap =
        c.moonImage.isNull() ? QPixmap()
                             : QPixmap::fromImage(c.moonImage.scaled(
                                   128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    for (int i = 0; i < 2; ++i) static_cast<QLabel*>(northSouth_->widget(i))->setPixmap(pixmap);
    current_->setChecked(c.currentButtonOn);
    custom_->setChecked(c.customButtonOn);
    toNow_->setEnabled(c.customFieldsEnabled);
    const QString* values[5] = {&c.customYear, &c.customMonth, &c.customDay, &c.customHour,
                                &c.customMinute};
    for (int i = 0; i < 5; ++i) {
        // A field being typed into keeps its text until it is done with.
        const bool typing = fields_[i]->hasFocus() && fields_[i]->isModified();
        // Equal text is left alone because setText moves the cursor and drops the undo history. It
        // also resets the modified mark, so values written here do not count as typed.
        if (!typing && fields_[i]->text() != *values[i]) fields_[i]->setText(*values[i]);
        fields_[i]->setEnabled(c.customFieldsEnabled);
    }
}

void InformationWindow::fieldTyped(QLineEdit* field) {
    if (!controller_ || !field->isModified()) return;
    // Cleared before the controller runs: a message shown over the window can take the focus from
    // the field, and the editingFinished this causes must not submit the same text again.
    field->setModified(false);
    controller_->customFieldsTyped(fields_[0]->text(), fields_[1]->text(), fields_[2]->text(),
                                   fields_[3]->text(), fields_[4]->text());
}

void InformationWindow::saveFrame() {
    // Moves and resizes that arrive while the window is hidden are not stored.
    if (isVisible()) SaveFrame(app_.settings(), "Information", geometry());
}

void InformationWindow::closeEvent(QCloseEvent* event) {
    // Saved first, while the window is still visible; saveFrame does nothing once it is hidden.
    saveFrame();
    if (!closing_ && controller_) {
        closing_ = true;
        controller_->windowWillClose();
    }
    event->accept();
}

void InformationWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Qt sends ActivationChange both when the window gains activation and when it loses it;
    // isActiveWindow keeps only the gain, so the range is tested each time the user comes back to
    // the window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && controller_)
        controller_->windowDidBecomeMain();
}

void InformationWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    saveFrame();
}

void InformationWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    saveFrame();
}

}  // namespace tidepost
