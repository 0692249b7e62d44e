#pragma once
// Keys taken for the whole desktop: a press of one is posted to the window
// that took it (WM_HOTKEY, its id in wParam) whichever window has the focus.
#include <cstdint>

namespace lirko {

namespace hotkey {
inline constexpr std::uint32_t kAlt = 0x1, kControl = 0x2, kShift = 0x4;
// ERROR_HOTKEY_ALREADY_REGISTERED: another window holds the key.
inline constexpr std::uint32_t kHeldElsewhere = 1409;
}  // namespace hotkey

class Hotkeys {
 public:
  virtual ~Hotkeys() = default;
  // 0, or the system's error number (kHeldElsewhere when another window,
  // of this program or another, has the same key).
  virtual std::uint32_t Register(std::uintptr_t window, int id, std::uint32_t modifiers,
                                 std::uint32_t key) = 0;
  virtual void Unregister(std::uintptr_t window, int id) = 0;
};

}  // namespace lirko
