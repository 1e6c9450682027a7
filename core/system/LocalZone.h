#pragma once

#include <cstdint>
#include <string_view>

// The time zone in which the C library reads local times: the one TZ names,
// else the system's, in the zone file /etc/localtime, which the library reads
// once and keeps until it is asked to read it again.

// Has the library read the system's zone again, when TZ names none and the
// zone file is another file, or has been written, since the zone was last
// read here. A zone file that holds no whole time zone (missing, unreadable,
// cut short, of another kind) is passed over and the zone stays as it was,
// where the library would fall back to UTC. True when the zone was read
// again.
bool reloadLocalZone();

// How often reloadLocalZone() has read the zone again: a reader that keeps a
// conversion to local time converts afresh when it changes.
std::uint64_t localZoneReloads();

// Whether `bytes` are a whole time zone file as RFC 8536 lays it out: each
// header and the data its counts call for, and from version 2 on the footer
// between its two newlines.
bool isZoneFile(std::string_view bytes);
