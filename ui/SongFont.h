#pragma once

#include <QFont>

// The window's texts are set in "宋体". Linux has no face of that name, so it
// is mapped to an installed Song (Ming) face with Chinese glyphs.
void useSongFont();

// The window's face at a size in points.
QFont songFont(int points);
