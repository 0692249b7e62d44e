#pragma once
#include <string>

#include "platform/text_codes.h"

namespace lirko::win32 {

// Between the active code page and the wide calls, for the places where an A
// call would cut or decode wrongly: every byte of the code page reads; a
// character the code page lacks is nullopt, never a best-fit letter or a "?".
std::wstring WideFromActive(std::string_view active);
std::optional<std::string> ActiveFromWide(std::wstring_view wide);

// The system's ANSI code page, which GetACP no longer answers once a
// manifest makes UTF-8 the program's own.
unsigned LegacyCodePage();

// MultiByteToWideChar and WideCharToMultiByte over CP_ACP, CP_UTF8 and the
// system locale's ANSI code page; no best-fit letters, so a character that
// does not fit is refused rather than turned into another one.
class Win32TextCodes : public TextCodes {
 public:
  std::optional<std::string> ActiveFromUtf8(std::string_view utf8) override;
  std::string Utf8FromActive(std::string_view active) override;
  std::optional<std::string> ActiveFromLegacy(std::string_view legacy) override;
  std::optional<std::string> LegacyFromActive(std::string_view active) override;
};

}  // namespace lirko::win32
