#pragma once

#include "engine/ChimeView.h"

#include <map>
#include <string>
#include <vector>

// The window as the tick sees it, as plain fields, with the steps of the
// tick in the order they came.
class FakeChimeView final : public ChimeView {
public:
    void setClockText(const std::string& text) override {
        clock = text;
        steps.push_back("clock");
    }
    AnsiString statusText() const override { return status; }
    void setStatusText(const AnsiString& text) override { status = text; }
    void setCaption(const AnsiString& text) override { caption = text; }
    void setStopEnabled(bool enabled) override {
        stopEnabled = enabled;
        steps.push_back("watch");
    }
    void setRowImage(std::size_t row, RowImage image) override { images[row] = image; }
    void tableRedated(TDateTime now) override {
        redatedAt.push_back(now);
        steps.push_back("redate");
    }
    void showWindow() override { ++shown; }
    void releaseMemory() override {
        ++memoryReleases;
        steps.push_back("release");
    }
    void processPendingEvents() override {
        ++eventPasses;
        steps.push_back("events");
    }

    std::string clock;
    AnsiString status;
    AnsiString caption = "initial";
    bool stopEnabled = false;
    std::map<std::size_t, RowImage> images;
    std::vector<TDateTime> redatedAt;
    int shown = 0;
    int memoryReleases = 0;
    int eventPasses = 0;
    std::vector<std::string> steps;
};
