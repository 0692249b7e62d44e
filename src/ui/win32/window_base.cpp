#include "ui/win32/window_base.h"

#include <set>
#include <string>

namespace lirko::ui::win32 {

WindowBase::~WindowBase() { Destroy(); }

void WindowBase::RegisterClassOnce(const char* className, UINT style) {
  static std::set<std::string> registered;
  if (!registered.insert(className).second) return;
  WNDCLASSA wc{};
  wc.style = style;
  wc.lpfnWndProc = StaticProc;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = className;
  ::RegisterClassA(&wc);
}

bool WindowBase::Create(const char* className, DWORD exStyle, DWORD style, HWND parent, RECT r,
                        const char* text) {
  ::CreateWindowExA(exStyle, className, text, style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                    parent, nullptr, ::GetModuleHandleA(nullptr), this);
  return hwnd_ != nullptr;
}

void WindowBase::Destroy() {
  if (hwnd_ != nullptr) ::DestroyWindow(hwnd_);
}

LRESULT WindowBase::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcA(hwnd_, msg, wParam, lParam);
}

LRESULT CALLBACK WindowBase::StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<WindowBase*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    self->hwnd_ = hwnd;
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<WindowBase*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (self == nullptr) return ::DefWindowProcA(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    const LRESULT r = self->HandleMessage(msg, wParam, lParam);
    self->hwnd_ = nullptr;
    return r;
  }
  return self->HandleMessage(msg, wParam, lParam);
}

}  // namespace lirko::ui::win32
