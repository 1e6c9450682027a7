#pragma once

#include "player/RingFile.h"

#include <cstdint>
#include <memory>
#include <string>

// GStreamer's own declaration, so that users of this header need no GStreamer headers.
typedef struct _GstElement GstElement;

// The player process's engine on GStreamer: one audio-only playbin per
// opened file, the format found from the file's content. GStreamer starts
// once per process, at start() or at the first Open. Everything runs on the caller's thread: the
// pipeline's bus is read synchronously, and no GStreamer thread ever calls into the caller. Only a
// regular file is opened, and every wait in Open is bounded.
class GstMediaPlayer final {
public:
    // audioSink: a GStreamer description of the audio output, such as
    // "fakesink sync=true", used as given; empty for the desktop's automatic
    // choice, which must find a real device: Open fails rather than play
    // into a fake output that nobody hears.
    explicit GstMediaPlayer(std::string audioSink = {});

    // Starts GStreamer, unless it has started: on a cold start it scans
    // every plug-in first, which takes long on a busy machine. Raises
    // OpenFailure if it cannot start, then and at every later call.
    static void start();
    // Closes any open file.
    ~GstMediaPlayer() = default;
    GstMediaPlayer(const GstMediaPlayer&) = delete;
    GstMediaPlayer& operator=(const GstMediaPlayer&) = delete;

    // Closes an open file first, then opens path (UTF-8, absolute or
    // relative to the current folder) and waits until it is ready to play,
    // positioned at its start. Raises OpenFailure, leaving nothing open.
    void Open(const std::string& path);
    // Starts playback from the current position. Returns once the sound is
    // under way, or after at most half a second.
    void Play();
    // Stops the sound at once and frees the pipeline; does nothing without one.
    void Close() noexcept;
    // The position in milliseconds: it moves while the sound plays and stays
    // at the end once it has ended; 0 while nothing is open.
    std::int32_t Position();

    // The open sound's length in milliseconds; 0 if it is not known.
    std::int32_t duration() const;
    // Whether the open sound has ended, or stopped on an error; reads what
    // waits on the pipeline's bus. False while nothing is open.
    bool ended();
    // A descriptor that can be read while messages wait on the pipeline's
    // bus (for poll; ended() takes them); -1 while nothing is open.
    int busDescriptor() const;

private:
    // Stops the pipeline and frees it.
    struct PipelineDeleter {
        void operator()(GstElement* pipeline) const noexcept;
    };
    using Pipeline = std::unique_ptr<GstElement, PipelineDeleter>;

    static Pipeline createPipeline(const std::string& uri, GstElement* output);
    bool endedOnBus() const;

    std::string audioSink_;
    // Declared before the pipeline, which reads it, so that it closes after.
    std::unique_ptr<RingFile> file_;
    Pipeline pipeline_;
    bool ended_ = false;
    std::int32_t position_ = 0;
};
