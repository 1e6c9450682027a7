// Compiles: an ASCII literal is ANSI text as it stands.
#include "core/AnsiText.h"

void show(const AnsiString&);

void caption() {
    show(AnsiString("Velmora"));
}
