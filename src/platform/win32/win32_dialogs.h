#pragma once
#include <windows.h>

#include "platform/dialogs.h"

namespace lirko::win32 {

class Win32Dialogs : public Dialogs {
 public:
  // Boxes are owned by this window when it is set, so they stay modal to it.
  HWND owner = nullptr;
  int MessageBox(const std::string& text, unsigned flags, const std::string& title) override;
  void RestoreDefaultCursor() override;
};

}  // namespace lirko::win32
