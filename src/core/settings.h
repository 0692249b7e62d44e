#pragma once
// Reading and writing the program's own settings. Every read goes to the file
// afresh through a store of its own; keys must be in the catalogue.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/services.h"

namespace lirko {

// Where an older key name comes in.
enum class Fallback {
  kNone,
  kCurrentFirst,  // the setup: the old name only when the current value is empty
  kOldFirst,      // playlist loading: the old name unless its value is not numeric
};

class Settings {
 public:
  explicit Settings(Services& services) : services_(services) {}

  // The stored text; empty when missing.
  std::string ReadText(std::string_view key, Fallback fallback = Fallback::kNone);
  // The number, or the catalogue's default when the text is not numeric or
  // does not fit 16 bits.
  std::int16_t ReadNumber(std::string_view key, Fallback fallback = Fallback::kNone);
  // On for any nonzero number, off for a numeric 0, else the default.
  bool ReadSwitch(std::string_view key, Fallback fallback = Fallback::kNone);
  // A 32-bit number (window handles); nullopt when not numeric or out of range.
  std::optional<std::int32_t> ReadLong(std::string_view key);

  void Write(std::string_view key, const std::string& value);

 private:
  std::string ReadRaw(std::string_view name);

  Services& services_;
};

}  // namespace lirko
