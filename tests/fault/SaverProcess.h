#pragma once

#include "tests/support/ChildExit.h"
#include "tests/support/Unprivileged.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>

// A run of the FaultSaver program, with a pipe to its input and one from its
// output. A run still going at the end of the scope is killed.
class SaverProcess {
public:
    struct Options {
        // Run as the user nobody when the test runs as root, so that the
        // modes of files and folders count.
        bool unprivileged = false;
        // Its XDG_STATE_HOME, where given.
        std::string stateHome;
    };

    SaverProcess(const std::string& program, const std::string& file, long saves)
        : SaverProcess(program, file, saves, Options()) {}
    SaverProcess(const std::string& program, const std::string& file, long saves,
                 const Options& options) {
        int in[2];
        int out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
            throw std::system_error(errno, std::generic_category(), "pipe2");
        }
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ < 0) {
            throw std::system_error(errno, std::generic_category(), "fork");
        }
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            if (!options.stateHome.empty()) {
                setenv("XDG_STATE_HOME", options.stateHome.c_str(), 1);
            }
            if (options.unprivileged && geteuid() == 0 &&
                (setgroups(0, nullptr) != 0 || setgid(Unprivileged::nobody) != 0 ||
                 setuid(Unprivileged::nobody) != 0)) {
                _exit(126);
            }
            const std::string count = std::to_string(saves);
            execl(program.c_str(), program.c_str(), file.c_str(), count.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        output_ = fdopen(out[0], "r");
    }
    ~SaverProcess() {
        if (pid_ > 0) {
            kill();
        }
        close(input_);
        std::fclose(output_);
    }
    SaverProcess(const SaverProcess&) = delete;
    SaverProcess& operator=(const SaverProcess&) = delete;

    // The next line it printed, without its newline; empty once it ended.
    std::optional<std::string> readLine() {
        char line[256];
        if (!std::fgets(line, sizeof line, output_)) {
            return std::nullopt;
        }
        std::string text(line);
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        return text;
    }

    // Lets it start saving.
    void go() {
        if (write(input_, "g", 1) != 1) {
            throw std::system_error(errno, std::generic_category(), "write");
        }
    }

    // Kills it with SIGKILL and waits for its end.
    void kill() {
        ::kill(pid_, SIGKILL);
        wait();
    }

    // Waits for its end: the exit code, or minus the signal that ended it.
    int wait() {
        const int end = waitForExit(pid_);
        pid_ = -1;
        return end;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    std::FILE* output_ = nullptr;
};
