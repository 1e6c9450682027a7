#pragma once

#include "tests/support/ModalPoller.h"

#include <QMessageBox>
#include <QString>
#include <functional>
#include <vector>

// Answers the modal message boxes that open while it lives, recording what
// each showed. Each box gets the next answer in turn: a button to click,
// Escape for the Escape key, or NoButton to close the box from its frame
// (which is also what a box gets once the answers have run out); `whileOpen` runs once
// with every box before it is answered, inside the box's own event loop.
class ModalAnswerer {
public:
    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        QWidget* owner;
    };

    explicit ModalAnswerer(std::vector<QMessageBox::StandardButton> answers,
                           std::function<void(QMessageBox*)> whileOpen = {});

    const std::vector<Seen>& seen() const { return seen_; }

private:
    void reply(QMessageBox* box);

    std::vector<QMessageBox::StandardButton> answers_;
    std::function<void(QMessageBox*)> whileOpen_;
    std::vector<Seen> seen_;
    ModalPoller poller_;
};
