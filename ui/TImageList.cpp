#include "ui/TImageList.h"

TImageList::TImageList()
    : past_(QStringLiteral(":/art/row_past.svg")),
      pending_(QStringLiteral(":/art/row_pending.svg")) {}
