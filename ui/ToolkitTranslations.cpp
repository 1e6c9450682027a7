/*
 * Installs Qt's Chinese texts from a static translator, because Qt keeps only a pointer to it.
 */
#include "ui/ToolkitTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

void useChineseToolkitTexts() {
    static QTranslator qtbase;
    if (qtbase.load(QStringLiteral("qtbase_zh_CN"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&qtbase);
    }
}
