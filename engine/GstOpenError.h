#pragma once

#include <gst/gst.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

// Why a sound file did not open, told in a Chinese message (UTF-8) for the
// user. A file is checked before GStreamer reads it; then the pipeline's bus
// messages are noted until the first error.
class GstOpenError {
public:
    // The message for a path that did not open, by its error number.
    static std::string openFailure(int error);
    // The message for a file that cannot hold a sound: anything but a regular
    // file (a directory, FIFO, socket or device), or an empty one. None for a
    // regular file with content; GStreamer will tell.
    static std::optional<std::string> checkFile(const struct stat& st);
    // Notes an error message, or a decoder reported missing, from the bus.
    void note(GstMessage* message);
    bool failed() const { return failed_; }
    std::string message() const;

private:
    bool failed_ = false;
    GQuark domain_ = 0;
    int code_ = 0;
    std::vector<std::string> missing_;
};
