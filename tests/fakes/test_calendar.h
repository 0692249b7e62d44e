#pragma once
// The calendar the tests' clocks show: a fixed Tuesday, so nothing a test
// sees depends on the real day. LIRKO_TEST_DATE=YYYY-MM-DD moves every clock
// that does not set its own calendar to that day, so the whole suite can be
// run as on a Saturday.
#include <string>

#include "platform/clock.h"

namespace lirko::testing {

LocalTime TestCalendar();
// The day of the week of a date, 0 Sunday ... 6 Saturday.
int DayOfWeek(int year, int month, int day);

}  // namespace lirko::testing
