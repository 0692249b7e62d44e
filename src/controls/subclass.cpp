#include "controls/subclass.h"

namespace lirko {

Subclass::~Subclass() { SetHwnd(0); }

void Subclass::SetHwnd(std::uintptr_t window) {
  if (window == hwnd_) return;
  if (hwnd_ != 0) hooks_.Remove(hwnd_);
  hwnd_ = window;
  if (hwnd_ != 0) hooks_.Install(hwnd_, *this);
}

void Subclass::SetMessages(std::uint32_t msg, bool on) {
  if (on)
    messages_.insert(msg);
  else
    messages_.erase(msg);
}

std::intptr_t Subclass::CallWndProc(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
  return hwnd_ == 0 ? 0 : hooks_.CallPrevious(hwnd_, msg, wParam, lParam);
}

std::intptr_t Subclass::Process(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam,
                                const std::function<std::intptr_t()>& previous) {
  if (!Messages(msg)) return previous();
  std::intptr_t result = 0;
  if (!WndProc) return result;
  try {
    WndProc(msg, wParam, lParam, result);
  } catch (...) {
    // A failing handler must not unwind through the window procedure.
    return 0;
  }
  return result;
}

}  // namespace lirko
