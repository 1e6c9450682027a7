#pragma once

#include <gst/gst.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

// Why a sound file did not open, told in a Chinese message (UTF-8) for the
// user. A file is checked before GStreamer reads it; then the pipeline's bus
// messages are noted while it opens, up to the first error, and the audio
// output's first warning, the reason it gives when it finds no device.
class OpenDiagnosis {
public:
    // output: the audio output to hear warnings from; none to hear none.
    explicit OpenDiagnosis(GstElement* output = nullptr) : output_(output) {}

    // The message for a path that did not open, by its error number.
    static std::string openFailure(int error);
    // The message for a file that cannot hold a sound: anything but a regular
    // file (a directory, FIFO, socket or device), or an empty one. None for a
    // regular file with content; GStreamer will tell.
    static std::optional<std::string> checkFile(const struct stat& st);
    // Notes an error message, a decoder reported missing, or a warning from
    // the output, from the bus.
    void note(GstMessage* message);
    bool failed() const { return failed_; }
    std::string message() const;
    // The message for an output that found no device, with its reason.
    std::string outputMessage() const;

private:
    void noteWarning(GstMessage* message);

    GstElement* output_;
    std::string outputWarning_;
    bool failed_ = false;
    GQuark domain_ = 0;
    int code_ = 0;
    std::vector<std::string> missing_;
};
