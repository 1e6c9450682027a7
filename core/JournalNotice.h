#pragma once

#include <functional>
#include <string>

// What a start does with a journal it finds in the user's state folder (see
// ScheduleJournal), told in one line on the terminal each, and so in the
// session's journal when the program was started from the menu. The lines go
// through one receiver, which a record of the program's doings may take
// over; the printer below stays at hand for it.
struct JournalNotice {
    enum class Kind {
        Applied,   // the journal finished the last save: bs.dat holds its content
        Unwritten, // its content is in the table, but bs.dat cannot take it yet
        Left,      // it does not fit bs.dat as it stands: left in place, not applied
        Refused,   // it, or its folder, is not the user's own: not read
    };

    Kind kind;
    std::string schedule; // the schedule file
    std::string journal;  // the journal
    std::string keptCopy; // Applied: where the file as the start found it is kept
    std::string why;      // the others: why, in a few English words

    // The line, "velmora: " and the text in Chinese and in English, without
    // its newline.
    std::string line() const;
};

using JournalNoticeReceiver = std::function<void(const JournalNotice&)>;

// The receiver of every later notice; at first, and for an empty one,
// printJournalNotice.
void setJournalNoticeReceiver(JournalNoticeReceiver receiver);

// Hands `notice` to the receiver.
void tellJournal(const JournalNotice& notice);

// Writes the notice's line to standard error.
void printJournalNotice(const JournalNotice& notice);
