#include "core/ScheduleJournal.h"
#include "core/system/FileDescriptor.h"
#include "core/system/FilePaths.h"
#include "core/system/ScheduleLock.h"
#include "tests/core/ScheduleFileFixture.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The schedule's lock over the saves that replace bs.dat. Another start
// is played by a second lock in this process, with a state folder of its
// own, so that only the lock on bs.dat itself can stop it.
class ScheduleFileLock : public ScheduleFileFixture {
protected:
    const std::string state = dir.file("state") + "/";
    ScheduleLock lock{path, state};
    ScheduleFile locked{path, state, &lock};

    // Whether a start from elsewhere finds bs.dat held by this process.
    bool heldHere() {
        ScheduleLock elsewhere(path, dir.file("elsewhere") + "/");
        return !elsewhere.take() && elsewhere.holder() == getpid();
    }
};

TEST_F(ScheduleFileLock, StaysOnTheFileThroughEverySave) {
    writeBytes(path, twoRecords);
    ASSERT_TRUE(lock.take());
    ASSERT_TRUE(heldHere());
    TItmArray items;
    locked.load(items, Today);
    for (int i = 0; i < 3; ++i) {
        const ino_t before = statOf(path).st_ino;
        locked.save(tenEntries(), Today);
        ASSERT_NE(statOf(path).st_ino, before) << "the save did not replace the file";
        EXPECT_TRUE(heldHere()) << "after save " << i;
    }
    // A save without the lock leaves the new file unlocked.
    ScheduleFile(path, state).save(tenEntries(), Today);
    EXPECT_FALSE(heldHere());
}

// A start on a schedule not made yet holds the lock in the state folder;
// its first save locks the file it makes.
TEST_F(ScheduleFileLock, TheFirstSaveLocksTheFileItMakes) {
    ASSERT_TRUE(lock.take());
    EXPECT_TRUE(fs::exists(state + ScheduleLock::lockFileName(path)));
    ScheduleLock sameState(path, state);
    EXPECT_FALSE(sameState.take());
    EXPECT_EQ(sameState.holder(), getpid());
    EXPECT_FALSE(heldHere());
    locked.save(tenEntries(), Today);
    EXPECT_TRUE(heldHere());
}

// Finishing a rewrite from its journal replaces the file too, where its
// folder takes a new file.
TEST_F(ScheduleFileLock, StaysOnTheFileThatAJournalFinishes) {
    writeBytes(path, twoRecords);
    const std::string fresh = savedBytes(tenEntries(), Today);
    const ScheduleJournal journal(state, resolvedPath(path));
    const FileDescriptor old(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    journal.write(old.get(), fresh.size(),
                  [&](ByteSink& out) { out.write(fresh.data(), fresh.size()); });
    ASSERT_TRUE(lock.take());
    TItmArray items;
    locked.load(items, Today);
    EXPECT_TRUE(readBytes(path) == fresh);
    EXPECT_TRUE(heldHere());
}

} // namespace
