/*
 * Provokes failures while a schedule is loaded or saved and checks both the error code raised and
 * what remains on disk. Most tests go through ScheduleFile, with ioErrorOf turning the exception
 * into a code, then compare the bytes and the directory's names with those from before. The
 * byte-exact write failures instead chain the codec, a failing sink, a descriptor sink and an
 * atomic replacement by hand, so that the failure can be put at a chosen byte. Each test has a
 * fresh directory from the fixture.
 */
#include "core/ScheduleCodec.h"
#include "core/system/AtomicFile.h"
#include "core/system/DescriptorSink.h"
#include "tests/core/ScheduleFileFixture.h"
#include "tests/support/FailingSink.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/StringSink.h"
#include "tests/support/Unprivileged.h"

#include <filesystem>
#include <ostream>
#include <set>
#include <sys/stat.h>
#include <system_error>

namespace {

namespace fs = std::filesystem;

using ScheduleFileFailure = ScheduleFileFixture;

// The load and the save go through the same `file` object, since the backup depends on the load
// that failed before it.
TEST_F(ScheduleFileFailure, AfterAFailedLoadTheNextSaveKeepsTheOldFile) {
    writeBytes(path, twoRecords);
    ASSERT_EQ(chmod(path.c_str(), 0000), 0);
    TItmArray items;
    {
        // Root may read a file of mode 0000, so the load runs without privileges. The block ends
        // before the chmod and the save, which run as the test's own user again.
        Unprivileged nobody(dir.path().string());
        EXPECT_EQ(ioErrorOf([&] { file.load(items, Today); }), EInOutError::AccessDenied);
    }
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    file.save(tenEntries(), Today);
    EXPECT_EQ(readBytes(path + ".bak"), twoRecords);
    EXPECT_EQ(readBytes(path).size(), 10 * TItmSize);
}

TEST_F(ScheduleFileFailure, ADirectoryNamedLikeTheFileIsNotReplaced) {
    fs::create_directory(path);
    writeBytes(dir.file("bs.dat/inside"), "kept");
    // An error from this load would escape and fail the test: a directory under the name counts as
    // an empty schedule, and only the save reports it.
    EXPECT_TRUE(load().empty());
    EXPECT_EQ(ioErrorOf([&] { file.save(tenEntries(), Today); }), EInOutError::AccessDenied);
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(readBytes(dir.file("bs.dat/inside")), "kept");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"bs.dat"});
}

// Opening a FIFO for writing normally blocks until a reader opens it, so a save that did so would
// hang here instead of failing.
TEST_F(ScheduleFileFailure, AFifoNamedLikeTheFileFailsWithoutWaitingForAReader) {
    ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
    EXPECT_EQ(ioErrorOf([&] { file.save(tenEntries(), Today); }), EInOutError::AccessDenied);
    EXPECT_TRUE(fs::is_fifo(path));
}

TEST_F(ScheduleFileFailure, AWriteThatFailsPartWayLeavesTheFileAsItWas) {
    writeBytes(path, twoRecords);
    const auto items = tenEntries();
    int code = -1;
    {
        // Ten records take 3280 bytes, so the limit of 1000 stops the write inside the fourth. The
        // old file is written before the limit applies.
        FileSizeLimit limit(1000);
        code = ioErrorOf([&] { file.save(items, Today); });
    }
    EXPECT_EQ(code, EInOutError::DiskFull);
    EXPECT_EQ(readBytes(path), twoRecords);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"bs.dat"});
}

class ScheduleFileFailingWrite : public ScheduleFileFixture,
                                 public testing::WithParamInterface<std::size_t> {};

