#pragma once

#include <cerrno>
#include <csignal>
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

// Whether a process of ours has been reaped: it is gone, not even a zombie.
inline bool reaped(pid_t pid) {
    return kill(pid, 0) != 0 && errno == ESRCH;
}
