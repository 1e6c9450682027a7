#include "core/system/SessionJournal.h"

// Where in this file a line was sent from tells a reader nothing.
#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>

#include <cerrno>
#include <sys/stat.h>
#include <sys/uio.h>
#include <vector>

namespace {

const std::string identifier = "SYSLOG_IDENTIFIER=velmora";
// LOG_INFO of syslog.h.
const std::string priority = "PRIORITY=6";

const char replacement[] = "\xEF\xBF\xBD"; // U+FFFD

// The length of the well-formed UTF-8 sequence that starts text[i], or 0.
std::size_t sequenceAt(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (i + length > text.size() || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(k) < 0x80 || byte(k) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// The message as one line of text: each control character, and each byte
// that is not part of well-formed UTF-8, replaced by U+FFFD.
std::string oneLine(const std::string& message) {
    std::string text;
    text.reserve(message.size());
    for (std::size_t i = 0; i < message.size();) {
        const std::size_t n = sequenceAt(message, i);
        const auto byte = static_cast<unsigned char>(message[i]);
        if (n == 0 || byte < 0x20 || byte == 0x7f) {
            text += replacement;
            i += 1;
        } else {
            text.append(message, i, n);
            i += n;
        }
    }
    return text;
}

// sd_journal_sendv says nothing of a journal that is not there: the socket it
// writes to is looked for first.
bool journalReachable() {
    struct stat st {};
    return stat("/run/systemd/journal/socket", &st) == 0 && S_ISSOCK(st.st_mode);
}

iovec part(const std::string& text) {
    return {const_cast<char*>(text.data()), text.size()};
}

} // namespace

void SessionJournal::write(const ActivityLine& line) const noexcept {
    std::string message;
    try {
        message = oneLine(line.message);
        std::vector<std::string> fields;
        fields.reserve(line.fields.size() + 1);
        fields.push_back("MESSAGE=" + message);
        for (const ActivityLine::Field& f : line.fields) {
            fields.push_back(f.name + "=" + f.value);
        }
        std::vector<iovec> parts{part(identifier), part(priority)};
        for (const std::string& f : fields) {
            parts.push_back(part(f));
        }
        if (journalReachable() &&
            sd_journal_sendv(parts.data(), static_cast<int>(parts.size())) >= 0) {
            return;
        }
    } catch (...) {
        // No memory for the entry: the shorter line may still get out.
    }
    writeFallback(message);
}

void SessionJournal::writeFallback(const std::string& message) const noexcept {
    try {
        const std::string text = "velmora: " + message + "\n";
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fallback_, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return;
            }
            done += static_cast<std::size_t>(n);
        }
    } catch (...) {
        // Nowhere to tell of it.
    }
}
