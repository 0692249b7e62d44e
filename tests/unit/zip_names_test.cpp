// Member names beyond ASCII: flagged UTF-8, unflagged UTF-8 from Unix tools,
// the legacy code page, and names the active code page has no place for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fakes/fake_dialogs.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_text_codes.h"
#include "fakes/param_names.h"
#include "playlist/unzip.h"
#include "playlist/zip_files.h"
#include "unit/zip_builder.h"

namespace lirko {
namespace {

using ::testing::ElementsAre;
using testing::ZipBuilder;
using namespace unzip_code;

struct NameCase {
  const char* name;
  bool utf8Active;
  std::string stored;
  std::uint16_t flags;
  std::optional<std::string> expected;
};

class MemberNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(MemberNameTest, InTheActiveCodePage) {
  const NameCase& c = GetParam();
  testing::FakeTextCodes codes;
  codes.activeIsUtf8 = c.utf8Active;
  EXPECT_EQ(MemberName(&codes, c.stored, c.flags), c.expected);
}

// The fake's legacy code page is Latin-1.
const NameCase kNameCases[] = {
    {"ascii", true, "set/Song01.spc", 0, "set/Song01.spc"},
    {"flagged utf8, utf8 active", true, "Caf\xC3\xA9.spc", kZipUtf8Flag, "Caf\xC3\xA9.spc"},
    {"flagged utf8, legacy active", false, "Caf\xC3\xA9.spc", kZipUtf8Flag, "Caf\xE9.spc"},
    {"flagged japanese, utf8 active", true, "\xE6\x97\xA5.spc", kZipUtf8Flag, "\xE6\x97\xA5.spc"},
    {"flagged japanese, legacy active", false, "\xE6\x97\xA5.spc", kZipUtf8Flag, std::nullopt},
    {"flagged but no utf8", true, "Caf\xE9.spc", kZipUtf8Flag, std::nullopt},
    {"legacy, utf8 active", true, "Caf\xE9.spc", 0, "Caf\xC3\xA9.spc"},
    {"legacy, legacy active", false, "Caf\xE9.spc", 0, "Caf\xE9.spc"},
    {"unflagged utf8, utf8 active", true, "Caf\xC3\xA9.spc", 0, "Caf\xC3\xA9.spc"},
    {"unflagged utf8, legacy active", false, "Caf\xC3\xA9.spc", 0, "Caf\xE9.spc"},
    // As earlier versions listed it: the bytes in the legacy code page.
    {"unflagged japanese, legacy active", false, "\xE6\x97\xA5.spc", 0, "\xE6\x97\xA5.spc"},
};

INSTANTIATE_TEST_SUITE_P(Cases, MemberNameTest, ::testing::ValuesIn(kNameCases), testing::CaseName());

TEST(MemberName, WithoutThePortTheStoredBytes) {
  EXPECT_EQ(MemberName(nullptr, "Caf\xE9.spc", kZipUtf8Flag), "Caf\xE9.spc");
}

TEST(SafeTargetName, SuperscriptDevicesInUtf8AreRefusedToo) {
  EXPECT_EQ(SafeTargetName("COM\xC2\xB9.spc", false), "");
  EXPECT_EQ(SafeTargetName("lpt\xC2\xB3", false), "");
  EXPECT_EQ(SafeTargetName("COM\xB2.spc", false), "");
  EXPECT_EQ(SafeTargetName("COM\xC2\xB9x.spc", false), "COM\xC2\xB9x.spc");
  EXPECT_EQ(SafeTargetName("\xE6\x97\xA5/\xE6\x9B\xB2.spc", true), "\xE6\x97\xA5\\\xE6\x9B\xB2.spc");
}

class ZipNamesTest : public ::testing::TestWithParam<bool> {
 protected:
  ZipNamesTest() {
    codes.activeIsUtf8 = GetParam();
    services.files = &files;
    services.dialogs = &dialogs;
    services.codes = &codes;
    files.AddFolder("C:\\OUT");
    ZipBuilder b;
    b.Add({.name = "Caf\xC3\xA9.spc", .data = "cafe", .flags = kZipUtf8Flag})
        .Add({.name = "set/\xE6\x97\xA5\xE6\x9C\xAC.spc", .data = "nihon", .flags = kZipUtf8Flag})
        .Add({.name = "d\xE9j\xE0.spc", .data = "deja"})
        .Add({.name = "plain.spc", .data = "plain"})
        .Add({.name = "bad\xE9.spc", .data = "bad", .flags = kZipUtf8Flag});
    files.AddFile("C:\\A.ZIP", b.Build());
  }
  std::string Active(const std::string& utf8) { return *codes.ActiveFromUtf8(utf8); }
  std::set<std::string> Written() const { return files.PathsBelow("C:\\OUT"); }

