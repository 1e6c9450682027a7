#include "ui/ExceptionDisplay.h"

#include "ui/AnsiQt.h"

#include <QApplication>
#include <QMessageBox>
#include <cctype>
#include <memory>
#include <new>

namespace ExceptionDisplay {

std::string applicationTitle(const std::string& executablePath) {
    std::string name = executablePath.substr(executablePath.rfind('/') + 1);
    name = name.substr(0, name.find('.'));
    for (std::size_t i = 1; i < name.size(); ++i) {
        name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    }
    return name;
}

AnsiString boxText(const AnsiString& message) {
    if (message.empty() || static_cast<unsigned char>(message.back()) <= '.') {
        return message;
    }
    return message + '.';
}

namespace {

QMessageBox* errorBox(const std::exception& e) {
    static const QString title =
        QString::fromStdString(applicationTitle(QApplication::applicationFilePath().toStdString()));
    // A schedule too large for memory fails its load with the library's own
    // English name for it.
    const AnsiString message =
        dynamic_cast<const std::bad_alloc*>(&e) ? ansi::fromUtf8("内存不足") : AnsiString(e.what());
    auto* box = new QMessageBox(QMessageBox::Critical, title, fromAnsi(boxText(message)),
                                QMessageBox::Ok, QApplication::activeWindow());
    box->setWindowModality(Qt::WindowModal);
    return box;
}

} // namespace

void show(const std::exception& e) {
    const std::unique_ptr<QMessageBox> box(errorBox(e));
    box->exec();
}

void open(const std::exception& e) {
    QMessageBox* box = errorBox(e);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace ExceptionDisplay
