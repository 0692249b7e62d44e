#include "core/numeric.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace lirko {

std::optional<double> ParseNumeric(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  const auto last = text.find_last_not_of(" \t");
  const std::string body(text.substr(first, last - first + 1));
  std::size_t i = 0;
  if (body[i] == '+' || body[i] == '-') ++i;
  bool digits = false;
  while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i]))) ++i, digits = true;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i]))) ++i, digits = true;
  }
  if (!digits) return std::nullopt;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < body.size() && (body[j] == '+' || body[j] == '-')) ++j;
    const std::size_t expStart = j;
    while (j < body.size() && std::isdigit(static_cast<unsigned char>(body[j]))) ++j;
    if (j == expStart) return std::nullopt;
    i = j;
  }
  if (i != body.size()) return std::nullopt;
  const double value = std::strtod(body.c_str(), nullptr);
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace lirko
