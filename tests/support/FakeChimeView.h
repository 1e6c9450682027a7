/*
 * Keeps what the tick tells its window and its host in public fields for a test to read. A call
 * that sets a state overwrites the last one, while events are appended or counted. Some calls also
 * add a word to one shared list, which shows their order across both interfaces.
 */
#pragma once

#include "engine/ChimeHost.h"
#include "engine/ChimeView.h"

#include <string>
#include <vector>

// The window and the host as the tick sees them, as plain fields, with the
// steps of the tick in the order they came.
class FakeChimeView final : public ChimeView, public ChimeHost {
public:
    void showTime(TDateTime now) override {
        clock = formatTime(now);
        steps.push_back("clock");
    }
    void setStatusText(const AnsiString& text) override { status = text; }
    void setCaption(const AnsiString& text) override { caption = text; }
    void setStopEnabled(bool enabled) override {
        stopEnabled = enabled;
        steps.push_back("watch");
    }
    void showWindow() override {
        ++shown;
        visible = true;
    }
    bool windowShown() const override { return visible; }
    void dayChanged(TDateTime day) override {
        days.push_back(day);
        steps.push_back("redate");
    }
    void chimeStarted(const AnsiString& title) override { started.push_back(title); }
    void chimeEnded() override { ++ended; }
    // Each call adds its whole list as one entry, so two calls with one chime each differ from one
    // call with two.
    void chimesMissed(const std::vector<MissedChime>& list) override { missed.push_back(list); }
    void firingFailed(const AnsiString& message) override { failures.push_back(message); }

    void releaseMemory() override {
        ++memoryReleases;
        steps.push_back("release");
    }
    void runPendingEvents() override {
        ++eventPasses;
        steps.push_back("events");
    }

    std::string clock;
    AnsiString status;
    // Starts as a text of its own, so that a test can tell a caption set to empty from one never
    // set.
    AnsiString caption{"initial"};
    bool stopEnabled = false;
    bool visible = false;
    std::vector<TDateTime> days;
    std::vector<AnsiString> started;
    int ended = 0;
    std::vector<std::vector<MissedChime>> missed;
    std::vector<AnsiString> failures;
    int shown = 0;
    int memoryReleases = 0;
    int eventPasses = 0;
    // Only "clock", "watch", "redate", "release" and "events" come here; status, caption, window
    // and chime calls leave no step.
    std::vector<std::string> steps;
};
