#pragma once

#include "ui/LateDesign.h"

// A control of the window's late design, used as the pointer it stands for:
// reaching for it (through ->, or where a pointer to the control is wanted)
// makes the design first, so whoever reaches for a control finds it as if
// it had been made with the window. A copy is taken of the made control.
template <class W> class LateControl {
public:
    explicit LateControl(LateDesign& design) : design_(design) {}
    LateControl(const LateControl& other) : design_(other.design_), control_(other.get()) {}
    LateControl& operator=(const LateControl&) = delete;
    ~LateControl() = default;

    // Called by the design's making step with the control it has made.
    LateControl& operator=(W* control) {
        control_ = control;
        return *this;
    }

    W* get() const {
        design_.make();
        return control_;
    }
    operator W*() const { return get(); }
    W* operator->() const { return get(); }

private:
    LateDesign& design_;
    W* control_ = nullptr;
};
