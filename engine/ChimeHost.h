#pragma once

// What the program around the tick does for it.
class ChimeHost {
public:
    virtual ~ChimeHost() = default;

    // Gives the memory the program has freed back to the system.
    virtual void releaseMemory() = 0;
    // Runs the events that wait, in the middle of the tick: the handlers
    // they start may change the table before the tick goes on.
    virtual void runPendingEvents() = 0;
};
