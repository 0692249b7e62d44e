#pragma once
#include <cstddef>
#include <string_view>

namespace lirko {

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing past U+10FFFF. Plain ASCII is UTF-8 too.
bool IsUtf8(std::string_view text);

// The bytes of well-formed UTF-8 text's longest start of whole characters
// that takes at most `units` UTF-16 code units (a character past U+FFFF
// takes two): where a field of the wide system calls is cut.
std::size_t Utf8FittingUnits(std::string_view utf8, std::size_t units);

}  // namespace lirko
