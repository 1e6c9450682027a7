#include "core/ScheduleJournal.h"

#include "core/system/AtomicFile.h"
#include "core/system/DescriptorSink.h"
#include "core/system/FailureNotice.h"
#include "core/system/FilePaths.h"
#include "core/system/FileRead.h"
#include "core/system/Fnv1a.h"
#include "core/system/SystemError.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// The header: the magic, the length of the target's path, the target's
// inode, the content's length, all little-endian, then the path itself.
constexpr std::string_view magic = "VMJOURN1";
constexpr std::size_t fixedHeader = magic.size() + 4 + 8 + 8;

void putLittleEndian(std::string& out, std::uint64_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

std::uint64_t getLittleEndian(const unsigned char* in, std::size_t bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = bytes; i-- > 0;) {
        value = (value << 8) | in[i];
    }
    return value;
}

} // namespace

ScheduleJournal::ScheduleJournal(const std::string& stateDir, const std::string& target)
    : target_(target) {
    const std::string stem = stateDir + nameOf(target) + "." + Fnv1a::hexOf(target);
    path_ = stem + ".journal";
    keptCopy_ = stem + ".bak";
}

void ScheduleJournal::write(const struct stat& st, std::uint64_t size,
                            const std::function<void(ByteSink&)>& content) const {
    makeFolders(folderOf(path_), 0700);
    AtomicFile journal(path_);
    if (journal.error() != 0) {
        throwSystemError(journal.error(), "mkostemp");
    }
    std::string header(magic);
    putLittleEndian(header, target_.size(), 4);
    putLittleEndian(header, static_cast<std::uint64_t>(st.st_ino), 8);
    putLittleEndian(header, size, 8);
    header += target_;
    DescriptorSink out(journal.fd());
    out.write(header.data(), header.size());
    content(out);
    journal.commit(0600, nullptr);
}

ScheduleJournal::Reading ScheduleJournal::read(int fd, const struct stat& st) const {
    Reading r;
    struct stat own {};
    std::array<unsigned char, fixedHeader> fixed{};
    if (fstat(fd, &own) != 0) {
        throwSystemError(errno, "fstat");
    }
    if (!S_ISREG(own.st_mode) ||
        !readAt(fd, reinterpret_cast<char*>(fixed.data()), fixed.size(), 0) ||
        std::memcmp(fixed.data(), magic.data(), magic.size()) != 0) {
        return r;
    }
    const std::uint64_t pathLength = getLittleEndian(fixed.data() + magic.size(), 4);
    const std::uint64_t inode = getLittleEndian(fixed.data() + magic.size() + 4, 8);
    const std::uint64_t size = getLittleEndian(fixed.data() + magic.size() + 12, 8);
    if (pathLength != target_.size()) {
        return r;
    }
    std::string named(pathLength, '\0');
    if (!readAt(fd, named.data(), named.size(), fixed.size()) || named != target_) {
        return r;
    }
    r.offset = static_cast<off_t>(fixed.size() + pathLength);
    r.size = static_cast<off_t>(size);
    const bool whole = size <= static_cast<std::uint64_t>(own.st_size) &&
                       own.st_size - static_cast<off_t>(size) == r.offset;
    r.match =
        whole && inode == static_cast<std::uint64_t>(st.st_ino) ? Match::Applies : Match::Stale;
    return r;
}

void ScheduleJournal::remove() const {
    if (unlink(path_.c_str()) != 0 && errno != ENOENT) {
        noticeFailure("cannot remove the journal " + path_, errno);
    }
}

bool ScheduleJournal::isLeftover(std::string_view name) const {
    return AtomicFile::isTemporaryName(name, nameOf(path_)) ||
           AtomicFile::isTemporaryName(name, nameOf(keptCopy_));
}
