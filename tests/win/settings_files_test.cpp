// The settings store on real files that a user or another program may leave
// in its way: locked, read-only, in a missing folder, huge or binary.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/cfg_writer.h"
#include "core/error.h"
#include "fakes/fake_dialogs.h"
#include "platform/portable/portable_profile.h"
#include "platform/win32/handle.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_profile.h"
#include "win/profile_folder.h"

namespace lirko {
namespace {

using testing::ProfileFolder;

const std::string kBefore = "[Plugin1]\r\nName=Lirko\r\n[VAROzoriv]\r\nPlayer0=C:\\a.exe\r\n";
const std::string kFailed = "Windows config write failed! Error: ";

class SettingsFiles : public ::testing::TestWithParam<bool> {
 protected:
  SettingsFiles() {
    services.files = &fs;
    services.profiles = GetParam() ? static_cast<ProfileFiles*>(&portable) : &system;
    services.dialogs = &dialogs;
  }
  CfgWriter Store(const std::string& file, std::int16_t kind) {
    CfgWriter store(services);
    store.Filename = file;
    store.ConfigType = kind;
    store.Header = "VAROzoriv";
    return store;
  }
  std::string Contents(const std::string& path) { return fs.ReadWholeFile(path); }
  // The error number a kind 1 write raises; 0 when it succeeds.
  int FlatWriteError(const std::string& path, const std::string& key, const std::string& value) {
    CfgWriter flat = Store(path, CfgWriter::kFlat);
    flat.KeyName = key;
    flat.KeyData = value;
    try {
      flat.WriteData();
    } catch (const Error& error) {
      return error.Number();
    }
    return 0;
  }

  ProfileFolder folder;
  win32::Win32FileSystem fs;
  win32::Win32ProfileFiles system;
  PortableProfileFiles portable{fs};
  testing::FakeDialogs dialogs;
  Services services;
};

TEST_P(SettingsFiles, LockedFileReadsEmptyAndRefusesWrites) {
  const std::string path = folder.NewFile(kBefore);
  {
    win32::FileHandle lock(::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                         nullptr));
    ASSERT_TRUE(lock.Valid());
    CfgWriter profile = Store(path, CfgWriter::kProfile);
    profile.KeyName = "Player0";
    profile.GetData();
    EXPECT_EQ(profile.KeyData, "");
    profile.KeyData = "C:\\b.exe";
    profile.WriteData();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    // The system reports a sharing violation (32); ours a refused access (5).
    EXPECT_EQ(dialogs.shown[0].text, kFailed + (GetParam() ? "5" : "32"));

    EXPECT_EQ(FlatWriteError(path, "Player0", "x"), kErrPermissionDenied);
  }
  EXPECT_EQ(Contents(path), kBefore);
}

TEST_P(SettingsFiles, ReadOnlyFileLosesNothing) {
  const std::string path = folder.NewFile(kBefore);
  ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  CfgWriter profile = Store(path, CfgWriter::kProfile);
  profile.KeyName = "Player0";
  profile.GetData();
  EXPECT_EQ(profile.KeyData, "C:\\a.exe");
  profile.KeyData = "C:\\b.exe";
  profile.WriteData();
  if (GetParam()) {
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, kFailed + "5");
    EXPECT_EQ(Contents(path), kBefore);
  } else if (dialogs.shown.empty()) {
    // Wine run by root writes read-only files; then nothing else may be lost.
    EXPECT_EQ(Contents(path), "[Plugin1]\r\nName=Lirko\r\n[VAROzoriv]\r\nPlayer0=C:\\b.exe\r\n");
  } else {
    EXPECT_EQ(dialogs.shown[0].text, kFailed + "5");
    EXPECT_EQ(Contents(path), kBefore);
  }
  const std::string flatBefore = Contents(path);
  CfgWriter flat = Store(path, CfgWriter::kFlat);
  flat.KeyName = "Player0";
  flat.KeyData = "x";
  EXPECT_THROW(flat.WriteData(), Error);
  EXPECT_EQ(Contents(path), flatBefore);
}

TEST_P(SettingsFiles, MissingFolder) {
  const std::string path = folder.Folder() + "\\gone\\settings.ini";
  CfgWriter profile = Store(path, CfgWriter::kProfile);
  profile.KeyName = "Player0";
  profile.GetData();
  EXPECT_EQ(profile.KeyData, "");
  profile.KeyData = "C:\\b.exe";
  profile.WriteData();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, kFailed + "3");

  EXPECT_EQ(FlatWriteError(path, "SoundRate", "32000"), kErrPathNotFound);
}

