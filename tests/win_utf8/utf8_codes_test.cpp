// The adapters in a program whose active code page is UTF-8, on real files
// written in the legacy one (1252 here) and in UTF-8.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_profile.h"
#include "platform/win32/win32_text_codes.h"
#include "playlist/playlist_file.h"
#include "playlist/unzip.h"
#include "unit/zip_builder.h"
#include "win/profile_folder.h"

namespace lirko {
namespace {

using testing::ProfileFolder;

bool Utf8Active() { return ::GetACP() == CP_UTF8 && win32::LegacyCodePage() == 1252; }

TEST(Utf8Manifest, MakesUtf8TheActiveCodePageBesideTheSystemsOwn) {
  EXPECT_EQ(::GetACP(), static_cast<UINT>(CP_UTF8));
  EXPECT_EQ(win32::LegacyCodePage(), 1252u);
}

class Utf8Adapters : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Utf8Active()) GTEST_SKIP() << "code pages " << ::GetACP() << " and " << win32::LegacyCodePage();
  }
  ProfileFolder folder;
  win32::Win32FileSystem files;
  win32::Win32TextCodes codes;
  win32::Win32ProfileFiles profiles;
};

TEST_F(Utf8Adapters, TextCodesTakeTheLegacyCodePageToUtf8) {
  EXPECT_EQ(codes.ActiveFromLegacy("caf\xE9 \x93q\x94"), "caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D");
  EXPECT_EQ(codes.LegacyFromActive("caf\xC3\xA9"), "caf\xE9");
  EXPECT_EQ(codes.LegacyFromActive("\xE6\x97\xA5"), std::nullopt);
  EXPECT_EQ(codes.ActiveFromUtf8("\xE6\x97\xA5"), "\xE6\x97\xA5");
}

// What the system's own reader makes of a legacy "é" here, and so why such
// files take our reader.
TEST_F(Utf8Adapters, TheSystemsReaderLosesLegacyLetters) {
  const std::string file = folder.NewFile("[Plugin1]\r\nName=Lirk\xE9\r\n");
  char buffer[64] = {};
  ::GetPrivateProfileStringA("Plugin1", "Name", "", buffer, sizeof buffer, file.c_str());
  EXPECT_EQ(std::string(buffer), "Lirk\xEF\xBF\xBD");
}

