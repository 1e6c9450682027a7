#pragma once

#include <QFont>
#include <QString>

// The face the window's texts are set in, as the window names it; the
// toolkit's set-up maps it to an installed Song (Ming) face.
inline const QString songFace = QStringLiteral("宋体");

// The window's face at a size in points.
QFont songFont(int points);
