#pragma once

#include "core/RowImage.h"

#include <QIcon>
#include <optional>

// The two 64 × 64 row pictures, drawn from vector art at any screen scale.
// The art is read when a row is first drawn: a program that stays in the
// tray never loads the SVG renderer for it.
class TImageList {
public:
    const QIcon& icon(RowImage image) const;
    static QSize size() { return {64, 64}; }

private:
    mutable std::optional<QIcon> past_;
    mutable std::optional<QIcon> pending_;
};
