#include "RangeAlertBox.h"

#include "WindowFrames.h"

#include <QPushButton>

namespace tidepost {

QRect CentredFrame(const QSize& size, const QRect& window, const QRect& screen) {
    QRect f(QPoint(0, 0), size);
    f.moveCenter(window.isValid() ? window.center() : screen.center());
    return KeptOnScreen(f, screen);
}

QMessageBox* OpenMessageBox(const QString& text, QWidget* window, const QRect& screen) {
    auto* box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle("Tidepost");
    box->setText(text);
    box->setStandardButtons(QMessageBox::Ok);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
    const QRect windowFrame = window ? window->frameGeometry() : QRect();
    box->move(CentredFrame(box->size(), windowFrame, screen).topLeft());
    return box;
}

void RangeAlertBox::open(const RangeAlert& alert, QWidget* window, const QRect& screen,
                         std::function<void(AlertAnswer)> answered) {
    auto* box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle("Tidepost");
    box->setText(alert.title);
    box->setInformativeText(alert.text);
    QPushButton* quit = box->addButton(alert.defaultButton, QMessageBox::AcceptRole);
    box->addButton(alert.alternateButton, QMessageBox::RejectRole);
    box->setDefaultButton(quit);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(box, &QMessageBox::finished, box, [box, quit, answered] {
        if (answered) answered(box->clickedButton() == quit ? AlertAnswer::Quit : AlertAnswer::Retry);
    });
    box_ = box;
    box->open();
    // Above the floating moon (set once the box has its window).
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box->show();
    // Placed by the program, not left to the desktop, at its size as shown:
    // the window it belongs to may not have been placed on the screen by the
    // desktop yet when the alert opens.
    const QRect windowFrame = window ? window->frameGeometry() : QRect();
    box->move(CentredFrame(box->size(), windowFrame, screen).topLeft());
    keepInFront();
}

void RangeAlertBox::keepInFront() {
    if (!box_ || !box_->isVisible()) return;
    box_->raise();
    box_->activateWindow();
}

}  // namespace tidepost
