// The archive layer, the temporary folder and the start-up checks on real
// Windows folders and profile files.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/error.h"
#include "fakes/fake_dialogs.h"
#include "platform/win32/create_process.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_profile.h"
#include "playlist/temp_folder.h"
#include "playlist/zip_list.h"
#include "program/startup_checks.h"
#include "unit/zip_builder.h"

namespace lirko {
namespace {

using ::testing::ElementsAre;
using testing::FakeDialogs;
using testing::ReadHostFile;
using namespace unzip_code;

void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Fixture(const std::string& name) { return std::string(LIRKO_ZIP_DATA) + "/" + name; }

// The Windows folder moved into the test's own folder, so nothing real is touched.
class TestFileSystem : public win32::Win32FileSystem {
 public:
  std::string windowsDir;
  std::string WindowsDirectory() override { return windowsDir; }
};

class WinZipTest : public ::testing::Test {
 protected:
  WinZipTest() {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    root = std::string(temp) + "lirko-zip-test-" + std::to_string(::GetCurrentProcessId());
    files.windowsDir = root + "\\WINDOWS";
    ::CreateDirectoryA(root.c_str(), nullptr);
    ::CreateDirectoryA(files.windowsDir.c_str(), nullptr);
    services.files = &files;
    services.dialogs = &dialogs;
    services.profiles = &profiles;
  }
  ~WinZipTest() override {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    ::SetCurrentDirectoryA(temp);
    try {
      ClearFolder(files, root);
    } catch (...) {
    }
  }

  TestFileSystem files;
  win32::Win32ProfileFiles profiles;
  FakeDialogs dialogs;
  Services services;
  ZipLists lists;
  std::string root;
};

TEST_F(WinZipTest, UnpacksSystemArchivesIntoRealFolders) {
  for (const char* name : {"deflated", "stored", "streamed", "stdin64"}) {
    SCOPED_TRACE(name);
    const std::string out = root + "\\" + name;
    ASSERT_EQ(
        UnzipFiles(services, lists, Fixture(std::string(name) + ".zip"), "", false, false, true, false, 0, 0),
        kOk);
    const std::vector<std::string> listed = lists.ZipEntryNames;
    ASSERT_EQ(UnzipFiles(services, lists, Fixture(std::string(name) + ".zip"), out, false, false, false, true,
                         0, 0),
              kOk);
    for (std::size_t i = 0; i < listed.size(); ++i) {
      if (listed[i].back() == '\\') {
        EXPECT_TRUE(::GetFileAttributesA((out + "\\" + listed[i]).c_str()) & FILE_ATTRIBUTE_DIRECTORY);
        continue;
      }
      EXPECT_EQ(ReadHostFile(out + "\\" + listed[i]),
                ReadHostFile(Fixture(std::string(name) + ".d/" + std::to_string(i))))
          << listed[i];
    }
  }
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(WinZipTest, TraversalStaysInsideTheRealFolder) {
  // zip keeps "../" when asked to store names as given: build such an archive by hand.
  std::string archive = ReadHostFile(Fixture("deflated.zip"));
  for (std::size_t at = archive.find("notes.txt"); at != std::string::npos;
       at = archive.find("notes.txt", at + 1)) {
    archive.replace(at, 9, "../ev.txt");
  }
  WriteFile(root + "\\bad.zip", archive);
  const std::string out = root + "\\out";
  EXPECT_EQ(UnzipFiles(services, lists, root + "\\bad.zip", out, false, false, false, true, 0, 0),
            kUnsafeName);
  EXPECT_FALSE(Exists(root + "\\ev.txt"));
  EXPECT_TRUE(Exists(out + "\\SONG01.SPC"));
  EXPECT_EQ(UnzipFiles(services, lists, root + "\\bad.zip", out, false, true, false, false, 0, 0), kOk);
  EXPECT_TRUE(Exists(out + "\\ev.txt"));
  EXPECT_FALSE(Exists(root + "\\ev.txt"));
}

TEST_F(WinZipTest, ClearFolderOnRealFolders) {
  const std::string tree = root + "\\tree";
  ASSERT_EQ(UnzipFiles(services, lists, Fixture("deflated.zip"), tree, false, false, false, true, 0, 0), kOk);
  const std::string hidden = tree + "\\set\\hidden.spc";
  WriteFile(hidden, "h");
  ASSERT_TRUE(::SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN));
  try {
    ClearFolder(files, tree);
    ADD_FAILURE() << "a hidden file must stop the removal";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), kErrPathFileAccess);
  }
  EXPECT_TRUE(Exists(hidden));

