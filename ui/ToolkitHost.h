#pragma once

#include "engine/ChimeHost.h"

// What the toolkit's side of the program does for the chime tick.
class ToolkitHost final : public ChimeHost {
public:
    void releaseMemory() override;
    // Clicks and keys wait for the loop: a handler they start may open a box,
    // and a box opened inside the tick would hold the tick until it closed.
    void runPendingEvents() override;
};
