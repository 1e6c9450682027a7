#pragma once

#include <functional>
#include <string>
#include <vector>

// One line of the program's record of what it did: the message a reader
// sees, and fields of its own beside it, such as an entry's title and due
// time, so that a reader can pick lines by them. Every text is UTF-8; a
// field's name is upper case letters, digits and "_", as the session's
// journal wants it.
struct ActivityLine {
    struct Field {
        std::string name;
        std::string value;
    };

    std::string message;
    std::vector<Field> fields;
};

// Where the program's record goes. The program names it (the session's
// journal); without one, lines go nowhere, as in the tests and the tools.
using ActivityRecord = std::function<void(const ActivityLine& line)>;

// The receiver of every later line; an empty one drops them.
void setActivityRecord(ActivityRecord receiver);

// Hands `line` to the receiver. Never raises: a record that fails costs the
// line, never the work it tells of.
void recordActivity(const ActivityLine& line) noexcept;
