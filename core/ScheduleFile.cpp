#include "core/ScheduleFile.h"

#include "core/EInOutError.h"
#include "core/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <random>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The letters mkostemp draws the six last characters of a temporary name from.
constexpr std::string_view tempLetters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t tempLength = 6;

// A save writes the new file as bs.dat.saving.XXXXXX and keeps a backup
// under bs.dat.bak.saving.XXXXXX until it is renamed to bs.dat.bak. The stem
// keeps a name of the user's own, such as bs.dat.backup, from looking like one.
constexpr std::string_view savingStem = ".saving.";
constexpr std::string_view tempStems[] = {savingStem, ".bak.saving."};

[[noreturn]] void fail(int err) {
    throw EInOutError::fromErrno(err);
}

std::string dirOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path names once symbolic links are followed, so that saving
// through a link writes its target and the link stays.
std::string followLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return path;
        }
        std::string target(static_cast<std::size_t>(st.st_size) + 1, '\0');
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n < 0) {
            fail(errno);
        }
        target.resize(static_cast<std::size_t>(n));
        path = target.starts_with('/') ? target : dirOf(path) + target;
    }
    fail(ELOOP);
}

bool isTempName(std::string_view name, std::string_view file) {
    for (const std::string_view stem : tempStems) {
        if (name.size() == file.size() + stem.size() + tempLength && name.starts_with(file) &&
            name.substr(file.size(), stem.size()) == stem &&
            name.substr(file.size() + stem.size()).find_first_not_of(tempLetters) ==
                std::string_view::npos) {
            return true;
        }
    }
    return false;
}

std::string randomTempLetters() {
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, tempLetters.size() - 1);
    std::string letters(tempLength, '\0');
    for (char& c : letters) {
        c = tempLetters[pick(random)];
    }
    return letters;
}

// Makes `dir` and every missing folder above it, each with mode 0700. A
// folder that exists is left as it is.
void makeFolders(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') {
        dir.pop_back();
    }
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) {
            fail(ENOTDIR);
        }
        return;
    }
    if (errno != ENOENT) {
        fail(errno);
    }
    if (const auto slash = dir.rfind('/'); slash != std::string::npos) {
        makeFolders(dir.substr(0, slash + 1));
    }
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        fail(errno);
    }
}

void readAll(int fd, char* data, std::size_t size, std::size_t& got) {
    got = 0;
    while (got < size) {
        const ssize_t n = read(fd, data + got, size - got);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(errno);
        }
        if (n == 0) {
            throw EInOutError(EInOutError::ReadBeyondEnd);
        }
        got += static_cast<std::size_t>(n);
    }
}

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(errno);
        }
        if (n == 0) {
            throw EInOutError(EInOutError::DiskFull);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Writes the records of `items` from the file position on, each time less `day`.
void writeRecords(int fd, const TItmArray& items, TDateTime day) {
    constexpr std::size_t chunk = 256;
    TItm buf[chunk];
    for (std::size_t i = 0; i < items.size(); i += chunk) {
        const std::size_t n = std::min(chunk, items.size() - i);
        std::memcpy(buf, items.data() + i, n * TItmSize);
        for (std::size_t k = 0; k < n; ++k) {
            buf[k].done = false;
            buf[k].time -= day;
        }
        writeAll(fd, reinterpret_cast<const char*>(buf), n * TItmSize);
    }
}

// Copies the `size` bytes of `from` into the empty `to`, leaving its holes
// as holes, so that a sparse file costs no more disk than it has data.
void copySparse(int from, int to, off_t size) {
    char buf[1 << 16];
    for (off_t pos = 0; pos < size;) {
        const off_t data = lseek(from, pos, SEEK_DATA);
        if (data < 0 && errno == ENXIO) {
            break;
        }
        const off_t hole = data < 0 ? -1 : lseek(from, data, SEEK_HOLE);
        if (hole < 0 || lseek(to, data, SEEK_SET) < 0) {
            fail(errno);
        }
        for (pos = data; pos < std::min(hole, size);) {
            const auto want = static_cast<std::size_t>(
                std::min<off_t>(static_cast<off_t>(sizeof buf), std::min(hole, size) - pos));
            const ssize_t n = pread(from, buf, want, pos);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                fail(errno);
            }
            if (n == 0) {
                throw EInOutError(EInOutError::ReadBeyondEnd);
            }
            writeAll(to, buf, static_cast<std::size_t>(n));
            pos += n;
        }
    }
    if (ftruncate(to, size) != 0) {
        fail(errno);
    }
}

