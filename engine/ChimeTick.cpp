#include "engine/ChimeTick.h"

#include "engine/DueRule.h"

#include <algorithm>
#include <cmath>

namespace {

const TDateTime second = 1 / SecsPerDay;
// The latest entry missed in a gap still fires up to this late.
constexpr double lateFiringSeconds = 5 * 60;
// The longest sleep between two ticks.
constexpr int longestSleep = 60;

// True when an entry is at least seven seconds from `now`, one more than the
// firing window: a clock read less than a second later cannot find it due.
bool isFarFromDue(TDateTime time, TDateTime now) {
    return !(std::fabs(now - time) * SecsPerDay < FiringToleranceSeconds + 2);
}

// How far a later scan's reading of the clock keeps from an entry's time, at
// the least, to find it far from due by the test above, with a second to spare.
constexpr TDateTime quietMargin = (FiringToleranceSeconds + 3) / SecsPerDay;

// The firing window of an entry at `time`: the moments less than six seconds
// from it.
TDateTime windowStart(TDateTime time) {
    return time - (FiringToleranceSeconds + 1) * second;
}
TDateTime windowEnd(TDateTime time) {
    return time + (FiringToleranceSeconds + 1) * second;
}

} // namespace

ChimeTick::ChimeTick(ItemTable& itms, std::int32_t& lastpos, MediaPlayer& player,
                     const Clock& clock, ChimeView& view, StatusPanel& status, ChimeHost& host,
                     ChimeRecord& record)
    : itms_(itms), player_(player), clock_(clock), view_(view), status_(status), host_(host),
      record_(record), watch_(lastpos, player, view, status), memory_(itms), keptWaiting_(itms) {
    player_.setListener(this);
}

ChimeTick::~ChimeTick() {
    player_.setListener(nullptr);
}

void ChimeTick::run() {
    const TDateTime now = clock_.now();
    lastRun_ = now;
    view_.showTime(now);
    rollOver(now);
    host_.runPendingEvents();

    if (watch_.check()) {
        // The sound's player has gone, and what it held with it.
        view_.chimeEnded();
        host_.releaseMemory();
    }
    if (firing_) {
        // One firing at a time: due entries wait for a tick after it.
        keepWaiting(now);
        return;
    }
    if (catchUp(now)) {
        // At most one firing a tick.
        keepWaiting(now);
        return;
    }
    // A pending entry near its time is tested against a fresh reading of the
    // clock. The tick's reading sets aside at once the entries that lie well
    // outside the window: a scan takes far less than the second of margin
    // that leaves. Within the quiet span that reading sets aside every
    // entry, and the table is left unread.
    if (!quiet_ || quiet_->changes != itms_.changes() ||
        !(now > quiet_->from && now < quiet_->until)) {
        scan(now);
    }
}

void ChimeTick::rollOver(TDateTime now) {
    const TDateTime today = dateOf(now);
    const TDateTime before = itms_.day();
    if (today == before) {
        return;
    }
    itms_.moveToDay(today, memory_.flagsOf(today));
    record_.dayChanged(before, today);
    view_.dayChanged(today);
}

bool ChimeTick::catchUp(TDateTime now) {
    const std::optional<TDateTime> seen = seen_;
    seen_ = now;
    if (!seen || now <= *seen) {
        keptWaiting_.clear();
        // The first look, or a clock set back: nothing went by unseen.
        return false;
    }
    if (!keptWaiting_.any() && quiet_ && quiet_->changes == itms_.changes() &&
        *seen > quiet_->from && now < quiet_->until) {
        // The last look and this one lie in one quiet span: no window ends
        // between them.
        return false;
    }
    std::vector<std::size_t> missed;
    for (std::size_t i = 0; i < itms_.size(); ++i) {
        const TDateTime time = itms_.time(i);
        const TDateTime end = windowEnd(time);
        if (!itms_.done(i) && end > *seen && end <= now &&
            (keptWaiting_[i] || windowStart(time) >= *seen)) {
            missed.push_back(i);
        }
    }
    keptWaiting_.clear();
    if (missed.empty()) {
        return false;
    }
    // The latest, and of entries at one time the first in list order.
    std::stable_sort(missed.begin(), missed.end(),
                     [&](std::size_t a, std::size_t b) { return itms_.time(a) < itms_.time(b); });
    const std::size_t latest = *std::find_if(missed.begin(), missed.end(), [&](std::size_t i) {
        return itms_.time(i) == itms_.time(missed.back());
    });
    const bool late = (now - itms_.time(latest)) * SecsPerDay <= lateFiringSeconds;
    std::vector<MissedChime> told;
    for (const std::size_t i : missed) {
        if (late && i == latest) {
            continue;
        }
        itms_.mark(i, true);
        told.push_back({itms_.time(i), itms_[i].title.text()});
        record_.missed(told.back().title, told.back().time);
    }
    if (!told.empty()) {
        status_.show(missedStatus(told.size()));
        view_.chimesMissed(told);
    }
    if (late) {
        fire(latest);
    }
    return late;
}

