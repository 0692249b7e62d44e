#pragma once
// Message boxes and the other modal questions. Real dialogs on Windows,
// scripted answers in tests.
#include <cstdint>
#include <optional>
#include <string>

namespace lirko {

// Flags and answers keep the values of the Windows message box.
namespace mb {
inline constexpr unsigned kOk = 0x0;
inline constexpr unsigned kOkCancel = 0x1;
inline constexpr unsigned kYesNoCancel = 0x3;
inline constexpr unsigned kYesNo = 0x4;
inline constexpr unsigned kIconError = 0x10;
inline constexpr unsigned kIconQuestion = 0x20;
inline constexpr unsigned kIconWarning = 0x30;
inline constexpr unsigned kIconInformation = 0x40;
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerCancel = 2;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;
}  // namespace mb

inline constexpr const char* kAppTitle = "Lirko";

// Flags of the Open and Save dialogs keep the values of OPENFILENAME.
namespace ofn {
inline constexpr unsigned kOverwritePrompt = 0x2;
inline constexpr unsigned kHideReadOnly = 0x4;
inline constexpr unsigned kNoChangeDir = 0x8;
inline constexpr unsigned kPathMustExist = 0x800;
inline constexpr unsigned kFileMustExist = 0x1000;
}  // namespace ofn

struct FileDialogRequest {
  std::string title;
  // "Description|pattern|Description|pattern", as the windows give it.
  std::string filter;
  unsigned flags = 0;
  std::string fileName;  // initial file name (may hold a folder)
  std::string initialDir;
  std::string defaultExt;
  std::uintptr_t owner = 0;  // the window the dialog is modal to
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Returns the answer (mb::kAnswer...). An empty title means the program's.
  virtual int MessageBox(const std::string& text, unsigned flags, const std::string& title) = 0;
  // The chosen file's full path; nullopt when the user cancelled.
  virtual std::optional<std::string> OpenFile(const FileDialogRequest& request) = 0;
  virtual std::optional<std::string> SaveFile(const FileDialogRequest& request) = 0;
  // The typed text; nullopt on Cancel.
  virtual std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                              const std::string& defaultText) = 0;
  // The folder tree of the shell, file-system folders only; the chosen path
  // as the shell gives it, or empty text after a cancel.
  virtual std::string BrowseForFolder(std::uintptr_t owner, const std::string& titleText) = 0;
  // Puts the default mouse pointer back if another one (an hourglass) is set.
  virtual void RestoreDefaultCursor() = 0;
};

}  // namespace lirko
