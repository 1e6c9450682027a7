#pragma once

#include "core/AnsiText.h"

#include <QString>

// Between the widgets' texts and the program's ANSI text.
inline AnsiString toAnsi(const QString& text) {
    return ansi::fromUtf8(text.toStdString());
}

inline QString fromAnsi(const AnsiString& text) {
    return QString::fromStdString(ansi::toUtf8(text));
}
