#include "ScheduleFile.h"

#include "EInOutError.h"
#include "FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(int err) {
    throw EInOutError::fromErrno(err);
}

std::string dirOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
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

mode_t defaultMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Writes a file in the same directory under a temporary name and renames it
// over `target` once it is complete and on disk. `fill` writes the content.
template <class Fill>
void replaceFile(const std::string& target, mode_t mode, const struct stat* old, Fill fill) {
    std::string temp = target + ".XXXXXX";
    FileDescriptor fd(mkostemp(temp.data(), O_CLOEXEC));
    if (!fd) {
        fail(errno);
    }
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
    // The rename is made durable on a best-effort basis: the data itself is synced.
    if (FileDescriptor dir(open(dirOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir) {
        fsync(dir.get());
    }
}

void copyInto(int from, int to) {
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = read(from, buf, sizeof buf);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            fail(errno);
        }
        if (n == 0) {
            return;
        }
        writeAll(to, buf, static_cast<std::size_t>(n));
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
    if (stat(path_.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        return;
    }
    FileDescriptor fd(open(path_.c_str(), O_RDWR | O_CLOEXEC));
    if (!fd || fstat(fd.get(), &st) != 0) {
        keepBackup_ = true;
        fail(errno);
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    const std::size_t count = size / TItmSize;
    keepBackup_ = size % TItmSize != 0;

    // The records are read straight into the table, 2048 at a time, and
    // dated while they are in the cache; a failure keeps the records wholly
    // read before it.
    constexpr std::size_t chunk = 2048;
    const std::size_t end = items.size() + count;
    items.reserve(end);
    while (items.size() < end) {
        const std::size_t first = items.size();
        const std::size_t n = std::min(chunk, end - first);
        items.resize(first + n);
        std::size_t got = 0;
        try {
            readAll(fd.get(), reinterpret_cast<char*>(items.data() + first), n * TItmSize, got);
        } catch (const EInOutError&) {
            keepBackup_ = true;
            items.resize(first + got / TItmSize);
            redate(items, first, day);
            throw;
        }
        redate(items, first, day);
    }
    if (fd.close() != 0) {
        keepBackup_ = true;
        fail(errno);
    }
}

void ScheduleFile::save(const TItmArray& items, TDateTime day) {
    const std::string target = followLinks(path_);

    struct stat old {};
    const bool exists = stat(target.c_str(), &old) == 0;
    if (exists) {
        // A file that may not be written is not replaced either. The probe
        // does not wait for a reader when the name is a FIFO.
        FileDescriptor probe(open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        if (!probe) {
            fail(errno);
        }
    } else if (errno != ENOENT) {
        fail(errno);
    }
    const mode_t mode = exists ? (old.st_mode & 07777) : defaultMode();

    if (keepBackup_ && exists) {
        FileDescriptor src(open(target.c_str(), O_RDONLY | O_CLOEXEC));
        if (!src) {
            fail(errno);
        }
        replaceFile(target + ".bak", mode, &old, [&](int fd) { copyInto(src.get(), fd); });
    }

    replaceFile(target, mode, exists ? &old : nullptr, [&](int fd) {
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
    });
    keepBackup_ = false;
}
