#pragma once

#include "tests/support/FileBytes.h"
#include "tests/support/RecordBytes.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// One record of bs.dat, read at the file format's byte offsets.
struct StoredRecord {
    std::string title; // the counted bytes
    double stored;     // days relative to the day of saving
    std::uint8_t done;
    std::string ring; // the counted bytes
};

// Every whole record of the file at `path`.
inline std::vector<StoredRecord> storedRecords(const std::string& path) {
    const std::string bytes = readBytes(path);
    std::vector<StoredRecord> records;
    for (std::size_t at = 0; at + RecordBytes::Size <= bytes.size(); at += RecordBytes::Size) {
        const char* r = bytes.data() + at;
        StoredRecord rec{};
        rec.title.assign(r + RecordBytes::TitleAt + 1,
                         static_cast<std::uint8_t>(r[RecordBytes::TitleAt]));
        std::memcpy(&rec.stored, r + RecordBytes::TimeAt, sizeof rec.stored);
        rec.done = static_cast<std::uint8_t>(r[RecordBytes::DoneAt]);
        rec.ring.assign(r + RecordBytes::RingAt + 1,
                        static_cast<std::uint8_t>(r[RecordBytes::RingAt]));
        records.push_back(rec);
    }
    return records;
}

// The titles of every record, in file order.
inline std::vector<std::string> storedTitles(const std::string& path) {
    std::vector<std::string> titles;
    for (const StoredRecord& rec : storedRecords(path)) {
        titles.push_back(rec.title);
    }
    return titles;
}
