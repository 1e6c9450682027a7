#pragma once

#include <QAccessible>
#include <QLabel>
#include <QStatusBar>

// A status bar of two text panels: panel 0 is 100 by 19 pixels, panel 1 takes
// the rest of the bar. Texts too long for a panel are cut off at its right end.
// To screen readers each panel is an object with a name of its own whose
// description is the panel's text; a new text is announced as a change of
// that description. Nothing of that is done while no screen reader or other
// assistive technology is listening: the descriptions catch up once one is.
class TStatusBar : public QStatusBar, private QAccessible::ActivationObserver {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);
    ~TStatusBar() override;

    QString panelText(int panel) const { return panels_[panel]->text(); }
    void setPanelText(int panel, const QString& text);
    void setPanelName(int panel, const QString& name) { panels_[panel]->setAccessibleName(name); }

private:
    void accessibilityActiveChanged(bool active) override;

    QLabel* panels_[2];
};