  testing::FakeFileSystem files;
  testing::FakeDialogs dialogs;
  testing::FakeTextCodes codes;
  Services services;
  ZipLists lists;
};

TEST_P(ZipNamesTest, ListedInTheActiveCodePageAndTheOthersTold) {
  EXPECT_EQ(UnzipFiles(services, lists, "C:\\A.ZIP", "", false, false, true, true, 0, 0), kOk);
  std::vector<std::string> expected = {Active("Caf\xC3\xA9.spc")};
  if (GetParam()) expected.push_back("set\\\xE6\x97\xA5\xE6\x9C\xAC.spc");
  expected.push_back(Active("d\xC3\xA9j\xC3\xA0.spc"));
  expected.push_back("plain.spc");
  EXPECT_EQ(lists.ZipEntryNames, expected);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, std::string(GetParam() ? "1 name" : "2 names") +
                                       " in C:\\A.ZIP cannot be written in this system's code page, so " +
                                       (GetParam() ? "that file" : "those files") +
                                       " cannot be played here. The other files are listed.");
}

TEST_P(ZipNamesTest, UnpackedUnderTheNamesShownAndNoOther) {
  EXPECT_EQ(UnzipFiles(services, lists, "C:\\A.ZIP", "C:\\OUT", false, true, false, true, 0, 0), kOk);
  std::set<std::string> expected = {
      testing::FakeFileSystem::Key("C:\\OUT\\" + Active("Caf\xC3\xA9.spc")),
      testing::FakeFileSystem::Key("C:\\OUT\\" + Active("d\xC3\xA9j\xC3\xA0.spc")),
      testing::FakeFileSystem::Key("C:\\OUT\\plain.spc"),
  };
  if (GetParam()) {
    expected.insert(testing::FakeFileSystem::Key("C:\\OUT\\set"));
    expected.insert(testing::FakeFileSystem::Key("C:\\OUT\\set\\\xE6\x97\xA5\xE6\x9C\xAC.spc"));
  }
  EXPECT_EQ(Written(), expected);
  EXPECT_EQ(files.Contents("C:\\OUT\\" + Active("d\xC3\xA9j\xC3\xA0.spc")), "deja");
  EXPECT_TRUE(dialogs.shown.empty());

  // One member by the name a playlist holds for it.
  lists.IncludeList[0] = Active("d\xC3\xA9j\xC3\xA0.spc");
  files.RemoveFile("C:\\OUT\\" + lists.IncludeList[0]);
  EXPECT_EQ(UnzipFiles(services, lists, "C:\\A.ZIP", "C:\\OUT", true, false, false, false, 1, 0), kOk);
  EXPECT_EQ(files.Contents("C:\\OUT\\" + lists.IncludeList[0]), "deja");
}

TEST_P(ZipNamesTest, UnflaggedUtf8FromZipOnLinuxReadsAsUtf8) {
  const std::string base = std::string(LIRKO_ZIP_DATA) + "/unicode";
  files.AddFile("C:\\U.ZIP", testing::ReadHostFile(base + ".zip"));
  EXPECT_EQ(UnzipFiles(services, lists, "C:\\U.ZIP", "", false, false, true, true, 0, 0), kOk);
  // With no place in the legacy code page, the Japanese names read as the
  // bytes earlier versions listed: shown garbled, unpacked under that name.
  EXPECT_THAT(lists.ZipEntryNames, ElementsAre(Active("caf\xC3\xA9.spc"), "\xE6\x97\xA5\xE6\x9C\xAC\\",
                                               "\xE6\x97\xA5\xE6\x9C\xAC\\\xE6\x9B\xB2.spc"));
  EXPECT_TRUE(dialogs.shown.empty());
  ASSERT_EQ(UnzipFiles(services, lists, "C:\\U.ZIP", "C:\\OUT", false, true, false, false, 0, 0), kOk);
  EXPECT_EQ(files.Contents("C:\\OUT\\" + Active("caf\xC3\xA9.spc")), testing::ReadHostFile(base + ".d/0"));
  EXPECT_EQ(files.Contents("C:\\OUT\\\xE6\x9B\xB2.spc"), testing::ReadHostFile(base + ".d/2"));
}

INSTANTIATE_TEST_SUITE_P(ActiveCodePage, ZipNamesTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Utf8" : "Legacy"); });

}  // namespace
}  // namespace lirko
