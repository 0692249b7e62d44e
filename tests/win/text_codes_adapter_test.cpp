// The real code-page conversions under Wine, whose programs speak the
// Western code page 1252 here.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/win32/win32_text_codes.h"

namespace lirko {
namespace {

class TextCodesAdapter : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::GetACP() != 1252) GTEST_SKIP() << "the cases are written for code page 1252, not " << ::GetACP();
  }
  win32::Win32TextCodes codes;
};

struct FromUtf8Case {
  const char* utf8;
  std::optional<std::string> active;
};

TEST_F(TextCodesAdapter, Utf8ReachesTheCodePageOrIsRefused) {
  const FromUtf8Case cases[] = {
      {"plain.spc", "plain.spc"},
      {"", ""},
      {"caf\xC3\xA9", "caf\xE9"},
      {"\xE2\x80\x9Cq\xE2\x80\x9D", "\x93q\x94"},  // curly quotes are in 1252
      {"\xE6\x9B\xB2.spc", std::nullopt},          // a kanji it lacks
      {"\xCE\xA3", std::nullopt},                  // Greek capital sigma
      {"\xC4\x81", std::nullopt},                  // a-macron must not become a
      {"caf\xE9", std::nullopt},                   // no UTF-8
  };
  for (const FromUtf8Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(codes.ActiveFromUtf8(c.utf8), c.active);
  }
}

TEST_F(TextCodesAdapter, TheCodePageReachesUtf8) {
  EXPECT_EQ(codes.Utf8FromActive("caf\xE9 \x93q\x94"), "caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D");
  EXPECT_EQ(codes.Utf8FromActive(""), "");
}

TEST_F(TextCodesAdapter, WithoutTheUtf8ManifestTheSystemCodePageIsTheProgramsOwn) {
  EXPECT_EQ(codes.ActiveFromLegacy("caf\xE9"), "caf\xE9");
  EXPECT_EQ(codes.LegacyFromActive("caf\xE9"), "caf\xE9");
}

}  // namespace
}  // namespace lirko
