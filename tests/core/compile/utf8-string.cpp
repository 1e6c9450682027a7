// Does not compile: a std::string, such as a widget's text in UTF-8, does
// not stand where ANSI text is wanted.
#include "core/AnsiText.h"

#include <string>

void show(const AnsiString&);

void status(const std::string& utf8) {
    show(utf8);
}
