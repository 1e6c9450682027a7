// Feeds arbitrary bytes to the schedule's record codec as the content of
// bs.dat and checks what it makes of them: whole records only, titles within
// their 50 bytes, every byte of a record taken as it stands except done and
// the re-dated time, and every loaded entry can be shown.

#include "core/AnsiText.h"
#include "core/DateTime.h"
#include "core/ScheduleCodec.h"
#include "core/TItm.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The codec dates every record to 2024-05-10.
constexpr TDateTime Today = 45422;

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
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
    const std::string title = ansi::toUtf8(it.title.text());
    require(ansi::toUtf8(ansi::fromUtf8(title)) == title,
            "title shows the same after a round trip");
    const std::string ring = ansi::toUtf8(it.ring.text());
    require(ring.empty() == (it.ring.length == 0), "ring shows something");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TItmArray items;
    ScheduleCodec(Today).decode({reinterpret_cast<const char*>(data), size}, items);
    require(items.size() == size / TItmSize, "one entry per whole record");
    for (std::size_t i = 0; i < items.size(); ++i) {
        checkEntry(items[i], data + i * TItmSize);
    }
    return 0;
}
