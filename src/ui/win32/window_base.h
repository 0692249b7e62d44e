#pragma once
// The one window base: a single static procedure keeps `this` from
// WM_NCCREATE on and forwards every message to the object.
#include <windows.h>

namespace lirko::ui::win32 {

class WindowBase {
 public:
  WindowBase() = default;
  WindowBase(const WindowBase&) = delete;
  WindowBase& operator=(const WindowBase&) = delete;
  virtual ~WindowBase();
  HWND Hwnd() const { return hwnd_; }

 protected:
  // Registers the class once per name; CS_DBLCLKS so double clicks arrive.
  static void RegisterClassOnce(const char* className, UINT style = CS_DBLCLKS);
  bool Create(const char* className, DWORD exStyle, DWORD style, HWND parent, RECT place,
              const char* text = "");
  void Destroy();
  virtual LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  static LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = nullptr;
};

}  // namespace lirko::ui::win32
