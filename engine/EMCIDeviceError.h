#pragma once

#include "AnsiText.h"

#include <stdexcept>

// The player could not open its file. The message is an ANSI (GB18030) text.
class EMCIDeviceError : public std::runtime_error {
public:
    explicit EMCIDeviceError(const AnsiString& message) : std::runtime_error(message) {}
};
