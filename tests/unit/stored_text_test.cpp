// Text in files: how stored bytes read in the active code page, what is
// written back, and the profile files that follow that rule.
#include <gtest/gtest.h>

#include <string>

#include "core/utf8.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_text_codes.h"
#include "fakes/param_names.h"
#include "platform/portable/portable_profile.h"

namespace lirko {
namespace {

using namespace std::string_literals;

struct StoredCase {
  const char* name;
  bool utf8Active;
  std::string stored;   // as a file holds it
  std::string active;   // what the program gets
  std::string written;  // what the program writes for it
};

class StoredTextTest : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredTextTest, ReadsAndWritesBack) {
  const StoredCase& c = GetParam();
  testing::FakeTextCodes codes;
  codes.activeIsUtf8 = c.utf8Active;
  EXPECT_EQ(ActiveFromStored(&codes, c.stored), c.active);
  EXPECT_EQ(StoredFromActive(&codes, c.active), c.written);
  EXPECT_EQ(ActiveFromStored(&codes, c.written), c.active);
}

// The fake's system code page is Latin-1: "\xE9" is its é.
const StoredCase kStoredCases[] = {
    {"ascii legacy active", false, "C:\\Music\\a.spc", "C:\\Music\\a.spc", "C:\\Music\\a.spc"},
    {"ascii utf8 active", true, "C:\\Music\\a.spc", "C:\\Music\\a.spc", "C:\\Music\\a.spc"},
    {"legacy letter legacy active", false, "caf\xE9", "caf\xE9", "caf\xE9"},
    {"legacy letter utf8 active", true, "caf\xE9", "caf\xC3\xA9", "caf\xE9"},
    // What another program wrote in UTF-8 goes back in the legacy code page
    // where that holds it, so older versions read it too.
    {"utf8 letter legacy active", false, "caf\xC3\xA9", "caf\xE9", "caf\xE9"},
    {"utf8 letter utf8 active", true, "caf\xC3\xA9", "caf\xC3\xA9", "caf\xE9"},
    {"japanese utf8 active", true, "\xE6\x97\xA5\xE6\x9C\xAC.spc", "\xE6\x97\xA5\xE6\x9C\xAC.spc",
     "\xE6\x97\xA5\xE6\x9C\xAC.spc"},
    // Without a place in the active code page: the bytes earlier versions read.
    {"japanese legacy active", false, "\xE6\x97\xA5.spc", "\xE6\x97\xA5.spc", "\xE6\x97\xA5.spc"},
    {"broken utf8 is legacy", true, "\xC3\xA9\xE9", "\xC3\x83\xC2\xA9\xC3\xA9", "\xC3\xA9\xE9"},
    // A line is read as one text: any byte that is no UTF-8 makes it legacy.
    {"mixed line utf8 active", true, "Path=C:\\caf\xE9\\;Filename=\xC3\xA9.spc",
     "Path=C:\\caf\xC3\xA9\\;Filename=\xC3\x83\xC2\xA9.spc", "Path=C:\\caf\xE9\\;Filename=\xC3\xA9.spc"},
    // Legacy text that is also well-formed UTF-8 ("Ã©") would read back as
    // "é": it goes as UTF-8 instead.
    {"legacy that looks like utf8, utf8 active", true, "\xC3\x83\xC2\xA9", "\xC3\x83\xC2\xA9",
     "\xC3\x83\xC2\xA9"},
    {"legacy that looks like utf8, legacy active", false, "\xC3\x83\xC2\xA9", "\xC3\xA9", "\xC3\x83\xC2\xA9"},
};

INSTANTIATE_TEST_SUITE_P(Cases, StoredTextTest, ::testing::ValuesIn(kStoredCases), testing::CaseName());

TEST(StoredText, WithoutThePortBytesPassAsTheyAre) {
  EXPECT_EQ(ActiveFromStored(nullptr, "caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(StoredFromActive(nullptr, "caf\xC3\xA9"), "caf\xC3\xA9");
}

// The settings file as earlier versions and the launcher leave it: other
// programs' sections in the legacy code page, comments, a value in UTF-8.
struct ProfileFileCase {
  const char* name;
  bool utf8Active;
  const char* eol;
};

class CodedProfileTest : public ::testing::TestWithParam<ProfileFileCase> {
 protected:
  CodedProfileTest() {
    codes.activeIsUtf8 = GetParam().utf8Active;
    fs.AddFolder("C:\\WINDOWS");
  }
  std::string Lines(std::initializer_list<std::string> lines) const {
    std::string out;
    for (const std::string& line : lines) out += line + GetParam().eol;
    return out;
  }
  // The active code page's spelling of UTF-8 text.
  std::string Active(const std::string& utf8) { return *codes.ActiveFromUtf8(utf8); }

  testing::FakeFileSystem fs;
  testing::FakeTextCodes codes;
  PortableProfileFiles profile{fs, &codes};
  const std::string file = "C:\\WINDOWS\\PemberfoldPlugins.ini";
};

TEST_P(CodedProfileTest, LegacyAndUtf8ValuesReadIntoTheActiveCodePage) {
  fs.AddFile(file, Lines({"; r\xE9glages", "[Plugin1]", "Name=Lirk\xE9", "[VAROzoriv]",
                          "CurrentQueue=C:\\Caf\xE9\\list.lpl", "RecentPath=C:\\\xC3\xA9t\xC3\xA9",
                          "Player0=C:\\spc\\spcplay.exe"}));
  EXPECT_EQ(profile.Read(file, "Plugin1", "Name", 2560), Active("Lirk\xC3\xA9"));
  EXPECT_EQ(profile.Read(file, "VAROzoriv", "CurrentQueue", 2560), Active("C:\\Caf\xC3\xA9\\list.lpl"));
  EXPECT_EQ(profile.Read(file, "VAROzoriv", "RecentPath", 2560), Active("C:\\\xC3\xA9t\xC3\xA9"));
  EXPECT_EQ(profile.Read(file, "VAROzoriv", "Player0", 2560), "C:\\spc\\spcplay.exe");
}

TEST_P(CodedProfileTest, AWriteChangesItsLineOnlyAndReadsBack) {
  const std::string before = Lines({"; r\xE9glages", "[Plugin1]", "Name=Caf\xE9 Player", "", "[VAROzoriv]",
                                    "RecentPath=C:\\\xC3\xA9t\xC3\xA9", "CurrentQueue=old"});
  fs.AddFile(file, before);
  // A name the legacy code page holds is written in it, whatever the active one.
  const std::string cafe = Active("C:\\Caf\xC3\xA9\\list.lpl");
  EXPECT_EQ(profile.Write(file, "VAROzoriv", "CurrentQueue", cafe), 0u);
  std::string expected = before;
  expected.replace(expected.find("CurrentQueue=old"), 16, "CurrentQueue=C:\\Caf\xE9\\list.lpl");
  EXPECT_EQ(fs.Contents(file), expected);
  EXPECT_EQ(profile.Read(file, "VAROzoriv", "CurrentQueue", 2560), cafe);
  EXPECT_EQ(profile.Read(file, "Plugin1", "Name", 2560), Active("Caf\xC3\xA9 Player"));

  if (!GetParam().utf8Active) return;
  // One it does not hold goes in UTF-8, after the section's last line in the
  // file's own line end; the rest keeps its bytes.
  const std::string japanese = "C:\\\xE6\x97\xA5\xE6\x9C\xAC\\list.lpl";
  EXPECT_EQ(profile.Write(file, "VAROzoriv", "RecentQueueFile", japanese), 0u);
  expected += "RecentQueueFile=" + japanese + GetParam().eol;
  EXPECT_EQ(fs.Contents(file), expected);
  EXPECT_EQ(profile.Read(file, "VAROzoriv", "RecentQueueFile", 2560), japanese);
  EXPECT_EQ(profile.Read(file, "VAROzoriv", "CurrentQueue", 2560), cafe);
}

TEST_P(CodedProfileTest, ACutValueEndsOnAWholeCharacter) {
  // 2,559 bytes in the file; one more once é is UTF-8.
  fs.AddFile(file, Lines({"[S]", "A=" + std::string(2558, 'x') + "\xE9"}));
  const std::string value = profile.Read(file, "S", "A", 2560);
  EXPECT_EQ(value, std::string(2558, 'x') + (GetParam().utf8Active ? "" : "\xE9"));
}

const ProfileFileCase kProfileFileCases[] = {
    {"legacy active CRLF", false, "\r\n"},
    {"legacy active LF", false, "\n"},
    {"utf8 active CRLF", true, "\r\n"},
    {"utf8 active LF", true, "\n"},
};

INSTANTIATE_TEST_SUITE_P(Files, CodedProfileTest, ::testing::ValuesIn(kProfileFileCases),
                         testing::CaseName());

}  // namespace
}  // namespace lirko
