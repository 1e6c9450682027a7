#pragma once

#include "tests/support/RunInChild.h"

#include <cstdio>
#include <functional>
#include <sched.h>
#include <string>
#include <sys/mount.h>

// What runWithPrivateEtc() returns where the process may not make a mount
// namespace of its own (it is not root): the test is skipped.
inline constexpr int NoMountNamespace = 77;

// Runs `body` in a forked copy of the test process, in a mount namespace of
// its own where /etc is the folder `etc`, so that the body may replace
// /etc/localtime and mount files over others without touching the system.
// Returns the body's result, as runInChild() does.
inline int runWithPrivateEtc(const std::string& etc, const std::function<int()>& body) {
    return runInChild([&] {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(etc.c_str(), "/etc", nullptr, MS_BIND, nullptr) != 0) {
            return NoMountNamespace;
        }
        return body();
    });
}

// The checks of a body run in a child: each failure is told on stderr, and
// the body returns failed() for the test to see.
class ChildChecks {
public:
    void operator()(bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "check failed: %s\n", what);
            ++failures_;
        }
    }
    int failed() const { return failures_ == 0 ? 0 : 1; }

private:
    int failures_ = 0;
};
