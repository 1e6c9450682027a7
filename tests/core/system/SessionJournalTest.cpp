// The record's lines in the session's journal, read back with journalctl
// from a systemd-journald of the test's own (tests/tools/journal-session.sh
// journald), and on standard error where no journal is reachable
// (journal-session.sh none).
#include "core/system/SessionJournal.h"
#include "tests/support/RunInChild.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Entry = std::map<std::string, std::string>;

// A desktop user's id: journald keeps a journal of its own for each.
constexpr uid_t desktopUser = 1000;

std::string output(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return text;
    }
    std::array<char, 65536> buffer;
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        text.append(buffer.data(), n);
    }
    pclose(pipe);
    return text;
}

// The entries of journalctl's export format: fields "NAME=value" a line,
// or NAME, a newline, the value's length in eight little-endian bytes and
// the value, for a value that holds a newline; a blank line after each.
std::vector<Entry> exported(const std::string& text) {
    std::vector<Entry> entries(1);
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            break;
        }
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty()) {
            entries.emplace_back();
            continue;
        }
        if (const std::size_t eq = line.find('='); eq != std::string::npos) {
            entries.back()[line.substr(0, eq)] = line.substr(eq + 1);
            continue;
        }
        std::uint64_t size = 0;
        for (int i = 7; i >= 0 && at + 8 <= text.size(); --i) {
            size = size << 8 | static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
        }
        entries.back()[line] = text.substr(at + 8, size);
        at += 8 + size + 1;
    }
    return entries;
}

// The program's entry whose title is `title`, as `reader` (a journalctl
// command line) finds it; it waits up to a minute for journald to take it.
std::optional<Entry> entryTitled(const std::string& title, const std::string& reader) {
    std::optional<Entry> found;
    waitFor(
        [&] {
            for (const Entry& e : exported(output(reader + " -t velmora -o export --no-pager"))) {
                if (const auto t = e.find("VELMORA_TITLE"); t != e.end() && t->second == title) {
                    found = e;
                }
            }
            return found.has_value();
        },
        60s);
    return found;
}

// A pipe for the lines that would go to standard error.
class Fallback {
public:
    Fallback() { EXPECT_EQ(pipe2(fds_, O_CLOEXEC | O_NONBLOCK), 0); }
    ~Fallback() {
        close(fds_[0]);
        close(fds_[1]);
    }
    int fd() const { return fds_[1]; }
    std::string written() const {
        std::string text;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(fds_[0], buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return text;
    }

private:
    int fds_[2] = {-1, -1};
};

// A message with an escape sequence, and a title over two lines.
const ActivityLine chime{"报时「起床」08:00:00 \x1b[2J/ chime",
                         {{"VELMORA_TITLE", "起床\n第二行"},
                          {"VELMORA_DUE", "2026-12-15 08:00:00"},
                          {"VELMORA_EVENT", "fired"}}};

TEST(SessionJournalTest, AnEntryHoldsTheMessageAndItsFieldsUnderTheProgramsIdentifier) {
    const Fallback fallback;
    SessionJournal(fallback.fd()).write(chime);
    const std::optional<Entry> e = entryTitled("起床\n第二行", "journalctl");
    ASSERT_TRUE(e) << "journalctl does not show the line";
    EXPECT_EQ(e->at("MESSAGE"), "报时「起床」08:00:00 \xEF\xBF\xBD[2J/ chime");
    EXPECT_EQ(e->at("SYSLOG_IDENTIFIER"), "velmora");
    EXPECT_EQ(e->at("PRIORITY"), "6");
    EXPECT_EQ(e->at("VELMORA_DUE"), "2026-12-15 08:00:00");
    EXPECT_EQ(e->at("VELMORA_EVENT"), "fired");
    EXPECT_EQ(e->at("_PID"), std::to_string(getpid()));
    EXPECT_EQ(e->count("CODE_FILE"), 0u) << "the writer's own place in the source is no news";
    EXPECT_EQ(fallback.written(), "");
}

// As a desktop user sees the record: `journalctl --user -t velmora` shows
// the lines of the user's own programs.
TEST(SessionJournalTest, ADesktopUserReadsTheLinesInTheirOwnJournal) {
    ActivityLine line = chime;
    line.fields[0].value = "桌面用户";
    constexpr int notTheUser = 77;
    const int code = runInChild([&] {
        if (setgroups(0, nullptr) != 0 || setgid(desktopUser) != 0 || setuid(desktopUser) != 0) {
            return notTheUser;
        }
        SessionJournal().write(line);
        return 0;
    });
    if (code == notTheUser) {
        // A user namespace of one user, as a run without root has.
        GTEST_SKIP() << "only root can write and read as a desktop user";
    }
    ASSERT_EQ(code, 0);
    const std::string asUser = "setpriv --reuid=" + std::to_string(desktopUser) +
                               " --regid=" + std::to_string(desktopUser) +
                               " --clear-groups journalctl --user";
    const std::optional<Entry> e = entryTitled("桌面用户", asUser);
    ASSERT_TRUE(e) << "journalctl --user does not show the user's line";
    EXPECT_EQ(e->at("_UID"), std::to_string(desktopUser));
}

TEST(SessionJournalTest, WithoutAJournalALineGoesToStandardErrorAsOneLine) {
    const Fallback fallback;
    SessionJournal(fallback.fd()).write(chime);
    SessionJournal(fallback.fd()).write({"日程从 2026-12-15 移到 2026-12-16\n", {}});
    // Latin-1, a surrogate, an overlong "/" and a cut character, each a byte
    // or a sequence that is not UTF-8, beside a four-byte character.
    SessionJournal(fallback.fd())
        .write({"/home/j\xF6rg \xED\xA0\x80 \xC0\xAF \xF0\x9F\x98\x80 \xE4\xB8", {}});
    EXPECT_EQ(fallback.written(),
              "velmora: 报时「起床」08:00:00 \xEF\xBF\xBD[2J/ chime\n"
              "velmora: 日程从 2026-12-15 移到 2026-12-16\xEF\xBF\xBD\n"
              "velmora: /home/j\xEF\xBF\xBDrg \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD "
              "\xEF\xBF\xBD\xEF\xBF\xBD \xF0\x9F\x98\x80 \xEF\xBF\xBD\xEF\xBF\xBD\n");
}

} // namespace
