#pragma once
// A virtual clock: Sleep advances time, Advance fires the timers that come
// due in order, DoEvents runs what a test queued as "pending messages".
#include <deque>
#include <functional>
#include <map>

#include "fakes/test_calendar.h"
#include "platform/clock.h"

namespace lirko::testing {

class FakeClock : public Clock {
 public:
  std::uint64_t NowMs() override { return now_; }
  void Sleep(std::uint32_t ms) override;
  void DoEvents() override;
  TimerId StartTimer(std::uint32_t intervalMs, std::function<void()> tick) override;
  void StopTimer(TimerId id) override;
  LocalTime Now() override { return calendar; }

  // Moves time on by ms, firing every timer that falls due on the way.
  void Advance(std::uint64_t ms);
  // Work that runs at the next DoEvents (a message waiting in the queue).
  void Post(std::function<void()> work) { pending_.push_back(std::move(work)); }
  // Called at every DoEvents, after the posted work: the test's "other side".
  std::function<void()> onDoEvents;
  // Sleeps fire timers too only when set; a real Sleep handles no messages.
  bool timersDuringSleep = false;

  std::size_t ActiveTimers() const { return timers_.size(); }
  int sleeps = 0;
  int doEvents = 0;
  LocalTime calendar = TestCalendar();

 private:
  struct Timer {
    std::uint32_t interval;
    std::uint64_t due;
    std::function<void()> tick;
  };
  std::uint64_t now_ = 0;
  TimerId next_ = 1;
  std::map<TimerId, Timer> timers_;
  std::deque<std::function<void()>> pending_;
};

}  // namespace lirko::testing
