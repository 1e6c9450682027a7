#include "ui/BoxOwner.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {

QPointer<QWidget> fallback;

} // namespace

QWidget* boxOwner() {
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    if (fallback) {
        // A box is kept above its owner only once the owner's own window
        // exists; a main window that was never shown has none yet.
        fallback->winId();
    }
    return fallback;
}

void setBoxFallbackOwner(QWidget* window) {
    fallback = window;
}