TEST_P(SettingsFiles, BadContentsReadAndWrittenWithoutLoss) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::string text;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"huge", "[VAROzoriv]\r\nPlayer0=C:\\a.exe\r\n" + std::string(16 << 20, 'z') + "\r\n", "Player0", "C:\\a.exe"},
      {"no line ends", std::string(1 << 20, 'q'), "Player0", ""},
      {"NUL bytes", "[VAROzoriv]\r\nPlayer0=C:\\a\0b\r\n\0\0\r\nPlayerNumber=2\r\n"s, "PlayerNumber", "2"},
  };
  for (const Case& c : cases) {
    const std::string path = folder.NewFile(c.text);
    CfgWriter store = Store(path, CfgWriter::kProfile);
    store.KeyName = c.key;
    store.GetData();
    EXPECT_EQ(store.KeyData, c.value) << c.name;
    store.KeyName = "Written";
    store.KeyData = std::string(5000, 'w');  // longer than any buffer the store reads with
    store.WriteData();
    ASSERT_EQ(dialogs.shown.size(), 1u) << c.name;  // the "Limitations" warning only
    EXPECT_EQ(dialogs.shown[0].title, "Limitations");
    dialogs.shown.clear();
    store.GetData();
    EXPECT_EQ(store.KeyData, std::string(2559, 'w')) << c.name;
    const std::string after = Contents(path);
    EXPECT_NE(after.find(std::string(5000, 'w')), std::string::npos) << c.name << ": value stored whole";
    if (GetParam()) {
      // Ours keeps every byte that was there: without what it added, the old text.
      std::string rest = after;
      const auto at = rest.find("Written=");
      rest.erase(at, rest.find("\r\n", at) + 2 - at);
      if (c.text.find("[VAROzoriv]") == std::string::npos) {
        rest.erase(rest.rfind("[VAROzoriv]\r\n"));
        if (!c.text.ends_with("\n") && rest.ends_with("\r\n")) rest.resize(rest.size() - 2);
      }
      EXPECT_TRUE(rest == c.text) << c.name;
    }
    if (c.text.find("[VAROzoriv]") != std::string::npos) {
      store.KeyName = c.key;
      store.GetData();
      EXPECT_EQ(store.KeyData, c.value) << c.name << ": read again after the write";
    }
  }
}

TEST_P(SettingsFiles, FlatFileOfAnotherProgramKeepsItsLines) {
  const std::string text = "; made by hand\r\nsetgui = 1\n\r\n\tsetdump=0\r\nseturate = 50";
  const std::string path = folder.NewFile(text);
  CfgWriter flat = Store(path, CfgWriter::kFlat);
  flat.KeyName = "seturate";
  flat.KeyData = "100";
  flat.WriteData();
  flat.KeyName = "setfreq";
  flat.KeyData = "22727";
  flat.WriteData();
  EXPECT_EQ(Contents(path), "; made by hand\r\nsetgui = 1\n\r\n\tsetdump=0\r\nseturate = 100\r\nsetfreq = 22727\r\n");
  // Only the file itself is left in the folder: no temporary copy behind.
  const auto names = folder.Names();
  EXPECT_EQ(names, (std::vector<std::string>{path.substr(path.rfind('\\') + 1)}));
}

INSTANTIATE_TEST_SUITE_P(Profiles, SettingsFiles, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Portable" : "System"; });

TEST(WholeFileWrites, ReplaceCompletelyAndLeaveNoTemporaryFile) {
  ProfileFolder folder;
  win32::Win32FileSystem fs;
  const std::string path = folder.NewFile(std::string(100000, 'x'));
  fs.WriteWholeFile(path, "short");
  EXPECT_EQ(fs.ReadWholeFile(path), "short");
  const std::string fresh = folder.Folder() + "\\fresh.cfg";
  fs.WriteWholeFile(fresh, "n");
  EXPECT_EQ(fs.ReadWholeFile(fresh), "n");
  auto names = folder.Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"f0.ini", "fresh.cfg"}));
  // A hidden file keeps its attribute through the replacement.
  ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
  fs.WriteWholeFile(path, "again");
  EXPECT_EQ(fs.ReadWholeFile(path), "again");
  EXPECT_NE(::GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

}  // namespace
}  // namespace lirko
