// The real file system adapter against real folders under Wine.
#include <shlobj.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>

#include "core/helpers.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_instances.h"

namespace lirko {
namespace {

class FileSystemAdapter : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    dir = std::string(temp) + "lirko-fs-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ::CreateDirectoryA(dir.c_str(), nullptr);
  }
  std::string Make(const std::string& name, const std::string& text = "x", DWORD attributes = 0) {
    const std::string path = dir + "\\" + name;
    std::ofstream(path, std::ios::binary) << text;
    if (attributes != 0) ::SetFileAttributesA(path.c_str(), attributes);
    return path;
  }
  win32::Win32FileSystem fs;
  std::string dir;
};

TEST_F(FileSystemAdapter, FileExistsRules) {
  const std::string song = Make("Song.spc");
  Make("hidden.sp1", "x", FILE_ATTRIBUTE_HIDDEN);
  Make("system.sp2", "x", FILE_ATTRIBUTE_SYSTEM);
  ::CreateDirectoryA((dir + "\\folder.spc").c_str(), nullptr);

  EXPECT_TRUE(FileExists(fs, song));
  EXPECT_TRUE(FileExists(fs, dir + "\\SONG.SPC"));
  EXPECT_TRUE(FileExists(fs, dir + "\\*.spc"));
  EXPECT_FALSE(FileExists(fs, dir + "\\hidden.sp1"));
  EXPECT_FALSE(FileExists(fs, dir + "\\system.sp2"));
  EXPECT_FALSE(FileExists(fs, dir + "\\*.sp2"));
  EXPECT_FALSE(FileExists(fs, dir + "\\folder.spc"));
  EXPECT_FALSE(FileExists(fs, dir));
  EXPECT_FALSE(FileExists(fs, ""));
  EXPECT_FALSE(FileExists(fs, dir + "\\missing\\x.spc"));
  EXPECT_FALSE(FileExists(fs, std::string("bad\x01name<>|")));
}

TEST_F(FileSystemAdapter, ShortAndStoredNames) {
  const std::string song = Make("A Long Song Name.spc");
  const std::string shortPath = ShortPathName(fs, song);
  EXPECT_FALSE(shortPath.empty());
  EXPECT_TRUE(FileExists(fs, shortPath)) << shortPath;
  EXPECT_EQ(FindFileName(fs, dir + "\\a long song name.SPC"), "A Long Song Name.spc");
  EXPECT_EQ(FindFileName(fs, dir + "\\none.spc"), "");
  try {
    ShortPathName(fs, dir + "\\none.spc");
    FAIL() << "no error for a missing file";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), kErrFileNotFound);
  }
}

TEST_F(FileSystemAdapter, SystemFolders) {
  const std::string windows = WindowsDirectory(fs);
  EXPECT_FALSE(windows.empty());
  EXPECT_NE(windows.back(), '\\');
  EXPECT_EQ(::GetFileAttributesA(windows.c_str()) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  const std::string temp = fs.TempDirectory();
  EXPECT_NE(temp.back(), '\\');
  EXPECT_EQ(::GetFileAttributesA(temp.c_str()) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(FileSystemAdapter, WholeFileReadAndWriteAndTheirErrors) {
  const std::string path = dir + "\\data.bin";
  const std::string bytes("a\0b\r\nc", 6);
  fs.WriteWholeFile(path, bytes);
  EXPECT_EQ(fs.ReadWholeFile(path), bytes);

  const std::pair<std::string, int> failures[] = {
      {dir + "\\none.txt", kErrFileNotFound},
      {dir + "\\no-folder\\x.txt", kErrPathNotFound},
  };
  for (const auto& [missing, number] : failures) {
    try {
      fs.ReadWholeFile(missing);
      ADD_FAILURE() << "read of " << missing;
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), number) << missing;
    }
  }
  try {
    fs.WriteWholeFile(dir + "\\no-folder\\x.txt", "x");
    ADD_FAILURE() << "write into a missing folder";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), kErrPathNotFound);
  }
}

// A writability probe must never change the file it probes.
TEST_F(FileSystemAdapter, CanWriteFileLeavesFilesAsTheyWereAndTellsAMissingFolder) {
  const std::string kept = Make("kept.ini", "[VAROzoriv]\r\nA=1\r\n");
  EXPECT_TRUE(fs.CanWriteFile(kept));
  EXPECT_EQ(fs.ReadWholeFile(kept), "[VAROzoriv]\r\nA=1\r\n");
  const std::string made = dir + "\\made.ini";
  EXPECT_TRUE(fs.CanWriteFile(made));
  EXPECT_EQ(::GetFileAttributesA(made.c_str()), INVALID_FILE_ATTRIBUTES);  // no probe left behind
  EXPECT_FALSE(fs.CanWriteFile(dir + "\\no such folder\\x.ini"));
}

// Where the system does not redirect this program, the store is the user's
// VirtualStore, holding the path without its drive, as 32-bit programs see it.
TEST_F(FileSystemAdapter, VirtualStorePathIsBelowTheUsersLocalAppData) {
  const std::string inWindows = fs.WindowsDirectory() + "\\PemberfoldPlugins.ini";
  const std::string store = fs.VirtualStorePath(inWindows);
  HANDLE token = nullptr;
  ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
  DWORD virtualized = 0;
  DWORD size = 0;
  const BOOL known =
      ::GetTokenInformation(token, TokenVirtualizationEnabled, &virtualized, sizeof virtualized, &size);
  ::CloseHandle(token);
  if (!known || virtualized) {
    EXPECT_EQ(store, "");
    return;
  }
  char local[MAX_PATH] = {};
  ASSERT_TRUE(
      SUCCEEDED(::SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local)));
  EXPECT_EQ(store, std::string(local) + "\\VirtualStore" + inWindows.substr(2));
  EXPECT_EQ(fs.VirtualStorePath("\\\\server\\share\\x.ini"), "");
}

TEST(InstancesAdapter, MessageNumberIsSharedByName) {
  win32::Win32Instances a, b;
  const auto first = a.RegisterMessage("Lirko string");
  EXPECT_GE(first, 0xC000u);
  EXPECT_EQ(b.RegisterMessage("Lirko string"), first);
  EXPECT_NE(a.RegisterMessage("Lirko other"), first);
}

TEST(InstancesAdapter, SecondClaimSeesTheFirst) {
  auto first = std::make_unique<win32::Win32Instances>();
  EXPECT_FALSE(first->AnotherInstanceRunning());
  EXPECT_FALSE(first->AnotherInstanceRunning()) << "asking again does not count oneself";
  win32::Win32Instances second;
  EXPECT_TRUE(second.AnotherInstanceRunning());
  first.reset();
  win32::Win32Instances third;
  EXPECT_FALSE(third.AnotherInstanceRunning()) << "the claim ends with its owner";
}

}  // namespace
}  // namespace lirko
