/*
 * Checks which path playerProgram picks for a given program folder: a runnable file beside the
 * program wins, otherwise the libexec path is returned, even if nothing is there.
 */
#include "playerclient/PlayerProgram.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

void makeProgram(const fs::path& path, fs::perms perms = fs::perms::owner_all) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n";
    fs::permissions(path, perms);
}

// An installed layout: bin/velmora and libexec/velmora/velmora-player.
TEST(PlayerProgramTest, BesideTheExecutableFirstThenInTheInstallFolder) {
    const SoundFixtures scratch;
    // The trailing slash is needed because file names are appended to this string directly.
    const std::string bin = (scratch.dir() / "bin").string() + "/";
    const fs::path installed = scratch.dir() / "libexec/velmora/velmora-player";
    // weakly_canonical accepts missing paths and resolves "..", so differently spelled paths to
    // one place compare equal.
    EXPECT_EQ(fs::weakly_canonical(playerProgram(bin)), fs::weakly_canonical(installed))
        << "given even when missing";
    makeProgram(installed);
    EXPECT_EQ(fs::weakly_canonical(playerProgram(bin)), fs::weakly_canonical(installed));

    // A file beside it that cannot run, or a folder, is passed over.
    makeProgram(bin + "velmora-player", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::weakly_canonical(playerProgram(bin)), fs::weakly_canonical(installed));
    fs::remove(bin + "velmora-player");
    // A folder normally has execute bits, so a permission check alone would accept it.
    fs::create_directory(bin + "velmora-player");
    EXPECT_EQ(fs::weakly_canonical(playerProgram(bin)), fs::weakly_canonical(installed));
    // The folder must go, or makeProgram could not create a file under that name.
    fs::remove(bin + "velmora-player");

    makeProgram(bin + "velmora-player");
    EXPECT_EQ(playerProgram(bin), bin + "velmora-player");
}

} // namespace
