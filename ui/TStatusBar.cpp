#include "TStatusBar.h"

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {
    for (QLabel*& panel : panels_) {
        panel = new QLabel(this);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setMinimumWidth(0);
        panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    panels_[0]->setFixedWidth(100);
    addWidget(panels_[0]);
    addWidget(panels_[1], 1);
}
