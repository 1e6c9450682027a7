#pragma once

#include <string>

// The sound file of an open device, held open for as long as the device is,
// so that GStreamer reads the very file that was checked: only a regular file
// with content is taken. A FIFO, socket, device or directory is refused
// before anything reads or waits on it, even one put in the file's place
// while it is being opened.
class RingFile {
public:
    // Opens path (UTF-8, absolute or relative to the current folder) for
    // reading; raises OpenFailure if it cannot hold a sound.
    explicit RingFile(const std::string& path);
    // Closes the file.
    ~RingFile();
    RingFile(const RingFile&) = delete;
    RingFile& operator=(const RingFile&) = delete;

    // A file URI that reaches the opened file through this process's
    // descriptor, whatever has become of its path since.
    std::string uri() const;

private:
    int fd_ = -1;
};
