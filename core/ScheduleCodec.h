#pragma once

#include "core/DateTime.h"
#include "core/TItmArray.h"
#include "core/system/ByteSink.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The records of bs.dat and the entries they hold. A record is its entry's
// memory image, 328 bytes, with the time stored relative to a day and `done`
// written as false; a file is its records one after another and nothing else.
// The codec does no file I/O: the bytes come from and go to its caller.
class ScheduleCodec {
public:
    // The codec for records dated relative to `day`.
    explicit ScheduleCodec(TDateTime day) : day_(day) {}

    // The whole records in `bytes` bytes; a trailing partial record is never read.
    static std::size_t recordsIn(std::uint64_t bytes) { return bytes / TItmSize; }

    // Turns records, read as they stand into the memory of `records`, into
    // entries and appends them to `items`: each is pending, a title length
    // above its field's 50 counts as 50, and the stored time is dated to the
    // day. No other byte is checked or changed. The records' memory is worked
    // in; on a failure the entries appended before it stay.
    void decodeInto(std::span<TItm> records, TItmArray& items) const;

    // Appends to `items` the entries of the whole records in `bytes`.
    void decode(std::string_view bytes, TItmArray& items) const;

    // Writes the record of each entry of `items`, in order, to `out`; the
    // entries stay as they are.
    void encode(const TItmArray& items, ByteSink& out) const;

private:
    TDateTime day_;
};
