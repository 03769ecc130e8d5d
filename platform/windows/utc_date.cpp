// UTC dates on Windows, through the C runtime's _gmtime64_s: 64-bit times, and a result of the
// caller's own instead of a shared one.
#include "platform/utc_date.h"

#include <ctime>

bool utc_date_of(int64_t unix_seconds, UtcDate* date) {
    const __time64_t t = unix_seconds;
    tm broken{};
    if (_gmtime64_s(&broken, &t) != 0)
        return false;
    *date = UtcDate{broken.tm_year + 1900, broken.tm_mon, broken.tm_mday};
    return true;
}
