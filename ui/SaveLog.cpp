/*
 * Hands the core a callback that logs each notice's text without quotes.
 */
#include "ui/SaveLog.h"

#include "core/system/FailureNotice.h"

Q_LOGGING_CATEGORY(saveLog, "velmora.save", QtWarningMsg)

void logFailureNotices() {
    setFailureNotice(
        [](const std::string& text) { qCInfo(saveLog).noquote() << QString::fromStdString(text); });
}
