#include "ui/win32/binding.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/win32/dpi.h"
#include "platform/win32/handle.h"
#include "platform/win32/owner_window.h"
#include "platform/win32/win32_clock.h"
#include "ui/controls.h"
#include "ui/win32/child_peer.h"
#include "ui/win32/painter.h"
#include "ui/win32/window_base.h"

namespace lirko::ui::win32 {
namespace {

using lirko::win32::MenuHandle;
using lirko::win32::WindowHandle;

constexpr const char* kFormClass = "LirkoForm";
#ifndef WM_DPICHANGED
constexpr UINT WM_DPICHANGED = 0x02E0;
#endif
constexpr const char* kPictureClass = "LirkoPicture";

ChildPeer* PeerOf(HWND child) {
  return child ? reinterpret_cast<ChildPeer*>(::GetPropA(child, "LirkoPeer")) : nullptr;
}

// The form window that holds the mouse while a drag is on.
HWND g_dragCapture = nullptr;

// A system control (button, list, combo, edit) as a child window.
class NativeChild : public ChildPeer {
 public:
  NativeChild(Control& c, TwipsScale s, HWND parent, const char* cls, DWORD style, int extraHeight = 0)
      : ChildPeer(c), extraHeight_(extraHeight) {
    RECT r = PixelRect(c.Place(), s);
    window_.Reset(::CreateWindowExA(0, cls, "", style | WS_CHILD | WS_CLIPSIBLINGS, r.left, r.top,
                                    r.right - r.left, r.bottom - r.top + extraHeight, parent, nullptr,
                                    ::GetModuleHandleA(nullptr), nullptr));
    ::SetPropA(window_.Get(), "LirkoPeer", static_cast<ChildPeer*>(this));
    ::SetWindowSubclass(window_.Get(), &InputProc, 1, reinterpret_cast<DWORD_PTR>(this));
  }
  ~NativeChild() override {
    *alive_ = false;
    if (window_) {
      ::RemoveWindowSubclass(window_.Get(), &InputProc, 1);
      ::RemovePropA(window_.Get(), "LirkoPeer");
    }
  }
  HWND Hwnd() const override { return window_.Get(); }
  void Changed(Aspect a) override {
    if (control_ == nullptr || syncing_) return;
    syncing_ = true;
    Sync(a);
    syncing_ = false;
  }
  void SyncAll() {
    for (Aspect a : {Aspect::Geometry, Aspect::Look, Aspect::Text, Aspect::Items, Aspect::Selection,
                     Aspect::Value, Aspect::Visibility})
      Changed(a);
  }

 protected:
  virtual void Sync(Aspect a) {
    if (a == Aspect::Geometry) SyncPlace(extraHeight_);
    if (a == Aspect::Visibility) SyncState();
    if (a == Aspect::Look) {
      SyncFont();
      SyncTip();
      ::InvalidateRect(Hwnd(), nullptr, TRUE);
    }
  }
  // Keys the model acts on itself, kept from the system control.
  virtual bool ModelOwnsKey(UINT /*msg*/, WPARAM /*key*/) const { return false; }
  // The system control has handled a press, before the model hears of it.
  virtual void AfterPress() {}
  // A message of our own posted to the control's window.
  virtual void OnPosted(WPARAM) {}
  static UINT PostedMessage() {
    static const UINT id = ::RegisterWindowMessageA("LirkoChildPosted");
    return id;
  }
  std::string WindowText() const {
    const int n = ::GetWindowTextLengthA(Hwnd());
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    ::GetWindowTextA(Hwnd(), text.data(), n + 1);
    text.resize(static_cast<std::size_t>(n));
    return text;
  }
  bool syncing_ = false;
  int extraHeight_;
  WindowHandle window_;

