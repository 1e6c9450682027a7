#include "core/system/ActivityRecord.h"

#include "core/system/Receiver.h"

#include <utility>

void setActivityRecord(ActivityRecord r) {
    receiverOf<ActivityRecord>() = std::move(r);
}

void recordActivity(const ActivityLine& line) noexcept {
    const ActivityRecord& receiver = receiverOf<ActivityRecord>();
    if (!receiver) {
        return;
    }
    try {
        receiver(line);
    } catch (...) {
        // The line is lost; what it tells of goes on.
    }
}
