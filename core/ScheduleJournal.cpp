#include "core/ScheduleJournal.h"

#include "core/TItm.h"

#include "core/system/AtomicFile.h"
#include "core/system/DescriptorSink.h"
#include "core/system/FailureNotice.h"
#include "core/system/FileAccess.h"
#include "core/system/FileCopy.h"
#include "core/system/FilePaths.h"
#include "core/system/FileRead.h"
#include "core/system/Fnv1a.h"
#include "core/system/OwnFolder.h"
#include "core/system/SystemError.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// The header, all little-endian: the magic, the length of the target's path,
// the target's device, inode and length before the rewrite, the content's
// length, then the path itself and a hash of each piece of the old content.
// The first form had only the path's length, the inode and the content's
// length.
constexpr std::string_view magic = "VMJOURN2";
constexpr std::string_view firstMagic = "VMJOURN1";
constexpr std::size_t fixedHeader = magic.size() + 4 + 8 + 8 + 8 + 8;
constexpr std::size_t firstFixedHeader = firstMagic.size() + 4 + 8 + 8;

// The rewrite writes whole, aligned blocks (BlockSink) from the start of the
// file, so a rewrite cut short leaves each page of the file the old one or
// the new one, and the new content, where it is the shorter, ends inside a
// page of the old one until the file is cut to its length.
constexpr off_t pageSize = 4096;
// Far beyond any schedule, and small enough for the sums below.
constexpr std::uint64_t largest = std::uint64_t{1} << 50;
constexpr std::uint64_t longestPath = 4096;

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

// Where the pieces of an old content of `oldSize` bytes end, whose hashes the
// header holds: each of its 4 KiB pages, the one in which a shorter new
// content of `size` bytes ends cut there.
std::uint64_t pieceCount(std::uint64_t oldSize, std::uint64_t size) {
    return (oldSize + pageSize - 1) / pageSize +
           (size > 0 && size < oldSize && size % pageSize != 0 ? 1 : 0);
}

std::vector<off_t> pieceEnds(off_t oldSize, off_t size) {
    std::vector<off_t> ends;
    for (off_t start = 0; start < oldSize; start += pageSize) {
        const off_t end = std::min(start + pageSize, oldSize);
        if (size > start && size < end) {
            ends.push_back(size);
        }
        ends.push_back(end);
    }
    return ends;
}

std::uint64_t pieceHash(const std::vector<char>& buf, off_t length) {
    return Fnv1a::of({buf.data(), static_cast<std::size_t>(length)});
}

ScheduleJournal::Reading unfit(ScheduleJournal::Reading r, const char* why) {
    r.match = ScheduleJournal::Match::Unfit;
    r.why = why;
    return r;
}

} // namespace

ScheduleJournal::ScheduleJournal(std::string stateDir, const std::string& target)
    : stateDir_(std::move(stateDir)), target_(target) {
    const std::string stem = stateDir_ + nameOf(target) + "." + Fnv1a::hexOf(target);
    path_ = stem + ".journal";
    keptCopy_ = stem + ".bak";
}

void ScheduleJournal::write(int file, std::uint64_t size,
                            const std::function<void(ByteSink&)>& content) const {
    const OwnFolder folder(stateDir_, true);
    if (!folder.own()) {
        throwSystemError(EACCES, folder.refusal().c_str());
    }
    const struct stat st = statusOf(file);
    std::string header(magic);
    putLittleEndian(header, target_.size(), 4);
    putLittleEndian(header, static_cast<std::uint64_t>(st.st_dev), 8);
    putLittleEndian(header, static_cast<std::uint64_t>(st.st_ino), 8);
    putLittleEndian(header, static_cast<std::uint64_t>(st.st_size), 8);
    putLittleEndian(header, size, 8);
    header += target_;
    std::vector<char> page(pageSize);
    off_t start = 0;
    for (const off_t end : pieceEnds(st.st_size, static_cast<off_t>(size))) {
        readWholeAt(file, page.data(), static_cast<std::size_t>(end - start), start);
        putLittleEndian(header, pieceHash(page, end - start), 8);
        start = end;
    }
    AtomicFile journal(path_);
    journal.requireOpen();
    DescriptorSink out(journal.fd());
    out.write(header.data(), header.size());
    content(out);
    journal.commit(0600, nullptr);
}

FileDescriptor ScheduleJournal::open(std::string& refusal) const {
    refusal.clear();
    const OwnFolder folder(stateDir_, false);
    if (!folder.own()) {
        refusal = folder.refusal();
        return FileDescriptor(-1);
    }
    return folder.openOwnFile(nameOf(path_), refusal);
}

