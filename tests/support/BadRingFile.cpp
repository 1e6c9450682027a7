/*
 * Builds the table of ring files that cannot play, pairing each way of making one with the message
 * expected for it. The makers run only when a test calls them with a path, so building the table
 * touches no file. Makers that need a free path first remove what is there.
 */
#include "tests/support/BadRingFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Reads errno, so no other call that could change it may come between the failing one and this.
void check(bool done, const char* what) {
    if (!done) {
        throw std::system_error(errno, std::generic_category(), what);
    }
}

void makeNothing(const fs::path&) {}

void makeFifo(const fs::path& p) {
    fs::remove(p);
    check(mkfifo(p.c_str(), 0644) == 0, "mkfifo");
}

// A unix socket's file, left behind by a server that has closed it.
void makeSocket(const fs::path& p) {
    fs::remove(p);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The length test sets no errno of its own, so the error to report is set beforehand. The
    // strict comparison keeps room for the null that strcpy adds.
    errno = ENAMETOOLONG;
    check(p.string().size() < sizeof address.sun_path, "a socket's path");
    std::strcpy(address.sun_path, p.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    check(fd >= 0, "socket");
    const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // close() may change errno, so bind's error is kept across it; the descriptor is thus closed
    // whether bind worked or not.
    const int error = errno;
    close(fd);
    errno = error;
    check(bound == 0, "bind");
}

void makeLinkToZero(const fs::path& p) {
    fs::remove(p);
    fs::create_symlink("/dev/zero", p);
}

// Captures the view and not a copy, so the bytes must outlive the function returned, as literals
// and static arrays do.
std::function<void(const fs::path&)> holding(std::string_view bytes) {
    return [bytes](const fs::path& p) {
        std::ofstream(p, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
}

// Holds null bytes, so its length must come from sizeof, less one for the null that ends the
// literal.
constexpr char midi[] = "MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xff\x2f\0";

} // namespace

void PrintTo(const BadRingFile& file, std::ostream* os) {
    *os << file.label;
}

const std::vector<BadRingFile>& badRingFiles() {
    static const std::vector<BadRingFile> files{
        {"Missing", "没有这个文件.wav", makeNothing, "找不到指定的文件"},
        {"Directory", "一个目录.wav", [](const fs::path& p) { fs::create_directories(p); },
         "指定的路径是一个目录，不是声音文件"},
        {"Fifo", "管道.wav", makeFifo, "指定的路径是一个命名管道，不是声音文件"},
        {"Socket", "套接字.wav", makeSocket, "指定的路径是一个套接字，不是声音文件"},
        {"NullDevice", "/dev/null", makeNothing, "指定的路径是一个设备，不是声音文件"},
        {"LinkToZeroDevice", "设备.wav", makeLinkToZero, "指定的路径是一个设备，不是声音文件"},
        {"Empty", "空的.wav", holding(""), "声音文件是空的"},
        {"TextNamedMp3", "文字.mp3", holding("这不是声音，只是几行文字。\n第二行。\n"),
         "无法识别的声音文件格式"},
        {"MidiWithoutDecoder", "乐曲.mid", holding(std::string_view(midi, sizeof midi - 1)),
         "缺少解码器：audio/midi decoder"},
    };
    return files;
}
