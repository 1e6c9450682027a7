// Does not compile: a Chinese literal is UTF-8, not ANSI text.
#include "core/AnsiText.h"

void show(const AnsiString&);

void status() {
    show(AnsiString("状态:正在报时"));
}
