#include "fakes/fake_top_windows.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lirko::testing {

WindowId FakeTopWindows::Add(const Window& window, bool bottom) {
  const WindowId id = next_;
  next_ += 0x10;
  windows_[id] = window;
  if (bottom) {
    order_.push_back(id);
  } else {
    order_.insert(order_.begin(), id);
  }
  return id;
}

void FakeTopWindows::Remove(WindowId window) {
  windows_.erase(window);
  order_.erase(std::remove(order_.begin(), order_.end(), window), order_.end());
  if (foreground == window) foreground = 0;
}

std::vector<int> FakeTopWindows::ShowsOf(WindowId window) const {
  std::vector<int> out;
  for (const auto& [w, command] : shows) {
    if (w == window) out.push_back(command);
  }
  return out;
}

FakeTopWindows::Window& FakeTopWindows::Live(WindowId window, const char* call) {
  const auto it = windows_.find(window);
  if (it != windows_.end()) return it->second;
  ADD_FAILURE() << call << " on window " << window << ", which does not exist";
  gone_ = {};
  return gone_;
}

void FakeTopWindows::Show(WindowId window, int command) {
  shows.emplace_back(window, command);
  Window& w = Live(window, "ShowWindow");
  switch (command) {
    case sw::kHide:
      w.visible = false;
      break;
    case sw::kShowNormal:
    case sw::kShowNoActivate:
    case sw::kRestore:
      w.visible = true;
      w.showState = sw::kShowNormal;
      break;
    case sw::kMinimize:
    case sw::kShowMinNoActive:
      w.visible = true;
      w.showState = 2;  // SW_SHOWMINIMIZED, as the placement reports it
      break;
    default:
      w.visible = true;
      break;
  }
}

int FakeTopWindows::ShowState(WindowId window) { return Live(window, "GetWindowPlacement").showState; }

WindowRect FakeTopWindows::Rect(WindowId window) { return Live(window, "GetWindowRect").rect; }

void FakeTopWindows::PlaceOnTop(WindowId window, std::int32_t x, std::int32_t y, std::int32_t cx,
                                std::int32_t cy) {
  placements.push_back({window, x, y, cx, cy});
  Window& w = Live(window, "SetWindowPos");
  w.rect = {x, y, x + cx, y + cy};
  w.visible = true;
  order_.erase(std::remove(order_.begin(), order_.end(), window), order_.end());
  order_.insert(order_.begin(), window);
}

void FakeTopWindows::PostClose(WindowId window) {
  Live(window, "PostMessage");
  closesPosted.push_back(window);
  if (onPostClose) onPostClose(window);
}

void FakeTopWindows::SetForeground(WindowId window) {
  Live(window, "SetForegroundWindow");
  foreground = window;
}

void FakeTopWindows::SetActive(WindowId window) {
  setActive.push_back(window);
  active = window;
}

void FakeTopWindows::PressF14() {
  ++keyPresses;
  if (onF14) onF14(foreground);
}

}  // namespace lirko::testing
