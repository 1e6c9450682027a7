/*
 * Takes paths apart as plain strings and asks the file system only where links, folders or modes
 * matter. followLinks resolves just the last part of a path, one link at a time, while the
 * realpath functions resolve every part. Failures are raised, except where a function has an empty
 * result, a fallback or a skip for them.
 */
#include "core/system/FilePaths.h"

#include "core/system/SystemError.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string followLinks(std::string path) {
    // The bound ends a loop of links, which is then raised as ELOOP.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        // A path lstat cannot read is returned as it stands, so a link to a file not yet made
        // still yields that file's name.
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return path;
        }
        std::string target(static_cast<std::size_t>(st.st_size) + 1, '\0');
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n < 0) {
            throwSystemError(errno, "readlink");
        }
        target.resize(static_cast<std::size_t>(n));
        // From /a/b, the target c/d gives /a/c/d.
        path = target.starts_with('/') ? target : folderOf(path) + target;
    }
    throwSystemError(ELOOP, "readlink");
}

std::optional<std::string> resolvedPathIfAny(const std::string& path) {
    const std::unique_ptr<char, void (*)(void*)> resolved(realpath(path.c_str(), nullptr),
                                                          std::free);
    if (!resolved) {
        return std::nullopt;
    }
    return resolved.get();
}

std::string resolvedPath(const std::string& path) {
    std::optional<std::string> resolved = resolvedPathIfAny(path);
    if (!resolved) {
        // free() keeps errno as realpath left it.
        throwSystemError(errno, "realpath");
    }
    return std::move(*resolved);
}

std::string resolvedAsFarAsItExists(const std::string& path) {
    std::error_code failed;
    if (const auto real = std::filesystem::weakly_canonical(path, failed); !failed) {
        return real.string();
    }
    // Where links cannot be resolved, as in a loop of them, "." and ".." are taken out of the text
    // alone.
    const auto absolute = std::filesystem::absolute(path, failed);
    return (failed ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

void makeFolders(std::string dir, mode_t mode) {
    while (dir.size() > 1 && dir.back() == '/') {
        dir.pop_back();
    }
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) {
            throwSystemError(ENOTDIR, "mkdir");
        }
        return;
    }
    if (errno != ENOENT) {
        throwSystemError(errno, "stat");
    }
    // For a/b/c this recurses into a/b/ and then a/, so each parent exists before its child is
    // made.
    if (const auto slash = dir.rfind('/'); slash != std::string::npos) {
        makeFolders(dir.substr(0, slash + 1), mode);
    }
    // Another process may have made the folder since the stat.
    if (mkdir(dir.c_str(), mode) != 0 && errno != EEXIST) {
        throwSystemError(errno, "mkdir");
    }
}

mode_t newFileMode() {
    // umask tells the old mask only while setting a new one, so it is put back at once; 022 gives
    // 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

void removeRegularFilesIn(const std::string& dir,
                          const std::function<bool(std::string_view)>& pick) {
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(dir.c_str()), closedir);
    if (!folder) {
        return;
    }
    while (const dirent* entry = readdir(folder.get())) {
        struct stat st {};
        // A link is not followed, so it does not count as a regular file and stays.
        if (pick(entry->d_name) &&
            fstatat(dirfd(folder.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode)) {
            unlinkat(dirfd(folder.get()), entry->d_name, 0);
        }
    }
}
