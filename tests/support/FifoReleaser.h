#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

// Comes to a FIFO as its writer, again and again, once an Open has taken
// longer than any refusal could (10 s): a player that waits on the FIFO for a
// writer then fails the test instead of hanging it.
class FifoReleaser {
public:
    explicit FifoReleaser(const std::filesystem::path& fifo);
    ~FifoReleaser();
    FifoReleaser(const FifoReleaser&) = delete;
    FifoReleaser& operator=(const FifoReleaser&) = delete;

    // Stops it; whether it had to come as a writer.
    bool finish();

private:
    void run(const std::filesystem::path& fifo);

    std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;
    bool released_ = false;
    std::thread thread_;
};
