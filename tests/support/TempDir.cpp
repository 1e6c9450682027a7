/*
 * Creates a uniquely named folder and deletes its whole tree.
 */
#include "tests/support/TempDir.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <system_error>

TempDir::TempDir() {
    std::string name = (std::filesystem::temp_directory_path() / "velmora-test.XXXXXX").string();
    // mkdtemp fills in the name in place and gives access to the owner alone, hence the chmod.
    if (mkdtemp(name.data()) == nullptr || chmod(name.c_str(), 0777) != 0) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    path_ = name;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}
