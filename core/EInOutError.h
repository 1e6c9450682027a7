#pragma once

#include "core/AnsiText.h"

#include <optional>
#include <stdexcept>

// A failed file operation. The message is an ANSI (GB18030) text chosen by the code.
class EInOutError : public std::runtime_error {
public:
    static constexpr int FileNotFound = 2;
    static constexpr int InvalidFileName = 3;
    static constexpr int TooManyOpenFiles = 4;
    static constexpr int AccessDenied = 5;
    static constexpr int ReadBeyondEnd = 100;
    static constexpr int DiskFull = 101;

    explicit EInOutError(int code);

    // The error for a failed system call's errno. An errno with no code of
    // its own keeps its number and the general message, even where the number
    // equals one of the codes above (EIO is 5, ENETDOWN 100).
    static EInOutError fromErrno(int err);
    // The error of a start that took the table from the journal of a save
    // cut short but could not write it to the file (the errno `err`): the
    // message says that the last save is not on disk yet and that the next
    // save completes it.
    static EInOutError saveNotOnDisk(int err);
    // The code that a system error stands for.
    static int codeForErrno(int err);
    static AnsiString messageFor(int code);
    AnsiString message() const { return AnsiString::ofBytes(what()); }

    int ErrorCode;

private:
    EInOutError(int code, const AnsiString& message);
    static std::optional<int> mappedCode(int err);
    static AnsiString generalMessage(int code);
};