mode_t defaultMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Creates an empty temporary file beside `file`, named as the save names its
// own, and opens it; its name goes to `temp`. An invalid descriptor, with
// errno set, when the folder takes no new file.
FileDescriptor createTempBeside(const std::string& file, std::string& temp) {
    temp = file + std::string(savingStem) + "XXXXXX";
    return FileDescriptor(mkostemp(temp.data(), O_CLOEXEC));
}

// Makes a rename in `dir` durable, on a best-effort basis: the data itself
// is synced before.
void syncDir(const std::string& dir) {
    if (FileDescriptor fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); fd) {
        fsync(fd.get());
    }
}

// Finishes the temporary file `temp`, open as `fd`: fills it, gives it `mode`
// and the owner of `old`, syncs it and renames it over `target`. On a
// failure the temporary file is removed.
template <class Fill>
void commitTemp(FileDescriptor& fd, const std::string& temp, const std::string& target, mode_t mode,
                const struct stat* old, Fill fill) {
    try {
        fill(fd.get());
        if (fchmod(fd.get(), mode) != 0) {
            fail(errno);
        }
        if (old && (old->st_uid != geteuid() || old->st_gid != getegid())) {
            // Only root may hand a file back to its owner; elsewhere the owner is ours already.
            [[maybe_unused]] const int ignored = fchown(fd.get(), old->st_uid, old->st_gid);
        }
        if (fsync(fd.get()) != 0) {
            fail(errno);
        }
        if (fd.close() != 0) {
            fail(errno);
        }
        if (rename(temp.c_str(), target.c_str()) != 0) {
            fail(errno);
        }
    } catch (...) {
        unlink(temp.c_str());
        throw;
    }
    syncDir(dirOf(target));
}

// Whether the file a save replaces exists; its status goes to `st`. Anything
// but a regular file that may be written stops the save before it changes
// anything. For a missing file the folders on the way are made.
bool prepareTarget(const std::string& target, struct stat& st) {
    if (stat(target.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            fail(errno);
        }
        makeFolders(dirOf(target));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        throw EInOutError(EInOutError::AccessDenied);
    }
    // Non-blocking in case a FIFO took the file's place since.
    FileDescriptor probe(open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (!probe) {
        fail(errno);
    }
    return true;
}

// Links `file` under `prefix` and six random letters, the name going to
// `name`. False where the file system allows no further link to it.
bool linkUnderTempName(const std::string& file, const std::string& prefix, std::string& name) {
    for (int tries = 0; tries < 100; ++tries) {
        name = prefix + randomTempLetters();
        if (link(file.c_str(), name.c_str()) == 0) {
            return true;
        }
        switch (errno) {
        case EEXIST:
            continue;
        case EPERM:
        case EMLINK:
        case EXDEV:
        case EOPNOTSUPP:
            return false;
        default:
            fail(errno);
        }
    }
    fail(EEXIST);
}

// Keeps `target` as it stands as target.bak: a hard link to it under a
// temporary name, renamed over the backup, so that an earlier backup is
// replaced in one step and even a huge file costs neither time nor disk.
// Where the file system allows no link, a copy takes its place.
void keepOldFile(const std::string& target, const struct stat& old) {
    const std::string backup = target + ".bak";
    struct stat st {};
    if (lstat(backup.c_str(), &st) == 0 && st.st_dev == old.st_dev && st.st_ino == old.st_ino) {
        // Kept already, by a save that failed after it.
        return;
    }
    std::string temp;
    if (linkUnderTempName(target, backup + std::string(savingStem), temp)) {
        if (rename(temp.c_str(), backup.c_str()) != 0) {
            const int err = errno;
            unlink(temp.c_str());
            fail(err);
        }
        syncDir(dirOf(backup));
        return;
    }
    FileDescriptor src(open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!src || fstat(src.get(), &st) != 0) {
        fail(errno);
    }
    FileDescriptor fd = createTempBeside(backup, temp);
    if (!fd) {
        fail(errno);
    }
    commitTemp(fd, temp, backup, old.st_mode & 07777, &old,
               [&](int to) { copySparse(src.get(), to, st.st_size); });
}

// Rewrites the regular file `target` in place with the `size` bytes that
// `fill` writes, for a folder that takes no new file. Disk space and the
// file size limit are checked first, so that a full disk or the limit stops
// the rewrite before a byte of the file changes.
template <class Fill> void rewriteInPlace(const std::string& target, off_t size, Fill fill) {
    FileDescriptor fd(open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd || fstat(fd.get(), &st) != 0) {
        fail(errno);
    }
    if (!S_ISREG(st.st_mode)) {
        throw EInOutError(EInOutError::AccessDenied);
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(size) > limit.rlim_cur) {
        fail(EFBIG);
    }
    if (size > 0 && fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP) {
        fail(errno);
    }
    fill(fd.get());
    if (ftruncate(fd.get(), size) != 0 || fsync(fd.get()) != 0) {
        fail(errno);
    }
    if (fd.close() != 0) {
        fail(errno);
    }
}

// Makes the entries from `first` on pending and dates them to `day`.
void redate(TItmArray& items, std::size_t first, TDateTime day) {
    for (std::size_t i = first; i < items.size(); ++i) {
        TItm& it = items[i];
        it.done = false;
        it.title.length = std::min<std::uint8_t>(it.title.length, decltype(it.title)::capacity);
        it.time += day;
    }
}

} // namespace

