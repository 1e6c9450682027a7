#pragma once

#include <stdexcept>

// The player could not open its sound file. The message is a Chinese text
// (UTF-8) for the user, which the player process hands to the program.
class OpenFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
