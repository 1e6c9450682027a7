#include "core/system/AtomicFile.h"

#include "core/system/FailureNotice.h"
#include "core/system/FilePaths.h"
#include "core/system/SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <stdlib.h>
#include <unistd.h>

namespace {

// The letters mkostemp draws the six last characters of a temporary name from.
constexpr std::string_view tempLetters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t tempLength = 6;
// The stem keeps a name of the user's own, such as bs.dat.backup, from
// looking like a temporary file.
constexpr std::string_view tempStem = ".saving.";

std::string randomTempLetters() {
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, tempLetters.size() - 1);
    std::string letters(tempLength, '\0');
    for (char& c : letters) {
        c = tempLetters[pick(random)];
    }
    return letters;
}

// Makes the renames in `dir` durable as far as the system lets it; the data
// itself is synced before. A failure is noticed, not raised.
void syncFolder(const std::string& dir) {
    const FileDescriptor fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) {
        noticeFailure("cannot open the folder " + dir + " to sync it", errno);
    } else if (fsync(fd.get()) != 0) {
        noticeFailure("cannot sync the folder " + dir, errno);
    }
}

// Links `file` under a temporary name of `target`, which goes to `temp`.
// False where the file system allows no further link to it.
bool linkUnderTempName(const std::string& file, const std::string& target, std::string& temp) {
    for (int tries = 0; tries < 100; ++tries) {
        temp = target + std::string(tempStem) + randomTempLetters();
        if (link(file.c_str(), temp.c_str()) == 0) {
            return true;
        }
        switch (errno) {
        case EEXIST:
            continue;
        case EPERM:
        case EMLINK:
        case EXDEV:
        case EOPNOTSUPP:
            return false;
        default:
            throwSystemError(errno, "link");
        }
    }
    throwSystemError(EEXIST, "link");
}

} // namespace

AtomicFile::AtomicFile(std::string target)
    : target_(std::move(target)), temp_(target_ + std::string(tempStem) + "XXXXXX"),
      fd_(mkostemp(temp_.data(), O_CLOEXEC)), error_(fd_ ? 0 : errno) {}

AtomicFile::~AtomicFile() {
    if (error_ == 0 && !committed_) {
        unlink(temp_.c_str());
    }
}

void AtomicFile::commit(mode_t mode, const struct stat* owner) {
    if (fchmod(fd_.get(), mode) != 0) {
        throwSystemError(errno, "fchmod");
    }
    // The new file is ours. Only root may hand it to the old file's user and
    // group; anyone else saving a file that was not theirs leaves a notice.
    if (owner && (owner->st_uid != geteuid() || owner->st_gid != getegid()) &&
        fchown(fd_.get(), owner->st_uid, owner->st_gid) != 0) {
        noticeFailure("cannot give " + target_ + " back to user " + std::to_string(owner->st_uid) +
                          " and group " + std::to_string(owner->st_gid),
                      errno);
    }
    if (fsync(fd_.get()) != 0) {
        throwSystemError(errno, "fsync");
    }
    fd_.closeChecked();
    if (rename(temp_.c_str(), target_.c_str()) != 0) {
        throwSystemError(errno, "rename");
    }
    committed_ = true;
    syncFolder(folderOf(target_));
}

bool AtomicFile::linkOver(const std::string& file, const std::string& target) {
    std::string temp;
    if (!linkUnderTempName(file, target, temp)) {
        return false;
    }
    if (rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        unlink(temp.c_str());
        throwSystemError(err, "rename");
    }
    syncFolder(folderOf(target));
    return true;
}

bool AtomicFile::isTemporaryName(std::string_view name, std::string_view file) {
    return name.size() == file.size() + tempStem.size() + tempLength && name.starts_with(file) &&
           name.substr(file.size(), tempStem.size()) == tempStem &&
           name.substr(file.size() + tempStem.size()).find_first_not_of(tempLetters) ==
               std::string_view::npos;
}
