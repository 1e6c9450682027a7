#pragma once

#include "bench/ui/BenchSchedule.h"
#include "tests/support/FakeMediaPlayer.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriteSchedule.h"
#include "ui/Unit1.h"

#include <memory>

// The window over a schedule of `count` pending entries in a temporary
// directory, with a player that plays nothing and `clock`, which outlives it.
class BenchForm {
public:
    BenchForm(std::size_t count, const Clock& clock) {
        const TDateTime now = clock.now();
        writeSchedule(dir_.file("bs.dat"), benchSchedule(count, now), dateOf(now));
        form_ = std::make_unique<TForm1>(dir_.path().string() + "/",
                                         std::make_unique<FakeMediaPlayer>(), clock);
    }

    TForm1* operator->() { return form_.get(); }

private:
    TempDir dir_;
    std::unique_ptr<TForm1> form_;
};
