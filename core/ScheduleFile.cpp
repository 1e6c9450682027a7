#include "core/ScheduleFile.h"

#include "core/EInOutError.h"
#include "core/JournalActivity.h"
#include "core/JournalNotice.h"
#include "core/ScheduleCodec.h"
#include "core/ScheduleJournal.h"
#include "core/system/AtomicFile.h"
#include "core/system/BlockSink.h"
#include "core/system/DescriptorSink.h"
#include "core/system/FileAccess.h"
#include "core/system/FileCopy.h"
#include "core/system/FileLock.h"
#include "core/system/FilePaths.h"
#include "core/system/FileRead.h"
#include "core/system/OwnFolder.h"
#include "core/system/PageBuffer.h"
#include "core/system/ScheduleLock.h"
#include "core/system/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Runs `body`, raising a failed system call as the program's I/O error for
// its errno, and a file that ended before what had to be read from it as
// reading beyond its end; any other failure passes as it is.
template <class Body> void mappingErrors(Body body) {
    try {
        body();
    } catch (const std::system_error& e) {
        throw EInOutError::fromErrno(e.code().value());
    } catch (const ShortRead&) {
        throw EInOutError(EInOutError::ReadBeyondEnd);
    }
}

// Whether the file a save replaces exists; its status goes to `st`. Anything
// but a regular file that may be written stops the save before it changes
// anything. For a missing file the folders on the way are made.
bool prepareTarget(const std::string& target, struct stat& st) {
    if (const int err = statusAt(target, st); err != 0) {
        if (err != ENOENT) {
            throwSystemError(err, "stat");
        }
        makeFolders(folderOf(target), 0700);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        throw EInOutError(EInOutError::AccessDenied);
    }
    // Opened for writing, as a probe: non-blocking in case a FIFO took the
    // file's place since.
    openFile(target, O_WRONLY | O_NONBLOCK);
    return true;
}

// Renames `replacement` over the schedule file. The schedule's lock, where
// there is one, is taken on the new file before it has the name and moves
// to it after, so that no start between the two finds the file unlocked.
void commitHoldingLock(AtomicFile& replacement, mode_t mode, const struct stat* owner,
                       ScheduleLock* lock) {
    std::optional<FileLock> next = lock ? FileLock::tryLock(replacement.fd()) : std::nullopt;
    replacement.commit(mode, owner);
    if (next) {
        lock->carryTo(std::move(*next));
    }
}

// Keeps `target` as it stands as target.bak: a hard link to it, put in the
// backup's place in one step, so that an earlier backup is replaced at once
// and even a huge file costs neither time nor disk. Where the file system
// allows no link, a copy takes its place.
void keepOldFile(const std::string& target, const struct stat& old) {
    const std::string backup = target + ".bak";
    if (isFile(backup, old)) {
        // Kept already, by a save that failed after it.
        return;
    }
    if (AtomicFile::linkOver(target, backup)) {
        return;
    }
    const FileDescriptor src = openFile(target, O_RDONLY | O_NONBLOCK);
    AtomicFile copy(backup);
    copy.requireOpen();
    copySparse(src.get(), copy.fd(), statusOf(src.get()).st_size);
    copy.commit(old.st_mode & 07777, &old);
}

// Rewrites the regular file `target` in place with the records of `items`,
// for a folder that takes no new file. Disk space and the file size limit
// are checked first, so that a full disk or the limit stops the rewrite
// before a byte of the file changes. The whole new content goes to the
// journal in `stateDir` before the file is touched, and the journal goes
// once the file is durable: a start after a kill in between finishes the
// rewrite from it. The file is written in whole, aligned blocks, so that a
// rewrite cut short leaves each of its pages the old one or the new one.
void rewriteInPlace(const std::string& target, const TItmArray& items, const ScheduleCodec& codec,
                    const std::string& stateDir) {
    const auto size = static_cast<off_t>(items.size() * TItmSize);
    FileDescriptor fd = openFile(target, O_RDWR | O_NONBLOCK);
    if (!S_ISREG(statusOf(fd.get()).st_mode)) {
        throw EInOutError(EInOutError::AccessDenied);
    }
    reserveSize(fd.get(), size);
    const ScheduleJournal journal(stateDir, resolvedPath(target));
    const auto encode = [&](ByteSink& out) { codec.encode(items, out); };
    journal.write(fd.get(), static_cast<std::uint64_t>(size), encode);
    DescriptorSink out(fd.get());
    BlockSink blocks(out);
    encode(blocks);
    blocks.flush();
    truncateTo(fd.get(), size);
    fd.syncAndClose();
    journal.remove();
    recordJournalCompleted(target, JournalCompletion::Save);
}

