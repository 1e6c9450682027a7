#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

// A moment in local time as a number of days: the integer part counts days
// since 30 December 1899, the fraction is the time of day.
using TDateTime = double;

inline constexpr double SecsPerDay = 86400.0;
inline constexpr std::int64_t MSecsPerDay = 86'400'000;

struct CivilDateTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
};

// Days from 30 December 1899 to the given date of the proleptic Gregorian calendar.
std::int64_t dayNumber(int year, int month, int day);

TDateTime encodeDateTime(const CivilDateTime& c);

// Splits a date-time into its fields, rounded to the millisecond. A negative
// value keeps its fraction as the time of day of the day it truncates to, so
// -1.25 is 29 December 1899, 06:00. Empty for values that are not finite or
// lie outside the years 1 to 9999.
std::optional<CivilDateTime> decodeDateTime(TDateTime t);

// The local date-time of an instant of the system clock.
TDateTime localDateTime(const timespec& ts);

// The first instant from `from` on, both in seconds of the system clock
// since 1970, at which the local clock reads `local` or later; `from` itself
// when it already does. A time that a change to daylight-saving time skips
// is passed at the moment of the change; of a time that a change back shows
// twice, the first showing after `from` counts.
double nextInstantAt(TDateTime local, double from);

// The whole day of a date-time (its date at 00:00).
TDateTime dateOf(TDateTime t);

// "hh:mm:ss" and "yyyy-mm-dd hh:mm:ss". A value that cannot be decoded shows
// all its fields as zeros.
std::string formatTime(TDateTime t);
std::string formatDateTime(TDateTime t);
