/*
 * Builds each row icon on its first request and returns a reference to the kept copy afterwards.
 */
#include "ui/TImageList.h"

const QIcon& TImageList::icon(RowImage image) const {
    std::optional<QIcon>& icon = image == ImagePast ? past_ : pending_;
    if (!icon) {
        icon.emplace(image == ImagePast ? QStringLiteral(":/art/row_past.svg")
                                        : QStringLiteral(":/art/row_pending.svg"));
    }
    return *icon;
}