// Like the file size limit above, but at any byte: the records go to the
// replacement through a sink that fails once it has taken N bytes. The codec
// stops at that byte with the sink's error, the save's error for it is the
// full disk's, and the replacement is never committed: the old file stays
// and no other name is left.
TEST_P(ScheduleFileFailingWrite, StopsAtTheFailingByteAndLeavesTheFileAsItWas) {
    writeBytes(path, twoRecords);
    const auto items = tenEntries();
    const std::size_t limit = GetParam();
    std::size_t passed = 0;
    int err = 0;
    try {
        AtomicFile replacement(path);
        ASSERT_EQ(replacement.error(), 0);
        DescriptorSink out(replacement.fd());
        FailingSink failing(out, limit);
        // `failing` is gone once the outer handler runs, so its count is read here and the error
        // thrown on. That also skips the commit, and unwinding destroys the replacement before the
        // directory is listed.
        try {
            ScheduleCodec(Today).encode(items, failing);
        } catch (...) {
            passed = failing.passed();
            throw;
        }
        replacement.commit(0644, nullptr);
    } catch (const std::system_error& e) {
        err = e.code().value();
    }
    EXPECT_EQ(err, ENOSPC);
    EXPECT_EQ(passed, limit);
    EXPECT_EQ(EInOutError::fromErrno(err).ErrorCode, EInOutError::DiskFull);
    EXPECT_EQ(readBytes(path), twoRecords);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"bs.dat"});
}

// The limits fall before the first byte, after it, around the end of the first 328-byte record, 16
// bytes into the fourth (1000 - 3 * 328), and one byte short of all ten. Each is below the full
// 3280, so the sink fails in every case.
INSTANTIATE_TEST_SUITE_P(Bytes, ScheduleFileFailingWrite,
                         testing::Values(0, 1, 327, 328, 329, 1000, 10 * 328 - 1));

// What the failing sink lets through is the start of the records, byte for byte.
TEST_F(ScheduleFileFailure, AFailingSinkPassesTheRecordsUpToItsLimit) {
    const auto items = tenEntries();
    const std::string whole = savedBytes(items, Today);
    for (const std::size_t limit : {std::size_t{0}, std::size_t{500}, whole.size()}) {
        StringSink kept;
        FailingSink failing(kept, limit);
        // A limit equal to the whole length must not throw: the sink fails only when more bytes
        // come than it may take. 500 ends inside the second record.
        if (limit < whole.size()) {
            EXPECT_THROW(ScheduleCodec(Today).encode(items, failing), std::system_error) << limit;
        } else {
            ScheduleCodec(Today).encode(items, failing);
        }
        EXPECT_EQ(kept.bytes, whole.substr(0, limit)) << limit;
    }
}

struct PathCase {
    const char* name;
    std::string relative; // the path of bs.dat in the test directory
    int saveCode;
};

// Lets GoogleTest print a case by its name in failure messages.
std::ostream& operator<<(std::ostream& os, const PathCase& c) {
    return os << c.name;
}

class ScheduleFileBadPath : public ScheduleFileFixture,
                            public testing::WithParamInterface<PathCase> {};

// The load finds no file and starts empty; the save reports why it cannot write.
TEST_P(ScheduleFileBadPath, LoadsEmptyAndFailsToSave) {
    writeBytes(dir.file("plain"), "x");
    // The link points to itself, so resolving it fails with ELOOP.
    fs::create_symlink("loop", dir.path() / "loop");
    const std::string bad = dir.file(GetParam().relative);
    ScheduleFile f(bad);
    TItmArray items;
    f.load(items, Today);
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(ioErrorOf([&] { f.save(tenEntries(), Today); }), GetParam().saveCode);
    // The same two names are expected for every case: a failed save adds nothing and leaves the
    // link in place.
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"loop", "plain"}));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ScheduleFileBadPath,
    testing::Values(PathCase{"FileAsDirectory", "plain/bs.dat", EInOutError::InvalidFileName},
                    PathCase{"NameTooLong", std::string(300, 'n'), EInOutError::InvalidFileName},
                    PathCase{"LinkLoop", "loop", EInOutError::InvalidFileName}),
    [](const auto& p) { return p.param.name; });

} // namespace
