#include "engine/StatusPanel.h"

namespace {

const AnsiString idleCaption("Velmora");
// What tells of a sound that plays: any text holding it goes at the idle look.
const AnsiString sounding = ansi::fromUtf8("状态:正在报时");
const AnsiString silent = ansi::fromUtf8("状态:铃声无法播放");
// Between an announcement's title and its word.
const AnsiString gap("  ");

} // namespace

void StatusPanel::announce(const AnsiString& title) {
    showAnnouncement(title, sounding);
}

void StatusPanel::announceSilent(const AnsiString& title) {
    showAnnouncement(title, silent);
}

void StatusPanel::showAnnouncement(const AnsiString& title, const AnsiString& words) {
    view_.setCaption(title);
    show(title + gap + words);
    announced_ = true;
}

void StatusPanel::show(const AnsiString& text) {
    text_ = text;
    view_.setStatusText(text_);
}

void StatusPanel::soundIdle() {
    if (!announced_) {
        return;
    }
    announced_ = false;
    view_.setCaption(idleCaption);
    if (text_.find(sounding) != AnsiString::npos) {
        show({});
    }
}
