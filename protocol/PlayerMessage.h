#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One line between the program and its player process (velmora-player): a
// word, then a space and an argument for the words that take one, then a
// newline. The argument may hold any byte: a space, a newline, a "%", any
// byte below "!" and DEL are written as "%" and two hex digits, the rest as
// they are, so that a UTF-8 path or message stays readable.
//
// The player says first, unasked, once its media framework is set up:
//                                started          or   failed MESSAGE
// and only then reads requests. The set-up is GStreamer's start, which on
// a cold start (the first of a user, or after an update) scans every
// plug-in and may take long on a busy machine; the program bounds it apart
// from the open that follows.
//
// The program asks:            the player answers:
//   open PATH                    ready DURATION   or   failed MESSAGE
//   play                         (nothing)
//   position                     at POSITION      or   ended POSITION
//   close                        (nothing; it exits)
//
// PATH is the sound file's path (UTF-8, absolute or relative to the
// player's current folder), MESSAGE a Chinese text (UTF-8) that tells why
// the file does not play, DURATION and POSITION whole milliseconds. The
// player says "ended" once, when the sound has ended, and then exits; it
// also exits after "failed", at the end of its input, and on "close".
struct PlayerMessage {
    static constexpr std::string_view Open = "open";
    static constexpr std::string_view Play = "play";
    static constexpr std::string_view Position = "position";
    static constexpr std::string_view Close = "close";
    static constexpr std::string_view Started = "started";
    static constexpr std::string_view Ready = "ready";
    static constexpr std::string_view Failed = "failed";
    static constexpr std::string_view At = "at";
    static constexpr std::string_view Ended = "ended";

    std::string word;
    std::string argument;

    // A message that carries a number of milliseconds.
    static PlayerMessage milliseconds(std::string_view word, std::int32_t ms);
    // The message in a line without its newline; none if the line is not
    // one: no word, or an escape that is not "%" and two hex digits.
    static std::optional<PlayerMessage> parse(std::string_view line);

    // The message as one line, with its newline.
    std::string line() const;
    // The argument as a whole number of milliseconds from 0 up; none if it
    // is not one.
    std::optional<std::int32_t> milliseconds() const;
};