  ASSERT_TRUE(::SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_NORMAL));
  ASSERT_TRUE(::SetCurrentDirectoryA(tree.c_str()));  // a folder in use as the current one goes too
  ClearFolder(files, tree + "\\");
  EXPECT_FALSE(Exists(tree));
}

TEST_F(WinZipTest, ABombSpreadOverManyMembersWritesNothing) {
  std::string chunk(1 << 20, '\0');
  for (std::size_t i = 0; i < chunk.size(); i += 32768) chunk[i] = static_cast<char>(((i * 7919) >> 5) | 1);
  const testing::PackedMember m = testing::DeflateRepeated(chunk, 250);
  testing::ZipBuilder b;
  for (int i = 0; i < 8; ++i) {
    b.Add({.name = "set/part" + std::to_string(i) + ".spc",
           .crc = m.crc,
           .uncompressedSize = m.size,
           .packed = m.packed});
  }
  WriteFile(root + "\\bomb.zip", b.Build());
  const std::string out = root + "\\out";
  EXPECT_EQ(UnzipFiles(services, lists, root + "\\bomb.zip", out, false, true, false, true, 0, 0), kTooLarge);
  EXPECT_FALSE(Exists(out));
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_THAT(dialogs.shown[0].text, ::testing::EndsWith(": 14"));
}

TEST_F(WinZipTest, FreeSpaceOfRealFolders) {
  const auto room = files.FreeSpace(root);
  ASSERT_TRUE(room.has_value());
  EXPECT_GT(*room, 0u);
  EXPECT_EQ(files.FreeSpace(root + "\\no such folder"), std::nullopt);
}

TEST_F(WinZipTest, ALocatorSignatureByChanceIsNotZip64OnDisk) {
  std::string locator;
  testing::ZipBuilder::Put32(locator, 0x07064b50);
  testing::ZipBuilder::Put32(locator, 0);
  testing::ZipBuilder::Put64(locator, 0);
  testing::ZipBuilder::Put32(locator, 1);
  testing::ZipBuilder b;
  b.Add({.name = "a.spc", .data = "ay"}).Add({.name = "b.spc", .data = "bee", .comment = "x" + locator});
  WriteFile(root + "\\chance.zip", b.Build());
  ASSERT_EQ(UnzipFiles(services, lists, root + "\\chance.zip", "", false, false, true, false, 0, 0), kOk);
  EXPECT_THAT(lists.ZipEntryNames, ElementsAre("a.spc", "b.spc"));
  ASSERT_EQ(
      UnzipFiles(services, lists, root + "\\chance.zip", root + "\\out", false, true, false, false, 0, 0),
      kOk);
  EXPECT_EQ(ReadHostFile(root + "\\out\\b.spc"), "bee");
}

TEST_F(WinZipTest, AFailedExtractionTakesBackItsFoldersOnDisk) {
  testing::ZipBuilder b;
  b.Add({.name = "set/deep/a.spc", .data = std::string(5000, 'a'), .crc = 0x1234u})
      .Add({.name = "Dir/b.spc", .data = "b"})
      .Add({.name = "dir/c.spc", .data = "c"});  // one folder on Windows
  WriteFile(root + "\\bad.zip", b.Build());
  const std::string out = root + "\\new\\out";
  EXPECT_EQ(UnzipFiles(services, lists, root + "\\bad.zip", out, false, true, false, true, 0, 0),
            kCrcMismatch);
  EXPECT_FALSE(Exists(out + "\\set"));
  EXPECT_EQ(ReadHostFile(out + "\\Dir\\b.spc"), "b");
  EXPECT_EQ(ReadHostFile(out + "\\Dir\\c.spc"), "c");

  lists.IncludeList[0] = "set/deep/a.spc";
  const std::string fresh = root + "\\fresh\\pif";
  EXPECT_EQ(UnzipFiles(services, lists, root + "\\bad.zip", fresh, false, true, false, true, 1, 0),
            kCrcMismatch);
  EXPECT_FALSE(Exists(root + "\\fresh"));
}

TEST_F(WinZipTest, ClearFolderOfManySubfolders) {
  const std::string tree = root + "\\many";
  ::CreateDirectoryA(tree.c_str(), nullptr);
  for (int i = 0; i < 2000; ++i) {
    const std::string sub = tree + "\\d" + std::to_string(i);
    ASSERT_TRUE(::CreateDirectoryA(sub.c_str(), nullptr));
    if (i % 10 == 0) WriteFile(sub + "\\s.spc", "s");
  }
  const ULONGLONG start = ::GetTickCount64();
  ClearFolder(files, tree);
  const ULONGLONG took = ::GetTickCount64() - start;
  EXPECT_FALSE(Exists(tree));
  RecordProperty("clear_2000_subfolders_ms", std::to_string(took));
  std::printf("ClearFolder of 2,000 subfolders: %llu ms\n", static_cast<unsigned long long>(took));
}

