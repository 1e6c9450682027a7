#pragma once

#include <system_error>

// Raises the failure of a system call as std::system_error with its errno.
[[noreturn]] inline void throwSystemError(int err, const char* what) {
    throw std::system_error(err, std::generic_category(), what);
}
