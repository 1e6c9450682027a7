#pragma once

#include <string>

// The directory of the running executable, with its trailing "/", resolved
// from /proc/self/exe; the working directory plays no part.
std::string executableDir();
