#include "player/PlayerSession.h"

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

// velmora-player PARENT [AUDIO_SINK]
//
// Plays one ring tone for the program whose process id is PARENT, which
// started it with its standard input and output connected to the program
// (the lines of PlayerMessage). AUDIO_SINK, a GStreamer description of the
// output, replaces the desktop's automatic one.
int main(int argc, char* argv[]) {
    pid_t parent = 0;
    const char* end = argc > 1 ? argv[1] + std::strlen(argv[1]) : nullptr;
    if (argc < 2 || argc > 3 || std::from_chars(argv[1], end, parent).ptr != end || parent <= 1) {
        std::fprintf(stderr, "usage: %s PARENT [AUDIO_SINK]\n",
                     argc > 0 ? argv[0] : "velmora-player");
        return 2;
    }
    // The sound never outlives the program: the kernel ends this process as
    // soon as the program's process ends. A program that ended before this
    // was asked for is seen by its process id no longer being the parent's.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) {
        return 0;
    }
    return PlayerSession(STDIN_FILENO, STDOUT_FILENO, argc > 2 ? argv[2] : "").run();
}
