#include "fakes/test_calendar.h"

#include <cstdio>
#include <cstdlib>

namespace lirko::testing {

int DayOfWeek(int year, int month, int day) {
  static constexpr int kMonthOffset[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 3) --year;
  return (year + year / 4 - year / 100 + year / 400 + kMonthOffset[month - 1] + day) % 7;
}

LocalTime TestCalendar() {
  LocalTime t{2026, 12, 22, 12, 0, 0, 2};
  if (const char* date = std::getenv("LIRKO_TEST_DATE")) {
    int y = 0, m = 0, d = 0;
    if (std::sscanf(date, "%d-%d-%d", &y, &m, &d) == 3 && y > 1600 && m >= 1 && m <= 12 && d >= 1 &&
        d <= 31) {
      t.year = y, t.month = m, t.day = d;
    } else {
      std::fprintf(stderr, "LIRKO_TEST_DATE=%s is not YYYY-MM-DD; the tests keep %04d-%02d-%02d\n", date,
                   t.year, t.month, t.day);
    }
  }
  t.dayOfWeek = DayOfWeek(t.year, t.month, t.day);
  return t;
}

}  // namespace lirko::testing
