#include "engine/ChimeTick.h"

#include "engine/DueRule.h"

#include <cmath>

namespace {

const AnsiString idleCaption = "Velmora";
// An announcement in status panel 1: the entry's title, two blanks, then this.
const AnsiString announcing = ansi::fromUtf8("状态:正在报时");
const AnsiString announcementSuffix = "  " + announcing;

// True when an entry is at least seven seconds from `now`, one more than the
// firing window: a clock read less than a second later cannot find it due.
bool isFarFromDue(const TItm& it, TDateTime now) {
    return !(std::fabs(now - it.time) * SecsPerDay < FiringToleranceSeconds + 2);
}

} // namespace

void ChimeTick::run() {
    const TDateTime now = clock_.now();
    view_.setClockText(formatTime(now));
    rollOver(now);
    view_.releaseMemory();
    view_.processPendingEvents();

    watchPlayback();

    // A pending entry near its time is tested against a fresh reading of the
    // clock. One reading taken before the scan sets aside at once the entries
    // that lie well outside the window: a scan takes far less than the second
    // of margin that leaves.
    const TDateTime scanStart = clock_.now();
    for (std::size_t i = 0; i < itms_.size(); ++i) {
        const TItm& it = itms_[i];
        if (!it.done && !isFarFromDue(it, scanStart) && isDue(it, clock_.now())) {
            fire(i);
            break;
        }
    }
}

void ChimeTick::rollOver(TDateTime now) {
    const TDateTime today = dateOf(now);
    if (today == day_) {
        return;
    }
    const TDateTime days = today - day_;
    for (std::size_t i = 0; i < itms_.size(); ++i) {
        TItm& it = itms_[i];
        it.time += days;
        it.done = false;
    }
    day_ = today;
    view_.tableRedated(now);
}

void ChimeTick::watchPlayback() {
    if (player_.Position() == lastpos_) {
        view_.setStopEnabled(false);
        view_.setCaption(idleCaption);
        if (view_.statusText().find(announcing) != AnsiString::npos) {
            view_.setStatusText({});
        }
    } else {
        view_.setStopEnabled(true);
        lastpos_ = player_.Position();
    }
}

void ChimeTick::fire(std::size_t i) {
    TItm& it = itms_[i];
    it.done = true;
    player_.FileName = AnsiString(it.ring.view());
    player_.Open();
    player_.Play();
    view_.setRowImage(i, ImagePast);
    view_.showWindow();
    const AnsiString title(it.title.view());
    view_.setCaption(title);
    view_.setStatusText(title + announcementSuffix);
}
