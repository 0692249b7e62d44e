// The profile adapter's text on real files, under the legacy active code
// page Wine's programs speak here (1252); lirko_win_utf8_tests runs the same
// files under a UTF-8 one.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_profile.h"
#include "win/profile_folder.h"

namespace lirko {
namespace {

using testing::ProfileFolder;

class ProfileCodesAdapter : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::GetACP() != 1252) GTEST_SKIP() << "the cases are written for code page 1252, not " << ::GetACP();
  }
  ProfileFolder folder;
  win32::Win32ProfileFiles profiles;
};

TEST_F(ProfileCodesAdapter, LegacyAndUtf8ValuesReadAsTheCodePagesText) {
  const std::string file = folder.NewFile(
      "; r\xE9glages\r\n[S]\r\nLegacy=caf\xE9\r\nUtf8=caf\xC3\xA9\r\nJapanese=\xE6\x97\xA5.spc\r\n");
  EXPECT_EQ(profiles.Read(file, "S", "Legacy", 2560), "caf\xE9");
  EXPECT_EQ(profiles.Read(file, "S", "Utf8", 2560), "caf\xE9");
  // No place in 1252: the bytes, as earlier versions read them.
  EXPECT_EQ(profiles.Read(file, "S", "Japanese", 2560), "\xE6\x97\xA5.spc");
}

TEST_F(ProfileCodesAdapter, WritesGoInTheLegacyCodePageAndReadBack) {
  const std::string file = folder.NewFile("[S]\r\nUtf8=caf\xC3\xA9\r\n");
  ASSERT_EQ(profiles.Write(file, "S", "Legacy", "d\xE9j\xE0"), 0u);
  // 1252 text that is also well-formed UTF-8 ("Ã©") would read back as "é".
  ASSERT_EQ(profiles.Write(file, "S", "LooksUtf8", "\xC3\xA9"), 0u);
  EXPECT_EQ(win32::Win32FileSystem().ReadWholeFile(file),
            "[S]\r\nUtf8=caf\xC3\xA9\r\nLegacy=d\xE9j\xE0\r\nLooksUtf8=\xC3\x83\xC2\xA9\r\n");
  EXPECT_EQ(profiles.Read(file, "S", "Legacy", 2560), "d\xE9j\xE0");
  EXPECT_EQ(profiles.Read(file, "S", "LooksUtf8", 2560), "\xC3\xA9");
}

TEST_F(ProfileCodesAdapter, AUtf16FileIsTheSystemsToDecode) {
  const std::string file = folder.NewFile(std::string("\xFF\xFE[\0S\0]\0\r\0\n\0K\0=\0\xE9\0\r\0\n\0", 22));
  EXPECT_EQ(profiles.Read(file, "S", "K", 2560), "\xE9");
  ASSERT_EQ(profiles.Write(file, "S", "K", "\xE0"), 0u);
  EXPECT_EQ(profiles.Read(file, "S", "K", 2560), "\xE0");
}

}  // namespace
}  // namespace lirko