bool OnWine() { return ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr; }

// Wine's Unix side, for what no Windows call does there.
std::string UnixName(const std::string& path) {
  using Converter = char*(__cdecl*)(const wchar_t*);
  const auto convert = reinterpret_cast<Converter>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (convert == nullptr) return {};
  char* name = convert(std::wstring(path.begin(), path.end()).c_str());
  if (name == nullptr) return {};
  std::string out = name;
  ::HeapFree(::GetProcessHeap(), 0, name);
  return out;
}

bool RunUnix(std::string command) {
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!win32::CreateProcessRetrying(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                    &si, &pi)) {
    return false;
  }
  ::WaitForSingleObject(pi.hProcess, 10000);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return true;
}

// A folder link made the Windows way, or under Wine (whose own call makes
// none) as the Unix symbolic link Wine shows as one.
bool MakeFolderLink(FileSystem& files, const std::string& link, const std::string& target) {
  ::CreateSymbolicLinkA(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
  if (const auto info = files.Lookup(link); info && info->link) return true;
  const std::string folder = UnixName(link.substr(0, link.rfind('\\')));
  const std::string unixTarget = UnixName(target);
  if (folder.empty() || unixTarget.empty()) return false;
  const std::string ln = "/bin/ln -s " + unixTarget + " " + folder + "/" + link.substr(link.rfind('\\') + 1);
  if (!RunUnix(ln)) return false;
  // Wine cannot wait for a Unix process: watch for its result instead.
  for (int i = 0; i < 200; ++i) {
    if (const auto info = files.Lookup(link); info && info->link) return true;
    ::Sleep(50);
  }
  return false;
}

TEST_F(WinZipTest, ClearFolderNeverFollowsALink) {
  const std::string target = root + "\\precious";
  ::CreateDirectoryA(target.c_str(), nullptr);
  WriteFile(target + "\\keep.spc", "keep");
  const std::string tree = root + "\\tree";
  ::CreateDirectoryA(tree.c_str(), nullptr);
  WriteFile(tree + "\\a.spc", "a");
  const std::string link = tree + "\\link";
  ASSERT_TRUE(MakeFolderLink(files, link, target));
  if (OnWine()) {
    // Deleting it would delete the target: the link stays and the removal fails.
    EXPECT_THROW(ClearFolder(files, tree), Error);
    EXPECT_TRUE(files.Lookup(link).has_value());
  } else {
    ClearFolder(files, tree);
    EXPECT_FALSE(Exists(tree));
  }
  EXPECT_EQ(ReadHostFile(target + "\\keep.spc"), "keep");
  if (OnWine() && RunUnix("/bin/rm " + UnixName(link))) {  // the link itself, not its target
    for (int i = 0; i < 200 && files.Lookup(link); ++i) ::Sleep(50);
  }
}

// Stands in for the picker window: picks the line with the given text.
class ScriptedPicker : public ZipListView {
 public:
  std::string pick;
  void ShowModal(ZipListForm& form) override {
    form.LoadItems();
    const auto& items = form.Items();
    const auto it = std::find(items.begin(), items.end(), pick);
    if (it == items.end()) return form.slcbCancel_Click();
    form.Select(static_cast<int>(it - items.begin()));
    form.slcbOK_Click();
  }
};

TEST_F(WinZipTest, UnzipSongToTempEndToEnd) {
  const std::string temp = TempFolder(files);
  ::CreateDirectoryA(temp.c_str(), nullptr);
  WriteFile(temp + "\\stale.spc", "stale");
  ScriptedPicker picker;
  picker.pick = "set\\Track.zs1";
  const std::string path = UnzipSongToTemp(services, lists, picker, 0, Fixture("deflated.zip"));
  EXPECT_EQ(path, temp + "\\set\\TRACK.ZS1");
  EXPECT_EQ(ReadHostFile(path), ReadHostFile(Fixture("deflated.d/3")));
  EXPECT_FALSE(Exists(temp + "\\stale.spc"));
  EXPECT_TRUE(Exists(temp + "\\notes.txt"));

  picker.pick.clear();
  EXPECT_EQ(UnzipSongToTemp(services, lists, picker, 0, Fixture("deflated.zip")), "");
  EXPECT_TRUE(Exists(temp + "\\set\\TRACK.ZS1"));  // a cancelled pick leaves the folder
  ClearTempFolder(files);
  EXPECT_FALSE(Exists(temp));
  EXPECT_TRUE(dialogs.shown.empty());
}

class WinStartupTest : public WinZipTest {
 protected:
  WinStartupTest() {
    program = root + "\\Program";
    ::CreateDirectoryA(program.c_str(), nullptr);
    services.Filename = files.windowsDir + "\\PemberfoldPlugins.ini";
    WriteFile(services.Filename, "[VAROzoriv]\r\nPlayerNumber=0\r\n");
  }
  std::string Ini(const std::string& section, const std::string& key) {
    char buffer[512] = {};
    ::GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer, sizeof buffer,
                               services.Filename.c_str());
    return buffer;
  }
  void Set(const std::string& section, const std::string& key, const std::string& value) {
    ::WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), services.Filename.c_str());
  }
  std::string program;
};

