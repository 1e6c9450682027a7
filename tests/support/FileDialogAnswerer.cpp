#include "tests/support/FileDialogAnswerer.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <memory>

FileDialogAnswerer::FileDialogAnswerer(std::vector<QString> answers)
    : answers_(std::move(answers)), poller_([this](QWidget* modal) {
          if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
              take(dialog);
          }
      }) {}

void FileDialogAnswerer::take(QFileDialog* dialog) {
    if (dialog == answering_) {
        if (answered_.hasExpired(60000)) {
            dialog->reject();
        }
        return;
    }
    answering_ = dialog;
    answered_.start();
    QObject::connect(
        dialog, &QDialog::finished, dialog, [this] { answering_ = nullptr; },
        Qt::SingleShotConnection);
    offered_.push_back(dialog->selectedFiles());
    const std::size_t k = offered_.size() - 1;
    const QString path = k < answers_.size() ? answers_[k] : QString();
    if (path.isEmpty()) {
        dialog->reject();
        return;
    }
    answer(dialog, path);
}

void FileDialogAnswerer::answer(QFileDialog* dialog, const QString& path) {
    const QString dir = QFileInfo(path).absolutePath();
    // The name goes into the chooser's name box, as the user would type it:
    // selectFile() leaves a box that has the focus alone.
    const auto choose = [dialog, path] {
        dialog->selectFile(path);
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QFileInfo(path).fileName());
        QMetaObject::invokeMethod(dialog, "accept");
    };
    // The chooser lists a directory in the background; a selection made
    // before the listing is complete is lost. A directory it showed before
    // has been listed already.
    if (QDir(dialog->directory()) == QDir(dir)) {
        choose();
        return;
    }
    auto* model = dialog->findChild<QFileSystemModel*>();
    auto loaded = std::make_shared<QMetaObject::Connection>();
    *loaded = QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog,
                               [dir, choose, loaded](const QString& listed) {
                                   if (QDir(listed) == QDir(dir)) {
                                       QObject::disconnect(*loaded);
                                       choose();
                                   }
                               });
    dialog->setDirectory(dir);
}
