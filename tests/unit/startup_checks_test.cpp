#include "program/startup_checks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/error.h"
#include "core/helpers.h"
#include "fakes/fake_dialogs.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_profile.h"
#include "fakes/fake_text_codes.h"
#include "platform/portable/portable_profile.h"
#include "platform/profile.h"
#include "playlist/zip_files.h"
#include "unit/zip_builder.h"

namespace lirko {
namespace {

using ::testing::ElementsAre;
using testing::FakeDialogs;
using testing::FakeFileSystem;
using testing::ZipBuilder;

// Reads that fail as a locked settings file would.
class ProfilesThatMayFail : public testing::FakeProfileFiles {
 public:
  bool failReads = false;
  std::string Read(const std::string& file, const std::string& section, const std::string& key,
                   std::size_t bufferSize) override {
    if (failReads) throw Error(kErrPermissionDenied, "Permission denied");
    return FakeProfileFiles::Read(file, section, key, bufferSize);
  }
};

class StartupChecksTest : public ::testing::Test {
 protected:
  StartupChecksTest() {
    services.files = &files;
    services.dialogs = &dialogs;
    services.profiles = &profiles;
    services.Filename = "C:\\WINDOWS\\PemberfoldPlugins.ini";
    files.AddFile(services.Filename, "[VAROzoriv]\r\n");
    files.AddFile("C:\\WINDOWS\\pif\\spcplay.pif", "old");
    files.AddFile("C:\\WINDOWS\\pif\\openspc.pif", "old");
    ZipBuilder b;
    b.Add({.name = "spcplay.pif", .data = "spcplay settings"})
        .Add({.name = "openspc.pif", .data = "openspc settings"});
    pifZip = b.Build();
  }
  void Run() { StartupChecks(services, lists, "C:\\Program Files\\Lirko", "lirko"); }

