#include "core/system/ExecutableDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/auxv.h>
#include <unistd.h>

namespace {

// The directory of the path this test binary was started by, resolved
// against the working directory it was started in.
std::string startedFrom() {
    const auto* execFn = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    return std::filesystem::canonical(execFn).parent_path().string() + "/";
}

TEST(ExecutableDir, IsTheDirectoryOfTheBinaryWithATrailingSlash) {
    const std::string dir = executableDir();
    EXPECT_EQ(dir, startedFrom());
    EXPECT_TRUE(dir.ends_with('/'));
    EXPECT_TRUE(std::filesystem::is_directory(dir));
}

TEST(ExecutableDir, IgnoresTheWorkingDirectory) {
    const std::string expected = startedFrom();
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path("/");
    const std::string dir = executableDir();
    std::filesystem::current_path(cwd);
    EXPECT_EQ(dir, expected);
}

} // namespace
