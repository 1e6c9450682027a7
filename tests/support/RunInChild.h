#pragma once

#include "tests/support/ChildExit.h"

#include <cerrno>
#include <cstdio>
#include <functional>
#include <system_error>
#include <unistd.h>

// Runs `body` in a forked copy of the test process and returns how the copy
// ended: its exit code, or minus the number of the signal that ended it. The
// copy leaves through _exit with the body's result (125 for an exception), so
// no destructor or exit handler of the test runs twice.
inline int runInChild(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        throw std::system_error(errno, std::generic_category(), "fork");
    }
    if (pid == 0) {
        int code = 125;
        try {
            code = body();
        } catch (...) {
        }
        _exit(code);
    }
    return waitForExit(pid);
}
