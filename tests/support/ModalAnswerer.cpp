/*
 * Takes each message box the poller hands over, records how it looked, lets the test's hook see it
 * while it is open, and then dismisses it with the answer whose turn it is.
 */
#include "tests/support/ModalAnswerer.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

ModalAnswerer::ModalAnswerer(std::vector<QMessageBox::StandardButton> answers,
                             std::function<void(QMessageBox*)> whileOpen)
    : answers_(std::move(answers)), whileOpen_(std::move(whileOpen)),
      poller_([this](QWidget* modal) {
          if (auto* box = qobject_cast<QMessageBox*>(modal)) {
              reply(box);
          }
      }) {}

void ModalAnswerer::reply(QMessageBox* box) {
    QPushButton* def = box->defaultButton();
    seen_.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                     def ? box->standardButton(def) : QMessageBox::NoButton, box->parentWidget()});
    if (whileOpen_) {
        whileOpen_(box);
    }
    // The first box seen gives k = 0 and so the first answer; a box beyond the answers gets
    // NoButton and is closed.
    const std::size_t k = seen_.size() - 1;
    const QMessageBox::StandardButton answer =
        k < answers_.size() ? answers_[k] : QMessageBox::NoButton;
    if (answer == QMessageBox::Escape) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &escape);
    } else if (answer == QMessageBox::NoButton) {
        box->close();
    } else {
        // The answer must be a button that the box has, as button() returns null for others.
        box->button(answer)->click();
    }
}
