/*
 * Runs a thread that sleeps until finish() wakes it or its patience ends, and from then on opens
 * the FIFO for writing every 50 ms until finish() is called.
 */
#include "tests/support/FifoReleaser.h"

#include <chrono>
#include <fcntl.h>
#include <unistd.h>

using namespace std::chrono_literals;

FifoReleaser::FifoReleaser(const std::filesystem::path& fifo)
    : thread_([this, fifo] { run(fifo); }) {}

FifoReleaser::~FifoReleaser() {
    finish();
}

bool FifoReleaser::finish() {
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    // Needs no lock: the thread that writes it has been joined.
    return released_;
}

void FifoReleaser::run(const std::filesystem::path& fifo) {
    std::unique_lock lock(mutex_);
    if (wake_.wait_for(lock, 10s, [this] { return finished_; })) {
        return;
    }
    released_ = true;
    while (!wake_.wait_for(lock, 50ms, [this] { return finished_; })) {
        // Without O_NONBLOCK this open would itself wait for a reader; with it, it fails at once
        // and the loop tries again.
        const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            close(fd);
        }
    }
}
