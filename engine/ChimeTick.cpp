#include "ChimeTick.h"

#include "DueRule.h"

#include <malloc.h>

namespace {

const AnsiString idleCaption = "Velmora";
const AnsiString announcing = ansi::fromUtf8("状态:正在报时");
const AnsiString announcementSuffix = ansi::fromUtf8("  状态:正在报时");

} // namespace

void ChimeTick::run() {
    view_.setClockText(formatTime(clock_.now()));

    // Linux has no working-set call; handing the heap's free pages back to the
    // system is the nearest thing.
    malloc_trim(0);
    view_.processPendingEvents();

    watchPlayback();

    for (std::size_t i = 0; i < itms_.size(); ++i) {
        if (!itms_[i].done && isDue(itms_[i], clock_.now())) {
            fire(i);
            break;
        }
    }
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
