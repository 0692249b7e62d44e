#include "platform/win32/win32_top_windows.h"

#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cstring>

#include "platform/win32/handle.h"
#include "platform/win32/win32_clock.h"

namespace lirko::win32 {
namespace {

constexpr int kKeySettleMs = 50;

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

bool IsConsoleWindow(HWND window) {
  char name[64] = {};
  ::GetClassNameA(window, name, sizeof name);
  return std::strcmp(name, "ConsoleWindowClass") == 0 || std::strcmp(name, "WineConsoleClass") == 0;
}

// Windows reports a console window as owned by the program running in it;
// Wine reports the console host, whose parent is that program.
DWORD ConsoleClientOf(DWORD hostId) {
  Handle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot || snapshot.Get() == INVALID_HANDLE_VALUE) {
    snapshot.Release();
    return hostId;
  }
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32First(snapshot.Get(), &entry); more;
       more = ::Process32Next(snapshot.Get(), &entry)) {
    if (entry.th32ProcessID != hostId) continue;
    return _stricmp(entry.szExeFile, "conhost.exe") == 0 ? entry.th32ParentProcessID : hostId;
  }
  return hostId;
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
  return IsConsoleWindow(H(window)) ? ConsoleClientOf(pid) : pid;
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

void Win32TopWindows::PlaceOnTop(WindowId window, std::int32_t x, std::int32_t y, std::int32_t cx,
                                 std::int32_t cy) {
  ::SetWindowPos(H(window), HWND_TOP, x, y, cx, cy, SWP_SHOWWINDOW);
}

void Win32TopWindows::PostClose(WindowId window) { ::PostMessageA(H(window), WM_CLOSE, 0, 0); }

void Win32TopWindows::SetForeground(WindowId window) {
  if (!::SetForegroundWindow(H(window))) return;
  // The switch can land a little later (Wine hands it through the X server);
  // a key sent before it would go elsewhere.
  for (int i = 0; i < 50 && ::GetForegroundWindow() != H(window) && ::IsWindow(H(window)); ++i) {
    PumpPendingMessages();
    ::Sleep(10);
  }
}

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
  // A console player ends on the key and its window goes a few ms later;
  // waiting that long spares it a second key.
  const ULONGLONG until = ::GetTickCount64() + kKeySettleMs;
  while (::IsWindow(target) && ::GetTickCount64() < until) ::Sleep(1);
}

std::int32_t Win32TopWindows::ScreenWidth() { return ::GetSystemMetrics(SM_CXSCREEN); }

std::int32_t Win32TopWindows::ScreenHeight() { return ::GetSystemMetrics(SM_CYSCREEN); }

}  // namespace lirko::win32
