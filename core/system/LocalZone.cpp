#include "core/system/LocalZone.h"

#include "core/system/FileDescriptor.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where the C library finds the system's zone when TZ is not set.
constexpr const char* systemZone = "/etc/localtime";
// The largest zone file read; the zones of the time zone database take a
// few kilobytes.
constexpr std::size_t largestZoneFile = 1 << 20;

// What tells one file, or one writing of it, from another.
struct FileIdentity {
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    timespec changed;

    bool operator==(const FileIdentity& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

// The zone file as it was when the zone was last read from it.
std::optional<FileIdentity> lastRead;
std::atomic<std::uint64_t> reloads{0};

std::uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return v;
}

// The end of the header at `at` and of the data its counts call for, with
// times of `timeSize` bytes; zero where the file ends before it or the
// header is none.
std::size_t endOfBlock(std::string_view bytes, std::size_t at, std::uint64_t timeSize,
                       bool countsChecked) {
    constexpr std::size_t headerSize = 44;
    if (bytes.size() < at + headerSize || bytes.substr(at, 4) != "TZif") {
        return 0;
    }
    const std::uint64_t isUt = bigEndian32(bytes, at + 20);
    const std::uint64_t isStd = bigEndian32(bytes, at + 24);
    const std::uint64_t leaps = bigEndian32(bytes, at + 28);
    const std::uint64_t times = bigEndian32(bytes, at + 32);
    const std::uint64_t types = bigEndian32(bytes, at + 36);
    const std::uint64_t chars = bigEndian32(bytes, at + 40);
    if (countsChecked && (types == 0 || chars == 0 || (isUt != 0 && isUt != types) ||
                          (isStd != 0 && isStd != types))) {
        return 0;
    }
    const std::uint64_t end = at + headerSize + times * (timeSize + 1) + types * 6 + chars +
                              leaps * (timeSize + 4) + isStd + isUt;
    return end <= bytes.size() ? static_cast<std::size_t>(end) : 0;
}

// The file's bytes, or nothing where it cannot be read whole.
std::optional<std::string> readAll(int fd, std::size_t size) {
    std::string bytes(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, bytes.data() + got, size - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return std::nullopt;
        }
        got += static_cast<std::size_t>(n);
    }
    return bytes;
}

} // namespace

bool isZoneFile(std::string_view bytes) {
    if (bytes.size() < 5) {
        return false;
    }
    const char version = bytes[4];
    if (version != '\0' && version < '2') {
        return false;
    }
    // A version 1 file holds its one block; a later one keeps the first
    // block for old readers, who may find it all but empty.
    const std::size_t first = endOfBlock(bytes, 0, 4, version == '\0');
    if (first == 0 || version == '\0') {
        return first != 0;
    }
    const std::size_t second = endOfBlock(bytes, first, 8, true);
    return second != 0 && second + 2 <= bytes.size() && bytes[second] == '\n' &&
           bytes.back() == '\n' && bytes.find('\n', second + 1) == bytes.size() - 1;
}

bool reloadLocalZone() {
    if (std::getenv("TZ") != nullptr) {
        // The zone is the environment's, whatever the system's may be.
        return false;
    }
    const FileDescriptor file(open(systemZone, O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (!file || fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    const FileIdentity seen{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    if (lastRead == seen || static_cast<std::size_t>(st.st_size) > largestZoneFile) {
        return false;
    }
    const std::optional<std::string> bytes =
        readAll(file.get(), static_cast<std::size_t>(st.st_size));
    if (!bytes || !isZoneFile(*bytes)) {
        return false;
    }
    tzset();
    lastRead = seen;
    ++reloads;
    return true;
}

std::uint64_t localZoneReloads() {
    return reloads;
}