ScheduleJournal::Reading ScheduleJournal::read(int fd, int file) const {
    Reading r;
    const struct stat own = statusOf(fd);
    r.written = own.st_mtim;
    std::array<unsigned char, fixedHeader> fixed{};
    const auto journalSize = static_cast<std::uint64_t>(own.st_size);
    if (!readAt(fd, reinterpret_cast<char*>(fixed.data()), firstFixedHeader, 0)) {
        return unfit(std::move(r), "too short for a journal");
    }
    const std::string_view seen(reinterpret_cast<const char*>(fixed.data()), magic.size());
    r.version = seen == magic ? 2 : seen == firstMagic ? 1 : 0;
    if (r.version == 0) {
        return unfit(std::move(r), "not a journal");
    }
    const std::size_t header = r.version == 2 ? fixedHeader : firstFixedHeader;
    if (r.version == 2 && !readAt(fd, reinterpret_cast<char*>(fixed.data()), header, 0)) {
        return unfit(std::move(r), "too short for a journal");
    }
    const unsigned char* field = fixed.data() + magic.size();
    const std::uint64_t pathLength = getLittleEndian(field, 4);
    const std::uint64_t device = r.version == 2 ? getLittleEndian(field + 4, 8) : 0;
    const std::uint64_t inode = getLittleEndian(field + (r.version == 2 ? 12 : 4), 8);
    const std::uint64_t oldSize = r.version == 2 ? getLittleEndian(field + 20, 8) : 0;
    const std::uint64_t size = getLittleEndian(field + (r.version == 2 ? 28 : 12), 8);
    if (pathLength > longestPath || oldSize > largest || size > largest) {
        return unfit(std::move(r), "its lengths are out of bounds");
    }
    std::string named(pathLength, '\0');
    if (!readAt(fd, named.data(), named.size(), static_cast<off_t>(header)) || named != target_) {
        return unfit(std::move(r), "it is the journal of another file");
    }
    const std::uint64_t pieces = r.version == 2 ? pieceCount(oldSize, size) : 0;
    const std::uint64_t offset = header + pathLength + 8 * pieces;
    if (offset + size != journalSize) {
        return unfit(std::move(r), "its length is not the one its header gives");
    }
    r.offset = static_cast<off_t>(offset);
    r.size = static_cast<off_t>(size);
    r.oldSize = static_cast<off_t>(oldSize);
    // Every journal holds whole records, written out: a content with holes
    // is not one the program wrote, whatever length it claims.
    if (size % TItmSize != 0) {
        return unfit(std::move(r), "its content is not whole records");
    }
    if (hasHoles(fd, r.offset, r.size)) {
        return unfit(std::move(r), "its content has holes");
    }
    std::vector<unsigned char> hashes(8 * pieces);
    readWholeAt(fd, reinterpret_cast<char*>(hashes.data()), hashes.size(),
                static_cast<off_t>(header + pathLength));
    for (std::uint64_t i = 0; i < pieces; ++i) {
        r.pageHashes.push_back(getLittleEndian(hashes.data() + 8 * i, 8));
    }

    const struct stat st = statusOf(file);
    if (st.st_size == r.size && sameRanges(file, 0, fd, r.offset, r.size)) {
        r.match = Match::Done;
    } else if (static_cast<std::uint64_t>(st.st_ino) != inode ||
               (r.version == 2 && static_cast<std::uint64_t>(st.st_dev) != device)) {
        return unfit(std::move(r), "the file was replaced since");
    } else if (r.version == 2 && !fits(fd, r, file)) {
        return unfit(std::move(r), "the file was written by another program since");
    } else {
        r.match = Match::Applies;
    }
    return r;
}

bool ScheduleJournal::fits(int fd, const Reading& r, int file) {
    const off_t size = statusOf(file).st_size;
    // The rewrite writes the new content over the old from its start, and
    // cuts the file to the new length only once all of it is written.
    if (r.size < r.oldSize ? size != r.oldSize : size < r.oldSize || size > r.size) {
        return false;
    }
    if (size > r.oldSize &&
        !sameRanges(file, r.oldSize, fd, r.offset + r.oldSize, size - r.oldSize)) {
        return false;
    }
    std::vector<char> mine(pageSize);
    std::vector<char> theirs(pageSize);
    const std::vector<off_t> ends = pieceEnds(r.oldSize, r.size);
    off_t start = 0;
    for (std::size_t i = 0; i < ends.size(); start = ends[i++]) {
        const off_t length = ends[i] - start;
        const auto n = static_cast<std::size_t>(length);
        readWholeAt(file, mine.data(), n, start);
        if (ends[i] <= r.size) {
            readWholeAt(fd, theirs.data(), n, r.offset + start);
            if (std::memcmp(mine.data(), theirs.data(), n) == 0) {
                continue;
            }
        }
        if (pieceHash(mine, length) != r.pageHashes[i]) {
            return false;
        }
    }
    return true;
}

FileDescriptor ScheduleJournal::keptCopyOf(int fd, const Reading& r) const {
    const OwnFolder folder(stateDir_, false);
    std::string refusal;
    FileDescriptor kept =
        folder.own() ? folder.openOwnFile(nameOf(keptCopy_), refusal) : FileDescriptor(-1);
    if (kept) {
        const struct stat st = statusOf(kept.get());
        if (r.version != 2 || st.st_mtim.tv_sec != r.written.tv_sec ||
            st.st_mtim.tv_nsec != r.written.tv_nsec || !fits(fd, r, kept.get())) {
            kept.close();
        }
    }
    return kept;
}

void ScheduleJournal::remove() const {
    if (const int err = removeFile(path_); err != 0) {
        noticeFailure("cannot remove the journal " + path_, err);
    }
}

bool ScheduleJournal::isLeftover(std::string_view name) const {
    return AtomicFile::isTemporaryName(name, nameOf(path_)) ||
           AtomicFile::isTemporaryName(name, nameOf(keptCopy_));
}
