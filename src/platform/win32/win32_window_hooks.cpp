#include "platform/win32/win32_window_hooks.h"

namespace lirko::win32 {
namespace {

struct Entry {
  MessageFilter* filter;
  WNDPROC previous;
};
// One table for the thread's windows, whichever hooks object installed them.
std::map<HWND, Entry>& Table() {
  static std::map<HWND, Entry> table;
  return table;
}

void Restore(HWND hwnd, WNDPROC previous, WNDPROC ours) {
  // Put the old procedure back only when nobody hooked the window after us.
  if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hwnd, GWLP_WNDPROC)) == ours)
    ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
}

}  // namespace

Win32WindowHooks::~Win32WindowHooks() {
  while (!Table().empty()) Remove(reinterpret_cast<std::uintptr_t>(Table().begin()->first));
}

void Win32WindowHooks::Install(std::uintptr_t window, MessageFilter& filter) {
  HWND hwnd = reinterpret_cast<HWND>(window);
  auto it = Table().find(hwnd);
  if (it != Table().end()) {
    it->second.filter = &filter;
    return;
  }
  auto previous = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32WindowHooks::HookProc)));
  if (previous == nullptr) return;  // not a window of ours to hook
  Table()[hwnd] = {&filter, previous};
}

void Win32WindowHooks::Remove(std::uintptr_t window) {
  HWND hwnd = reinterpret_cast<HWND>(window);
  auto it = Table().find(hwnd);
  if (it == Table().end()) return;
  Restore(hwnd, it->second.previous, &Win32WindowHooks::HookProc);
  Table().erase(it);
}

std::intptr_t Win32WindowHooks::CallPrevious(std::uintptr_t window, std::uint32_t msg, std::uintptr_t wParam,
                                             std::intptr_t lParam) {
  HWND hwnd = reinterpret_cast<HWND>(window);
  auto it = Table().find(hwnd);
  if (it == Table().end()) return 0;
  return ::CallWindowProcA(it->second.previous, hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK Win32WindowHooks::HookProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = Table().find(hwnd);
  if (it == Table().end()) return ::DefWindowProcA(hwnd, msg, wParam, lParam);
  const Entry entry = it->second;
  const LRESULT result = entry.filter->Process(
      msg, wParam, lParam, [&] { return ::CallWindowProcA(entry.previous, hwnd, msg, wParam, lParam); });
  if (msg == WM_NCDESTROY) {
    Restore(hwnd, entry.previous, &Win32WindowHooks::HookProc);
    Table().erase(hwnd);
    entry.filter->Unhooked();
  }
  return result;
}

}  // namespace lirko::win32
