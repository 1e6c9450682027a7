#include "engine/ChimeTick.h"

#include "engine/DueRule.h"

#include <algorithm>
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

// How far a later scan's reading of the clock keeps from an entry's time, at
// the least, to find it far from due by the test above, with a second to spare.
constexpr TDateTime quietMargin = (FiringToleranceSeconds + 3) / SecsPerDay;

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
    // of margin that leaves. Within the quiet span that reading sets aside
    // every entry, and the table is left unread.
    const TDateTime scanStart = clock_.now();
    if (!quiet_ || quiet_->changes != itms_.changes() ||
        !(scanStart > quiet_->from && scanStart < quiet_->until)) {
        scan(scanStart);
    }
}

void ChimeTick::scan(TDateTime scanStart) {
    quiet_.reset();
    const ItemTable& table = itms_;
    QuietSpan span{table.changes(), -HUGE_VAL, HUGE_VAL};
    bool nothingNear = true;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const TItm& it = table[i];
        if (it.done) {
            continue;
        }
        if (!isFarFromDue(it, scanStart)) {
            nothingNear = false;
            if (isDue(it, clock_.now())) {
                fire(i);
                return;
            }
        } else if (std::isfinite(it.time)) {
            if (it.time > scanStart) {
                span.until = std::min(span.until, it.time - quietMargin);
            } else {
                span.from = std::max(span.from, it.time + quietMargin);
            }
        }
    }
    if (nothingNear) {
        quiet_ = span;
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
