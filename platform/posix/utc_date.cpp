// UTC dates on POSIX systems, through the reentrant gmtime_r.
#include "platform/utc_date.h"

#include <ctime>

bool utc_date_of(int64_t unix_seconds, UtcDate* date) {
    const time_t t = static_cast<time_t>(unix_seconds);
    tm broken{};
    if (!gmtime_r(&t, &broken))
        return false;
    *date = UtcDate{broken.tm_year + 1900, broken.tm_mon, broken.tm_mday};
    return true;
}
