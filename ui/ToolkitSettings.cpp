/*
 * Redirects user-scope native and INI settings; setPath does not affect QSettings objects that
 * already exist.
 */
#include "ui/ToolkitSettings.h"

#include <QSettings>

void keepNoToolkitSettings() {
    const QString nowhere = QStringLiteral("/dev/null");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
}