void ChimeTick::scan(TDateTime scanStart) {
    quiet_.reset();
    QuietSpan span{itms_.changes(), -HUGE_VAL, HUGE_VAL};
    bool nothingNear = true;
    for (std::size_t i = 0; i < itms_.size(); ++i) {
        if (itms_.done(i)) {
            continue;
        }
        const TDateTime time = itms_.time(i);
        if (!isFarFromDue(time, scanStart)) {
            nothingNear = false;
            if (isDue(time, false, clock_.now())) {
                fire(i);
                keepWaiting(scanStart);
                return;
            }
        } else if (std::isfinite(time)) {
            if (time > scanStart) {
                span.until = std::min(span.until, time - quietMargin);
            } else {
                span.from = std::max(span.from, time + quietMargin);
            }
        }
    }
    if (nothingNear) {
        quiet_ = span;
    }
}

void ChimeTick::keepWaiting(TDateTime now) {
    for (std::size_t i = 0; i < itms_.size(); ++i) {
        if (isDue(itms_.time(i), itms_.done(i), now)) {
            keptWaiting_.set(i);
        }
    }
}

void ChimeTick::fire(std::size_t i) {
    itms_.fire(i);
    const TItm it = itms_[i];
    firing_ = Firing{it.title.text(), it.time};
    record_.fired(firing_->title, firing_->time, (clock_.now() - firing_->time) * SecsPerDay);
    player_.FileName = it.ring.text();
    player_.Open();
}

void ChimeTick::opened() {
    if (!firing_) {
        return;
    }
    player_.Play();
    view_.showWindow();
    status_.announce(firing_->title);
    watch_.started();
    view_.chimeStarted(firing_->title);
    sounded_ = std::move(firing_);
    firing_.reset();
}

void ChimeTick::openFailed(const EMCIDeviceError& error) {
    if (!firing_) {
        return;
    }
    view_.showWindow();
    status_.announceSilent(firing_->title);
    record_.couldNotSound(firing_->title, firing_->time, error.message());
    firing_.reset();
    view_.firingFailed(error.message());
}

void ChimeTick::stopSound() {
    if (firing_) {
        record_.stopped(firing_->title, firing_->time);
    } else if (watch_.playing() && sounded_) {
        record_.stopped(sounded_->title, sounded_->time);
    }
    player_.Close();
    if (firing_) {
        // The entry is still shown, though nothing will sound for it.
        view_.showWindow();
        status_.announce(firing_->title);
        firing_.reset();
    }
}

int ChimeTick::secondsToNextTick() const {
    if (view_.windowShown() || firing_ || watch_.playing() || !quiet_ ||
        quiet_->changes != itms_.changes()) {
        return 1;
    }
    // Awake a second before the next window opens or the date changes, so
    // that from there every tick falls where a tick each second would. The
    // wait is real time until the local clock gets there, which a change of
    // daylight-saving time makes an hour shorter or longer than the local
    // times differ. A millisecond more keeps the rounding of day fractions
    // from taking a whole second off.
    const TDateTime wake = std::min(quiet_->until + second, dateOf(lastRun_) + 1 - second);
    const double seconds = std::floor(clock_.secondsUntil(wake) + 0.001);
    return static_cast<int>(std::clamp(seconds, 1.0, static_cast<double>(longestSleep)));
}