// Gives the regular file `target` (status `st`, open for reading at `file`)
// the content of the journal open at `left`, read as `r`, keeping the file
// as it stands first: as target.bak where its folder takes a new file, and
// in the state folder where it does not. Returns where it is kept.
std::string finishFromJournal(const std::string& target, const struct stat& st, int file,
                              const ScheduleJournal& journal, int left,
                              const ScheduleJournal::Reading& r, ScheduleLock* lock) {
    AtomicFile replacement(target);
    if (replacement.error() == 0) {
        keepOldFile(target, st);
        DescriptorSink out(replacement.fd());
        copyRange(left, r.offset, r.size, out);
        commitHoldingLock(replacement, st.st_mode & 07777, &st, lock);
        return target + ".bak";
    }
    if (!replacement.folderTakesNoNewFile()) {
        replacement.requireOpen();
    }
    FileDescriptor fd = openFile(target, O_WRONLY | O_NONBLOCK);
    // A start killed while it rewrites the file finds its copy kept, and
    // keeps it: the file as the first start found it.
    if (!journal.keptCopyOf(left, r)) {
        AtomicFile kept(journal.keptCopyPath());
        kept.requireOpen();
        copySparse(file, kept.fd(), st.st_size);
        // The journal's time tells the copy as this journal's.
        setModificationTime(kept.fd(), r.written);
        kept.commit(0600, nullptr);
    }
    reserveSize(fd.get(), r.size);
    DescriptorSink out(fd.get());
    copyRange(left, r.offset, r.size, out);
    truncateTo(fd.get(), r.size);
    fd.syncAndClose();
    return journal.keptCopyPath();
}

} // namespace

void ScheduleFile::load(TItmArray& items, TDateTime day) {
    std::optional<Loaded> loaded;
    std::exception_ptr failure;
    try {
        mappingErrors([&] { loaded.emplace(loadRecords(items, day)); });
    } catch (...) {
        failure = std::current_exception();
    }
    // Where the table lacks records of the file as it stands, as after a
    // load that stopped before the end, the next save keeps the file first.
    keepBackup_ = !loaded || loaded->lacksRecords;
    unwritten_ = loaded && loaded->unwritten != 0;
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (unwritten_) {
        throw EInOutError::saveNotOnDisk(loaded->unwritten);
    }
}

ScheduleFile::Loaded ScheduleFile::loadRecords(TItmArray& items, TDateTime day) {
    std::optional<Unwritten> unwritten;
    if (!stateDir_.empty()) {
        unwritten = applyJournal();
    }
    FileDescriptor fd(-1);
    std::size_t size = 0;
    if (unwritten) {
        // The table is the journal's content, the newest the user saved.
        fd = std::move(unwritten->journal);
        seekTo(fd.get(), unwritten->offset);
        size = static_cast<std::size_t>(unwritten->size);
    } else {
        struct stat st {};
        if (const int err = statusAt(path_, st); err != 0) {
            // Only a file that is surely missing leaves nothing to keep.
            return {.lacksRecords = err != ENOENT, .unwritten = 0};
        }
        if (!S_ISREG(st.st_mode)) {
            // A directory counts as no file; a device, FIFO or socket is not
            // opened at all, since opening one can wait or act on a device. A
            // save refuses to replace any of them.
            return {.lacksRecords = false, .unwritten = 0};
        }
        fd = openFile(path_, O_RDONLY);
        size = static_cast<std::size_t>(statusOf(fd.get()).st_size);
    }
    const ScheduleCodec codec(day);

    // The records are read 256 at a time into one buffer, and decoded into
    // the table while they are in the cache; a failure keeps the records
    // wholly read before it. The table gets room to grow at once. The
    // buffer's pages go back to the system with it.
    constexpr std::size_t chunk = 256;
    const PageBuffer pages(chunk * TItmSize);
    auto* const buf = reinterpret_cast<TItm*>(pages.data());
    std::size_t left = ScheduleCodec::recordsIn(size);
    items.reserveRoomToGrow(items.size() + left);
    while (left > 0) {
        const std::size_t n = std::min(chunk, left);
        std::size_t got = 0;
        try {
            readWhole(fd.get(), pages.data(), n * TItmSize, got);
        } catch (...) {
            codec.decodeInto({buf, got / TItmSize}, items);
            throw;
        }
        codec.decodeInto({buf, n}, items);
        left -= n;
    }
    fd.closeChecked();
    return {.lacksRecords = size % TItmSize != 0, .unwritten = unwritten ? unwritten->error : 0};
}

