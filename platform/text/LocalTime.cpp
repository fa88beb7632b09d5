/*
 * Splits one reading of the real-time clock into local calendar fields, so milliseconds and
 * seconds agree.
 */
#include "platform/text/LocalTime.h"

#include <ctime>

namespace Platform_ns {

LocalTime GetLocalTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    localtime_r(&now.tv_sec, &parts);
    LocalTime time;
    // tm counts years from 1900 and months from 0.
    time.year = parts.tm_year + 1900;
    time.month = parts.tm_mon + 1;
    time.day = parts.tm_mday;
    time.hour = parts.tm_hour;
    time.minute = parts.tm_min;
    time.second = parts.tm_sec;
    time.millisecond = static_cast<int>(now.tv_nsec / 1000000);
    return time;
}

} // namespace Platform_ns
