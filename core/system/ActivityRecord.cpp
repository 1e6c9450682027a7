#include "core/system/ActivityRecord.h"

#include <utility>

namespace {

ActivityRecord& receiver() {
    static ActivityRecord r;
    return r;
}

} // namespace

void setActivityRecord(ActivityRecord r) {
    receiver() = std::move(r);
}

void recordActivity(const ActivityLine& line) noexcept {
    if (!receiver()) {
        return;
    }
    try {
        receiver()(line);
    } catch (...) {
        // The line is lost; what it tells of goes on.
    }
}
