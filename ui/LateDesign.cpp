/*
 * Runs the making step once, raising the flag first to prevent recursion.
 */
#include "ui/LateDesign.h"

void LateDesign::make() {
    if (started_) {
        return;
    }
    started_ = true;
    step_();
}