TEST_F(WinStartupTest, PifFilesComeFromTheBuiltArchive) {
  StartupChecks(services, lists, program, "lirko");
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].title, "Error!");
  EXPECT_FALSE(Exists(files.windowsDir + "\\pif\\spcplay.pif"));

  ASSERT_TRUE(::CopyFileA(LIRKO_PIFFILES_ZIP, (program + "\\piffiles.zip").c_str(), FALSE));
  StartupChecks(services, lists, program, "lirko");
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[1].title, "Message!");
  EXPECT_THAT(ReadHostFile(files.windowsDir + "\\pif\\spcplay.pif"), ::testing::HasSubstr("spcplay.exe"));
  EXPECT_THAT(ReadHostFile(files.windowsDir + "\\pif\\openspc.pif"), ::testing::HasSubstr("openspc.exe"));

  StartupChecks(services, lists, program, "lirko");
  EXPECT_EQ(dialogs.shown.size(), 2u);  // both present now: nothing more to say
}

TEST_F(WinStartupTest, PluginEntryCases) {
  for (const char* other : {"Plugin1", "Plugin2", "Plugin3"}) {
    Set(other, "Name", std::string("Other ") + other);
    Set(other, "Enabled", "Enabled");
  }
  ASSERT_TRUE(::CopyFileA(LIRKO_PIFFILES_ZIP, (program + "\\piffiles.zip").c_str(), FALSE));
  StartupChecks(services, lists, program, "lirko");
  EXPECT_EQ(Ini("Plugin4", "Name"), "Lirko");
  EXPECT_EQ(Ini("Plugin4", "Enabled"), "Enabled");
  EXPECT_EQ(Ini("Plugin4", "EXEPath"), program + "\\lirko.exe");
  EXPECT_EQ(Ini("Plugin4", "ParameterType"), "0");
  EXPECT_EQ(Ini("Plugin1", "Name"), "Other Plugin1");

  StartupChecks(services, lists, program, "lirko2");  // found again by name, rewritten in place
  EXPECT_EQ(Ini("Plugin4", "EXEPath"), program + "\\lirko2.exe");
  EXPECT_EQ(Ini("Plugin5", "Name"), "");

  // Ours is found wherever it is, and a section another program uses is not
  // taken over for want of an "Enabled" key.
  for (const char* key : {"Name", "Enabled", "EXEPath", "ParameterType"}) Set("Plugin4", key, "");
  Set("Plugin5", "Name", "Other Plugin5");
  Set("Plugin5", "EXEPath", "C:\\Other\\other.exe");
  Set("Plugin7", "Name", "Lirko");
  Set("Plugin7", "Enabled", "Enabled");
  StartupChecks(services, lists, program, "lirko");
  EXPECT_EQ(Ini("Plugin7", "EXEPath"), program + "\\lirko.exe");
  EXPECT_EQ(Ini("Plugin4", "Name"), "");
  EXPECT_EQ(Ini("Plugin5", "Name"), "Other Plugin5");
  EXPECT_EQ(Ini("Plugin5", "Enabled"), "");

  for (const char* key : {"Name", "Enabled"}) Set("Plugin7", key, "");
  Set("Plugin7", "EXEPath", "");
  Set("Plugin7", "ParameterType", "");
  StartupChecks(services, lists, program, "lirko");  // the first section no one uses
  EXPECT_EQ(Ini("Plugin4", "Name"), "Lirko");
  EXPECT_EQ(Ini("Plugin5", "Enabled"), "");
  EXPECT_EQ(Ini("Plugin7", "Name"), "");
}

}  // namespace
}  // namespace lirko
