#pragma once
// The desktop's top-level windows and the keyboard, as the player controller
// finds, places, hides and stops the players' windows. Windows are opaque
// ids, 0 meaning none.
#include <cstdint>
#include <string>
#include <vector>

namespace lirko {

using WindowId = std::uintptr_t;

// Show commands keep the values of ShowWindow.
namespace sw {
inline constexpr int kHide = 0;
inline constexpr int kShowNormal = 1;
inline constexpr int kShowNoActivate = 4;
inline constexpr int kShow = 5;
inline constexpr int kMinimize = 6;
inline constexpr int kShowMinNoActive = 7;
inline constexpr int kRestore = 9;
}  // namespace sw

struct WindowRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class TopWindows {
 public:
  virtual ~TopWindows() = default;
  // Every top-level window, topmost first.
  virtual std::vector<WindowId> TopLevel() = 0;
  virtual bool HasParent(WindowId window) = 0;
  // At most 255 characters.
  virtual std::string Title(WindowId window) = 0;
  // GWL_ID: 0 for a window without menu or ID.
  virtual std::intptr_t ControlId(WindowId window) = 0;
  virtual std::uint32_t ProcessId(WindowId window) = 0;

  virtual void Show(WindowId window, int command) = 0;
  // The showCmd of the window's placement.
  virtual int ShowState(WindowId window) = 0;
  virtual WindowRect Rect(WindowId window) = 0;
  // Moves and sizes the window, on top of the others, and shows it.
  virtual void PlaceOnTop(WindowId window, std::int32_t x, std::int32_t y, std::int32_t cx,
                          std::int32_t cy) = 0;
  virtual void PostClose(WindowId window) = 0;

  virtual void SetForeground(WindowId window) = 0;
  // The active window of our own thread.
  virtual WindowId Active() = 0;
  virtual void SetActive(WindowId window) = 0;
  // Presses and releases F14 in the foreground window; returns once that
  // window's thread has taken the key.
  virtual void PressF14() = 0;

  virtual std::int32_t ScreenWidth() = 0;   // pixels
  virtual std::int32_t ScreenHeight() = 0;  // pixels
};

}  // namespace lirko