void ScheduleFile::save(const TItmArray& items, TDateTime day) {
    mappingErrors([&] { saveRecords(items, day); });
}

void ScheduleFile::saveRecords(const TItmArray& items, TDateTime day) {
    if (unwritten_) {
        // The table holds a journal's content that the load could not write
        // to the file: that save is completed first.
        if (const std::optional<Unwritten> still = applyJournal()) {
            throwSystemError(still->error, "write");
        }
        unwritten_ = false;
    }
    const std::string target = followLinks(path_);
    struct stat old {};
    const bool exists = prepareTarget(target, old);
    if (keepBackup_ && exists) {
        keepOldFile(target, old);
    }

    const ScheduleCodec codec(day);
    AtomicFile replacement(target);
    // A backup kept by a link shares the file's content, so only a save that
    // keeps none may rewrite the file itself.
    if (replacement.folderTakesNoNewFile() && exists && !keepBackup_ && !stateDir_.empty()) {
        rewriteInPlace(target, items, codec, stateDir_);
        return;
    }
    replacement.requireOpen();
    DescriptorSink out(replacement.fd());
    codec.encode(items, out);
    commitHoldingLock(replacement, exists ? old.st_mode & 07777 : newFileMode(),
                      exists ? &old : nullptr, lock_);
    keepBackup_ = false;
}

std::optional<ScheduleFile::Unwritten> ScheduleFile::applyJournal() {
    struct stat st {};
    if (statusAt(path_, st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    const std::string target = resolvedPath(path_);
    const ScheduleJournal journal(stateDir_, target);
    std::string refusal;
    FileDescriptor left = journal.open(refusal);
    if (!left) {
        if (!refusal.empty()) {
            tellJournal({JournalNotice::Kind::Refused, path_, journal.path(), {}, refusal});
        }
        return std::nullopt;
    }
    const FileDescriptor file = openFile(target, O_RDONLY | O_NONBLOCK);
    const ScheduleJournal::Reading r = journal.read(left.get(), file.get());
    if (r.match == ScheduleJournal::Match::Unfit) {
        tellJournal({JournalNotice::Kind::Left, path_, journal.path(), {}, r.why});
        return std::nullopt;
    }
    if (r.match == ScheduleJournal::Match::Done) {
        journal.remove();
        return std::nullopt;
    }
    try {
        // A journal of the first form is written anew in this one, for the
        // file as it stands, so that a start killed while it finishes the
        // rewrite finds a journal that knows the states of the file.
        FileDescriptor converted(-1);
        ScheduleJournal::Reading applied = r;
        if (r.version == 1) {
            journal.write(file.get(), static_cast<std::uint64_t>(r.size),
                          [&](ByteSink& out) { copyRange(left.get(), r.offset, r.size, out); });
            converted = journal.open(refusal);
            if (!converted) {
                throwSystemError(ENOENT, "open the journal");
            }
            applied = journal.read(converted.get(), file.get());
        }
        const int from = converted ? converted.get() : left.get();
        const std::string kept =
            finishFromJournal(target, st, file.get(), journal, from, applied, lock_);
        journal.remove();
        tellJournal({JournalNotice::Kind::Applied, path_, journal.path(), kept, {}});
        recordJournalCompleted(path_, JournalCompletion::Interrupted);
        return std::nullopt;
    } catch (const std::system_error& e) {
        tellJournal({JournalNotice::Kind::Unwritten, path_, journal.path(), {}, e.what()});
        return Unwritten{std::move(left), r.offset, r.size, e.code().value()};
    }
}

void ScheduleFile::removeLeftovers() const {
    std::string target;
    try {
        target = followLinks(path_);
    } catch (const std::system_error&) {
        return;
    }
    const std::string file = nameOf(target);
    const std::string backup = file + ".bak";
    removeRegularFilesIn(folderOf(target), [&](std::string_view name) {
        return AtomicFile::isTemporaryName(name, file) || AtomicFile::isTemporaryName(name, backup);
    });
    if (stateDir_.empty() || !OwnFolder(stateDir_, false).own()) {
        return;
    }
    // No schedule yet, as at a first start: no journal of it either.
    const std::optional<std::string> resolved = resolvedPathIfAny(target);
    if (!resolved) {
        return;
    }
    const ScheduleJournal journal(stateDir_, *resolved);
    removeRegularFilesIn(stateDir_,
                         [&](std::string_view name) { return journal.isLeftover(name); });
}
