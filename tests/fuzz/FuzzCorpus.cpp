// Writes the seed corpus of the record codec's fuzzer into a folder: a few
// bs.dat files put together from the one record layout.
//
//   FuzzCorpus DIR

#include "tests/support/FileBytes.h"
#include "tests/support/RecordBytes.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const std::string ring = "/home/user/ring.wav";
    try {
        // "起床" in GB18030 at 07:30.
        writeBytes(dir + "/valid-record",
                   RecordBytes().title("\xC6\xF0\xB4\xB2").stored(0.3125).ring(ring).str());
        writeBytes(dir + "/three-records-and-tail",
                   RecordBytes().title("A").stored(0.5).done(1).ring(ring).str() +
                       RecordBytes().title("B").stored(-0.25).str() +
                       RecordBytes().title("C").stored(1.25).ring("/c.mp3").str() +
                       std::string(100, 'Z'));
        writeBytes(dir + "/nan-time", RecordBytes().title("nan").stored(std::nan("")).str());
        writeBytes(dir + "/length-255", RecordBytes()
                                            .titleLength(255)
                                            .put(1, std::string(50, '\xD7'))
                                            .ring(std::string(255, '\xFF'))
                                            .str());
        // An 'a' and a lone lead byte, as a cut leaves it.
        writeBytes(dir + "/cut-title", RecordBytes().title("a\xD7").stored(0.5).str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