void ScheduleFile::load(TItmArray& items, TDateTime day) {
    struct stat st {};
    if (stat(path_.c_str(), &st) != 0) {
        // Only a file that is surely missing leaves nothing to keep.
        keepBackup_ = errno != ENOENT;
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        // A directory counts as no file; a device, FIFO or socket is not
        // opened at all, since opening one can wait or act on a device. A
        // save refuses to replace any of them.
        keepBackup_ = false;
        return;
    }
    // Whatever stops the load before the end of the file, the next save keeps it.
    keepBackup_ = true;
    FileDescriptor fd(open(path_.c_str(), O_RDWR | O_CLOEXEC));
    if (!fd || fstat(fd.get(), &st) != 0) {
        fail(errno);
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    const std::size_t end = items.size() + size / TItmSize;

    // The records are read straight into the table, 2048 at a time, and
    // dated while they are in the cache; a failure keeps the records wholly
    // read before it.
    constexpr std::size_t chunk = 2048;
    std::size_t first = items.size();
    std::size_t got = 0;
    try {
        items.reserve(end);
        while (first < end) {
            const std::size_t n = std::min(chunk, end - first);
            items.resize(first + n);
            readAll(fd.get(), reinterpret_cast<char*>(items.data() + first), n * TItmSize, got);
            redate(items, first, day);
            first += n;
            got = 0;
        }
    } catch (...) {
        items.resize(first + got / TItmSize);
        redate(items, first, day);
        throw;
    }
    if (fd.close() != 0) {
        fail(errno);
    }
    keepBackup_ = size % TItmSize != 0;
}

void ScheduleFile::save(const TItmArray& items, TDateTime day) {
    const std::string target = followLinks(path_);
    struct stat old {};
    const bool exists = prepareTarget(target, old);
    if (keepBackup_ && exists) {
        keepOldFile(target, old);
    }

    const auto fill = [&](int fd) { writeRecords(fd, items, day); };
    std::string temp;
    FileDescriptor fd = createTempBeside(target, temp);
    if (!fd) {
        const int err = errno;
        // A backup kept by a link shares the file's content, so only a save
        // that keeps none may rewrite the file itself.
        if ((err == EACCES || err == EROFS) && exists && !keepBackup_) {
            rewriteInPlace(target, static_cast<off_t>(items.size() * TItmSize), fill);
            return;
        }
        fail(err);
    }
    commitTemp(fd, temp, target, exists ? old.st_mode & 07777 : defaultMode(),
               exists ? &old : nullptr, fill);
    keepBackup_ = false;
}

void ScheduleFile::removeLeftovers() const {
    std::string target;
    try {
        target = followLinks(path_);
    } catch (const EInOutError&) {
        return;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(dirOf(target).c_str()), closedir);
    if (!dir) {
        return;
    }
    const std::string file = nameOf(target);
    while (const dirent* entry = readdir(dir.get())) {
        struct stat st {};
        if (isTempName(entry->d_name, file) &&
            fstatat(dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode)) {
            unlinkat(dirfd(dir.get()), entry->d_name, 0);
        }
    }
}
