/*
 * Converts the text to Qt's form and runs a message box on the stack, blocking the caller in
 * exec()'s nested event loop until it is answered.
 */
#include "ui/korbDialogs.h"

#include "ui/AnsiQt.h"
#include "ui/BoxOwner.h"

#include <QMessageBox>

namespace {

const QString caption = QStringLiteral("提示");

} // namespace

void infobox(const AnsiString& text) {
    QMessageBox box(QMessageBox::Information, caption, fromAnsi(text), QMessageBox::Ok, boxOwner());
    // Set before exec(), which would otherwise make the box modal to the whole application.
    box.setWindowModality(Qt::WindowModal);
    box.exec();
}

bool yesnobox(const AnsiString& text) {
    QMessageBox box(QMessageBox::Question, caption, fromAnsi(text),
                    QMessageBox::Yes | QMessageBox::No, boxOwner());
    box.setWindowModality(Qt::WindowModal);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
