/*
 * Checks how an errno becomes an error code with a Chinese message, and which message a code gives
 * when the error is made from it directly. Several errnos share one code; those without a code of
 * their own keep their number and show it in a general text. The message is held as ANSI bytes, so
 * the tests turn it into UTF-8 before comparing.
 */
#include "core/EInOutError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>

namespace {

struct ErrnoCase {
    int err;
    int code;
    const char* message;
};

std::ostream& operator<<(std::ostream& os, const ErrnoCase& c) {
    return os << "errno " << c.err;
}

class EInOutErrorFromErrno : public testing::TestWithParam<ErrnoCase> {};

// The code is asked for twice, from the static mapping and from the finished error, so the two
// cannot drift apart.
TEST_P(EInOutErrorFromErrno, CarriesTheCodeAndItsMessage) {
    const auto& [err, code, message] = GetParam();
    EXPECT_EQ(EInOutError::codeForErrno(err), code);
    const EInOutError e = EInOutError::fromErrno(err);
    EXPECT_EQ(e.ErrorCode, code);
    // what() gives plain chars, which are ANSI bytes here, so they are wrapped before the
    // conversion.
    EXPECT_EQ(ansi::toUtf8(AnsiString::ofBytes(e.what())), message);
    EXPECT_EQ(e.message(), ansi::fromUtf8(message));
}

// The text cannot be chosen from the code alone: EACCES and EIO both end with code 5, but only
// EACCES means a refused access, and EIO keeps the general text. The numbers written into the
// texts, such as 16 for EBUSY, are Linux's errno values.
INSTANTIATE_TEST_SUITE_P(
    Errnos, EInOutErrorFromErrno,
    testing::Values(ErrnoCase{ENOENT, 2, "文件没找到"}, ErrnoCase{ENOTDIR, 3, "无效的文件名"},
                    ErrnoCase{ENAMETOOLONG, 3, "无效的文件名"}, ErrnoCase{ELOOP, 3, "无效的文件名"},
                    ErrnoCase{EMFILE, 4, "文件打开太多"}, ErrnoCase{ENFILE, 4, "文件打开太多"},
                    ErrnoCase{EACCES, 5, "文件存取错误"}, ErrnoCase{EPERM, 5, "文件存取错误"},
                    ErrnoCase{EROFS, 5, "文件存取错误"}, ErrnoCase{EISDIR, 5, "文件存取错误"},
                    ErrnoCase{ENOSPC, 101, "磁盘已满"}, ErrnoCase{EDQUOT, 101, "磁盘已满"},
                    ErrnoCase{EFBIG, 101, "磁盘已满"}, ErrnoCase{EBUSY, EBUSY, "I/O 错误 16"},
                    ErrnoCase{ETXTBSY, ETXTBSY, "I/O 错误 26"},
                    ErrnoCase{ENXIO, ENXIO, "I/O 错误 6"}, ErrnoCase{EIO, EIO, "I/O 错误 5"},
                    ErrnoCase{ENETDOWN, ENETDOWN, "I/O 错误 100"},
                    ErrnoCase{EISCONN, EISCONN, "I/O 错误 106"}));

struct CodeCase {
    int code;
    const char* message;
};

std::ostream& operator<<(std::ostream& os, const CodeCase& c) {
    return os << "code " << c.code;
}

class EInOutErrorMessage : public testing::TestWithParam<CodeCase> {};

TEST_P(EInOutErrorMessage, DependsOnTheCode) {
    const EInOutError e(GetParam().code);
    EXPECT_EQ(e.ErrorCode, GetParam().code);
    EXPECT_EQ(ansi::toUtf8(AnsiString::ofBytes(e.what())), GetParam().message);
}

// A number without a text of its own appears in the general one as it is, with its sign, and 0 is
// no exception.
INSTANTIATE_TEST_SUITE_P(
    Codes, EInOutErrorMessage,
    testing::Values(CodeCase{EInOutError::FileNotFound, "文件没找到"},
                    CodeCase{EInOutError::InvalidFileName, "无效的文件名"},
                    CodeCase{EInOutError::TooManyOpenFiles, "文件打开太多"},
                    CodeCase{EInOutError::AccessDenied, "文件存取错误"},
                    CodeCase{EInOutError::ReadBeyondEnd, "读文件时超出文件结尾"},
                    CodeCase{EInOutError::DiskFull, "磁盘已满"}, CodeCase{32, "I/O 错误 32"},
                    CodeCase{0, "I/O 错误 0"}, CodeCase{1, "I/O 错误 1"},
                    CodeCase{-7, "I/O 错误 -7"}, CodeCase{102, "I/O 错误 102"},
                    CodeCase{12345, "I/O 错误 12345"}));

TEST(EInOutError, IsARuntimeError) {
    const EInOutError e(EInOutError::DiskFull);
    // A handler for std::runtime_error sees the error through such a reference and must find the
    // same message.
    const std::runtime_error& base = e;
    EXPECT_EQ(ansi::toUtf8(AnsiString::ofBytes(base.what())), "磁盘已满");
}

} // namespace
