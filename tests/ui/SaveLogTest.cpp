// The failures a save goes on after leave a trace in the category
// "velmora.save". Run with QT_LOGGING_RULES=velmora.save.info=true, as
// ctest does.
#include "ui/SaveLog.h"
#include "core/SystemClock.h"
#include "tests/support/FileBytes.h"
#include "tests/support/StoredRecords.h"
#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"
#include "tests/support/WriteSchedule.h"

#include <QString>
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The messages of the save's category, as the toolkit hands them out.
std::vector<QString> saveMessages;
QtMessageHandler previousHandler = nullptr;

void keepSaveMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (context.category && QLatin1String(context.category) == QLatin1String("velmora.save")) {
        saveMessages.push_back(text);
        return;
    }
    previousHandler(type, context, text);
}

class SaveLogTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(saveLog().isInfoEnabled())
            << "run with QT_LOGGING_RULES=velmora.save.info=true";
        saveMessages.clear();
        previousHandler = qInstallMessageHandler(keepSaveMessages);
    }
    void TearDown() override { qInstallMessageHandler(previousHandler); }

    // Saves one entry as the program does, as nobody when the test runs as root.
    void saveAsNobody(const std::string& path) {
        Unprivileged nobody(dir.path().string());
        writeSchedule(path, {{"早", day + 0.25, "/tones/bell.wav"}}, day);
    }

    TempDir dir;
    const TDateTime day = dateOf(SystemClock().now());
};

// The folder may be written but not read: the save goes through, but the
// folder cannot be opened to make the rename durable.
TEST_F(SaveLogTest, AFolderThatCannotBeSyncedIsLogged) {
    const fs::path folder = dir.path() / "unreadable";
    fs::create_directory(folder);
    ASSERT_EQ(chmod(folder.c_str(), 0333), 0);
    const std::string path = (folder / "bs.dat").string();
    saveAsNobody(path);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);

    EXPECT_EQ(storedTitles(path).size(), 1u);
    ASSERT_EQ(saveMessages.size(), 1u);
    EXPECT_EQ(saveMessages[0], QString::fromStdString("cannot open the folder " + folder.string() +
                                                      "/ to sync it: Permission denied"));
}

// Root's file, saved over by another user: the new file cannot be handed back
// to root, and stays the saver's.
TEST_F(SaveLogTest, AnOwnerThatCannotBeGivenBackIsLogged) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can leave a file of its own for another user to save over";
    }
    const std::string path = dir.file("bs.dat");
    writeBytes(path, "");
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    saveAsNobody(path);

    EXPECT_EQ(storedTitles(path).size(), 1u);
    ASSERT_EQ(saveMessages.size(), 1u);
    EXPECT_EQ(saveMessages[0], QString::fromStdString("cannot give " + path +
                                                      " back to user 0 and group 0: Operation "
                                                      "not permitted"));
}

TEST_F(SaveLogTest, AnOrdinarySaveLogsNothing) {
    saveAsNobody(dir.file("bs.dat"));
    EXPECT_EQ(storedTitles(dir.file("bs.dat")).size(), 1u);
    EXPECT_TRUE(saveMessages.empty());
}

} // namespace
