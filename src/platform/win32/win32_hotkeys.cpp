#include "platform/win32/win32_hotkeys.h"

#include <windows.h>

namespace lirko::win32 {
namespace {
constexpr UINT kNoRepeat = 0x4000;  // MOD_NOREPEAT, from Windows 7 on
}

std::uint32_t Win32Hotkeys::Register(std::uintptr_t window, int id, std::uint32_t modifiers,
                                     std::uint32_t key) {
  HWND hwnd = reinterpret_cast<HWND>(window);
  // A key held down would otherwise toggle Play/Pause at the repeat rate.
  if (::RegisterHotKey(hwnd, id, modifiers | kNoRepeat, key)) return 0;
  DWORD error = ::GetLastError();
  // Systems before Windows 7 refuse the flag itself.
  if (error == ERROR_INVALID_PARAMETER) {
    if (::RegisterHotKey(hwnd, id, modifiers, key)) return 0;
    error = ::GetLastError();
  }
  return error == 0 ? ERROR_INVALID_PARAMETER : error;
}

void Win32Hotkeys::Unregister(std::uintptr_t window, int id) {
  ::UnregisterHotKey(reinterpret_cast<HWND>(window), id);
}

}  // namespace lirko::win32
