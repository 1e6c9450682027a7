#pragma once

#include <cerrno>
#include <sys/types.h>
#include <sys/wait.h>
#include <system_error>

// Waits for the child `pid` to end and returns how it ended: its exit code,
// or minus the number of the signal that ended it.
inline int waitForExit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "waitpid");
        }
    }
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}
