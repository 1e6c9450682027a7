#include "ui/TStatusBar.h"

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {
    for (QLabel*& panel : panels_) {
        panel = new QLabel(this);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
    }
    // Panel 0 shows the clock, a new text each second while the window is
    // shown. A panel that the bar's layout may size lays the whole bar out
    // again and redraws it, both panels and the size grip, at every new text;
    // one of fixed size redraws itself alone. 19 pixels is the height that
    // the window's 24-pixel bar gives its panels.
    panels_[0]->setFixedSize(100, 19);
    // A long text is cut off instead of widening the panel.
    panels_[1]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addWidget(panels_[0]);
    addWidget(panels_[1], 1);
    QAccessible::installActivationObserver(this);
}

TStatusBar::~TStatusBar() {
    QAccessible::removeActivationObserver(this);
}

void TStatusBar::setPanelText(int panel, const QString& text) {
    QLabel* p = panels_[panel];
    if (p->text() == text) {
        return;
    }
    p->setText(text);
    if (QAccessible::isActive()) {
        p->setAccessibleDescription(text);
    }
}

void TStatusBar::accessibilityActiveChanged(bool active) {
    if (!active) {
        return;
    }
    for (QLabel* panel : panels_) {
        if (panel->accessibleDescription() != panel->text()) {
            panel->setAccessibleDescription(panel->text());
        }
    }
}
