/*
 * Joins one of three fixed prefixes, converted from UTF-8 once on first use, with the entry's
 * formatted time.
 */
#include "core/RowStatus.h"

AnsiString rowStatus(const TItm& it, TDateTime now) {
    static const AnsiString announced = ansi::fromUtf8("  状态:已经报时 ");
    static const AnsiString missed = ansi::fromUtf8("  状态:已经过去，没有报时 ");
    static const AnsiString ahead = ansi::fromUtf8("  状态:还未报时 ");
    // An unannounced entry due exactly now already reads as missed.
    const AnsiString& prefix = it.done ? announced : (now >= it.time ? missed : ahead);
    return prefix + AnsiString::ofBytes(formatDateTime(it.time));
}
