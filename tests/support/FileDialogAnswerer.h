#pragma once

#include "tests/support/ModalPoller.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <vector>

// Answers the file choosers that open while it lives, each with the next
// answer in turn: a full path is selected and confirmed, an empty one (or a
// chooser beyond the answers) is cancelled. It records the files each chooser
// offered when it opened. A chooser still open a minute after it was
// answered is cancelled, so that a test fails instead of waiting for ever.
class FileDialogAnswerer {
public:
    explicit FileDialogAnswerer(std::vector<QString> answers);

    const std::vector<QStringList>& offered() const { return offered_; }

private:
    void take(QFileDialog* dialog);
    void answer(QFileDialog* dialog, const QString& path);

    std::vector<QString> answers_;
    std::vector<QStringList> offered_;
    QFileDialog* answering_ = nullptr;
    QElapsedTimer answered_;
    ModalPoller poller_;
};
