#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

// Root may write any file, whatever its mode bits. For as long as it lives,
// this takes the process's effective user to "nobody", so that mode bits
// count again; it gives root back at the end. Without root it changes nothing.
// `dir` is opened to everyone so the lesser user can still work in it.
class Unprivileged {
public:
    // The user the process works as meanwhile, when it is root.
    static constexpr uid_t nobody = 65534;

    explicit Unprivileged(const std::string& dir) : wasRoot_(geteuid() == 0) {
        if (!wasRoot_) {
            return;
        }
        chmod(dir.c_str(), 0777);
        if (seteuid(nobody) != 0) {
            throw std::runtime_error("cannot take the effective user to nobody");
        }
    }
    ~Unprivileged() {
        if (wasRoot_) {
            [[maybe_unused]] const int rc = seteuid(0);
        }
    }
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;

private:
    bool wasRoot_;
};
