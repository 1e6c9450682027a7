#include "player/GstMediaPlayer.h"

#include "player/GstUnique.h"
#include "player/OpenDiagnosis.h"
#include "player/OpenFailure.h"

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <chrono>
#include <limits>

namespace {

using Object = GstUnique<GstElement, gst_object_unref>;
using Bus = GstUnique<GstBus, gst_object_unref>;
using Message = GstUnique<GstMessage, gst_message_unref>;
using Error = GstUnique<GError, g_error_free>;

// How long Open waits for a file to be ready to play, and Play for it to start.
constexpr std::chrono::seconds openTimeout{5};
constexpr GstClockTime playStartTimeout = 500 * GST_MSECOND;

[[noreturn]] void fail(const std::string& utf8) {
    throw OpenFailure(utf8);
}

std::string describe(const Error& error) {
    return error && error->message ? error->message : "";
}

// libav's decoders bring some 170 libraries with them, about 30 MB of
// private memory that stays after the sound has closed. mpg123 decodes mp3
// for a fraction of that, so it goes first when it is installed; wma still
// needs libav.
void preferLightDecoders() {
    GstPluginFeature* mpg123 = gst_registry_lookup_feature(gst_registry_get(), "mpg123audiodec");
    if (mpg123) {
        gst_plugin_feature_set_rank(mpg123, GST_RANK_PRIMARY);
        gst_object_unref(mpg123);
    }
}

// Starts GStreamer once per process, at the first call; a failure stays.
void startGStreamer() {
    static const std::string failure = [] {
        GError* raw = nullptr;
        if (!gst_init_check(nullptr, nullptr, &raw)) {
            return "无法启动 GStreamer 媒体框架：" + describe(Error(raw));
        }
        gst_pb_utils_init();
        preferLightDecoders();
        return std::string{};
    }();
    if (!failure.empty()) {
        fail(failure);
    }
}

std::int32_t toMilliseconds(gint64 nanoseconds) {
    const gint64 ms = nanoseconds / 1'000'000;
    if (ms < 0) {
        return 0;
    }
    return ms > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                         : static_cast<std::int32_t>(ms);
}

// The bus messages that tell why an Open fails.
constexpr auto noted =
    static_cast<GstMessageType>(GST_MESSAGE_ERROR | GST_MESSAGE_WARNING | GST_MESSAGE_ELEMENT);

// Notes every message waiting on the bus, without waiting for more.
void noteWaiting(GstBus* bus, OpenDiagnosis& error) {
    while (Message message{gst_bus_pop_filtered(bus, noted)}) {
        error.note(message.get());
    }
}

// Waits until the pipeline has gone to PAUSED with its first data ready,
// noting what its bus says meanwhile, or raises the reason why it did not.
void waitUntilPrerolled(GstElement* pipeline, OpenDiagnosis& error) {
    const GstStateChangeReturn started = gst_element_set_state(pipeline, GST_STATE_PAUSED);
    const Bus bus(gst_element_get_bus(pipeline));
    if (started == GST_STATE_CHANGE_FAILURE) {
        noteWaiting(bus.get(), error);
        fail(error.message());
    }
    if (started != GST_STATE_CHANGE_ASYNC) {
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + openTimeout;
    const auto wanted = static_cast<GstMessageType>(GST_MESSAGE_ASYNC_DONE | noted);
    while (!error.failed()) {
        const auto left = deadline - std::chrono::steady_clock::now();
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        if (ns <= 0) {
            fail("打开声音文件超时");
        }
        const Message message(
            gst_bus_timed_pop_filtered(bus.get(), static_cast<GstClockTime>(ns), wanted));
        if (message && message->type == GST_MESSAGE_ASYNC_DONE) {
            return;
        }
        if (message) {
            error.note(message.get());
        }
    }
    fail(error.message());
}

// The audio output as described, such as "fakesink sync=true".
Object describedOutput(const std::string& description) {
    GError* raw = nullptr;
    GstElement* sink = gst_parse_bin_from_description(description.c_str(), TRUE, &raw);
    const Error error(raw);
    Object output(sink ? static_cast<GstElement*>(gst_object_ref_sink(sink)) : nullptr);
    if (!output || error) {
        fail("无法创建声音输出：" + describe(error));
    }
    return output;
}

// The desktop's automatic audio output: autoaudiosink, which opens the
// first device that works as it is readied.
Object automaticOutput() {
    GstElement* sink = gst_element_factory_make("autoaudiosink", nullptr);
    if (!sink) {
        fail("缺少 GStreamer 播放组件 autoaudiosink");
    }
    return Object(static_cast<GstElement*>(gst_object_ref_sink(sink)));
}

// Whether the automatic output has a real device. When no device opens,
// autoaudiosink plays into a fake sink, which nobody hears, and says so only
// in a warning.
bool hasRealDevice(GstElement* output) {
    std::string kind;
    GST_OBJECT_LOCK(output);
    for (GList* kid = GST_BIN_CHILDREN(GST_BIN(output)); kid && kind.empty(); kid = kid->next) {
        if (GstElementFactory* factory = gst_element_get_factory(GST_ELEMENT(kid->data))) {
            kind = GST_OBJECT_NAME(factory);
        }
    }
    GST_OBJECT_UNLOCK(output);
    return !kind.empty() && kind.rfind("fake", 0) != 0;
}

} // namespace

void GstMediaPlayer::PipelineDeleter::operator()(GstElement* pipeline) const noexcept {
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
}

GstMediaPlayer::GstMediaPlayer(std::string audioSink) : audioSink_(std::move(audioSink)) {}

void GstMediaPlayer::start() {
    startGStreamer();
}

void GstMediaPlayer::Open(const std::string& path) {
    Close();
    auto file = std::make_unique<RingFile>(path);
    start();
    const bool automatic = audioSink_.empty();
    const Object output = automatic ? automaticOutput() : describedOutput(audioSink_);
    Pipeline pipeline = createPipeline(file->uri(), output.get());
    OpenDiagnosis error(automatic ? output.get() : nullptr);
    waitUntilPrerolled(pipeline.get(), error);
    if (automatic && !hasRealDevice(output.get())) {
        fail(error.outputMessage());
    }
    file_ = std::move(file);
    pipeline_ = std::move(pipeline);
}

GstMediaPlayer::Pipeline GstMediaPlayer::createPipeline(const std::string& uri,
                                                        GstElement* output) {
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    if (!playbin) {
        fail("缺少 GStreamer 播放组件 playbin");
    }
    Pipeline pipeline(static_cast<GstElement*>(gst_object_ref_sink(playbin)));
    g_object_set(playbin, "uri", uri.c_str(), "audio-sink", output, nullptr);
    gst_util_set_object_arg(G_OBJECT(playbin), "flags", "audio+soft-volume");
    return pipeline;
}

// Returns once the sound is under way, so that the next reading of the
// position already moves; the wait is bounded, and a sound that has not
// started by then goes on starting in the background.
void GstMediaPlayer::Play() {
    if (pipeline_ &&
        gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_ASYNC) {
        gst_element_get_state(pipeline_.get(), nullptr, nullptr, playStartTimeout);
    }
}

void GstMediaPlayer::Close() noexcept {
    pipeline_.reset();
    file_.reset();
    ended_ = false;
    position_ = 0;
}

// While nothing is open the position reads 0. Once the stream has ended (or
// stopped on an error) the reading is frozen at the end, so that two readings
// compare equal; a failed query keeps the last good value.
std::int32_t GstMediaPlayer::Position() {
    if (!pipeline_) {
        return 0;
    }
    if (ended_) {
        return position_;
    }
    const bool ended = endedOnBus();
    gint64 ns = 0;
    if (gst_element_query_position(pipeline_.get(), GST_FORMAT_TIME, &ns) ||
        (ended && gst_element_query_duration(pipeline_.get(), GST_FORMAT_TIME, &ns))) {
        position_ = toMilliseconds(ns);
    }
    ended_ = ended;
    return position_;
}

std::int32_t GstMediaPlayer::duration() const {
    gint64 ns = 0;
    if (!pipeline_ || !gst_element_query_duration(pipeline_.get(), GST_FORMAT_TIME, &ns)) {
        return 0;
    }
    return toMilliseconds(ns);
}

bool GstMediaPlayer::ended() {
    Position();
    return ended_;
}

int GstMediaPlayer::busDescriptor() const {
    if (!pipeline_) {
        return -1;
    }
    const Bus bus(gst_element_get_bus(pipeline_.get()));
    GPollFD poll{-1, 0, 0};
    gst_bus_get_pollfd(bus.get(), &poll);
    return poll.fd;
}

// Empties the bus, so that nothing piles up there while a sound plays, and
// tells whether the stream has ended or failed.
bool GstMediaPlayer::endedOnBus() const {
    const Bus bus(gst_element_get_bus(pipeline_.get()));
    bool ended = false;
    while (const Message message{gst_bus_pop(bus.get())}) {
        ended = ended || message->type == GST_MESSAGE_EOS || message->type == GST_MESSAGE_ERROR;
    }
    return ended;
}
