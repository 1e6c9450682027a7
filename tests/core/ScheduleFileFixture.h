#pragma once

#include "EInOutError.h"
#include "FileBytes.h"
#include "ScheduleFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A schedule file named bs.dat in a fresh directory; its table is dated to
// 2024-05-10.
class ScheduleFileFixture : public testing::Test {
protected:
    static constexpr TDateTime Today = 45422;

    TempDir dir;
    std::string path = dir.file("bs.dat");
    ScheduleFile file{path};

    TItmArray load() {
        TItmArray items;
        file.load(items, Today);
        return items;
    }

    // The code of the EInOutError that `action` raises, or -1 for none.
    template <class Action> static int ioErrorOf(Action action) {
        try {
            action();
        } catch (const EInOutError& e) {
            return e.ErrorCode;
        }
        return -1;
    }

    // An entry as the editor makes it.
    static TItm entry(std::string_view title, TDateTime time, std::string_view ring) {
        TItm it{};
        it.title.assign(title);
        it.time = time;
        it.ring.assign(ring);
        return it;
    }
};
