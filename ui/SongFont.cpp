/*
 * Asks for a serif face should the named one be missing.
 */
#include "ui/SongFont.h"

QFont songFont(int points) {
    QFont f(songFace, points);
    f.setStyleHint(QFont::Serif);
    return f;
}
