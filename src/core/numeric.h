#pragma once
// Which settings texts count as numbers.
#include <optional>
#include <string_view>

namespace lirko {

// Blanks around the number, a sign, digits with one decimal point and an
// exponent are accepted; anything else, or nothing, is not a number.
std::optional<double> ParseNumeric(std::string_view text);

}  // namespace lirko
