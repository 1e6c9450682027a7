#include "playerclient/PlayerProgram.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string programName = "velmora-player";

bool isProgram(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string playerProgram(const std::string& executableDir) {
    const std::string beside = executableDir + programName;
    if (isProgram(beside)) {
        return beside;
    }
    // The install folder, relative to the one of the installed program.
    return executableDir + VELMORA_PLAYER_FROM_BINDIR + "/" + programName;
}
