#include "platform/win32/win32_dialogs.h"

namespace lirko::win32 {

int Win32Dialogs::MessageBox(const std::string& text, unsigned flags, const std::string& title) {
  const std::string caption = title.empty() ? kAppTitle : title;
  return ::MessageBoxA(owner, text.c_str(), caption.c_str(), flags | MB_SETFOREGROUND);
}

void Win32Dialogs::RestoreDefaultCursor() {
  HCURSOR arrow = ::LoadCursor(nullptr, IDC_ARROW);
  if (::GetCursor() != arrow) ::SetCursor(arrow);
}

}  // namespace lirko::win32
