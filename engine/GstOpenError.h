#pragma once

#include <gst/gst.h>

#include <optional>
#include <string>
#include <vector>

// Why a sound file did not open, told in a Chinese message (UTF-8) for the
// user. A path is checked before GStreamer tries it; then the pipeline's bus
// messages are noted until the first error.
class GstOpenError {
public:
    // The message for a path that cannot hold a sound at all: missing, a
    // directory or an empty file. None for anything else; GStreamer will tell.
    static std::optional<std::string> checkPath(const std::string& path);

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
