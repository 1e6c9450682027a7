/*
 * Copies and compares ranges of open files in bounded pieces. copySparse looks for stretches of
 * data and has copyRange write them through a DescriptorSink; holdsRange checks the length and
 * leaves the bytes to sameRanges.
 */
#include "core/system/FileCopy.h"

#include "core/system/DescriptorSink.h"
#include "core/system/FileRead.h"
#include "core/system/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr off_t copyChunk = 1 << 16;

} // namespace

void copyRange(int from, off_t pos, off_t size, ByteSink& out) {
    std::vector<char> buf(static_cast<std::size_t>(std::min(copyChunk, size)));
    for (const off_t end = pos + size; pos < end;) {
        // A size of 150000 goes in pieces of 65536, 65536 and 18928 bytes.
        const auto n = static_cast<std::size_t>(std::min(copyChunk, end - pos));
        readWholeAt(from, buf.data(), n, pos);
        out.write(buf.data(), n);
        pos += static_cast<off_t>(n);
    }
}

void copySparse(int from, int to, off_t size) {
    DescriptorSink out(to);
    for (off_t pos = 0; pos < size;) {
        const off_t data = lseek(from, pos, SEEK_DATA);
        // No data follows pos: the rest is a hole, which ftruncate below accounts for.
        if (data < 0 && errno == ENXIO) {
            break;
        }
        const off_t hole = data < 0 ? -1 : lseek(from, data, SEEK_HOLE);
        // The sink writes at the descriptor's position, so it is moved to the data's own offset;
        // the range skipped in the empty file stays a hole.
        if (hole < 0 || lseek(to, data, SEEK_SET) < 0) {
            throwSystemError(errno, "lseek");
        }
        const off_t end = std::min(hole, size);
        copyRange(from, data, end - data, out);
        pos = std::max(end, data);
    }
    // A hole at the end was never written, so the length has to be set here.
    if (ftruncate(to, size) != 0) {
        throwSystemError(errno, "ftruncate");
    }
}

bool sameRanges(int a, off_t posA, int b, off_t posB, off_t size) {
    std::vector<char> mine(static_cast<std::size_t>(std::min(copyChunk, size)));
    std::vector<char> theirs(mine.size());
    for (off_t done = 0; done < size;) {
        const auto n = static_cast<std::size_t>(std::min(copyChunk, size - done));
        readWholeAt(a, mine.data(), n, posA + done);
        readWholeAt(b, theirs.data(), n, posB + done);
        if (std::memcmp(mine.data(), theirs.data(), n) != 0) {
            return false;
        }
        done += static_cast<off_t>(n);
    }
    return true;
}

bool holdsRange(int file, int other, off_t pos, off_t size) {
    struct stat st {};
    if (fstat(file, &st) != 0) {
        throwSystemError(errno, "fstat");
    }
    // Comparing lengths first rules out a longer file that merely begins with the same bytes.
    return st.st_size == size && sameRanges(file, 0, other, pos, size);
}
