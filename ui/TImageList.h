#pragma once

#include "core/RowImage.h"

#include <QIcon>

// The two 64 × 64 row pictures, drawn from vector art at any screen scale.
class TImageList {
public:
    TImageList();
    const QIcon& icon(RowImage image) const { return image == ImagePast ? past_ : pending_; }
    static QSize size() { return {64, 64}; }

private:
    QIcon past_;
    QIcon pending_;
};
