#include "fakes/fake_clock.h"

namespace lirko::testing {

void FakeClock::Sleep(std::uint32_t ms) {
  ++sleeps;
  if (timersDuringSleep) {
    Advance(ms);
  } else {
    now_ += ms;
  }
}

void FakeClock::DoEvents() {
  ++doEvents;
  std::deque<std::function<void()>> work;
  work.swap(pending_);
  for (auto& w : work) w();
  if (onDoEvents) onDoEvents();
}

Clock::TimerId FakeClock::StartTimer(std::uint32_t intervalMs, std::function<void()> tick) {
  const TimerId id = next_++;
  timers_[id] = Timer{intervalMs == 0 ? 1 : intervalMs, now_ + (intervalMs == 0 ? 1 : intervalMs), std::move(tick)};
  return id;
}

void FakeClock::StopTimer(TimerId id) { timers_.erase(id); }

void FakeClock::Advance(std::uint64_t ms) {
  const std::uint64_t end = now_ + ms;
  for (;;) {
    auto soonest = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->second.due <= end && (soonest == timers_.end() || it->second.due < soonest->second.due)) soonest = it;
    }
    if (soonest == timers_.end()) break;
    now_ = soonest->second.due;
    soonest->second.due += soonest->second.interval;
    auto tick = soonest->second.tick;  // the tick may stop its own timer
    tick();
  }
  now_ = end;
}

}  // namespace lirko::testing
