#include "ui/ToolkitSetup.h"

#include "ui/SaveLog.h"
#include "ui/SongFont.h"
#include "ui/ToolkitSettings.h"
#include "ui/ToolkitTranslations.h"

#include <QCoreApplication>

void setUpToolkit() {
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    useSongFont();
    keepNoToolkitSettings();
    useChineseToolkitTexts();
    logFailureNotices();
}