TEST_F(Utf8Adapters, LegacyAndUtf8ValuesReadWithoutLoss) {
  const std::string file = folder.NewFile(
      "; "
      "r\xE9glages\r\n[Plugin1]\r\nName=Lirk\xE9\r\n[VAROzoriv]\nRecentPath=C:\\\xC3\xA9t\xC3\xA9\nPlayer0=C:"
      "\\spc\\spcplay.exe\n");
  EXPECT_EQ(profiles.Read(file, "Plugin1", "Name", 2560), "Lirk\xC3\xA9");
  EXPECT_EQ(profiles.Read(file, "VAROzoriv", "RecentPath", 2560), "C:\\\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(profiles.Read(file, "VAROzoriv", "Player0", 2560), "C:\\spc\\spcplay.exe");
}

TEST_F(Utf8Adapters, AWriteChangesOnlyItsLineInTheCodePageThatHoldsIt) {
  const std::string before =
      "; r\xE9glages\r\n[Plugin1]\r\nName=Caf\xE9 Radio\r\n\r\n[VAROzoriv]\nCurrentQueue=old\n";
  const std::string file = folder.NewFile(before);
  ASSERT_EQ(profiles.Write(file, "VAROzoriv", "CurrentQueue", "C:\\d\xC3\xA9j\xC3\xA0.lpl"), 0u);
  ASSERT_EQ(profiles.Write(file, "VAROzoriv", "RecentQueueFile", "C:\\\xE6\x97\xA5\xE6\x9C\xAC.lpl"), 0u);
  EXPECT_EQ(
      files.ReadWholeFile(file),
      "; r\xE9glages\r\n[Plugin1]\r\nName=Caf\xE9 Radio\r\n\r\n[VAROzoriv]\nCurrentQueue=C:\\d\xE9j\xE0.lpl\n"
      "RecentQueueFile=C:\\\xE6\x97\xA5\xE6\x9C\xAC.lpl\r\n");  // the file's first line end
  EXPECT_EQ(profiles.Read(file, "VAROzoriv", "CurrentQueue", 2560), "C:\\d\xC3\xA9j\xC3\xA0.lpl");
  EXPECT_EQ(profiles.Read(file, "VAROzoriv", "RecentQueueFile", 2560), "C:\\\xE6\x97\xA5\xE6\x9C\xAC.lpl");
  EXPECT_EQ(profiles.Read(file, "Plugin1", "Name", 2560), "Caf\xC3\xA9 Radio");
  // A new file is made in the legacy code page too.
  const std::string fresh = folder.Folder() + "\\fresh.ini";
  ASSERT_EQ(profiles.Write(fresh, "S", "K", "\xC3\xA9"), 0u);
  EXPECT_EQ(files.ReadWholeFile(fresh), "[S]\r\nK=\xE9\r\n");
}

TEST_F(Utf8Adapters, FilesWithAByteOrderMarkStayTheSystemsToDecode) {
  const std::string utf16 = folder.NewFile(std::string("\xFF\xFE[\0S\0]\0\r\0\n\0K\0=\0\xE9\0\r\0\n\0", 22));
  EXPECT_EQ(profiles.Read(utf16, "S", "K", 2560), "\xC3\xA9");
  ASSERT_EQ(profiles.Write(utf16, "S", "K", "\xE6\x97\xA5"), 0u);
  EXPECT_EQ(profiles.Read(utf16, "S", "K", 2560), "\xE6\x97\xA5");
  EXPECT_TRUE(files.ReadWholeFile(utf16).starts_with("\xFF\xFE"));
}

class NoCallbacks : public UnzipCallbacks {
 public:
  int Print(std::string_view) override { return 0; }
  int Replace(std::string_view) override { return kReplaceYes; }
  int Password(std::string_view) override { return kPasswordNone; }
  void Entry(const ZipEntryReport&) override {}
};

// Members unpacked into the temporary folder under the names shown: real
// Unicode names, whichever way the archive stored them.
TEST_F(Utf8Adapters, MembersUnpackUnderTheirOwnNames) {
  testing::ZipBuilder b;
  b.Add({.name = "\xE6\x97\xA5\xE6\x9C\xAC/\xE6\x9B\xB2.spc", .data = "kyoku", .flags = kZipUtf8Flag})
      .Add({.name = "d\xE9j\xE0.spc", .data = "deja"});
  const std::string archive = folder.Folder() + "\\songs.zip";
  ProfileFolder::Put(archive, b.Build());
  const std::string target = folder.Folder() + "\\out";
  UnzipRequest request;
  request.archive = archive;
  request.folder = target;
  request.keepFolders = true;
  request.overwrite = true;
  request.codes = &codes;
  NoCallbacks callbacks;
  ASSERT_EQ(Unzip(files, request, callbacks), unzip_code::kOk);
  const std::wstring out = L"\\out\\";
  std::wstring base(folder.Folder().begin(), folder.Folder().end());
  EXPECT_NE(::GetFileAttributesW((base + out + L"\u65E5\u672C\\\u66F2.spc").c_str()),
            INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(::GetFileAttributesW((base + out + L"d\u00E9j\u00E0.spc").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(files.ReadWholeFile(target + "\\d\xC3\xA9j\xC3\xA0.spc"), "deja");
  ::DeleteFileW((base + out + L"\u65E5\u672C\\\u66F2.spc").c_str());
  ::RemoveDirectoryW((base + out + L"\u65E5\u672C").c_str());
  ::DeleteFileW((base + out + L"d\u00E9j\u00E0.spc").c_str());
  ::RemoveDirectoryW((base + L"\\out").c_str());
}

// A playlist an earlier version saved in 1252, read and saved again here.
TEST_F(Utf8Adapters, ALegacyPlaylistReadsAndKeepsItsBytes) {
  Services services;
  services.files = &files;
  services.profiles = &profiles;
  services.codes = &codes;
  const std::string songs = folder.Folder() + "\\M\xC3\xBAsica";
  ASSERT_TRUE(::CreateDirectoryA(songs.c_str(), nullptr));
  ProfileFolder::Put(songs + "\\Caf\xC3\xA9.spc", "song");
  std::string legacyFolder = folder.Folder() + "\\M\xFAsica\\";
  const std::string list =
      folder.NewFile("[Queue]\r\nQueue0=Path=" + legacyFolder + ";Filename=Caf\xE9.spc;Dur=90;ZF=\r\n");
  std::vector<QueueEntry> entries = ReadQueue(services, list);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Filename, "Caf\xC3\xA9.spc");
  entries.push_back({folder.Folder() + "\\", "\xE6\x97\xA5.spc", 30, ""});
  ASSERT_TRUE(SaveQueue(services, list, entries));
  EXPECT_EQ(files.ReadWholeFile(list),
            "[Queue]\r\nQueue0=Path=" + legacyFolder + ";Filename=Caf\xE9.spc;Dur=90;ZF=\r\n" +
                "Queue1=Path=" + folder.Folder() + "\\;Filename=\xE6\x97\xA5.spc;Dur=30;ZF=\r\n");
  ::DeleteFileA((songs + "\\Caf\xC3\xA9.spc").c_str());
  ::RemoveDirectoryA(songs.c_str());
}

}  // namespace
}  // namespace lirko
