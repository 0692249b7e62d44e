// The CoolButton's own window: paints exactly the model's face, picture and
// caption, and turns the window's input into the model's User... calls.
#include <windows.h>

#include "controls/cool_button.h"
#include "ui/win32/child_peer.h"
#include "ui/win32/painter.h"
#include "ui/win32/window_base.h"

namespace lirko::ui::win32 {
namespace {

constexpr const char* kCoolClass = "LirkoCoolButton";

class CoolWindow : public WindowBase, public ChildPeer {
 public:
  CoolWindow(CoolButton& b, TwipsScale s, HWND parent) : ChildPeer(b), button_(b) {
    RegisterClassOnce(kCoolClass);
    Create(kCoolClass, 0, WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP, parent, PixelRect(b.Place(), s));
    SyncState();
  }
  ~CoolWindow() override { Destroy(); }
  HWND Hwnd() const override { return WindowBase::Hwnd(); }
  void Changed(Aspect a) override { Repaint(a); }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (control_ == nullptr) return WindowBase::HandleMessage(msg, wParam, lParam);
    switch (msg) {
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT:
        Paint();
        return 0;
      case WM_GETDLGCODE:
        return DLGC_WANTCHARS;
      case WM_CHAR:
        button_.UserKeyPress(static_cast<int>(wParam));
        return 0;
      case WM_SETFOCUS:
        button_.UserFocus(true);
        return 0;
      case WM_KILLFOCUS:
        button_.UserFocus(false);
        return 0;
      default:
        break;
    }
    if (const int b = ButtonOf(msg)) {
      CoolButton& model = button_;  // the handlers may unload the window and this object with it
      if (IsDown(msg) || IsDouble(msg)) {
        ::SetFocus(Hwnd());
        ::SetCapture(Hwnd());
        if (IsDouble(msg))
          model.UserDblClick();
        else
          model.UserMouseDown(b, ShiftState());
      } else {
        if (!AnyButtonHeld(wParam)) ::ReleaseCapture();
        model.UserMouseUp(b, ShiftState());
      }
      return 0;
    }
    return WindowBase::HandleMessage(msg, wParam, lParam);
  }

 private:
  void Paint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(Hwnd(), &ps);
    RECT client;
    ::GetClientRect(Hwnd(), &client);
    const TwipsScale scale = FormScale();
    Canvas canvas(dc, client.right, client.bottom, scale.DpiY());
    canvas.Fill(client, button_.BackColour());
    canvas.Apply(button_.Face().Ops(), {0, 0});
    const auto& picture = button_.PictureElement();
    if (picture.picture) {
      const RECT r = PixelRect(picture.place, scale);
      canvas.DrawPicture(*picture.picture, r.left, r.top, client);
    }
    const auto& caption = button_.CaptionElement();
    if (!caption.text.empty())
      DrawCaption(canvas.Dc(), caption.text, caption.font, caption.colour, PixelRect(caption.place, scale),
                  DT_CENTER | DT_WORDBREAK, scale.DpiY());
    canvas.Present(dc);
    ::EndPaint(Hwnd(), &ps);
  }
  CoolButton& button_;
};

std::unique_ptr<ChildPeer> MakeCoolWindow(Control& control, TwipsScale scale, HWND parent) {
  return std::make_unique<CoolWindow>(static_cast<CoolButton&>(control), scale, parent);
}

[[maybe_unused]] const bool kRegistered = RegisterWindowPeerFactory(ControlKind::CoolButton, MakeCoolWindow);

}  // namespace
}  // namespace lirko::ui::win32
