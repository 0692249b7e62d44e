#include "platform/portable/portable_profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_file_system.h"
#include "fakes/param_names.h"

namespace lirko {
namespace {

using namespace std::string_literals;

struct LookupCase {
  const char* name;
  std::string text;
  const char* section;
  const char* key;
  const char* expected;
};

class ProfileLookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ProfileLookupTest, FindsTheValue) {
  const LookupCase& c = GetParam();
  EXPECT_EQ(ProfileLookup(c.text, c.section, c.key), c.expected);
}

const LookupCase kLookupCases[] = {
    {"plain", "[S]\r\nKey=Value\r\n", "S", "Key", "Value"},
    {"section and key ignore case", "[Sect]\r\nMyKey=v\r\n", "sECT", "MYKEY", "v"},
    {"blanks around value", "[S]\r\nKey=   spaced value \t \r\n", "S", "Key", "spaced value"},
    {"blanks around names", "  [ S ]  \r\n\t Key \t=v\r\n", " S", "Key  ", "v"},
    {"missing key", "[S]\r\nKey=v\r\n", "S", "Other", ""},
    {"missing section", "[S]\r\nKey=v\r\n", "T", "Key", ""},
    {"empty text", "", "S", "Key", ""},
    {"key of another section", "[S]\r\nA=1\r\n[T]\r\nKey=t\r\n", "S", "Key", ""},
    {"empty value", "[S]\r\nKey=\r\n", "S", "Key", ""},
    {"line without equals", "[S]\r\nKey\r\nKey=later\r\n", "S", "Key", ""},
    {"second equals is value", "[S]\r\nKey==x=y\r\n", "S", "Key", "=x=y"},
    {"first of duplicate keys", "[S]\r\nKey=first\r\nkey=second\r\n", "S", "Key", "first"},
    {"first of duplicate sections only", "[S]\r\nA=1\r\n[s]\r\nKey=2\r\n", "S", "Key", ""},
    {"semicolon line is a key", "[S]\r\n;Key=c\r\nKey=real\r\n", "S", ";Key", "c"},
    {"semicolon inside value stays", "[S]\r\nKey=a ; b\r\n", "S", "Key", "a ; b"},
    {"double quotes stripped", "[S]\r\nKey=  \"  x  \"  \r\n", "S", "Key", "  x  "},
    {"single quotes stripped", "[S]\r\nKey='x'\r\n", "S", "Key", "x"},
    {"unmatched quote kept", "[S]\r\nKey=\"x'\r\n", "S", "Key", "\"x'"},
    {"lone quote kept", "[S]\r\nKey=\"\r\n", "S", "Key", "\""},
    {"inner quotes kept", "[S]\r\nKey=\"a\"b\"\r\n", "S", "Key", "a\"b"},
    {"LF line ends", "[S]\nA=1\nKey=lf\n", "S", "Key", "lf"},
    {"CR line ends", "[S]\rA=1\rKey=cr\r", "S", "Key", "cr"},
    {"mixed line ends", "[S]\nA=1\r\nB=2\rKey=m", "S", "Key", "m"},
    {"no line end at all", "[S]\r\nKey=noend", "S", "Key", "noend"},
    {"value ends at NUL", "[S]\r\nKey=a\0b\r\n"s, "S", "Key", "a"},
    {"name ends at NUL", "[S]\r\nK\0junk=a\r\n"s, "S", "K", "a"},
    {"NUL does not end the line", "[S]\r\nA=1\0\r\n[T\0]\r\nKey=2\r\n"s, "T", "Key", "2"},
    {"text after header ignored", "[S]junk\r\nKey=1\r\n", "S", "Key", "1"},
    {"last bracket closes name", "[a]b]\r\nKey=1\r\n", "a]b", "Key", "1"},
    {"unclosed header is a key", "[S\r\nKey=1\r\n", "S", "Key", ""},
    {"keys before any section", "Key=top\r\n[S]\r\n", "", "Key", "top"},
    {"UTF-8 mark before first header", "\xEF\xBB\xBF[S]\r\nKey=bom\r\n", "S", "Key", "bom"},
    {"empty key name", "[S]\r\n=v\r\n", "S", "", "v"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProfileLookupTest, ::testing::ValuesIn(kLookupCases), testing::CaseName());

struct UpdateCase {
  const char* name;
  std::string text;
  const char* section;
  const char* key;
  const char* value;
  std::string expected;
};

class ProfileUpdateTest : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(ProfileUpdateTest, ChangesOnlyItsLine) {
  const UpdateCase& c = GetParam();
  EXPECT_EQ(ProfileUpdate(c.text, c.section, c.key, c.value), c.expected);
}

const UpdateCase kUpdateCases[] = {
    {"new file", "", "S", "Key", "v", "[S]\r\nKey=v\r\n"},
    {"replace keeps stored spelling", "[S]\r\nKey=old\r\n", "s", "KEY", "new", "[S]\r\nKey=new\r\n"},
    {"replace leaves other lines", "[S]\r\n  Key  =  old  \r\nOther = x\r\n", "S", "key", "new",
     "[S]\r\nKey=new\r\nOther = x\r\n"},
    {"add after last line of section", "[S]\r\nA=1\r\n[T]\r\nB=2\r\n", "S", "C", "3",
     "[S]\r\nA=1\r\nC=3\r\n[T]\r\nB=2\r\n"},
    {"add before blank lines", "[S]\r\nA=1\r\n; note\r\n\r\n\r\n[T]\r\n", "S", "C", "3",
     "[S]\r\nA=1\r\n; note\r\nC=3\r\n\r\n\r\n[T]\r\n"},
    {"add into empty section", "[S]\r\n[T]\r\nB=2\r\n", "S", "A", "x", "[S]\r\nA=x\r\n[T]\r\nB=2\r\n"},
    {"add after header without line end", "[S]", "S", "A", "x", "[S]\r\nA=x\r\n"},
    {"add after last line without line end", "[S]\r\nA=1", "S", "B", "2", "[S]\r\nA=1\r\nB=2\r\n"},
    {"append section", "[S]\r\nA=1\r\n", "T", "B", "2", "[S]\r\nA=1\r\n[T]\r\nB=2\r\n"},
    {"append section after last line without end", "[S]\r\nA=1", "T", "B", "2",
     "[S]\r\nA=1\r\n[T]\r\nB=2\r\n"},
    {"append keeps trailing blank lines", "[S]\r\nA=1\r\n\r\n", "T", "B", "2",
     "[S]\r\nA=1\r\n\r\n[T]\r\nB=2\r\n"},
    {"replace first duplicate key", "[S]\r\nA=1\r\nA=2\r\n", "S", "A", "x", "[S]\r\nA=x\r\nA=2\r\n"},
    {"first duplicate section gets new key", "[S]\r\nA=1\r\n[s]\r\nB=2\r\n", "S", "B", "x",
     "[S]\r\nA=1\r\nB=x\r\n[s]\r\nB=2\r\n"},
    {"LF file stays LF", "[S]\nA=1\nB=2\n", "S", "C", "x", "[S]\nA=1\nB=2\nC=x\n"},
    {"CR file stays CR", "[S]\rA=1\rB=2\r", "S", "A", "x", "[S]\rA=x\rB=2\r"},
    {"key without equals gets a value", "[S]\r\nNoEq\r\n", "S", "NoEq", "x", "[S]\r\nNoEq=x\r\n"},
    {"comment is not the key", "[S]\r\n;A=1\r\n", "S", "A", "x", "[S]\r\n;A=1\r\nA=x\r\n"},
    {"leading blanks of value dropped", "[S]\r\nA=1\r\n", "S", "A", " \tpad  ", "[S]\r\nA=pad  \r\n"},
    {"empty value", "[S]\r\nA=1\r\n", "S", "A", "", "[S]\r\nA=\r\n"},
    {"names written trimmed", "[S]\r\n", " T ", " B ", "x", "[S]\r\n[T]\r\nB=x\r\n"},
    {"NUL bytes elsewhere kept", "[S]\r\nA=1\r\nB=x\0y\r\n"s, "S", "A", "2", "[S]\r\nA=2\r\nB=x\0y\r\n"s},
    {"UTF-8 mark kept", "\xEF\xBB\xBF[S]\r\nA=1\r\n", "S", "A", "x", "\xEF\xBB\xBF[S]\r\nA=x\r\n"},
    {"keys before any section", "A=1\r\n[S]\r\n", "", "B", "2", "A=1\r\nB=2\r\n[S]\r\n"},
    {"blank-only file keeps its lines", "\r\n\r\n", "S", "A", "x", "\r\n\r\n[S]\r\nA=x\r\n"},
    {"text without line ends", "qqqq", "S", "A", "x", "qqqq\r\n[S]\r\nA=x\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProfileUpdateTest, ::testing::ValuesIn(kUpdateCases), testing::CaseName());

TEST(ProfileUpdate, WrittenValueReadsBack) {
  // Every value a caller can give comes back as a read gives it: blanks off.
  for (const std::string& value : std::initializer_list<std::string>{"x", "  lead", "trail  ", "a=b", "[T]",
                                                                     "'q'", std::string(5000, 'v')}) {
    const std::string text = ProfileUpdate("[S]\r\nA=1\r\n[T]\r\nA=2\r\n", "S", "A", value);
    const auto first = value.find_first_not_of(' ');
    const auto last = value.find_last_not_of(' ');
    std::string expected = value.substr(first, last - first + 1);
    if (expected == "'q'") expected = "q";
    EXPECT_EQ(ProfileLookup(text, "S", "A"), expected) << value;
    EXPECT_EQ(ProfileLookup(text, "T", "A"), "2") << value;
  }
}

// Many writes at once give the bytes that one write after another gives.
TEST(ProfileUpdateAll, SameAsOneWriteAfterAnother) {
  const std::vector<std::string> texts = {
      "",
      "[S]\r\nA=1\r\nB=2\r\n[T]\r\nA=t\r\n",
      "  [ s ]  \n a = 1 \n\n; c\n\n[T]\nX=1\n",
      "[S]\rA=1\r[s]\rC=dup section\r",
      "[S]\r\nA=1",
      "[S]",
      "[T]\r\nB=1\r\n[S]\r\nNoEquals\r\n;A=comment\r\nA=first\r\na=second\r\n\r\n",
      "\xEF\xBB\xBF[S]\r\nA=bom\r\n",
      "top=1\r\n[T]\r\n",
      "qqqq",
      "[S]\r\nA=a\0b\r\n[T\0]\r\nB=2\r\n"s,
      // A CR line end first, then lines that end in LF.
      "[S]\rA=1\n\n[T]\n",
      "\xEF\xBB\xBF[S]\rA=1\n\n",
  };
  using Writes = std::vector<ProfileWrite>;
  const std::vector<std::pair<std::string, Writes>> batches = {
      {"S", {{"A", "x"}, {"B", "y"}, {"C", "z"}, {"a", "again"}, {"D", ""}, {" c ", "  spaced"}}},
      {"S", {{"New1", "1"}, {"New2", "2"}, {"NEW1", "3"}}},
      {"S", {{"A", ""}}},
      {"Missing", {{"K", "1"}, {"L", "2"}, {"k", "3"}}},
      {"", {{"top", "2"}, {"other", "3"}}},
      // Names and values that make or break lines take the slow road.
      {"S", {{"A", "x"}, {"K=V", "1"}, {"B", "two\r\nC=lines"}, {"C", "c"}, {"[T]", "h"}, {"E", "e"}}},
      {"S\r\n", {{"A", "1"}}},
  };
  for (const std::string& text : texts) {
    for (const auto& [section, writes] : batches) {
      std::string expected = text;
      for (const ProfileWrite& w : writes) expected = ProfileUpdate(expected, section, w.key, w.value);
      EXPECT_EQ(::testing::PrintToString(ProfileUpdateAll(text, section, writes)),
                ::testing::PrintToString(expected))
          << ::testing::PrintToString(text) << " section " << section;
    }
  }
}

// A line added before an LF with a lone CR as the file's line end would make
// the two one line end, and the empty line there would be gone.
TEST(ProfileUpdate, AnAddedLineKeepsTheEmptyLineAfterIt) {
  struct Case {
    const char* text;
    const char* after;
  };
  const Case cases[] = {
      {"[S]\rA=1\n\n[T]\n", "[S]\rA=1\nK=v\r\n\n[T]\n"},
      {"\xEF\xBB\xBF[S]\rA=1\n\n", "\xEF\xBB\xBF[S]\rA=1\nK=v\r\n\n"},
      {"[S]\rA=1\r\r[T]\r", "[S]\rA=1\rK=v\r\r[T]\r"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(::testing::PrintToString(ProfileUpdate(c.text, "S", "K", "v")),
              ::testing::PrintToString(c.after));
    const std::vector<ProfileWrite> one = {{"K", "v"}};
    EXPECT_EQ(::testing::PrintToString(ProfileUpdateAll(c.text, "S", one)),
              ::testing::PrintToString(c.after));
  }
}

TEST(ProfileSection, EntriesOfTheFirstSectionInOrder) {
  const auto entries =
      ProfileSection("[T]\r\nX=0\r\n[S]\r\n A = \"1\" \r\nNoEq\r\n;c=2\r\nA=3\r\n[s]\r\nB=4\r\n", "s");
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].name, "A");
  EXPECT_EQ(entries[0].value, "1");
  EXPECT_EQ(entries[1].name, "NoEq");
  EXPECT_EQ(entries[1].value, "");
  EXPECT_EQ(entries[2].name, ";c");
  EXPECT_EQ(entries[3].value, "3");
  EXPECT_TRUE(ProfileSection("[T]\r\nX=0\r\n", "S").empty());
}

class PortableProfileFilesTest : public ::testing::Test {
 protected:
  testing::FakeFileSystem fs;
  PortableProfileFiles profile{fs};
  const std::string file = "C:\\WINDOWS\\test.ini";
};

TEST_F(PortableProfileFilesTest, ReadCutsToBufferLessOne) {
  fs.AddFile(file, "[S]\r\nA=" + std::string(3000, 'x') + "\r\nQ=\"abcd\"\r\n");
  EXPECT_EQ(profile.Read(file, "S", "A", 2560), std::string(2559, 'x'));
  EXPECT_EQ(profile.Read(file, "S", "A", 1), "");
  EXPECT_EQ(profile.Read(file, "S", "A", 0), "");
  // Quotes go before the cut: a quoted value that fits is returned whole.
  EXPECT_EQ(profile.Read(file, "S", "Q", 5), "abcd");
  EXPECT_EQ(profile.Read(file, "S", "Q", 3), "ab");
}

TEST_F(PortableProfileFilesTest, UnreadableFilesReadEmpty) {
  fs.AddFile(file, "[S]\r\nA=1\r\n");
  fs.Find(file)->locked = true;
  EXPECT_EQ(profile.Read(file, "S", "A", 2560), "");
  EXPECT_EQ(profile.Read("C:\\NOWHERE\\x.ini", "S", "A", 2560), "");
}

TEST_F(PortableProfileFilesTest, WriteCreatesTheFile) {
  fs.AddFolder("C:\\WINDOWS");
  EXPECT_EQ(profile.Write(file, "S", "A", "1"), 0u);
  EXPECT_EQ(fs.Contents(file), "[S]\r\nA=1\r\n");
}

TEST_F(PortableProfileFilesTest, RefusedWritesLeaveTheFile) {
  struct Case {
    const char* name;
    bool locked;
    bool readOnly;
    std::uint32_t error;
  };
  for (const Case c : {Case{"locked", true, false, 5u}, Case{"read-only", false, true, 5u}}) {
    const std::string before = "[S]\r\nA=1\r\n; keep me\r\n";
    fs.AddFile(file, before);
    fs.Find(file)->locked = c.locked;
    fs.Find(file)->readOnly = c.readOnly;
    EXPECT_EQ(profile.Write(file, "S", "A", "2"), c.error) << c.name;
    EXPECT_EQ(fs.Contents(file), before) << c.name;
  }
  EXPECT_EQ(profile.Write("C:\\NOWHERE\\x.ini", "S", "A", "1"), 3u);
  EXPECT_FALSE(fs.Exists("C:\\NOWHERE\\x.ini"));
}

}  // namespace
}  // namespace lirko
