#pragma once
#include <shlobj.h>
#include <windows.h>

#include "platform/dialogs.h"

namespace lirko::win32 {

class Win32Dialogs : public Dialogs {
 public:
  // Every box and dialog is owned by, and so modal to, this window when it is
  // set, else by the window of ours that opens it (OwnerForNewWindow).
  HWND owner = nullptr;
  HWND Owner() const;
  int MessageBox(const std::string& text, unsigned flags, const std::string& title) override;
  std::optional<std::string> OpenFile(const FileDialogRequest& request) override;
  std::optional<std::string> SaveFile(const FileDialogRequest& request) override;
  std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                      const std::string& defaultText) override;
  std::string BrowseForFolder(std::uintptr_t owner, const std::string& titleText) override;
  void RestoreDefaultCursor() override;
};

// The folder the picker's item names, in the active code page.
std::string FolderOfItem(const ITEMIDLIST* item);

}  // namespace lirko::win32