 private:
  static LRESULT CALLBACK InputProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    return reinterpret_cast<NativeChild*>(self)->Input(h, msg, wp, lp);
  }
  // Keys reach the model before the system control acts on them; a press
  // and a release reach it after the control has selected (so a list's
  // press can start a drag of the line just picked, and its release sees
  // the line it ended on). A handler may unload the form.
  LRESULT Input(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == PostedMessage()) {
      if (control_ != nullptr) OnPosted(wp);
      return 0;
    }
    if (control_ == nullptr) return ::DefSubclassProc(h, msg, wp, lp);
    const std::shared_ptr<bool> alive = alive_;
    const int button = ButtonOf(msg);
    // Alt with an arrow comes as a system key; the model takes it too.
    if (msg == WM_KEYDOWN || (msg == WM_SYSKEYDOWN && (wp == VK_UP || wp == VK_DOWN)))
      control_->UserKeyDown(static_cast<int>(wp), ShiftState());
    else if (msg == WM_CHAR)
      control_->UserKeyPress(static_cast<int>(wp));
    if (!*alive) return 0;
    if (control_ != nullptr && ModelOwnsKey(msg, wp)) return 0;
    const LRESULT result = ::DefSubclassProc(h, msg, wp, lp);
    if (*alive && control_ != nullptr && button != 0 && IsDown(msg)) AfterPress();
    if (*alive && control_ != nullptr && button != 0 && IsDown(msg))
      control_->UserMouseDown(button, ShiftState());
    else if (*alive && control_ != nullptr && button != 0 && IsUp(msg))
      control_->UserMouseUp(button, ShiftState());
    return result;
  }
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A caption in a symbol font the system lacks, or whose glyph it lacks: the button is drawn by us,
// with the glyph in place of the letter.
bool NeedsOwnGlyph(const Control& c) {
  const auto* b = dynamic_cast<const CommandButton*>(&c);
  if (b == nullptr || SymbolGlyph(c.GetFont(), b->Caption()) == Glyph::None) return false;
  return Gdi().LacksGlyphs(c.GetFont(), b->Caption());
}

class ButtonChild : public NativeChild {
 public:
  ButtonChild(Control& c, TwipsScale s, HWND parent, DWORD style)
      : NativeChild(c, s, parent, "BUTTON",
                    (NeedsOwnGlyph(c) ? BS_OWNERDRAW : style) | BS_NOTIFY | WS_TABSTOP) {}
  bool OnDrawItem(const DRAWITEMSTRUCT& d) override {
    auto* b = dynamic_cast<CommandButton*>(control_);
    if (b == nullptr) return false;
    RECT r = d.rcItem;
    ::FillRect(d.hDC, &r, ::GetSysColorBrush(COLOR_BTNFACE));
    ::DrawEdge(d.hDC, &r, (d.itemState & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    const Colour ink = b->Enabled() ? ::GetSysColor(COLOR_BTNTEXT) : ::GetSysColor(COLOR_GRAYTEXT);
    DrawCaption(d.hDC, b->Caption(), b->GetFont(), ink, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                FormScale().DpiY());
    if (d.itemState & ODS_FOCUS) {
      ::InflateRect(&r, -3, -3);
      ::DrawFocusRect(d.hDC, &r);
    }
    return true;
  }
  // Space and Enter click through the model (CommandButton, CheckBox), so the
  // system button must not click as well.
  bool ModelOwnsKey(UINT msg, WPARAM key) const override {
    if (msg == WM_KEYDOWN || msg == WM_KEYUP) return key == VK_SPACE;
    return msg == WM_CHAR && (key == ' ' || key == '\r');
  }
  void OnCommand(WORD code) override {
    if (control_ == nullptr) return;
    if (code == BN_CLICKED)
      control_->UserClick();
    else if (code == BN_SETFOCUS)
      control_->UserFocus(true);
    else if (code == BN_KILLFOCUS)
      control_->UserFocus(false);
  }

 protected:
  void Sync(Aspect a) override {
    NativeChild::Sync(a);
    if (auto* b = dynamic_cast<CommandButton*>(control_); b && a == Aspect::Text)
      ::SetWindowTextA(Hwnd(), b->Caption().c_str());
    if (auto* k = dynamic_cast<CheckBox*>(control_)) {
      if (a == Aspect::Look) SyncTheme(*k);
      if (a == Aspect::Text) ::SetWindowTextA(Hwnd(), k->Caption().c_str());
      if (a == Aspect::Value) ::SendMessageA(Hwnd(), BM_SETCHECK, static_cast<WPARAM>(k->Value()), 0);
    }
  }

 private:
  // A themed check box draws its caption in the theme's colour whatever
  // WM_CTLCOLORSTATIC says. One in a colour of its own goes without the
  // theme: the classic box takes the colour and keeps all the system's
  // behaviour (keys, focus, grayed state), which drawing it ourselves would
  // have to copy.
  void SyncTheme(const CheckBox& k) {
    const bool own = k.ForeColour() != ::GetSysColor(COLOR_BTNTEXT);
    if (own == unthemed_) return;
    unthemed_ = own;
    ::SetWindowTheme(Hwnd(), own ? L"" : nullptr, own ? L"" : nullptr);
  }
  bool unthemed_ = false;
};

class ListChild : public NativeChild {
 public:
  ListChild(ListBox& l, TwipsScale s, HWND parent)
      : NativeChild(l, s, parent, "LISTBOX",
                    LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP |
                        (l.IntegralHeight() ? 0 : LBS_NOINTEGRALHEIGHT)) {}
  // The line a press picks is the model's before its MouseDown (which may
  // start a drag, and then the system's own notice at the release never
  // comes).
  void AfterPress() override {
    auto* l = static_cast<ListBox*>(control_);
    const auto index = static_cast<std::int32_t>(::SendMessageA(Hwnd(), LB_GETCURSEL, 0, 0));
    pressPicked_ = -2;
    if (index == l->ListIndex()) return;
    pressPicked_ = index;
    syncing_ = true;
    l->UserSelect(index);
    syncing_ = false;
  }
  std::int32_t pressPicked_ = -2;
  // A visible list redraws and resizes its scroll bar at every line (some
  // milliseconds each under Wine): lines added in one go are drawn once,
  // when the program next takes its messages.
  void HoldRedraw() {
    if (redrawHeld_) return;
    redrawHeld_ = true;
    ::SendMessageA(Hwnd(), WM_SETREDRAW, FALSE, 0);
    ::PostMessageA(Hwnd(), PostedMessage(), 0, 0);
  }
  void OnPosted(WPARAM) override {
    if (!redrawHeld_) return;
    redrawHeld_ = false;
    if (selectionPending_) {
      selectionPending_ = false;
      if (const auto* l = static_cast<ListBox*>(control_))
        ::SendMessageA(Hwnd(), LB_SETCURSEL, static_cast<WPARAM>(l->ListIndex()), 0);
    }
    if (remeasure_) MeasureLines();
    ::SendMessageA(Hwnd(), WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(Hwnd(), nullptr, TRUE);
  }
  bool redrawHeld_ = false;
  bool selectionPending_ = false;

  // A line wider than the list is not cut off for good: the widest line, in
  // the list's font, sets how far the list scrolls sideways (its scroll bar
  // shows only then). An ellipsis would hide the ends of long names, where
  // names of one set differ ("... - 01.spc", "... - 02.spc").
  int LineWidth(HDC dc, const std::string& line) const {
    SIZE size{};
    ::GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(line.size()), &size);
    return size.cx;
  }
  void SetWidest(int widest, HDC dc) {
    widest_ = widest;
    TEXTMETRICA tm{};
    ::GetTextMetricsA(dc, &tm);
    // Room for the margin the list leaves before the text.
    ::SendMessageA(Hwnd(), LB_SETHORIZONTALEXTENT, widest > 0 ? widest + tm.tmAveCharWidth : 0, 0);
  }
  void MeasureLines(const std::string* added = nullptr) {
    const auto* l = static_cast<ListBox*>(control_);
    HDC dc = ::GetDC(Hwnd());
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(Hwnd(), WM_GETFONT, 0, 0)));
    if (added != nullptr) {
      if (const int w = LineWidth(dc, *added); w > widest_) SetWidest(w, dc);
    } else {
      remeasure_ = false;
      int widest = 0;
      for (const std::string& item : l->Items()) widest = std::max(widest, LineWidth(dc, item));
      SetWidest(widest, dc);
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(Hwnd(), dc);
  }
  int widest_ = 0;
  bool remeasure_ = false;
  void OnCommand(WORD code) override {
    auto* l = static_cast<ListBox*>(control_);
    if (l == nullptr) return;
    if (code == LBN_SELCHANGE) {
      const auto index = static_cast<std::int32_t>(::SendMessageA(Hwnd(), LB_GETCURSEL, 0, 0));
      if (index == pressPicked_) {
        pressPicked_ = -2;  // already told at the press
        return;
      }
      syncing_ = true;
      l->UserSelect(index);
      syncing_ = false;
    } else if (code == LBN_DBLCLK) {
      l->UserDblClick();
    } else if (code == LBN_SETFOCUS || code == LBN_KILLFOCUS) {
      l->UserFocus(code == LBN_SETFOCUS);
    }
  }

 protected:
  void Sync(Aspect a) override {
    NativeChild::Sync(a);
    auto* l = static_cast<ListBox*>(control_);
    if (a == Aspect::Look) MeasureLines();  // a new font
    if (a == Aspect::Items) {
      // One line in or out is one message, so filling a long list one
      // line at a time stays linear; anything else refills.
      using Kind = ListBox::ItemsChange::Kind;
      const ListBox::ItemsChange& change = l->LastItemsChange();
      const auto shown = static_cast<std::int32_t>(::SendMessageA(Hwnd(), LB_GETCOUNT, 0, 0));
      if (change.kind == Kind::Insert && shown + 1 == l->ListCount()) {
        HoldRedraw();
        ::SendMessageA(Hwnd(), LB_INSERTSTRING, static_cast<WPARAM>(change.index),
                       reinterpret_cast<LPARAM>(l->List(change.index).c_str()));
        MeasureLines(&l->List(change.index));
      } else if (change.kind == Kind::Remove && shown - 1 == l->ListCount()) {
        HoldRedraw();
        ::SendMessageA(Hwnd(), LB_DELETESTRING, static_cast<WPARAM>(change.index), 0);
        remeasure_ = true;  // once the burst is over
      } else {
        ::SendMessageA(Hwnd(), WM_SETREDRAW, FALSE, 0);
        ::SendMessageA(Hwnd(), LB_RESETCONTENT, 0, 0);
        for (const std::string& item : l->Items())
          ::SendMessageA(Hwnd(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        MeasureLines();
        ::SendMessageA(Hwnd(), WM_SETREDRAW, TRUE, 0);
      }
      a = Aspect::Selection;
    }
    if (a == Aspect::Selection) {
      // The program stepping through a long list ("Add all files") would
      // otherwise scroll and draw it at every line: the window takes the
      // last selection when the program next takes its messages (before
      // any later input, which is read after posted messages).
      HoldRedraw();
      selectionPending_ = true;
    }
  }
};

class ComboChild : public NativeChild {
 public:
  ComboChild(ComboBox& c, TwipsScale s, HWND parent)
      : NativeChild(c, s, parent, "COMBOBOX",
                    WS_VSCROLL | WS_TABSTOP |
                        (c.GetStyle() == ComboBox::Style::DropDownList ? CBS_DROPDOWNLIST
                                                                       : CBS_DROPDOWN | CBS_AUTOHSCROLL),
                    200) {}
  void OnCommand(WORD code) override {
    auto* c = static_cast<ComboBox*>(control_);
    if (c == nullptr) return;
    syncing_ = true;
    if (code == CBN_SELCHANGE)
      c->UserSelect(static_cast<std::int32_t>(::SendMessageA(Hwnd(), CB_GETCURSEL, 0, 0)));
    else if (code == CBN_EDITCHANGE)
      c->UserType(WindowText());
    else if (code == CBN_SETFOCUS || code == CBN_KILLFOCUS)
      c->UserFocus(code == CBN_SETFOCUS);
    syncing_ = false;
  }

 protected:
  void Sync(Aspect a) override {
    NativeChild::Sync(a);
    auto* c = static_cast<ComboBox*>(control_);
    if (a == Aspect::Items) {
      ::SendMessageA(Hwnd(), CB_RESETCONTENT, 0, 0);
      for (const std::string& item : c->Items())
        ::SendMessageA(Hwnd(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
      a = Aspect::Selection;
    }
    if (a == Aspect::Selection) ::SendMessageA(Hwnd(), CB_SETCURSEL, static_cast<WPARAM>(c->ListIndex()), 0);
    if ((a == Aspect::Text || a == Aspect::Selection) && c->ListIndex() < 0 &&
        c->GetStyle() == ComboBox::Style::DropDownCombo)
      ::SetWindowTextA(Hwnd(), c->Text().c_str());
  }
};

class EditChild : public NativeChild {
 public:
  EditChild(TextBox& t, TwipsScale s, HWND parent) : NativeChild(t, s, parent, "EDIT", StyleFor(t)) {}
  void OnCommand(WORD code) override {
    auto* t = static_cast<TextBox*>(control_);
    if (t == nullptr) return;
    if (code == EN_CHANGE && !syncing_) {
      syncing_ = true;
      t->UserType(WindowText());
      syncing_ = false;
    } else if (code == EN_SETFOCUS || code == EN_KILLFOCUS) {
      t->UserFocus(code == EN_SETFOCUS);
    }
  }

 protected:
  static DWORD StyleFor(const TextBox& t) {
    DWORD style = WS_TABSTOP | (t.Border() ? WS_BORDER : 0);
    style |= t.MultiLine() ? ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN : ES_AUTOHSCROLL;
    const auto bars = t.GetScrollBars();
    if (bars == TextBox::ScrollBars::Vertical || bars == TextBox::ScrollBars::Both) style |= WS_VSCROLL;
    if (bars == TextBox::ScrollBars::Horizontal || bars == TextBox::ScrollBars::Both) style |= WS_HSCROLL;
    return style;
  }
  void Sync(Aspect a) override {
    NativeChild::Sync(a);
    auto* t = static_cast<TextBox*>(control_);
    if (a == Aspect::Look) ::SendMessageA(Hwnd(), EM_LIMITTEXT, static_cast<WPARAM>(t->MaxLength()), 0);
    if (a == Aspect::Text && WindowText() != t->Text()) ::SetWindowTextA(Hwnd(), t->Text().c_str());
  }
};

class ContainerWindow;
void CreateChildren(ContainerWindow& host, Container& container, TwipsScale scale, HWND tips);

// Labels, images and shapes: the container repaints them.
class WindowlessPeer : public BoundPeer {
 public:
  WindowlessPeer(Control& c, HWND host) : BoundPeer(c), host_(host) {}
  void Changed(Aspect) override {
    if (control_ != nullptr) ::InvalidateRect(host_, nullptr, FALSE);
  }
  void Restack(bool) override { Changed(Aspect::Look); }

 private:
  HWND host_;
};

// A window that paints its windowless controls and hosts child windows.
class ContainerWindow : public WindowBase {
 public:
  explicit ContainerWindow(Container& c) : container_(c) {}
  ~ContainerWindow() override { ReleasePeers(); }
  void Adopt(Control& c, std::unique_ptr<BoundPeer> peer) {
    c.peer = peer.get();
    peers_.push_back(std::move(peer));
  }
  // Child windows go before their parent, and controls still alive forget us.
  void ReleasePeers() {
    for (auto& p : peers_)
      if (Control* c = p->Model()) c->peer = nullptr;
    peers_.clear();
  }
  // The form's scale now: it follows the monitor the window is on.
  TwipsScale Scale() const { return container_.ContainerForm().Scale(); }

  // Where a drag's pointer is, at a client pixel of this window.
  struct DropPlace {
    Form* form = nullptr;
    Control* control = nullptr;  // nullptr: the form's own background
    std::int32_t x = 0, y = 0;   // twips in the target's frame
  };
  DropPlace PlaceAt(POINT p) const {
    Form& form = container_.ContainerForm();
    const TwipsScale s = Scale();
    if (Control* hit = WindowlessAt(container_, s, p)) {
      const RECT r = PixelRect(hit->Place(), s);
      return {&form, hit, s.ToTwipsX(p.x - r.left), s.ToTwipsY(p.y - r.top)};
    }
    return {&form, dynamic_cast<Control*>(&container_), s.ToTwipsX(p.x), s.ToTwipsY(p.y)};
  }

 protected:
  virtual void PaintBackground(Canvas& canvas, RECT client) = 0;
  virtual void BackgroundMouse(UINT msg, int button) = 0;
  POINT mouseAt_{};  // client pixels of the press or release being handled

  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (Hwnd() == g_dragCapture) {
      Toolkit& ui = container_.ContainerForm().Ui();
      if (msg == WM_MOUSEMOVE || IsUp(msg)) {
        TrackDrag(ui, IsUp(msg));
        return 0;
      }
      if (msg == WM_CAPTURECHANGED) {
        g_dragCapture = nullptr;  // someone else took the mouse
        ui.CancelDrag();
        return 0;
      }
    }
    switch (msg) {
      case WM_ERASEBKGND:
        return 1;
      case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
          if (HCURSOR cursor = CursorFor(PointerOver(reinterpret_cast<HWND>(wParam)))) {
            ::SetCursor(cursor);
            return TRUE;
          }
        }
        break;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(Hwnd(), &ps);
        RECT client;
        ::GetClientRect(Hwnd(), &client);
        const TwipsScale s = Scale();
        Canvas canvas(dc, client.right, client.bottom, s.DpiY());
        PaintBackground(canvas, client);
        PaintWindowless(canvas, container_, s);
        canvas.Present(dc);
        ::EndPaint(Hwnd(), &ps);
        return 0;
      }
      case WM_COMMAND:
        if (ChildPeer* p = PeerOf(reinterpret_cast<HWND>(lParam))) {
          p->OnCommand(HIWORD(wParam));
          return 0;
        }
        break;
      case WM_DRAWITEM: {
        const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (ChildPeer* p = PeerOf(d->hwndItem); p && p->OnDrawItem(*d)) return TRUE;
        break;
      }
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLORBTN:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORLISTBOX: {
        HWND from = reinterpret_cast<HWND>(lParam);
        ChildPeer* p = PeerOf(from);
        // An editable combo box passes on its edit part's request: the edit
        // takes the combo's colours.
        if (p == nullptr && msg == WM_CTLCOLOREDIT) p = PeerOf(::GetParent(from));
        if (p != nullptr) {
          if (HBRUSH b = p->OnColour(reinterpret_cast<HDC>(wParam))) return reinterpret_cast<LRESULT>(b);
        }
        break;
      }
      default:
        if (const int button = ButtonOf(msg)) {
          Mouse(msg, button, wParam,
                {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
          return 0;
        }
        break;
    }
    return WindowBase::HandleMessage(msg, wParam, lParam);
  }

 private:
  // The program's pointer, else the one of the control under the mouse,
  // else the form's; Default leaves the window's own.
  MousePointer PointerOver(HWND under) {
    Form& form = container_.ContainerForm();
    if (Screen* screen = form.Svc().screen; screen && screen->Pointer() != MousePointer::Default)
      return screen->Pointer();
    Control* c = nullptr;
    if (under == Hwnd()) {
      POINT p;
      ::GetCursorPos(&p);
      ::ScreenToClient(Hwnd(), &p);
      c = WindowlessAt(container_, Scale(), p);
      if (c == nullptr) c = dynamic_cast<Control*>(&container_);
    } else {
      for (HWND w = under; w != nullptr && w != Hwnd() && c == nullptr; w = ::GetParent(w))
        if (ChildPeer* peer = PeerOf(w)) c = peer->Model();
    }
    if (c != nullptr && c->GetMousePointer() != MousePointer::Default) return c->GetMousePointer();
    return form.GetMousePointer();
  }
  void TrackDrag(Toolkit& ui, bool drop);

  // Windowless controls get the press, the release and (over the same one)
  // the click; the rest goes to the container's own background.
  void Mouse(UINT msg, int button, WPARAM keys, POINT p) {
    const int shift = ShiftState();
    Control* hit = WindowlessAt(container_, Scale(), p);
    mouseAt_ = p;
    if (IsDown(msg)) {
      ::SetCapture(Hwnd());
      pressed_ = hit;
      if (hit)
        hit->UserMouseDown(button, shift);  // may start a window move or unload
      else
        BackgroundMouse(msg, button);
      return;
    }
    if (IsUp(msg)) {
      Control* target = pressed_;
      pressed_ = nullptr;
      if (!AnyButtonHeld(keys)) ::ReleaseCapture();
      if (target) {
        target->UserMouseUp(button, shift);
        if (target == hit && button == mouse::kLeft) target->UserClick();
      } else {
        BackgroundMouse(msg, button);
      }
      return;
    }
    if (IsDouble(msg)) {
      pressed_ = hit;
      ::SetCapture(Hwnd());
      if (hit) hit->UserDblClick();
    }
  }

  Container& container_;
  Control* pressed_ = nullptr;
  std::vector<std::unique_ptr<BoundPeer>> peers_;
};

ContainerWindow* ContainerOf(HWND w) {
  char cls[32] = {};
  ::GetClassNameA(w, cls, sizeof cls);
  if (std::strcmp(cls, kFormClass) != 0 && std::strcmp(cls, kPictureClass) != 0) return nullptr;
  return dynamic_cast<ContainerWindow*>(reinterpret_cast<WindowBase*>(::GetWindowLongPtrA(w, GWLP_USERDATA)));
}

// The control (or form background) of ours under a screen point.
ContainerWindow::DropPlace DropPlaceAt(POINT screen) {
  for (HWND w = ::WindowFromPoint(screen); w != nullptr; w = ::GetAncestor(w, GA_PARENT)) {
    if (::GetWindowThreadProcessId(w, nullptr) != ::GetCurrentThreadId()) return {};
    POINT client = screen;
    ::ScreenToClient(w, &client);
    if (ContainerWindow* host = ContainerOf(w)) return host->PlaceAt(client);
    if (ChildPeer* peer = PeerOf(w); peer && peer->Model()) {
      Control* c = peer->Model();
      const TwipsScale s = c->OwnerForm().Scale();
      return {&c->OwnerForm(), c, s.ToTwipsX(client.x), s.ToTwipsY(client.y)};
    }
  }
  return {};
}

HCURSOR DragCursor(const Control& source) {
  const MousePointer p = source.DragIcon();
  return CursorFor(p == MousePointer::Default ? MousePointer::Arrow : p);
}

void ContainerWindow::TrackDrag(Toolkit& ui, bool drop) {
  POINT at;
  ::GetCursorPos(&at);
  const DropPlace place = DropPlaceAt(at);
  if (place.form == nullptr) {
    if (drop) ui.CancelDrag();  // let go outside our windows: nothing dropped
    return;
  }
  if (drop) {
    ui.UserDrop(*place.form, place.control, place.x, place.y);
    return;
  }
  ui.UserDragOver(*place.form, place.control, place.x, place.y);
  if (const Control* source = ui.DragSource()) ::SetCursor(DragCursor(*source));
}

class PictureWindow : public ContainerWindow, public ChildPeer {
 public:
  PictureWindow(PictureBox& box, TwipsScale s, HWND parent, HWND tips)
      : ContainerWindow(box), ChildPeer(box), box_(box) {
    RegisterClassOnce(kPictureClass);
    Create(kPictureClass, box.Border() ? WS_EX_CLIENTEDGE : 0, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
           parent, PixelRect(box.Place(), s));
    CreateChildren(*this, box, s, tips);
    SyncState();
  }
  ~PictureWindow() override {
    ReleasePeers();
    Destroy();
  }
  HWND Hwnd() const override { return WindowBase::Hwnd(); }
  void Changed(Aspect a) override { Repaint(a); }

 protected:
  void PaintBackground(Canvas& canvas, RECT client) override {
    canvas.Fill(client, box_.BackColour());
    if (box_.GetPicture()) canvas.DrawPicture(*box_.GetPicture(), 0, 0, client);
    canvas.Apply(box_.Drawing().Ops(), {0, 0});
  }
  void BackgroundMouse(UINT msg, int button) override {
    if (control_ == nullptr) return;
    if (IsDown(msg))
      box_.UserMouseDown(button, ShiftState());
    else if (IsUp(msg))
      box_.UserMouseUp(button, ShiftState());
  }

 private:
  PictureBox& box_;
};

void CreateChildren(ContainerWindow& host, Container& container, TwipsScale s, HWND tips) {
  HWND parent = host.Hwnd();
  for (Control* c : container.Controls()) {
    std::unique_ptr<BoundPeer> peer;
    NativeChild* native = nullptr;
    ChildPeer* windowed = nullptr;
    switch (c->Kind()) {
      case ControlKind::Label:
      case ControlKind::Image:
      case ControlKind::Shape:
        peer = std::make_unique<WindowlessPeer>(*c, parent);
        break;
      case ControlKind::Timer:
        continue;
      case ControlKind::CommandButton: {
        auto p = std::make_unique<ButtonChild>(*c, s, parent, BS_PUSHBUTTON);
        native = p.get();
        peer = std::move(p);
        break;
      }
      case ControlKind::CheckBox: {
        auto p = std::make_unique<ButtonChild>(*c, s, parent, BS_3STATE);
        native = p.get();
        peer = std::move(p);
        break;
      }
      case ControlKind::ListBox:
      case ControlKind::FileListBox: {
        auto p = std::make_unique<ListChild>(static_cast<ListBox&>(*c), s, parent);
        native = p.get();
        peer = std::move(p);
        break;
      }
      case ControlKind::ComboBox: {
        auto p = std::make_unique<ComboChild>(static_cast<ComboBox&>(*c), s, parent);
        native = p.get();
        peer = std::move(p);
        break;
      }
      case ControlKind::TextBox: {
        auto p = std::make_unique<EditChild>(static_cast<TextBox&>(*c), s, parent);
        native = p.get();
        peer = std::move(p);
        break;
      }
      case ControlKind::PictureBox: {
        auto p = std::make_unique<PictureWindow>(static_cast<PictureBox&>(*c), s, parent, tips);
        windowed = p.get();
        peer = std::move(p);
        break;
      }
      default:
        // Other kinds bring a window peer of their own, registered by their win32 code.
        if (const WindowPeerFactory factory = FindWindowPeerFactory(c->Kind())) {
          auto p = factory(*c, s, parent);
          windowed = p.get();
          peer = std::move(p);
          break;
        }
        continue;
    }
    if (native) {
      native->SyncAll();
      windowed = native;
    } else if (windowed) {
      ::SetPropA(windowed->Hwnd(), "LirkoPeer", windowed);  // a drop and pointer target too
    }
    if (windowed) {
      // The system stacks a new child under the older ones; the model has
      // the later in front.
      ::SetWindowPos(windowed->Hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      windowed->AttachTips(tips);
    }
    host.Adopt(*c, std::move(peer));
  }
}

RECT OuterRect(const Form& form) {
  const Rect p = form.Scale().WindowToPixels(form.Place());
  return {p.left, p.top, p.Right(), p.Bottom()};
}

class FormWindow : public ContainerWindow, public FormPeer {
 public:
  FormWindow(Form& form, Win32Binding& binding, bool quitWhenLast)
      : ContainerWindow(form),
        form_(form),
        quitWhenLast_(quitWhenLast),
        opener_(lirko::win32::OwnerForNewWindow()) {
    (void)binding;
    RegisterClassOnce(kFormClass);
    Create(kFormClass, WS_EX_TOOLWINDOW | (form.Topmost() ? WS_EX_TOPMOST : 0),
           WS_POPUP | WS_DLGFRAME | WS_CLIPCHILDREN, nullptr, OuterRect(form), form.WindowTitle().c_str());
    // Only the made window knows its monitor: at another scale than the
    // one it was placed by, it keeps its twips in the monitor's pixels.
    const int dpi = lirko::win32::WindowDpi(Hwnd());
    const bool rescaled = dpi != form.Scale().DpiY();
    form.SetDpi(dpi);
    if (rescaled) Changed(Aspect::Geometry);
    const TwipsScale s = form.Scale();
    // Owned by the form, so it goes with it.
    tips_ =
        ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0,
                          0, 0, 0, Hwnd(), nullptr, ::GetModuleHandleA(nullptr), nullptr);
    CreateChildren(*this, form, s, tips_);
  }
  ~FormWindow() override {
    ReleasePeers();
    Destroy();
    if (quitWhenLast_ && form_.Ui().LoadedForms().empty()) ::PostQuitMessage(0);
  }

  void Changed(Aspect a) override {
    switch (a) {
      case Aspect::Geometry: {
        const RECT r = OuterRect(form_);
        ::SetWindowPos(Hwnd(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        break;
      }
      case Aspect::Visibility:
        ::EnableWindow(Hwnd(), form_.Enabled());
        if (!form_.Visible())
          ::ShowWindow(Hwnd(), SW_HIDE);
        else if (form_.State() == WindowState::Minimized)
          ::ShowWindow(Hwnd(), SW_MINIMIZE);
        else
          ::ShowWindow(Hwnd(), ::IsIconic(Hwnd()) ? SW_RESTORE : SW_SHOWNORMAL);
        if (form_.Visible()) ::UpdateWindow(Hwnd());
        break;
      case Aspect::Text:
        ::SetWindowTextA(Hwnd(), form_.WindowTitle().c_str());
        break;
      case Aspect::Look:
        ::SetWindowPos(Hwnd(), form_.Topmost() ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ::InvalidateRect(Hwnd(), nullptr, FALSE);
        break;
      default:
        ::InvalidateRect(Hwnd(), nullptr, FALSE);
        break;
    }
  }
  std::uintptr_t Handle() const override { return reinterpret_cast<std::uintptr_t>(Hwnd()); }
  Form& Model() const { return form_; }
  // The window of ours that was in front when this one was made.
  HWND Opener() const { return ::IsWindow(opener_) ? opener_ : nullptr; }
  void StartSystemMove() override {
    ::ReleaseCapture();
    ::SendMessageA(Hwnd(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
  }
  void BringToFront() override { ::SetForegroundWindow(Hwnd()); }
  void PopupMenu(Menu& menu, Point at, PopupAlign align) override {
    std::vector<MenuItem*> ids;
    MenuHandle handle(Build(menu, ids));
    const UINT flags = TPM_RETURNCMD | TPM_RIGHTBUTTON |
                       (align == PopupAlign::Centre  ? TPM_CENTERALIGN
                        : align == PopupAlign::Right ? TPM_RIGHTALIGN
                                                     : TPM_LEFTALIGN);
    ::SetForegroundWindow(Hwnd());  // so the menu closes when the user clicks elsewhere
    const auto chosen =
        static_cast<std::size_t>(::TrackPopupMenu(handle.Get(), flags, at.x, at.y, 0, Hwnd(), nullptr));
    ::PostMessageA(Hwnd(), WM_NULL, 0, 0);
    if (chosen >= 1 && chosen <= ids.size()) ids[chosen - 1]->UserChoose();
  }

 protected:
  void PaintBackground(Canvas& canvas, RECT client) override {
    canvas.Fill(client, form_.BackColour());
    if (form_.GetPicture()) canvas.DrawPicture(*form_.GetPicture(), 0, 0, client);
  }
  void BackgroundMouse(UINT msg, int button) override {
    if (IsDown(msg))
      form_.UserMouseDown(button, ShiftState(), Scale().ToTwipsX(mouseAt_.x), Scale().ToTwipsY(mouseAt_.y));
    else if (IsUp(msg) && form_.onMouseUp)
      form_.onMouseUp(button, ShiftState());
  }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_MOVE) {
      RECT r;
      ::GetWindowRect(Hwnd(), &r);
      form_.WindowMoved(Scale().ToTwipsX(r.left), Scale().ToTwipsY(r.top));
    } else if (msg == WM_DPICHANGED) {
      // The new scale and the outer rectangle the system suggests for it,
      // which keeps the window under the pointer during a drag between monitors.
      const RECT& r = *reinterpret_cast<const RECT*>(lParam);
      form_.DpiChanged(HIWORD(wParam), {r.left, r.top, r.right - r.left, r.bottom - r.top});
      return 0;
    } else if (msg == WM_CLOSE) {
      form_.Unload();  // destroys this object: nothing may follow
      return 0;
    }
    return ContainerWindow::HandleMessage(msg, wParam, lParam);
  }

 private:
  static HMENU Build(MenuItem& menu, std::vector<MenuItem*>& ids) {
    HMENU h = ::CreatePopupMenu();
    for (const auto& item : menu.Items()) {
      if (!item->Visible()) continue;
      if (item->IsSeparator()) {
        ::AppendMenuA(h, MF_SEPARATOR, 0, nullptr);
        continue;
      }
      UINT flags = MF_STRING | (item->Checked() ? MF_CHECKED : 0) | (item->Enabled() ? 0 : MF_GRAYED);
      UINT_PTR id;
      if (item->HasSubmenu()) {
        flags |= MF_POPUP;
        id = reinterpret_cast<UINT_PTR>(Build(*item, ids));
      } else {
        ids.push_back(item.get());
        id = ids.size();
      }
      ::AppendMenuA(h, flags, id, item->Caption().c_str());
    }
    return h;
  }

  Form& form_;
  bool quitWhenLast_;
  HWND opener_;
  HWND tips_ = nullptr;
};

// An open drop-down keeps Enter and Escape for itself.
bool InDroppedCombo(HWND w) {
  for (; w != nullptr; w = ::GetParent(w)) {
    char cls[16] = {};
    ::GetClassNameA(w, cls, sizeof cls);
    if (::lstrcmpiA(cls, "COMBOBOX") == 0) return ::SendMessageA(w, CB_GETDROPPEDSTATE, 0, 0) != 0;
  }
  return false;
}

// The dialog keys of our windows, before the focused control sees them.
bool DialogKeys(const MSG& m) {
  if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) return false;
  auto* window = dynamic_cast<FormWindow*>(ContainerOf(::GetAncestor(m.hwnd, GA_ROOT)));
  if (window == nullptr) return false;
  const int key = static_cast<int>(m.wParam);
  const int shift = ShiftState();
  if (m.message == WM_KEYDOWN) {
    if (key != VK_TAB && key != VK_RETURN && key != VK_ESCAPE) return false;
    if (key != VK_TAB && InDroppedCombo(m.hwnd)) return false;
  } else if ((shift & mouse::kAlt) == 0) {
    return false;
  }
  return window->Model().UserDialogKey(key, shift);  // may unload the form
}

}  // namespace

Win32Binding::Win32Binding(Toolkit& toolkit) : toolkit_(toolkit) {
  INITCOMMONCONTROLSEX init{sizeof init, ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&init);
  lirko::win32::SetPumpFilter(&DialogKeys);
  toolkit_.binding = this;
  toolkit_.measureText = [](const Font& font, const std::string& text, std::int32_t widthTwips, int dpi) {
    HDC dc = ::GetDC(nullptr);
    const double tpp = 1440.0 / std::max(1, dpi), tppY = tpp;
    HGDIOBJ old = ::SelectObject(dc, Gdi().Font(font, dpi));
    RECT r{0, 0, std::max(1, RoundHalfEven(widthTwips / tpp)), 0};
    DrawActiveText(dc, text, font, &r, DT_CALCRECT | DT_WORDBREAK);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    return RoundHalfEven(r.bottom * tppY);
  };
}

Win32Binding::~Win32Binding() {
  lirko::win32::SetPumpFilter(nullptr);
  if (toolkit_.binding == this) toolkit_.binding = nullptr;
  toolkit_.measureText = nullptr;
}

std::unique_ptr<FormPeer> Win32Binding::CreateWindowFor(Form& form) {
  return std::make_unique<FormWindow>(form, *this, quitWhenLastWindowCloses);
}

void Win32Binding::DragStarted(Control& source) {
  auto* window = dynamic_cast<FormWindow*>(source.OwnerForm().WindowPeer());
  if (window == nullptr) return;
  // The form's window follows the mouse over every window until the
  // button is let go.
  g_dragCapture = window->Hwnd();
  ::SetCapture(g_dragCapture);
  ::SetCursor(DragCursor(source));
}

void Win32Binding::DragEnded() {
  HWND held = g_dragCapture;
  g_dragCapture = nullptr;
  if (held != nullptr && ::GetCapture() == held) ::ReleaseCapture();
}

void Win32Binding::RunModal(Form& form) {
  // Owned by the window that opened it, so it never falls behind that one.
  HWND self = reinterpret_cast<HWND>(form.Handle());
  HWND owner = nullptr;
  if (auto* window = dynamic_cast<FormWindow*>(form.WindowPeer())) owner = window->Opener();
  if (owner == nullptr) owner = lirko::win32::OwnerForNewWindow(self);
  if (owner != nullptr && owner != self && ::GetAncestor(owner, GA_ROOTOWNER) != self) {
    ::SetWindowLongPtrA(self, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    ::SetWindowPos(self, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
  std::vector<HWND> disabled;
  for (Form* other : toolkit_.LoadedForms()) {
    HWND h = reinterpret_cast<HWND>(other->Handle());
    if (other != &form && h != nullptr && ::IsWindowEnabled(h)) {
      ::EnableWindow(h, FALSE);
      disabled.push_back(h);
    }
  }
  while (form.Loaded() && lirko::win32::PumpOneMessage()) {
  }
  for (HWND h : disabled)
    if (::IsWindow(h)) ::EnableWindow(h, TRUE);
  // The system gave the activation away while the owner was still disabled.
  if (owner != nullptr && ::IsWindow(owner) && ::IsWindowVisible(owner) && ::GetActiveWindow() == nullptr)
    ::SetActiveWindow(owner);
}

}  // namespace lirko::ui::win32
