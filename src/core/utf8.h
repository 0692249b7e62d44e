#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace lirko {

class TextCodes;

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing past U+10FFFF. Plain ASCII is UTF-8 too.
bool IsUtf8(std::string_view text);

// The bytes of well-formed UTF-8 text's longest start of whole characters
// that takes at most `units` UTF-16 code units (a character past U+FFFF
// takes two): where a field of the wide system calls is cut.
std::size_t Utf8FittingUnits(std::string_view utf8, std::size_t units);

// Any byte above 127.
bool HasHighBytes(std::string_view text);

// How stored text (a settings value, a playlist line, a member's name) is
// read: well-formed UTF-8 holding a byte above 127 is UTF-8, anything else is
// in the system's ANSI code page, as earlier versions and other programs
// wrote it. UTF-8 the active code page has no place for is taken as ANSI
// text, the bytes earlier versions read. Without a port (tools, tests that
// wire none) the bytes pass as they are.
std::string ActiveFromStored(TextCodes* codes, std::string_view stored);

// What is stored for text in the active code page: the ANSI code page where
// every character fits it and reads back the same, so older versions read
// what they could read before; UTF-8 otherwise.
std::string StoredFromActive(TextCodes* codes, std::string_view active);

}  // namespace lirko
