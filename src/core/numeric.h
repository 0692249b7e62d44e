#pragma once
// Which settings texts count as numbers, and their whole-number values.
#include <cstdint>
#include <optional>
#include <string_view>

namespace lirko {

// The one test of which texts are numbers, and their value. Accepted: blanks
// (spaces, tabs) around; one leading sign; decimal digits with at most one
// point, at least one digit ("2.0", ".5", "5."); an exponent E or e with an
// optional sign and digits ("1e2"). Not numbers: empty or blank text, words
// ("no"), hexadecimal "&H" forms (the program writes decimal only) and
// thousands separators ("1,000": a settings file must not depend on the
// user's locale), and an exponent too large for a double.
std::optional<double> ParseNumeric(std::string_view text);
inline bool IsNumeric(std::string_view text) { return ParseNumeric(text).has_value(); }

// Whole numbers from numeric text, rounded half to even as the classic
// runtime's conversions did (2.5 gives 2, 3.5 gives 4); nullopt when not
// numeric or out of range, so the reader falls back on its default.
std::optional<std::int16_t> ToInteger16(std::string_view text);
std::optional<std::int32_t> ToInteger32(std::string_view text);

}  // namespace lirko
