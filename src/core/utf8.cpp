#include "core/utf8.h"

#include <optional>

#include "platform/text_codes.h"

namespace lirko {

bool IsUtf8(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = byte(i);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    if (byte(i + 1) < low || byte(i + 1) > high) return false;
    for (std::size_t k = 2; k < length; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

std::size_t Utf8FittingUnits(std::string_view utf8, std::size_t units) {
  std::size_t i = 0, used = 0;
  while (i < utf8.size()) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    const std::size_t cost = length == 4 ? 2 : 1;
    if (used + cost > units || i + length > utf8.size()) break;
    used += cost;
    i += length;
  }
  return i;
}

bool HasHighBytes(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

std::string ActiveFromStored(TextCodes* codes, std::string_view stored) {
  if (codes == nullptr || !HasHighBytes(stored)) return std::string(stored);
  if (IsUtf8(stored)) {
    if (std::optional<std::string> active = codes->ActiveFromUtf8(stored)) return *active;
  }
  return codes->ActiveFromLegacy(stored).value_or(std::string(stored));
}

std::string StoredFromActive(TextCodes* codes, std::string_view active) {
  if (codes == nullptr || !HasHighBytes(active)) return std::string(active);
  // Legacy text that happens to be well-formed UTF-8 ("Ã©") would read back
  // as another text: such a value goes as UTF-8.
  if (std::optional<std::string> legacy = codes->LegacyFromActive(active)) {
    if (ActiveFromStored(codes, *legacy) == active) return *legacy;
  }
  std::string utf8 = codes->Utf8FromActive(active);
  if (!utf8.empty() && ActiveFromStored(codes, utf8) == active) return utf8;
  return std::string(active);
}

}  // namespace lirko
