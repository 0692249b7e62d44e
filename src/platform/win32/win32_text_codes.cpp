#include "platform/win32/win32_text_codes.h"

#include <windows.h>

namespace lirko::win32 {

unsigned LegacyCodePage() {
  DWORD page = 0;
  if (::GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                       reinterpret_cast<LPWSTR>(&page), sizeof(page) / sizeof(WCHAR)) == 0 ||
      page == 0) {
    return ::GetACP();
  }
  return page;
}

namespace {

std::optional<std::wstring> Wide(UINT page, std::string_view text) {
  if (text.empty()) return std::wstring();
  // Bytes that are no UTF-8 are refused; every byte of a code page reads.
  const DWORD flags = page == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
  const int size = static_cast<int>(text.size());
  const int length = ::MultiByteToWideChar(page, flags, text.data(), size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(page, flags, text.data(), size, wide.data(), length);
  return wide;
}

std::optional<std::string> Narrow(UINT page, std::wstring_view wide) {
  if (wide.empty()) return std::string();
  // CP_ACP is UTF-8 too under a UTF-8 manifest: asked about a default
  // character, the call would then refuse every text.
  const bool utf8 = page == CP_UTF8 || (page == CP_ACP && ::GetACP() == CP_UTF8);
  BOOL usedDefault = FALSE;
  // UTF-8 takes neither the flag nor the question.
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL* asked = utf8 ? nullptr : &usedDefault;
  const int size = static_cast<int>(wide.size());
  const int length = ::WideCharToMultiByte(page, flags, wide.data(), size, nullptr, 0, nullptr, asked);
  if (length <= 0 || usedDefault) return std::nullopt;
  std::string text(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(page, flags, wide.data(), size, text.data(), length, nullptr, asked);
  if (usedDefault) return std::nullopt;
  return text;
}

std::optional<std::string> Convert(UINT from, UINT to, std::string_view text) {
  const std::optional<std::wstring> wide = Wide(from, text);
  if (!wide) return std::nullopt;
  return Narrow(to, *wide);
}

}  // namespace

std::wstring WideFromActive(std::string_view active) { return Wide(CP_ACP, active).value_or(std::wstring()); }

std::optional<std::string> ActiveFromWide(std::wstring_view wide) { return Narrow(CP_ACP, wide); }

std::optional<std::string> Win32TextCodes::ActiveFromUtf8(std::string_view utf8) {
  return Convert(CP_UTF8, CP_ACP, utf8);
}

std::string Win32TextCodes::Utf8FromActive(std::string_view active) {
  return Convert(CP_ACP, CP_UTF8, active).value_or(std::string());
}

std::optional<std::string> Win32TextCodes::ActiveFromLegacy(std::string_view legacy) {
  const UINT page = LegacyCodePage();
  if (page == ::GetACP()) return std::string(legacy);
  return Convert(page, CP_ACP, legacy);
}

std::optional<std::string> Win32TextCodes::LegacyFromActive(std::string_view active) {
  const UINT page = LegacyCodePage();
  if (page == ::GetACP()) return std::string(active);
  return Convert(CP_ACP, page, active);
}

}  // namespace lirko::win32
