#pragma once
#include <windows.h>

#include <string>

#include "platform/tray.h"
#include "platform/win32/handle.h"

namespace lirko::win32 {

// The tray icon's owner is a hidden window of its own; the callback message
// reaches the listener, which passes it on to the window's default handling.
class Win32Tray : public Tray {
 public:
  Win32Tray();
  ~Win32Tray() override;
  void Notify(std::uint32_t command, const TrayRecord& record) override;
  void Listen(Listener listener) override;
  HWND Owner() const { return window_.Get(); }
  // The tip as the shell gets it: from the active code page, at most the
  // field's 63 characters.
  static std::wstring TipText(const std::string& tip);
  // What the shell answered to the last command, and the tip it was given
  // (for the adapter tests).
  bool lastAccepted = false;
  std::wstring lastTip;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  WindowHandle window_;
  IconHandle icon_;
  Listener listener_;
};

}  // namespace lirko::win32
