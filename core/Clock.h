#pragma once

#include "core/DateTime.h"

// Where the program reads the current local date-time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual TDateTime now() const = 0;
};
