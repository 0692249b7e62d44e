#pragma once
// Message boxes and the other modal questions. Real dialogs on Windows,
// scripted answers in tests.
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

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Returns the answer (mb::kAnswer...). An empty title means the program's.
  virtual int MessageBox(const std::string& text, unsigned flags, const std::string& title) = 0;
  // Puts the default mouse pointer back if another one (an hourglass) is set.
  virtual void RestoreDefaultCursor() = 0;
};

}  // namespace lirko
