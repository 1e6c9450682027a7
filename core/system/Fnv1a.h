#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// FNV-1a with 64 bits: a short digest of bytes, the same in every version of
// the program, so that names and records made from it stay valid. It tells
// bytes apart by accident only, not against anyone who sets out to match it.
class Fnv1a {
public:
    void add(std::string_view bytes) {
        for (const char c : bytes) {
            value_ = (value_ ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
        }
    }
    std::uint64_t value() const { return value_; }

    static std::uint64_t of(std::string_view bytes) {
        Fnv1a h;
        h.add(bytes);
        return h.value();
    }
    // The digest of `bytes` in 16 lower-case hexadecimal digits.
    static std::string hexOf(std::string_view bytes) {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(of(bytes)));
        return hex;
    }

private:
    std::uint64_t value_ = 0xcbf29ce484222325ULL;
};
