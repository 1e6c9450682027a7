#pragma once

#include <QLineEdit>

// The text line of the time picker. A click that leaves no text selected (a
// press and release without a drag) says so once the line has placed its
// cursor under the pointer, so that the picker can select the field there.
class PickerLineEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
