#include "platform/win32/win32_top_windows.h"

#include <windows.h>

namespace lirko::win32 {
namespace {

HWND H(WindowId window) { return reinterpret_cast<HWND>(window); }

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM param) {
  reinterpret_cast<std::vector<WindowId>*>(param)->push_back(reinterpret_cast<WindowId>(hwnd));
  return TRUE;
}

// Returns once the window's thread has come back for its next message, or
// has hung for a second.
void WaitForItsQueue(HWND window) {
  DWORD_PTR result = 0;
  ::SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result);
}

}  // namespace

std::vector<WindowId> Win32TopWindows::TopLevel() {
  std::vector<WindowId> windows;
  ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

bool Win32TopWindows::HasParent(WindowId window) { return ::GetParent(H(window)) != nullptr; }

std::string Win32TopWindows::Title(WindowId window) {
  char text[256] = {};
  const int n = ::GetWindowTextA(H(window), text, sizeof text);
  return std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::intptr_t Win32TopWindows::ControlId(WindowId window) { return ::GetWindowLongPtrA(H(window), GWL_ID); }

std::uint32_t Win32TopWindows::ProcessId(WindowId window) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(H(window), &pid);
  return pid;
}

void Win32TopWindows::Show(WindowId window, int command) { ::ShowWindow(H(window), command); }

int Win32TopWindows::ShowState(WindowId window) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!::GetWindowPlacement(H(window), &placement)) return 0;
  return static_cast<int>(placement.showCmd);
}

WindowRect Win32TopWindows::Rect(WindowId window) {
  RECT r{};
  ::GetWindowRect(H(window), &r);
  return {r.left, r.top, r.right, r.bottom};
}

void Win32TopWindows::PlaceOnTop(WindowId window, std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy) {
  ::SetWindowPos(H(window), HWND_TOP, x, y, cx, cy, SWP_SHOWWINDOW);
}

void Win32TopWindows::PostClose(WindowId window) { ::PostMessageA(H(window), WM_CLOSE, 0, 0); }

void Win32TopWindows::SetForeground(WindowId window) { ::SetForegroundWindow(H(window)); }

WindowId Win32TopWindows::Active() { return reinterpret_cast<WindowId>(::GetActiveWindow()); }

void Win32TopWindows::SetActive(WindowId window) { ::SetActiveWindow(H(window)); }

void Win32TopWindows::PressF14() {
  INPUT keys[2] = {};
  keys[0].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = VK_F14;
  keys[1] = keys[0];
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  const HWND target = ::GetForegroundWindow();
  ::SendInput(2, keys, sizeof(INPUT));
  if (target == nullptr) return;
  // Sent messages go before input: the first reply comes before the keys are
  // read, the second once the thread is back after handling them.
  WaitForItsQueue(target);
  WaitForItsQueue(target);
}

std::int32_t Win32TopWindows::ScreenWidth() { return ::GetSystemMetrics(SM_CXSCREEN); }

std::int32_t Win32TopWindows::ScreenHeight() { return ::GetSystemMetrics(SM_CYSCREEN); }

}  // namespace lirko::win32
