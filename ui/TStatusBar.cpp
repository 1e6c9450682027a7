#include "ui/TStatusBar.h"

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {
    for (QLabel*& panel : panels_) {
        panel = new QLabel(this);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
    }
    panels_[0]->setFixedWidth(100);
    // A long text is cut off instead of widening the panel.
    panels_[1]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addWidget(panels_[0]);
    addWidget(panels_[1], 1);
}

void TStatusBar::setPanelText(int panel, const QString& text) {
    QLabel* p = panels_[panel];
    if (p->text() == text) {
        return;
    }
    p->setText(text);
    p->setAccessibleDescription(text);
}
