#include "ui/SongFont.h"
#include "ui/ToolkitSettings.h"
#include "ui/ToolkitTranslations.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // A tray shown over D-Bus (StatusNotifierItem) titles the icon with the
    // application's name, by default the executable's. (The display name
    // stays unset: the toolkit would append it to every window caption.)
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    useSongFont();
    keepNoToolkitSettings();
    useChineseToolkitTexts();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
