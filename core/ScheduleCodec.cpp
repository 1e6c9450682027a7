/*
 * Converts between day-relative records and dated entries, in batches of 256 through a stack
 * buffer. Decoding copies bytes into that buffer and leaves the adjustments to decodeInto;
 * encoding reverses the date shift on copies of the entries.
 */
#include "core/ScheduleCodec.h"

#include <algorithm>
#include <cstring>

void ScheduleCodec::decodeInto(std::span<TItm> records, TItmArray& items) const {
    for (TItm& it : records) {
        it.done = false;
        // A stored length of 200 becomes 50, so the length never claims more than the field holds.
        it.title.length = std::min<std::uint8_t>(it.title.length, decltype(it.title)::capacity);
        it.time += day_;
    }
    items.append(records);
}

void ScheduleCodec::decode(std::string_view bytes, TItmArray& items) const {
    constexpr std::size_t chunk = 256;
    TItm buf[chunk];
    const std::size_t count = recordsIn(bytes.size());
    items.reserveRoomToGrow(items.size() + count);
    for (std::size_t i = 0; i < count; i += chunk) {
        // The last batch may be short: 600 records go as 256, 256 and 88.
        const std::size_t n = std::min(chunk, count - i);
        // Copied rather than cast, because the bytes of a string_view need not be aligned for
        // TItm.
        std::memcpy(buf, bytes.data() + i * TItmSize, n * TItmSize);
        decodeInto({buf, n}, items);
    }
}

void ScheduleCodec::encode(const TItmArray& items, ByteSink& out) const {
    constexpr std::size_t chunk = 256;
    TItm buf[chunk];
    for (std::size_t i = 0; i < items.size(); i += chunk) {
        const std::size_t n = std::min(chunk, items.size() - i);
        for (std::size_t k = 0; k < n; ++k) {
            buf[k] = items[i + k];
            buf[k].done = false;
            buf[k].time -= day_;
        }
        out.write(reinterpret_cast<const char*>(buf), n * TItmSize);
    }
}
