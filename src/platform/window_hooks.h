#pragma once
// Hooking a window's procedure: the messages a filter takes are handled by
// it before the window's own procedure; everything else passes on.
#include <cstdint>
#include <functional>

namespace lirko {

class MessageFilter {
 public:
  virtual ~MessageFilter() = default;
  // Called for every message reaching the hooked window; previous runs the
  // window's own procedure and returns its result.
  virtual std::intptr_t Process(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam,
                                const std::function<std::intptr_t()>& previous) = 0;
  // The hook went away with its window (WM_NCDESTROY).
  virtual void Unhooked() = 0;
};

class WindowHooks {
 public:
  virtual ~WindowHooks() = default;
  // One entry per window; hooking a window again replaces its filter.
  virtual void Install(std::uintptr_t window, MessageFilter& filter) = 0;
  virtual void Remove(std::uintptr_t window) = 0;
  // Runs the window's own procedure; 0 when the window is not hooked.
  virtual std::intptr_t CallPrevious(std::uintptr_t window, std::uint32_t msg, std::uintptr_t wParam,
                                     std::intptr_t lParam) = 0;
};

}  // namespace lirko
