#pragma once

#include "core/EInOutError.h"
#include "core/ScheduleFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

// A schedule file named bs.dat in a fresh directory; its table is dated to
// 2024-05-10.
class ScheduleFileFixture : public testing::Test {
public:
    static constexpr TDateTime Today = 45422;

    // The code of the EInOutError that `action` raises, or -1 for none.
    template <class Action> static int ioErrorOf(Action action) {
        try {
            action();
        } catch (const EInOutError& e) {
            return e.ErrorCode;
        }
        return -1;
    }

    // Two records as a file holds them, and ten entries to save over them.
    static inline const std::string twoRecords =
        RecordBytes().title("one").stored(0.5).ring("/1.wav").str() +
        RecordBytes().title("two").stored(0.75).ring("/2.wav").str();

    static TItmArray tenEntries() {
        TItmArray items;
        for (std::size_t i = 0; i < 10; ++i) {
            TItm it{};
            it.title.assign("ten " + std::to_string(i));
            it.time = Today + 0.5;
            items.push_back(it);
        }
        return items;
    }

    // `n` entries, each titled `title` and its number, due at 06:00.
    static TItmArray entries(std::size_t n, const char* title) {
        TItmArray items;
        for (std::size_t i = 0; i < n; ++i) {
            TItm it{};
            it.title.assign(title + std::to_string(i));
            it.time = Today + 0.25;
            items.push_back(it);
        }
        return items;
    }

    // The status of a name itself (a link is not followed).
    static struct stat statOf(const std::string& name) {
        struct stat st {};
        EXPECT_EQ(lstat(name.c_str(), &st), 0) << name;
        return st;
    }

protected:
    TempDir dir;
    std::string path = dir.file("bs.dat");
    ScheduleFile file{path};

    TItmArray load() {
        TItmArray items;
        file.load(items, Today);
        return items;
    }
};
