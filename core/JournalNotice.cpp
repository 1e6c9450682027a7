/*
 * Words the outcome for a journal and delivers it through one replaceable receiver. The receiver
 * is looked up on each call, so a replacement takes effect from the next notice, and standard
 * error serves while none is set.
 */
#include "core/JournalNotice.h"

#include "core/system/Receiver.h"

#include <cstdio>
#include <utility>

// Applied reads keptCopy and not why; the other three kinds read why and not keptCopy, so a caller
// can leave the unused one empty.
std::string JournalNotice::line() const {
    switch (kind) {
    case Kind::Applied:
        return "velmora: 已用日志 " + journal + " 完成对 " + schedule +
               " 的上次保存，原来的文件保留为 " + keptCopy + " / finished the last save of " +
               schedule + " from the journal " + journal + "; the file as it was is kept as " +
               keptCopy;
    case Kind::Unwritten:
        return "velmora: 已从日志 " + journal + " 读入上次保存的内容，但还不能写入 " + schedule +
               " / read the last save of " + schedule + " from the journal " + journal +
               ", which cannot be written to it yet (" + why + ")";
    case Kind::Left:
        return "velmora: 日志 " + journal + " 与 " + schedule +
               " 现在的内容不符，未使用，留在原处 / the journal " + journal + " does not fit " +
               schedule + " as it stands; left in place, not applied (" + why + ")";
    case Kind::Refused:
        return "velmora: 日志 " + journal + " 不只属于这个用户，未使用 / the journal " + journal +
               " is not read: it is not this user's own (" + why + ")";
    }
    // Reached only when kind holds a value outside the enumeration. With no default in the switch,
    // a compiler can warn about a new kind that lacks its text.
    return {};
}

void setJournalNoticeReceiver(JournalNoticeReceiver r) {
    receiverOf<JournalNoticeReceiver>() = std::move(r);
}

void tellJournal(const JournalNotice& notice) {
    const JournalNoticeReceiver& receiver = receiverOf<JournalNoticeReceiver>();
    // Calling an empty std::function would throw std::bad_function_call, hence the test.
    if (receiver) {
        receiver(notice);
    } else {
        printJournalNotice(notice);
    }
}

void printJournalNotice(const JournalNotice& notice) {
    std::fprintf(stderr, "%s\n", notice.line().c_str());
}
