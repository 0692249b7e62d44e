#pragma once
#include <string_view>

namespace lirko {

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing past U+10FFFF. Plain ASCII is UTF-8 too.
bool IsUtf8(std::string_view text);

}  // namespace lirko
