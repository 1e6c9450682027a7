/*
 * Runs the tests under one QApplication, which gets its font, settings and Chinese texts before
 * they start.
 */
#include "SongFont.h"
#include "ToolkitSettings.h"
#include "ToolkitTranslations.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    useSongFont();
    keepNoToolkitSettings();
    useChineseToolkitTexts();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