  FakeFileSystem files;
  FakeDialogs dialogs;
  ProfilesThatMayFail profiles;
  Services services;
  ZipLists lists;
  std::string pifZip;
};

TEST_F(StartupChecksTest, BothPifFilesPresentNeedNothing) {
  files.AddFile("C:\\Program Files\\Lirko\\piffiles.zip", pifZip);
  Run();
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(files.Contents("C:\\WINDOWS\\pif\\spcplay.pif"), "old");
}

TEST_F(StartupChecksTest, AMissingPifFileIsUnpackedWithTheWholeArchive) {
  files.Remove("C:\\WINDOWS\\pif\\openspc.pif");
  files.AddFile("C:\\Program Files\\Lirko\\piffiles.zip", pifZip);
  Run();
  EXPECT_EQ(files.Contents("C:\\WINDOWS\\pif\\spcplay.pif"), "spcplay settings");  // replaced, no question
  EXPECT_EQ(files.Contents("C:\\WINDOWS\\pif\\openspc.pif"), "openspc settings");
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(
      dialogs.shown[0].text,
      "Message!\r\n\r\nYou didn't have Pif files for either SpcPlay, OpenSpc, or both, so i've unzipped "
      "some into your pif folder for you.");
  EXPECT_EQ(dialogs.shown[0].flags, mb::kIconInformation | mb::kOk);
  EXPECT_EQ(dialogs.shown[0].title, "Message!");
}

TEST_F(StartupChecksTest, AMissingPifFolderIsMadeAndAMissingArchiveIsTold) {
  files.Remove("C:\\WINDOWS\\pif\\spcplay.pif");
  Run();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(
      dialogs.shown[0].text,
      "Error!\r\n\r\nYou didn't have pif files for SpcPlay and OpenSpc, so Lirko tried to copy some over for "
      "you. Unfortunately, the zip file that they're contained in doesn't seem to exist. It should be called "
      "piffiles.zip, and it should reside in your Lirko folder.");
  EXPECT_EQ(dialogs.shown[0].flags, mb::kIconWarning | mb::kOk);
  EXPECT_EQ(dialogs.shown[0].title, "Error!");

  FakeFileSystem bare;
  bare.AddFile(services.Filename, "");
  bare.AddFile("C:\\Program Files\\Lirko\\piffiles.zip", pifZip);
  services.files = &bare;
  Run();
  EXPECT_EQ(bare.Contents("C:\\WINDOWS\\pif\\openspc.pif"), "openspc settings");
}

TEST_F(StartupChecksTest, PluginEntryIsFoundByNameOrTakesTheFirstFreeNumber) {
  const std::string exe = "C:\\Program Files\\Lirko\\lirko.exe";
  const std::string ini = services.Filename;
  const struct {
    const char* what;
    std::vector<std::array<const char*, 3>> before;
    int section;
  } cases[] = {
      {"empty list", {}, 1},
      {"three others",
       {{"Plugin1", "Enabled", "Enabled"},
        {"Plugin2", "Enabled", "Disabled"},
        {"Plugin3", "Enabled", "Enabled"}},
       4},
      {"a gap", {{"Plugin1", "Enabled", "Enabled"}, {"Plugin3", "Enabled", "Enabled"}}, 2},
      {"ours by name", {{"Plugin1", "Enabled", "Enabled"}, {"Plugin5", "Name", "lirko"}}, 5},
      {"our old name", {{"Plugin1", "Enabled", "Enabled"}, {"Plugin2", "Name", "LIRK\xC9"}}, 2},
      {"ours past the fifth",
       {{"Plugin1", "Enabled", "Enabled"}, {"Plugin6", "Name", "Lirko"}, {"Plugin6", "Enabled", "Enabled"}},
       6},
      {"five of other programs",
       {{"Plugin1", "Name", "A"},
        {"Plugin2", "Name", "B"},
        {"Plugin3", "Name", "C"},
        {"Plugin4", "Name", "D"},
        {"Plugin5", "Name", "E"},
        {"Plugin1", "Enabled", "Enabled"},
        {"Plugin2", "Enabled", "Enabled"},
        {"Plugin3", "Enabled", "Enabled"},
        {"Plugin4", "Enabled", "Enabled"},
        {"Plugin5", "Enabled", "Enabled"}},
       6},
      {"another program's section without Enabled",
       {{"Plugin1", "Name", "Other"}, {"Plugin1", "EXEPath", "C:\\Other\\other.exe"}},
       2},
      {"ours after a gap", {{"Plugin1", "Enabled", "Enabled"}, {"Plugin9", "Name", "Lirko"}}, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    profiles = ProfilesThatMayFail();
    for (const auto& [section, key, value] : c.before) profiles.Set(ini, section, key, value);
    Run();
    const std::string s = "Plugin" + std::to_string(c.section);
    std::vector<std::string> written;
    for (const auto& w : profiles.writes) written.push_back(w.section + "|" + w.key + "=" + w.value);
    EXPECT_THAT(written, ElementsAre(s + "|Enabled=Enabled", s + "|EXEPath=" + exe, s + "|ParameterType=0",
                                     s + "|Name=Lirko"));
    profiles.writes.clear();
    Run();  // the next start finds it again
    ASSERT_FALSE(profiles.writes.empty());
    EXPECT_EQ(profiles.writes.front().section, s);
  }
  EXPECT_TRUE(dialogs.shown.empty());
}

// The launcher's list as a file, legacy or UTF-8, read under either active
// code page: our old name is found and that section rewritten in place, and
// the other programs' sections keep their bytes.
TEST_F(StartupChecksTest, OurOldNameIsFoundInALegacyOrUtf8List) {
  const struct {
    const char* what;
    bool utf8Active;
    const char* name;
  } cases[] = {
      {"legacy list, legacy active", false, "Lirk\xE9"},
      {"legacy list, utf8 active", true, "Lirk\xE9"},
      {"utf8 list, legacy active", false, "Lirk\xC3\xA9"},
      {"utf8 list, utf8 active", true, "LIRK\xC3\x89"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::FakeTextCodes codes;
    codes.activeIsUtf8 = c.utf8Active;
    PortableProfileFiles portable(files, &codes);
    services.profiles = &portable;
    services.codes = &codes;
    const std::string other = "[Plugin1]\nName=Caf\xE9 Radio\nEnabled=Enabled\n";
    files.AddFile(services.Filename, other + "[Plugin2]\nName=" + c.name +
                                         "\nEnabled=Enabled\nEXEPath=C:\\Old\\lirko.exe\nParameterType=0\n");
    Run();
    EXPECT_EQ(files.Contents(services.Filename),
              other +
                  "[Plugin2]\nName=Lirko\nEnabled=Enabled\nEXEPath=C:\\Program Files\\Lirko\\lirko.exe\n"
                  "ParameterType=0\n");
  }
}

TEST_F(StartupChecksTest, AnUnexpectedErrorIsReportedAndTheNextStepRuns) {
  files.Remove("C:\\WINDOWS\\pif\\spcplay.pif");
  files.AddFile("C:\\Program Files\\Lirko\\piffiles.zip", pifZip);
  profiles.failReads = true;
  Run();
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[0].title, "Message!");
  EXPECT_EQ(dialogs.shown[1].title, "Error!");
  EXPECT_THAT(dialogs.shown[1].text, ::testing::HasSubstr("Error: 70"));
}

}  // namespace
}  // namespace lirko
