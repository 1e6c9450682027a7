/*
 * Checks thin wrappers around file system calls, above all how each reports failure. Opening,
 * seeking, reserving and reading the status of a descriptor raise std::system_error named after
 * the system call, while statusAt and removeFile return the errno, with 0 for success. A whole
 * read that meets the end early throws ShortRead and still tells how much it got. The fixture's
 * raised() turns an exception into a pair of errno and call name that a test can compare.
 */
#include "core/system/FileAccess.h"
#include "core/system/FileRead.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class FileAccessTest : public testing::Test {
protected:
    TempDir dir;
    const std::string file = dir.file("data");

    // The errno that `body` raises as std::system_error, and what it names.
    template <class Body> static std::pair<int, std::string> raised(Body body) {
        try {
            body();
        } catch (const std::system_error& e) {
            // The text of a std::system_error is the given name, a colon and the message: "open:
            // No such file or directory" is cut to "open".
            return {e.code().value(),
                    std::string(e.what()).substr(0, std::string(e.what()).find(':'))};
        }
        // Errno 0 with an empty name stands for a body that raised nothing, so a missing exception
        // fails the comparison.
        return {0, {}};
    }
};

TEST_F(FileAccessTest, AFileOpensCloseOnExecAndAMissingOneRaisesItsErrno) {
    writeBytes(file, "abc");
    const FileDescriptor fd = openFile(file, O_RDONLY);
    // The caller passed O_RDONLY alone, so openFile itself adds the close-on-exec flag.
    EXPECT_NE(fcntl(fd.get(), F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(statusOf(fd.get()).st_size, 3);
    EXPECT_EQ(raised([&] { openFile(dir.file("none"), O_RDONLY); }),
              (std::pair<int, std::string>{ENOENT, "open"}));
    EXPECT_EQ(raised([] { statusOf(-1); }), (std::pair<int, std::string>{EBADF, "fstat"}));
}

TEST_F(FileAccessTest, AStatusIsGivenOrItsErrnoReturned) {
    struct stat st {};
    EXPECT_EQ(statusAt(dir.file("none"), st), ENOENT);
    EXPECT_EQ(statusAt(dir.file("none/deeper"), st), ENOENT);
    writeBytes(file, "abcd");
    // A regular file used as a folder gives ENOTDIR, unlike a missing folder, which gives ENOENT
    // as above.
    EXPECT_EQ(statusAt(file + "/below", st), ENOTDIR);
    ASSERT_EQ(statusAt(file, st), 0);
    EXPECT_EQ(st.st_size, 4);
}

TEST_F(FileAccessTest, AFileIsKnownByItsNameAndAHardLinkButNotBySymbolicLinkOrCopy) {
    writeBytes(file, "abc");
    writeBytes(dir.file("copy"), "abc");
    fs::create_hard_link(file, dir.file("hard"));
    fs::create_symlink(file, dir.file("soft"));
    struct stat st {};
    ASSERT_EQ(statusAt(file, st), 0);
    EXPECT_TRUE(isFile(file, st));
    EXPECT_TRUE(isFile(dir.file("hard"), st));
    // The link is compared as itself, with its own inode, and not as the file it leads to. The
    // copy below fails for its inode too, though its bytes are equal.
    EXPECT_FALSE(isFile(dir.file("soft"), st));
    EXPECT_FALSE(isFile(dir.file("copy"), st));
    EXPECT_FALSE(isFile(dir.file("none"), st));
}

TEST_F(FileAccessTest, HolesAreFoundWhereNoWriteGaveData) {
    FileDescriptor fd = openFile(file, O_RDWR | O_CREAT);
    constexpr off_t mib = 1 << 20;
    // One byte at 1 MiB in a file of 2 MiB leaves the first half a hole and the second half data
    // followed by a hole. Only the range of that single byte has none.
    ASSERT_EQ(pwrite(fd.get(), "x", 1, mib), 1);
    truncateTo(fd.get(), 2 * mib);
    EXPECT_TRUE(hasHoles(fd.get(), 0, mib));
    EXPECT_TRUE(hasHoles(fd.get(), mib, mib));
    EXPECT_FALSE(hasHoles(fd.get(), mib, 1));
    EXPECT_EQ(statusOf(fd.get()).st_size, 2 * mib);
}

TEST_F(FileAccessTest, AReservationStopsAtTheFileSizeLimitAndLeavesTheSize) {
    const FileDescriptor fd = openFile(file, O_RDWR | O_CREAT);
    const FileSizeLimit limit(8192);
    EXPECT_EQ(raised([&] { reserveSize(fd.get(), 8193); }),
              (std::pair<int, std::string>{EFBIG, "write"}));
    // Exactly the limit is still allowed, one byte more is not. The size stays 0 because reserving
    // sets space aside without making the file longer.
    reserveSize(fd.get(), 8192);
    EXPECT_EQ(statusOf(fd.get()).st_size, 0);
}

TEST_F(FileAccessTest, TheModificationTimeIsSetAndTheAccessTimeKept) {
    writeBytes(file, "abc");
    // Opened for writing only, so no read through this descriptor can move the access time
    // compared below.
    const FileDescriptor fd = openFile(file, O_WRONLY);
    const struct stat before = statusOf(fd.get());
    const timespec when{1'000'000'000, 123'456'789};
    setModificationTime(fd.get(), when);
    const struct stat after = statusOf(fd.get());
    EXPECT_EQ(after.st_mtim.tv_sec, when.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, when.tv_nsec);
    EXPECT_EQ(after.st_atim.tv_sec, before.st_atim.tv_sec);
    EXPECT_EQ(after.st_atim.tv_nsec, before.st_atim.tv_nsec);
}

TEST_F(FileAccessTest, ARemovedOrMissingFileIsGoneAndAFolderIsNotRemoved) {
    writeBytes(file, "abc");
    EXPECT_EQ(removeFile(file), 0);
    EXPECT_FALSE(fs::exists(file));
    // A file that is already gone counts as removed, so ENOENT comes back as 0.
    EXPECT_EQ(removeFile(file), 0);
    fs::create_directory(dir.file("folder"));
    EXPECT_EQ(removeFile(dir.file("folder")), EISDIR);
    EXPECT_TRUE(fs::is_directory(dir.file("folder")));
}

TEST_F(FileAccessTest, AWholeReadFromThePositionCountsWhatItGotBeforeTheEnd) {
    writeBytes(file, "0123456789");
    const FileDescriptor fd = openFile(file, O_RDONLY);
    seekTo(fd.get(), 4);
    std::string got(4, '\0');
    // A start value that no read here can give shows that the count is set by the call.
    std::size_t n = 99;
    readWhole(fd.get(), got.data(), got.size(), n);
    EXPECT_EQ(got, "4567");
    EXPECT_EQ(n, 4u);
    std::string rest(4, '\0');
    // The first read went from 4 to 8, so two of the ten bytes are left for a request of four:
    // "89" is stored, n becomes 2 and the call throws.
    EXPECT_THROW(readWhole(fd.get(), rest.data(), rest.size(), n), ShortRead);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(rest.substr(0, 2), "89");
    EXPECT_EQ(raised([&] { seekTo(fd.get(), -1); }),
              (std::pair<int, std::string>{EINVAL, "lseek"}));
}

} // namespace
