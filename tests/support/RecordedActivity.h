#pragma once

#include "core/system/ActivityRecord.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// Keeps every line of the program's record told while it lives: its message
// and its fields by name (a field told twice in a line fails the test).
class RecordedActivity {
public:
    using Fields = std::map<std::string, std::string>;
    struct Line {
        std::string message;
        Fields fields;
    };

    RecordedActivity() {
        setActivityRecord([this](const ActivityLine& line) {
            Fields fields;
            for (const ActivityLine::Field& f : line.fields) {
                EXPECT_TRUE(fields.emplace(f.name, f.value).second) << "twice: " << f.name;
            }
            lines.push_back({line.message, fields});
        });
    }
    ~RecordedActivity() { setActivityRecord({}); }
    RecordedActivity(const RecordedActivity&) = delete;
    RecordedActivity& operator=(const RecordedActivity&) = delete;

    std::vector<Line> lines;
};
