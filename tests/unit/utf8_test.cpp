#include "core/utf8.h"

#include <gtest/gtest.h>

#include "fakes/param_names.h"

namespace lirko {
namespace {

struct Utf8Case {
  const char* name;
  std::string text;
  bool utf8;
};

class IsUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(IsUtf8Test, TellsWellFormedText) { EXPECT_EQ(IsUtf8(GetParam().text), GetParam().utf8); }

const Utf8Case kCases[] = {
    {"ascii", "Song 1.spc", true},
    {"empty", "", true},
    {"two bytes", "caf\xC3\xA9", true},
    {"three bytes", "\xE3\x81\x82\xE6\x9B\xB2", true},
    {"four bytes", "\xF0\x9F\x8E\xB5", true},
    {"greek", "\xCE\xA3\xCE\xBF", true},
    {"latin-1 letter", "caf\xE9", false},
    {"cp1252 quote", "\x93x\x94", false},
    {"shift-jis", "\x82\xA0", false},
    {"cut short", "\xE3\x81", false},
    {"stray continuation", "a\x80", false},
    {"overlong two bytes", "\xC0\xAF", false},
    {"overlong three bytes", "\xE0\x80\xAF", false},
    {"surrogate", "\xED\xA0\x80", false},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
    {"no continuation", "\xC3(", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, IsUtf8Test, ::testing::ValuesIn(kCases), testing::CaseName());

struct FittingCase {
  const char* text;
  std::size_t units;
  std::size_t bytes;
};

TEST(Utf8FittingUnitsTest, CutsAtWholeCharactersByTheirWideUnits) {
  const FittingCase cases[] = {
      {"abc", 2, 2},
      {"abc", 5, 3},
      {"", 3, 0},
      {"caf\xC3\xA9", 4, 5},               // the two-byte letter whole
      {"caf\xC3\xA9", 3, 3},               // or not at all
      {"\xE6\x9B\xB2\xE6\x9B\xB2", 1, 3},  // one kanji of three bytes is one unit
      {"a\xF0\x9D\x84\x9E", 2, 1},         // a character past U+FFFF takes two units
      {"a\xF0\x9D\x84\x9E", 3, 5},
  };
  for (const FittingCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.units));
    EXPECT_EQ(Utf8FittingUnits(c.text, c.units), c.bytes);
  }
}

}  // namespace
}  // namespace lirko
