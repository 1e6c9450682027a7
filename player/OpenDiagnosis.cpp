/*
 * Turns the reasons why a sound cannot be opened into one Chinese sentence for the user. An errno
 * value or a stat result is judged on the spot and keeps no state. Bus messages are gathered
 * first: note() takes them one by one, and message() or outputMessage() then words what was kept,
 * so the waiting messages have to be noted before either is called.
 */
#include "player/OpenDiagnosis.h"

#include "player/GstUnique.h"

#include <gst/pbutils/missing-plugins.h>
#include <sys/stat.h>

#include <cerrno>

namespace {

using Error = GstUnique<GError, g_error_free>;

const std::string notFound = "找不到指定的文件";
const std::string unreadable = "无法读取声音文件";
const std::string noOutput = "无法打开声音输出设备";
const std::string unknownCode = "未知的错误代号";

// Playback only reads its file, so write and busy errors are put down to the audio output.
std::string resourceMessage(int code) {
    switch (code) {
    case GST_RESOURCE_ERROR_NOT_FOUND:
        return notFound;
    case GST_RESOURCE_ERROR_OPEN_READ:
    case GST_RESOURCE_ERROR_READ:
    case GST_RESOURCE_ERROR_SEEK:
        return unreadable;
    case GST_RESOURCE_ERROR_OPEN_WRITE:
    case GST_RESOURCE_ERROR_OPEN_READ_WRITE:
    case GST_RESOURCE_ERROR_WRITE:
    case GST_RESOURCE_ERROR_BUSY:
    case GST_RESOURCE_ERROR_FAILED:
        return noOutput;
    default:
        return unknownCode;
    }
}

std::string streamMessage(int code) {
    switch (code) {
    case GST_STREAM_ERROR_TYPE_NOT_FOUND:
    case GST_STREAM_ERROR_WRONG_TYPE:
    case GST_STREAM_ERROR_DEMUX:
    case GST_STREAM_ERROR_DECODE:
    case GST_STREAM_ERROR_FORMAT:
        return "无法识别的声音文件格式";
    default:
        return unknownCode;
    }
}

} // namespace

// ENOTDIR arises when a file stands where a folder is needed, as in "a.mp3/b", so that path does
// not exist either.
std::string OpenDiagnosis::openFailure(int error) {
    return error == ENOENT || error == ENOTDIR ? notFound : unreadable;
}

std::optional<std::string> OpenDiagnosis::checkFile(const struct stat& st) {
    if (S_ISREG(st.st_mode)) {
        if (st.st_size == 0) {
            return "声音文件是空的";
        }
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        return "指定的路径是一个目录，不是声音文件";
    }
    if (S_ISFIFO(st.st_mode)) {
        return "指定的路径是一个命名管道，不是声音文件";
    }
    if (S_ISSOCK(st.st_mode)) {
        return "指定的路径是一个套接字，不是声音文件";
    }
    return "指定的路径是一个设备，不是声音文件";
}

void OpenDiagnosis::note(GstMessage* message) {
    // A missing plug-in is no error by itself: its description is kept, and failed_ stays as it
    // was.
    if (gst_is_missing_plugin_message(message)) {
        GstUnique<gchar, g_free> description(gst_missing_plugin_message_get_description(message));
        if (description) {
            missing_.emplace_back(description.get());
        }
        return;
    }
    if (message->type == GST_MESSAGE_WARNING) {
        noteWarning(message);
        return;
    }
    // The first error decides; a later one cannot replace its domain and code.
    if (failed_ || message->type != GST_MESSAGE_ERROR) {
        return;
    }
    GError* raw = nullptr;
    gst_message_parse_error(message, &raw, nullptr);
    const Error error(raw);
    failed_ = true;
    if (error) {
        domain_ = error->domain;
        code_ = error->code;
    }
}

std::string OpenDiagnosis::message() const {
    const bool missingPlugin =
        (domain_ == GST_CORE_ERROR && code_ == GST_CORE_ERROR_MISSING_PLUGIN) ||
        (domain_ == GST_STREAM_ERROR && code_ == GST_STREAM_ERROR_CODEC_NOT_FOUND);
    // A resource error goes before any plug-in noted as missing, and a missing plug-in before a
    // stream error. Descriptions A and B give "缺少解码器：A、B"; an error code alone gives the bare
    // "缺少解码器".
    if (domain_ == GST_RESOURCE_ERROR) {
        return resourceMessage(code_);
    }
    if (!missing_.empty() || missingPlugin) {
        std::string names;
        for (const auto& name : missing_) {
            names += (names.empty() ? "" : "、") + name;
        }
        return names.empty() ? "缺少解码器" : "缺少解码器：" + names;
    }
    if (domain_ == GST_STREAM_ERROR) {
        return streamMessage(code_);
    }
    return unknownCode;
}

std::string OpenDiagnosis::outputMessage() const {
    return noOutput + "：" + (outputWarning_.empty() ? "没有可用的声音输出" : outputWarning_);
}

void OpenDiagnosis::noteWarning(GstMessage* message) {
    // Keeps only the first warning that comes from the output or from an element inside it.
    // Without an output, as when the caller described its own, none is kept.
    if (!output_ || !outputWarning_.empty() ||
        !gst_object_has_as_ancestor(GST_MESSAGE_SRC(message), GST_OBJECT(output_))) {
        return;
    }
    GError* raw = nullptr;
    gst_message_parse_warning(message, &raw, nullptr);
    const Error warning(raw);
    if (warning && warning->message) {
        outputWarning_ = warning->message;
    }
}
