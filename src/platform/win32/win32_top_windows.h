#pragma once
#include "platform/top_windows.h"

namespace lirko::win32 {

class Win32TopWindows : public TopWindows {
 public:
  std::vector<WindowId> TopLevel() override;
  bool HasParent(WindowId window) override;
  std::string Title(WindowId window) override;
  std::intptr_t ControlId(WindowId window) override;
  std::uint32_t ProcessId(WindowId window) override;
  void Show(WindowId window, int command) override;
  int ShowState(WindowId window) override;
  WindowRect Rect(WindowId window) override;
  void PlaceOnTop(WindowId window, std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy) override;
  void PostClose(WindowId window) override;
  void SetForeground(WindowId window) override;
  WindowId Active() override;
  void SetActive(WindowId window) override;
  void PressF14() override;
  std::int32_t ScreenWidth() override;
  std::int32_t ScreenHeight() override;
};

}  // namespace lirko::win32
