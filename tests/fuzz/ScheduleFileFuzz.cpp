// Feeds arbitrary bytes to the schedule loader as bs.dat and checks what it
// makes of them: whole records only, titles within their 50 bytes, every
// byte of a record taken as it stands except done and the re-dated time,
// and every loaded entry can be shown.

#include "core/AnsiText.h"
#include "core/DateTime.h"
#include "core/ScheduleFile.h"
#include "core/TItm.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The loader dates every record to 2024-05-10.
constexpr TDateTime Today = 45422;

std::string dir;
std::string file;

void removeDir() {
    unlink(file.c_str());
    rmdir(dir.c_str());
}

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// Overwrites the file in place and then sets its size: cutting a file to zero
// before rewriting it makes some file systems flush it to disk each time.
void writeInput(const std::uint8_t* data, std::size_t size) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    require(fd >= 0, "open the input file");
    const auto length = static_cast<off_t>(size);
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        require(n > 0, "write the input file");
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    require(ftruncate(fd, length) == 0, "set the size of the input file");
    require(close(fd) == 0, "close the input file");
}

void checkEntry(const TItm& it, const std::uint8_t* record) {
    const auto* image = reinterpret_cast<const std::uint8_t*>(&it);
    require(it.title.length == std::min<std::uint8_t>(record[0], 50), "title length");
    require(it.title.view().size() <= 50, "title within 50 bytes");
    require(std::memcmp(image + 1, record + 1, 55) == 0, "bytes before the time kept");
    require(std::memcmp(image + 65, record + 65, TItmSize - 65) == 0, "bytes after done kept");
    require(image[64] == 0, "done is false");

    double stored = 0;
    std::memcpy(&stored, record + 56, sizeof stored);
    const double expected = Today + stored;
    require(std::isnan(expected) ? std::isnan(it.time) : it.time == expected, "re-dated time");

    require(formatDateTime(it.time).size() == 19, "yyyy-mm-dd hh:mm:ss");
    require(formatTime(it.time).size() == 8, "hh:mm:ss");
    const std::string title = ansi::toUtf8(it.title.view());
    require(ansi::toUtf8(ansi::fromUtf8(title)) == title,
            "title shows the same after a round trip");
    const std::string ring = ansi::toUtf8(it.ring.view());
    require(ring.empty() == (it.ring.length == 0), "ring shows something");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmora-fuzz.XXXXXX";
    require(mkdtemp(name.data()) != nullptr, "create the work directory");
    dir = name;
    file = dir + "/bs.dat";
    std::atexit(removeDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    writeInput(data, size);
    ScheduleFile schedule(file);
    TItmArray items;
    schedule.load(items, Today);
    require(items.size() == size / TItmSize, "one entry per whole record");
    for (std::size_t i = 0; i < items.size(); ++i) {
        checkEntry(items[i], data + i * TItmSize);
    }
    return 0;
}
