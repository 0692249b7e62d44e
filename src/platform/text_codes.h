#pragma once
// Conversions between the code page the program's A calls speak (the active
// one), UTF-8, and the system's own ANSI code page, in which files of other
// programs and older versions are written. The two code pages differ only
// when the program runs with UTF-8 as its active code page.
#include <optional>
#include <string>
#include <string_view>

namespace lirko {

class TextCodes {
 public:
  virtual ~TextCodes() = default;
  // Nullopt when the bytes are no UTF-8 or a character has no place in the
  // active code page (a name the A calls could not open).
  virtual std::optional<std::string> ActiveFromUtf8(std::string_view utf8) = 0;
  virtual std::string Utf8FromActive(std::string_view active) = 0;
  // Nullopt when a character has no place in the other code page.
  virtual std::optional<std::string> ActiveFromLegacy(std::string_view legacy) = 0;
  virtual std::optional<std::string> LegacyFromActive(std::string_view active) = 0;
};

}  // namespace lirko
