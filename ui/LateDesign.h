#pragma once

#include <functional>
#include <utility>

// The part of the window that is made only when it is first wanted: the
// controls, which lay out text and so load the window's fonts and the
// toolkit's font database. A window that stays hidden in the tray never
// needs them. The first call of make() runs the making step; every later
// call, and a call from inside the step itself, returns at once.
class LateDesign {
public:
    explicit LateDesign(std::function<void()> step) : step_(std::move(step)) {}

    void make();
    bool isMade() const { return started_; }

private:
    std::function<void()> step_;
    bool started_ = false;
};
