// The calendar date of a moment in UTC, without the C library's thread-unsafe or
// system-specific variants showing through.
#pragma once

#include <cstdint>

struct UtcDate {
    int year;  // full year, e.g. 2001
    int month; // 0 = January
    int day;   // 1-31
};

// The UTC date of unix_seconds. False when the system cannot represent that moment.
bool utc_date_of(int64_t unix_seconds, UtcDate* date);
