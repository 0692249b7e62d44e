#pragma once
// The main window's message hook: a set of message numbers taken off before
// the window's own procedure and handed to WndProc, which decides the
// result (0 unless it says otherwise); all other messages pass on unchanged.
#include <cstdint>
#include <functional>
#include <set>

#include "platform/window_hooks.h"

namespace lirko {

class Subclass : public MessageFilter {
 public:
  explicit Subclass(WindowHooks& hooks) : hooks_(hooks) {}
  ~Subclass() override;
  Subclass(const Subclass&) = delete;
  Subclass& operator=(const Subclass&) = delete;

  std::uintptr_t Hwnd() const { return hwnd_; }
  // A new handle moves the hook; 0 removes it.
  void SetHwnd(std::uintptr_t window);

  bool Messages(std::uint32_t msg) const { return messages_.count(msg) != 0; }
  void SetMessages(std::uint32_t msg, bool on);

  // All four by reference, as the hooked window's procedure sees them.
  std::function<void(std::uint32_t& msg, std::uintptr_t& wParam, std::intptr_t& lParam,
                     std::intptr_t& result)>
      WndProc;
  // The hooked window's own procedure; 0 when no window is hooked.
  std::intptr_t CallWndProc(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam);

  std::intptr_t Process(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam,
                        const std::function<std::intptr_t()>& previous) override;
  void Unhooked() override { hwnd_ = 0; }

 private:
  WindowHooks& hooks_;
  std::uintptr_t hwnd_ = 0;
  std::set<std::uint32_t> messages_;
};

}  // namespace lirko
