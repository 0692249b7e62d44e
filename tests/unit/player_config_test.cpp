#include <gtest/gtest.h>

#include "player_fixture.h"

namespace lirko::testing {
namespace {

class PlayerConfig : public PlayerFixture {
 protected:
  void Play(std::int16_t player, const char* path) {
    SpcEmuW emu(services);
    emu.PlayerNumber = player;
    emu.PlayerPath(path);
    emu.SPCFile(kSong);
    emu.Shm = 0;
    emu.TerminateOptions = 2;
    emu.SpcEmu_Play();
  }
};

TEST_F(PlayerConfig, SpcPlayFileBeforeAndAfter) {
  fs.AddFile("C:\\SPC\\spcplay.cfg",
             "; my own notes\r\nsoundrate=22050\r\nStereo = 1\r\nBufferSize = 4\r\nVolume=80");
  SetSetting("SpcPlay_Sound Quality", "5");
  SetSetting("SpcPlay_Stereo Sound", "0");
  SetSetting("SpcPlay_8BitSound", "1");
  SetSetting("SpcPlay_Volume", "60");
  SetSetting("SpcPlay_Sound Buffering", "3");
  Play(kSpcPlay, "C:\\SPC\\SPCPLAY.EXE");
  EXPECT_EQ(
      fs.Contents("C:\\SPC\\spcplay.cfg"),
      "; my own notes\r\nSoundRate = 5\r\nStereo = 0\r\nBufferSize = 4\r\nVolume = 60\r\nForce8Bit = 1\r\n");
  // The same values again change nothing.
  const std::string once = fs.Contents("C:\\SPC\\spcplay.cfg");
  Play(kSpcPlay, "C:\\SPC\\SPCPLAY.EXE");
  EXPECT_EQ(fs.Contents("C:\\SPC\\spcplay.cfg"), once);
}

TEST_F(PlayerConfig, MissingFileAndSettings) {
  fs.AddFile("C:\\PLAY~1\\SPCPLAY.EXE");
  SetSetting("SpcPlay_Volume", "100");
  Play(kSpcPlay, "C:\\PLAY~1\\SPCPLAY.EXE");
  EXPECT_EQ(fs.Contents("C:\\PLAY~1\\spcplay.cfg"),
            "SoundRate = \r\nStereo = \r\nForce8Bit = \r\nVolume = 100\r\n");
}

TEST_F(PlayerConfig, FileEndsInOneLineEnd) {
  fs.AddFile("C:\\SPC\\spcplay.cfg", "Volume = 10\r\n\r\n\r\n");
  Play(kSpcPlay, "C:\\SPC\\SPCPLAY.EXE");
  const std::string text = fs.Contents("C:\\SPC\\spcplay.cfg");
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_NE(text.substr(text.size() - 4), "\r\n\r\n");
}

TEST_F(PlayerConfig, OpenSpcRateTable) {
  const struct {
    const char* stored;
    const char* setfreq;  // nullptr: the existing line stays
  } rows[] = {{"0", "11906"}, {"1", "16129"},  {"2", "22727"},   {" 3 ", "45454"}, {"2.0", "22727"},
              {"7", nullptr}, {"-1", nullptr}, {"1.5", nullptr}, {"abc", nullptr}, {"", nullptr}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.stored);
    fs.AddFile("C:\\OPENSPC\\openspc.cfg", "setfreq = 32000\r\nsetgui = 1\r\n");
    SetSetting("OpenSPC_Sound Quality", row.stored);
    SetSetting("OpenSPC_Update Rate", "110");
    Play(kOpenSpc, "C:\\OPENSPC\\OPENSPC.EXE");
    const std::string freq = row.setfreq == nullptr ? "32000" : row.setfreq;
    EXPECT_EQ(fs.Contents("C:\\OPENSPC\\openspc.cfg"),
              "setfreq = " + freq + "\r\nsetgui = 0\r\nseturate = 110\r\nsetdump = 0\r\n");
  }
}

TEST_F(PlayerConfig, WindowsPlayersGetNoFile) {
  for (const std::int16_t player : {kWinSpc, kZdSpc}) {
    const int writesBefore = fs.writes;
    Play(player, kPlayerPaths[player]);
    EXPECT_EQ(fs.writes, writesBefore);
    EXPECT_EQ(processes.starts.size(), static_cast<std::size_t>(player - 1));
  }
}

}  // namespace
}  // namespace lirko::testing
