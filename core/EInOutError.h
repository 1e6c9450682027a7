#pragma once

#include "AnsiText.h"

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
    static constexpr int InvalidNumericInput = 106;

    explicit EInOutError(int code);

    // The error for a failed system call's errno.
    static EInOutError fromErrno(int err);
    // The code that a system error stands for.
    static int codeForErrno(int err);
    static AnsiString messageFor(int code);

    int ErrorCode;
};
