#pragma once

#include <QLoggingCategory>

// The failures a save goes on after on purpose (core/system/FailureNotice.h), as
// info messages of the category "velmora.save". They are silent unless the
// logging rules ask for them, such as QT_LOGGING_RULES=velmora.save.info=true.
Q_DECLARE_LOGGING_CATEGORY(saveLog)

// Routes every later failure notice of the core into the category.
void logFailureNotices();
