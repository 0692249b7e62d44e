#pragma once
// What the generic binding shares with the window peers that control kinds
// bring of their own: the peer bases, the mouse helpers, and the registry of
// peer factories by control kind.
#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>

#include "ui/control.h"
#include "ui/form.h"
#include "ui/win32/painter.h"

namespace lirko::ui::win32 {

inline int ShiftState() {
  return (::GetKeyState(VK_SHIFT) < 0 ? mouse::kShift : 0) |
         (::GetKeyState(VK_CONTROL) < 0 ? mouse::kCtrl : 0) | (::GetKeyState(VK_MENU) < 0 ? mouse::kAlt : 0);
}

// Which mouse button a message is about, 0 when it is not a press or release.
inline int ButtonOf(UINT msg) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      return mouse::kLeft;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
      return mouse::kRight;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
      return mouse::kMiddle;
    default:
      return 0;
  }
}
inline bool IsDown(UINT m) { return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN; }
inline bool IsUp(UINT m) { return m == WM_LBUTTONUP || m == WM_RBUTTONUP || m == WM_MBUTTONUP; }
inline bool IsDouble(UINT m) {
  return m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK;
}
inline bool AnyButtonHeld(WPARAM keys) { return (keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != 0; }

// A peer that forgets its control when the control goes first.
class BoundPeer : public Peer {
 public:
  explicit BoundPeer(Control& c) : control_(&c) {}
  void Detach() override { control_ = nullptr; }
  Control* Model() const { return control_; }

 protected:
  Control* control_;
};

// The peer of a windowed control: keeps the child window in step.
class ChildPeer : public BoundPeer {
 public:
  explicit ChildPeer(Control& c) : BoundPeer(c) {}
  virtual HWND Hwnd() const = 0;
  void TakeFocus() override { ::SetFocus(Hwnd()); }
  void Restack(bool toFront) override {
    ::SetWindowPos(Hwnd(), toFront ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  virtual void OnCommand(WORD) {}
  virtual bool OnDrawItem(const DRAWITEMSTRUCT&) { return false; }
  HBRUSH OnColour(HDC dc) {
    if (control_ == nullptr) return nullptr;
    ::SetTextColor(dc, control_->ForeColour());
    ::SetBkColor(dc, control_->BackColour());
    return Gdi().Brush(control_->BackColour());
  }
  // The form's tip window shows this control's ToolTip over its window.
  void AttachTips(HWND tips) {
    tips_ = tips;
    SyncTip();
  }

 protected:
  void SyncTip() {
    if (tips_ == nullptr || control_ == nullptr) return;
    TOOLINFOA info{};
    info.cbSize = TTTOOLINFOA_V1_SIZE;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = ::GetParent(Hwnd());
    info.uId = reinterpret_cast<UINT_PTR>(Hwnd());
    ::SendMessageA(tips_, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    if (control_->ToolTip().empty()) return;
    std::string text = control_->ToolTip();
    info.lpszText = text.data();
    ::SendMessageA(tips_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
  }
  void SyncPlace(int extraHeight = 0) {
    RECT r = PixelRect(control_->Place(), FormScale());
    RECT now{};
    ::GetWindowRect(Hwnd(), &now);
    ::MapWindowPoints(nullptr, ::GetParent(Hwnd()), reinterpret_cast<POINT*>(&now), 2);
    r.bottom += extraHeight;
    if (!::EqualRect(&r, &now)) ::MoveWindow(Hwnd(), r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
  void SyncState() {
    ::ShowWindow(Hwnd(), control_->Visible() ? SW_SHOWNA : SW_HIDE);
    ::EnableWindow(Hwnd(), control_->Enabled());
  }
  // For windows we paint ourselves: place and state, then a repaint.
  void Repaint(Aspect a) {
    if (control_ == nullptr) return;
    if (a == Aspect::Geometry) SyncPlace();
    if (a == Aspect::Visibility) SyncState();
    if (a == Aspect::Look) SyncTip();
    ::InvalidateRect(Hwnd(), nullptr, FALSE);
  }
  void SyncFont() {
    ::SendMessageA(Hwnd(), WM_SETFONT,
                   reinterpret_cast<WPARAM>(Gdi().Font(control_->GetFont(), FormScale().DpiY())), TRUE);
  }
  // The form's scale now: it follows the monitor the window is on.
  TwipsScale FormScale() const { return control_->OwnerForm().Scale(); }

  HWND tips_ = nullptr;
};

// The system's cursor for a pointer; nullptr for Default.
inline HCURSOR CursorFor(MousePointer p) {
  switch (p) {
    case MousePointer::Arrow:
      return ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    case MousePointer::Hourglass:
      return ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT));
    case MousePointer::NoDrop:
      return ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_NO));
    default:
      return nullptr;
  }
}

// A control kind whose window is its own (not a system control) registers a
// factory once, at start-up, from its own win32 source file:
//   const bool registered = RegisterWindowPeerFactory(ControlKind::X, Make);
using WindowPeerFactory = std::unique_ptr<ChildPeer> (*)(Control& control, TwipsScale scale, HWND parent);
bool RegisterWindowPeerFactory(ControlKind kind, WindowPeerFactory factory);
// nullptr when the kind registered none.
WindowPeerFactory FindWindowPeerFactory(ControlKind kind);

}  // namespace lirko::ui::win32
