#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// The parts of a path, and the file system behind it. Failures are raised as
// std::system_error.

// The folder a path lies in, with its trailing "/"; "./" for a bare name.
std::string folderOf(const std::string& path);

// The last part of a path.
std::string nameOf(const std::string& path);

// The file a path names once symbolic links are followed, so that a write
// through a link reaches its target and the link stays. A relative link is
// taken from the folder it lies in.
std::string followLinks(std::string path);

// The absolute path of the existing file `path` names, with every link,
// "." and ".." on the way resolved.
std::string resolvedPath(const std::string& path);

// The same, or nothing where it cannot be resolved (no such file, no
// access): for a caller to whom a missing file is no failure, without the
// cost of raising one.
std::optional<std::string> resolvedPathIfAny(const std::string& path);

// The path with every link resolved as far as the path exists: a file that
// does not exist yet is named by its resolved folder. It never fails.
std::string resolvedAsFarAsItExists(const std::string& path);

// Makes `dir` and every missing folder above it, each with `mode`. A folder
// that exists is left as it is.
void makeFolders(std::string dir, mode_t mode);

// The mode the umask leaves a new file of mode 0666.
mode_t newFileMode();

// Removes the regular files in `dir` whose names `pick` picks, and nothing
// else; what cannot be read or removed stays, and nothing is reported.
void removeRegularFilesIn(const std::string& dir,
                          const std::function<bool(std::string_view)>& pick);
