#include "platform/win32/win32_tray.h"

#include <shellapi.h>

#include "platform/win32/hidden_window.h"
#include "platform/win32/pictures.h"
#include "platform/win32/win32_text_codes.h"

namespace lirko::win32 {
namespace {
constexpr const char* kClass = "LirkoTrayOwner";
}

std::wstring Win32Tray::TipText(const std::string& tip) {
  constexpr std::size_t kRoom = tray::kTipField - 1;
  std::wstring wide = WideFromActive(tip);
  if (wide.size() > kRoom) {
    // Never half of a surrogate pair at the end.
    const bool cutsPair = wide[kRoom - 1] >= 0xD800 && wide[kRoom - 1] <= 0xDBFF;
    wide.resize(cutsPair ? kRoom - 1 : kRoom);
  }
  return wide;
}

Win32Tray::Win32Tray() : window_(MakeHiddenWindow(kClass, Proc, this, false)) {}

Win32Tray::~Win32Tray() { ::SetWindowLongPtrA(window_.Get(), GWLP_USERDATA, 0); }

void Win32Tray::Notify(std::uint32_t command, const TrayRecord& record) {
  // The wide record: the A one's 64 bytes hold only 21 Japanese characters
  // in UTF-8, and its tip would be cut in the middle of one.
  NOTIFYICONDATAW data{};
  data.cbSize = NOTIFYICONDATAW_V1_SIZE;  // the classic record, as every Windows takes it
  data.hWnd = window_.Get();
  data.uID = record.id;
  data.uFlags = record.flags;
  data.uCallbackMessage = record.callbackMessage;
  IconHandle next;
  if ((record.flags & tray::kFlagIcon) && record.icon) {
    next = MakeIcon(*record.icon);
    data.hIcon = next.Get();
  }
  lastTip = TipText(record.tip);
  lastTip.copy(data.szTip, lastTip.size());
  lastAccepted = ::Shell_NotifyIconW(command, &data) != FALSE;
  // The shell copies the icon; ours lives until it is replaced or removed.
  if (next) icon_ = std::move(next);
  if (command == tray::kDelete) icon_.Reset();
}

void Win32Tray::Listen(Listener listener) { listener_ = std::move(listener); }

LRESULT CALLBACK Win32Tray::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == tray::kCallbackMessage) {
    auto* self = reinterpret_cast<Win32Tray*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self != nullptr && self->listener_) {
      auto listener = self->listener_;
      return listener(static_cast<std::uint32_t>(lParam), static_cast<std::uint32_t>(wParam),
                      [&] { return ::DefWindowProcA(hwnd, msg, wParam, lParam); });
    }
  }
  return ::DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace lirko::win32
