// The DOS players' names: which paths they can open, which programs are DOS
// ones, and the refusal instead of a start with a name they cannot open.
#include "player/dos_names.h"

#include <gtest/gtest.h>

#include "fakes/param_names.h"
#include "unit/player_fixture.h"

namespace lirko::testing {
namespace {

struct PathCase {
  const char* name;
  const char* path;
  bool dos;
};

class DosPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(DosPathTest, TellsShortNames) { EXPECT_EQ(IsDosPath(GetParam().path), GetParam().dos); }

const PathCase kPathCases[] = {
    {"short form", "C:\\MYMUSI~1\\LONGNA~1.SPC", true},
    {"eight and three", "C:\\ABCDEFGH\\ABCDEFGH.SP1", true},
    {"no extension", "C:\\SPC\\TRACK", true},
    {"lower case", "c:\\spc\\song.spc", true},
    {"network share", "\\\\server\\long share name\\SONG.SPC", true},
    {"root only", "C:\\", true},
    {"nine letters", "C:\\SPC\\ABCDEFGHI.SPC", false},
    {"four-letter extension", "C:\\SPC\\SONG.SPCX", false},
    {"a long folder", "C:\\My Music\\SONG.SPC", false},
    {"a blank", "C:\\SPC\\MY SONG.SPC", false},
    {"two dots", "C:\\SPC\\A.B.SPC", false},
    {"a plus", "C:\\SPC\\A+B.SPC", false},
    {"a trailing dot", "C:\\SPC\\SONG.", false},
    {"an extension only", "C:\\SPC\\.SPC", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, DosPathTest, ::testing::ValuesIn(kPathCases), CaseName());

TEST(DosProgram, TellsDosFromWindowsPrograms) {
  FakeFileSystem fs;
  auto image = [](const char* signature) {
    std::string bytes = WindowsProgramImage();
    bytes[0x40] = signature[0];
    bytes[0x41] = signature[1];
    return bytes;
  };
  std::string beyond = WindowsProgramImage();
  beyond[0x3D] = 0x10;  // points past the file's end
  const struct {
    const char* file;
    std::string bytes;
    bool dos;
  } cases[] = {
      {"C:\\P\\WIN.EXE", image("PE"), false},        {"C:\\P\\W16.EXE", image("NE"), false},
      {"C:\\P\\OS2.EXE", image("LX"), false},        {"C:\\P\\DOS.EXE", image("\0\0"), true},
      {"C:\\P\\BEYOND.EXE", beyond, true},           {"C:\\P\\PLAY.COM", std::string(100, '\x90'), true},
      {"C:\\P\\SHORT.EXE", std::string("MZ"), true},
  };
  for (const auto& c : cases) {
    fs.AddFile(c.file, c.bytes);
    EXPECT_EQ(IsDosProgram(fs, c.file), c.dos) << c.file;
  }
  EXPECT_TRUE(IsDosProgram(fs, "C:\\P\\GONE.EXE"));
}

using DosPlayerTest = PlayerFixture;

TEST_F(DosPlayerTest, ADosPlayerIsNotStartedWithANameItCannotOpen) {
  // Short names are off on this drive: the system hands back the long name.
  fs.AddFile("D:\\My Music\\Long Name.spc");
  for (const std::int16_t player : {kSpcPlay, kOpenSpc}) {
    SCOPED_TRACE(player);
    dialogs.shown.clear();
    auto emu = Controller(player, 0);
    emu->SPCFile("D:\\My Music\\Long Name.spc");
    emu->SpcEmu_Play();
    EXPECT_TRUE(processes.starts.empty());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "Can't play");
    EXPECT_NE(dialogs.shown[0].text.find(player == kSpcPlay ? "SpcPlay is a DOS program"
                                                            : "OpenSpc is a DOS program"),
              std::string::npos);
    EXPECT_NE(dialogs.shown[0].text.find("D:\\My Music\\Long Name.spc"), std::string::npos);
  }
  // Our own player, a Windows program, takes the full name.
  fs.AddFile(kPlayerPaths[0], WindowsProgramImage());
  auto emu = Controller(kSpcPlay, 0);
  emu->SPCFile("D:\\My Music\\Long Name.spc");
  emu->SpcEmu_Play();
  ASSERT_EQ(processes.starts.size(), 1u);
  EXPECT_EQ(processes.starts[0].commandLine, "C:\\SPC\\SPCPLAY.EXE \"D:\\My Music\\Long Name.spc\"");
}

}  // namespace
}  // namespace lirko::testing
