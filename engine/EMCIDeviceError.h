#pragma once

#include "core/AnsiText.h"

#include <stdexcept>
#include <string_view>

// The player could not open its file: what its listener hears. The message is
// an ANSI (GB18030) text.
class EMCIDeviceError : public std::runtime_error {
public:
    explicit EMCIDeviceError(const AnsiString& message) : std::runtime_error(message.bytes()) {}

    AnsiString message() const { return AnsiString::ofBytes(what()); }

    // The error for a message written in UTF-8.
    static EMCIDeviceError fromUtf8(std::string_view utf8) {
        return EMCIDeviceError(ansi::fromUtf8(utf8));
    }
};
