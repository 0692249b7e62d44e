#pragma once
// A desktop of top-level windows in memory, topmost first. Records every
// call that changes a window; a test reacts to WM_CLOSE and F14 through the
// callbacks, as the player on the other side would.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/top_windows.h"

namespace lirko::testing {

class FakeTopWindows : public TopWindows {
 public:
  struct Window {
    std::string title;
    std::intptr_t controlId = 0;
    std::uint32_t processId = 0;
    bool hasParent = false;
    int showState = sw::kShowNormal;
    bool visible = true;
    WindowRect rect{100, 100, 740, 500};
  };
  struct Placement {
    WindowId window;
    std::int32_t x, y, cx, cy;
  };

  // Adds a window above the others (or below all, when bottom is set).
  WindowId Add(const Window& window, bool bottom = false);
  void Remove(WindowId window);
  bool Exists(WindowId window) const { return windows_.count(window) != 0; }
  Window& Get(WindowId window) { return windows_.at(window); }
  // The show commands given to one window, in order.
  std::vector<int> ShowsOf(WindowId window) const;

  std::int32_t screenWidth = 1280;
  std::int32_t screenHeight = 1024;
  WindowId foreground = 0;
  WindowId active = 0;
  std::vector<WindowId> setActive;
  std::vector<WindowId> closesPosted;
  std::vector<Placement> placements;
  std::vector<std::pair<WindowId, int>> shows;
  int keyPresses = 0;
  // Runs after a WM_CLOSE is queued to a window, and after an F14 press
  // with the foreground window at that moment.
  std::function<void(WindowId)> onPostClose;
  std::function<void(WindowId)> onF14;

  std::vector<WindowId> TopLevel() override { return order_; }
  bool HasParent(WindowId window) override { return windows_.at(window).hasParent; }
  std::string Title(WindowId window) override { return windows_.at(window).title.substr(0, 255); }
  std::intptr_t ControlId(WindowId window) override { return windows_.at(window).controlId; }
  std::uint32_t ProcessId(WindowId window) override { return windows_.at(window).processId; }
  void Show(WindowId window, int command) override;
  int ShowState(WindowId window) override;
  WindowRect Rect(WindowId window) override;
  void PlaceOnTop(WindowId window, std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy) override;
  void PostClose(WindowId window) override;
  void SetForeground(WindowId window) override;
  WindowId Active() override { return active; }
  void SetActive(WindowId window) override;
  void PressF14() override;
  std::int32_t ScreenWidth() override { return screenWidth; }
  std::int32_t ScreenHeight() override { return screenHeight; }

 private:
  Window& Live(WindowId window, const char* call);
  WindowId next_ = 0x1000;
  std::map<WindowId, Window> windows_;
  std::vector<WindowId> order_;
  Window gone_;
};

}  // namespace lirko::testing
