#pragma once

#include "core/Clock.h"
#include "core/ItemTable.h"
#include "engine/ChimeHost.h"
#include "engine/ChimeRecord.h"
#include "engine/ChimeView.h"
#include "engine/DayMemory.h"
#include "engine/EntryFlags.h"
#include "engine/MediaPlayer.h"
#include "engine/PlaybackWatch.h"
#include "engine/StatusPanel.h"

#include <cstdint>
#include <optional>

// The chime tick: show the clock, re-date the table when the local date has
// changed, let waiting events run, watch whether a ring tone still plays,
// catch up with entries whose time went by unseen, and fire the first entry
// that falls due. A firing asks the player to open the entry's sound and is
// completed when the player answers; until then no other entry fires. Each
// firing, missed entry, sound that could not play, stop and change of day
// is told to the record. What the window's caption and status panel 1 show
// is the status panel's: the tick tells it of firings and missed chimes,
// the playback watch of a sound that is over.
//
// After each tick, secondsToNextTick() says when the next one is wanted:
// in a second while the window is shown, a sound plays or an entry's firing
// window is near, and otherwise once the next window or midnight draws near,
// at most a minute later.
class ChimeTick : private MediaPlayer::Listener {
public:
    ChimeTick(ItemTable& itms, std::int32_t& lastpos, MediaPlayer& player, const Clock& clock,
              ChimeView& view, StatusPanel& status, ChimeHost& host, ChimeRecord& record);
    ~ChimeTick();
    ChimeTick(const ChimeTick&) = delete;
    ChimeTick& operator=(const ChimeTick&) = delete;

    void run();
    // "停止音乐": the sound stops; a firing whose sound is still opening goes
    // on without it.
    void stopSound();
    // Whole seconds of real time from now to the next tick, 1 to 60.
    int secondsToNextTick() const;

private:
    // The entry a firing sounds.
    struct Firing {
        AnsiString title;
        TDateTime time;
    };
    // What the last scan that fired nothing and found nothing near learnt:
    // while the table's count of changes stands still and the clock reads
    // between `from` and `until`, every pending entry lies more than a second
    // beyond the scan's margin from its firing window.
    struct QuietSpan {
        std::uint64_t changes;
        TDateTime from;
        TDateTime until;
    };

    // A program left running past midnight, or over a suspend, a change of
    // the clock or of the time zone, sees the table just as a start on the
    // new day would: the table dated to the new local date, every entry moved
    // by the days between, none announced, but for a day it has been on
    // before, which keeps what fired there.
    void rollOver(TDateTime now);
    // The entries whose whole firing window went by since the last look, or
    // that were kept waiting in theirs by other firings: the latest fires
    // late if it is at most five minutes late, the others are marked
    // announced and the user is told. True when it fired.
    bool catchUp(TDateTime now);
    // A firing holds the tick's one firing: every other entry due now waits.
    void keepWaiting(TDateTime now);
    // Fires the first pending entry in list order that is due; a scan that
    // finds every pending entry far from its time keeps the quiet span.
    void scan(TDateTime scanStart);
    void fire(std::size_t i);
    void opened() override;
    void openFailed(const EMCIDeviceError& error) override;

    ItemTable& itms_;
    MediaPlayer& player_;
    const Clock& clock_;
    ChimeView& view_;
    StatusPanel& status_;
    ChimeHost& host_;
    ChimeRecord& record_;
    PlaybackWatch watch_;
    DayMemory memory_;
    // The firing whose sound is being opened, and the last one that sounded.
    std::optional<Firing> firing_;
    std::optional<Firing> sounded_;
    // The moment up to which every entry's window has been looked at, and
    // the entries found due since but kept from firing by another.
    std::optional<TDateTime> seen_;
    EntryFlags keptWaiting_;
    std::optional<QuietSpan> quiet_;
    TDateTime lastRun_ = 0;
};
