#pragma once

#include "engine/MediaPlayer.h"
#include "engine/RingFile.h"

#include <cstdint>
#include <memory>
#include <string>

// GStreamer's own declaration, so that users of this header need no GStreamer headers.
typedef struct _GstElement GstElement;

// The ring-tone player on GStreamer: one audio-only playbin per opened file,
// the format found from the file's content. GStreamer starts at the first
// Open, so a program that has not chimed yet carries no media framework.
// Everything runs on the caller's thread: the pipeline's bus is read
// synchronously, and no GStreamer thread ever calls into the program.
// Only a regular file is opened, and every wait in Open is bounded.
class GstMediaPlayer final : public MediaPlayer {
public:
    // audioSink: a GStreamer description of the audio output, such as
    // "fakesink sync=true", used as given; empty for the desktop's automatic
    // choice, which must find a real device: Open fails rather than play
    // into a fake output that nobody hears.
    explicit GstMediaPlayer(std::string audioSink = {});
    // Closes any open device.
    ~GstMediaPlayer() override = default;
    GstMediaPlayer(const GstMediaPlayer&) = delete;
    GstMediaPlayer& operator=(const GstMediaPlayer&) = delete;

    void Open() override;
    void Play() override;
    void Close() noexcept override;
    std::int32_t Position() override;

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
