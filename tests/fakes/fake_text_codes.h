#pragma once
// Code pages in memory: Latin-1 stands for the system's ANSI code page, and
// the active one is either it or UTF-8 (as under a UTF-8 manifest).
#include <cstdint>
#include <optional>
#include <string>

#include "platform/text_codes.h"

namespace lirko::testing {

inline std::optional<std::string> Latin1FromUtf8(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size() &&
               (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
      out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
      i += 2;
    } else {
      return std::nullopt;  // not in Latin-1, or no UTF-8 (the fake does not tell)
    }
  }
  return out;
}

inline std::string Utf8FromLatin1(std::string_view latin1) {
  std::string out;
  for (const char ch : latin1) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

class FakeTextCodes : public TextCodes {
 public:
  bool activeIsUtf8 = false;

  std::optional<std::string> ActiveFromUtf8(std::string_view utf8) override {
    if (activeIsUtf8) return std::string(utf8);
    return Latin1FromUtf8(utf8);
  }
  std::string Utf8FromActive(std::string_view active) override {
    return activeIsUtf8 ? std::string(active) : Utf8FromLatin1(active);
  }
  std::optional<std::string> ActiveFromLegacy(std::string_view legacy) override {
    return activeIsUtf8 ? Utf8FromLatin1(legacy) : std::string(legacy);
  }
  std::optional<std::string> LegacyFromActive(std::string_view active) override {
    return activeIsUtf8 ? Latin1FromUtf8(active) : std::optional<std::string>(std::string(active));
  }
};

}  // namespace lirko::testing
