#pragma once

#include <functional>

// Reads one variable of the environment: its value, or null when it is unset.
using EnvironmentLookup = std::function<const char*(const char*)>;
