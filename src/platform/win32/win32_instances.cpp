#include "platform/win32/win32_instances.h"

#include <windows.h>

namespace lirko::win32 {

std::uint32_t Win32Instances::RegisterMessage(const std::string& name) {
  return ::RegisterWindowMessageA(name.c_str());
}

void Win32Instances::Post(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam,
                          std::intptr_t lParam) {
  ::PostMessageA(reinterpret_cast<HWND>(window), message, static_cast<WPARAM>(wParam),
                 static_cast<LPARAM>(lParam));
}

bool Win32Instances::AnotherInstanceRunning() {
  if (!checked_) {
    checked_ = true;
    mutex_.Reset(::CreateMutexA(nullptr, FALSE, kInstanceMutexName));
    another_ = mutex_ && ::GetLastError() == ERROR_ALREADY_EXISTS;
    if (another_) mutex_.Reset();
  }
  return another_;
}

namespace {

struct TitleSearch {
  const std::string* title;
  HWND found;
};

BOOL CALLBACK MatchTitle(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<TitleSearch*>(param);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(hwnd, &pid);
  if (pid == ::GetCurrentProcessId()) return TRUE;
  char text[256] = {};
  ::GetWindowTextA(hwnd, text, sizeof text);
  if (*search->title != text) return TRUE;
  search->found = hwnd;
  return FALSE;
}

}  // namespace

void Win32Instances::ActivateWindowTitled(const std::string& title) {
  TitleSearch search{&title, nullptr};
  ::EnumWindows(MatchTitle, reinterpret_cast<LPARAM>(&search));
  if (search.found == nullptr) return;
  if (::IsIconic(search.found)) ::ShowWindow(search.found, SW_RESTORE);
  ::SetForegroundWindow(search.found);
}

}  // namespace lirko::win32
