#pragma once
// A hidden window of the adapters' own, its object in the user data.
#include <windows.h>

#include "platform/win32/handle.h"

namespace lirko::win32 {

// Registers the class (once; later calls find it registered) and creates
// the window, parented to HWND_MESSAGE when messageOnly.
inline WindowHandle MakeHiddenWindow(const char* className, WNDPROC proc, void* self, bool messageOnly) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = className;
  ::RegisterClassA(&wc);
  WindowHandle window(
      ::CreateWindowExA(messageOnly ? 0 : WS_EX_TOOLWINDOW, className, "", messageOnly ? 0 : WS_POPUP, 0, 0,
                        0, 0, messageOnly ? HWND_MESSAGE : nullptr, nullptr, wc.hInstance, nullptr));
  ::SetWindowLongPtrA(window.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  return window;
}

}  // namespace lirko::win32
