#pragma once

#include "core/AnsiText.h"

#include <QString>

// Between the widgets' texts and the program's ANSI byte strings.
inline AnsiString toAnsi(const QString& text) {
    return ansi::fromUtf8(text.toStdString());
}

inline QString fromAnsi(std::string_view bytes) {
    return QString::fromStdString(ansi::toUtf8(bytes));
}
