/*
 * Builds the error boxes and remembers them, so that closeAll() can end them together. Both ways
 * of showing one go through errorBox(): show() owns its box and waits, while openBox() leaves the
 * box to delete itself on closing. The lists hold QPointers, which turn null when a box is
 * deleted.
 */
#include "ui/ExceptionDisplay.h"

#include "ui/AnsiQt.h"
#include "ui/BoxOwner.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <cctype>
#include <memory>
#include <new>
#include <vector>

namespace ExceptionDisplay {

// "/opt/MyTool.v2" gives "Mytool". Without a slash rfind() returns npos, and adding 1 wraps to 0,
// which keeps the whole string.
std::string applicationTitle(const std::string& executablePath) {
    std::string name = executablePath.substr(executablePath.rfind('/') + 1);
    name = name.substr(0, name.find('.'));
    for (std::size_t i = 1; i < name.size(); ++i) {
        name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    }
    return name;
}

AnsiString boxText(const AnsiString& message) {
    // "Disk full" gains a stop, "Done!" does not. The cast keeps bytes above 0x7F from counting as
    // negative and so as below ".".
    if (message.empty() || static_cast<unsigned char>(message.view().back()) <= '.') {
        return message;
    }
    return message + AnsiString(".");
}

namespace {

// Every box open now, so that the end of the program can close them.
std::vector<QPointer<QMessageBox>> openBoxes;
QPointer<QMessageBox> firingBox;

QMessageBox* errorBox(const AnsiString& message) {
    static const QString title =
        QString::fromStdString(applicationTitle(QApplication::applicationFilePath().toStdString()));
    auto* box = new QMessageBox(QMessageBox::Critical, title, fromAnsi(boxText(message)),
                                QMessageBox::Ok, boxOwner());
    box->setWindowModality(Qt::WindowModal);
    // Drops the boxes deleted since the last error, so that the list does not grow with each one.
    std::erase_if(openBoxes, [](const QPointer<QMessageBox>& b) { return b.isNull(); });
    openBoxes.emplace_back(box);
    return box;
}

AnsiString messageOf(const std::exception& e) {
    // A schedule too large for memory fails its load with the library's own
    // English name for it.
    return dynamic_cast<const std::bad_alloc*>(&e) ? ansi::fromUtf8("内存不足")
                                                   : AnsiString::ofBytes(e.what());
}

QMessageBox* openBox(const AnsiString& message) {
    QMessageBox* box = errorBox(message);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

} // namespace

void show(const std::exception& e) {
    const std::unique_ptr<QMessageBox> box(errorBox(messageOf(e)));
    box->exec();
}

void open(const std::exception& e) {
    openBox(messageOf(e));
}

void openFiringFailure(const AnsiString& message) {
    if (firingBox) {
        firingBox->setText(fromAnsi(boxText(message)));
        return;
    }
    firingBox = openBox(message);
}

void closeAll() {
    for (const QPointer<QMessageBox>& box : openBoxes) {
        // done() also ends the exec() of a show() that is still waiting.
        if (box) {
            box->done(QMessageBox::Ok);
        }
    }
}

} // namespace ExceptionDisplay
