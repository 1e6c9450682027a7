/*
 * Makes sound files on demand in one shared folder. A tone comes from an ffmpeg child process,
 * whose arguments are a common sine source followed by an encoder picked by extension; other files
 * are written byte for byte. Both ways create missing subfolders first, replace a file of the same
 * name and return the full path.
 */
#include "tests/support/SoundFixtures.h"

#include "tests/support/ChildProcess.h"

#include <fstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

const SoundFixtures& sounds() {
    // Built by the first call and destroyed at the process's normal exit, which removes the
    // folder.
    static const SoundFixtures fixtures;
    return fixtures;
}

fs::path SoundFixtures::tone(const std::string& name, double seconds) const {
    const fs::path path = dir() / name;
    fs::create_directories(path.parent_path());
    std::vector<std::string> argv{
        "ffmpeg",       "-nostdin",
        "-hide_banner", "-loglevel",
        "error",        "-y",
        "-f",           "lavfi",
        "-i",           "sine=frequency=440:sample_rate=22050:duration=" + std::to_string(seconds),
        "-ac",          "1"};
    const std::string ext = path.extension().string();
    if (ext == ".wav") {
        argv.insert(argv.end(), {"-c:a", "pcm_s16le"});
    } else if (ext == ".mp3") {
        argv.insert(argv.end(), {"-c:a", "libmp3lame", "-b:a", "64k"});
    } else if (ext == ".wma") {
        argv.insert(argv.end(), {"-c:a", "wmav2", "-f", "asf"});
    } else if (ext == ".ogg" || ext == ".oga") {
        argv.insert(argv.end(), {"-c:a", "libvorbis", "-f", "ogg"});
    } else if (ext == ".flac") {
        argv.insert(argv.end(), {"-c:a", "flac"});
    } else if (ext == ".opus") {
        // Opus codes 48 kHz and a few lower rates, not 22050 Hz.
        argv.insert(argv.end(), {"-c:a", "libopus", "-ar", "48000", "-f", "ogg"});
    } else {
        // Thrown before ffmpeg starts. The match is case-sensitive, so ".WAV" ends here too.
        throw std::invalid_argument("no encoder for " + name);
    }
    argv.push_back(path.string());
    if (ChildProcess(argv).wait() != 0) {
        throw std::runtime_error("ffmpeg could not make " + name);
    }
    return path;
}

fs::path SoundFixtures::file(const std::string& name, std::string_view bytes) const {
    const fs::path path = dir() / name;
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the path is returned.
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}
