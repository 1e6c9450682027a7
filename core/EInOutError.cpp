/*
 * Turns errno values and file error codes into exceptions that carry a number and a Chinese
 * message. mappedCode decides which errno values have a code of their own, and messageFor picks
 * the text for a code; fromErrno joins the two.
 */
#include "core/EInOutError.h"

#include <cerrno>
#include <optional>
#include <string>

EInOutError::EInOutError(int code) : EInOutError(code, messageFor(code)) {}

EInOutError::EInOutError(int code, const AnsiString& message)
    : std::runtime_error(message.bytes()), ErrorCode(code) {}

EInOutError EInOutError::fromErrno(int err) {
    const std::optional<int> code = mappedCode(err);
    // An unmapped errno must not go through the public constructor: EIO is 5, and messageFor would
    // give it the text of AccessDenied.
    return code ? EInOutError(*code) : EInOutError(err, generalMessage(err));
}

EInOutError EInOutError::saveNotOnDisk(int err) {
    // The code still tells the cause, such as DiskFull for ENOSPC; only the message differs from
    // the usual one.
    return EInOutError(codeForErrno(err),
                       ansi::fromUtf8("上次保存尚未写入磁盘，将在下次保存时完成"));
}

int EInOutError::codeForErrno(int err) {
    return mappedCode(err).value_or(err);
}

AnsiString EInOutError::generalMessage(int code) {
    return ansi::fromUtf8("I/O 错误 " + std::to_string(code));
}

std::optional<int> EInOutError::mappedCode(int err) {
    switch (err) {
    case ENOENT:
        return FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return InvalidFileName;
    case EMFILE:
    case ENFILE:
        return TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return AccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return DiskFull;
    default:
        // Empty rather than err, so that fromErrno can tell an unmapped number from a code of
        // equal value.
        return std::nullopt;
    }
}

AnsiString EInOutError::messageFor(int code) {
    switch (code) {
    case FileNotFound:
        return ansi::fromUtf8("文件没找到");
    case InvalidFileName:
        return ansi::fromUtf8("无效的文件名");
    case TooManyOpenFiles:
        return ansi::fromUtf8("文件打开太多");
    case AccessDenied:
        return ansi::fromUtf8("文件存取错误");
    case ReadBeyondEnd:
        return ansi::fromUtf8("读文件时超出文件结尾");
    case DiskFull:
        return ansi::fromUtf8("磁盘已满");
    default:
        return generalMessage(code);
    }
}
