#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A program run by a test as a child process, stopped by its PID.
class ChildProcess {
public:
    // Starts argv[0], found on PATH, with the test's environment. Its standard
    // output goes to stdoutPath if one is given; its standard input is empty.
    explicit ChildProcess(const std::vector<std::string>& argv, const std::string& stdoutPath = {});
    // Stops the child if it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits for the child to end; its exit code, or -1 if a signal ended it.
    int wait();
    // Asks the child to end (SIGTERM) and waits for it.
    void stop();

private:
    pid_t pid_ = -1;
};
