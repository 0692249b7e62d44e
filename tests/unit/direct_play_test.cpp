#include "program/direct_play.h"

#include <gtest/gtest.h>

#include "player_fixture.h"

namespace lirko::testing {
namespace {

class DirectPlayTest : public PlayerFixture {
 protected:
  DirectPlayTest() {
    fs.AddFile("C:\\Program Files\\Spc Play\\spcplay.exe");
    fs.SetShortPath("C:\\Program Files\\Spc Play\\spcplay.exe", "C:\\PROGRA~1\\SPCPLA~1\\SPCPLAY.EXE");
    fs.AddFolder("C:\\PROGRA~1\\SPCPLA~1");
  }
};

TEST_F(DirectPlayTest, PlayerZeroWhenNoneIsSet) {
  SetSetting("Player0", "C:\\Program Files\\Spc Play\\spcplay.exe");
  DirectPlay(services, kSong);
  ASSERT_EQ(processes.starts.size(), 1u);
  const ProcessStart& start = processes.starts[0];
  EXPECT_EQ(start.commandLine, std::string("C:\\PROGRA~1\\SPCPLA~1\\SPCPLAY.EXE ") + kSong);
  EXPECT_EQ(start.title, "SPCPLAY");
  EXPECT_EQ(start.showWindow, sw::kShowMinNoActive);
  EXPECT_EQ(start.workingFolder, "C:\\PROGRA~1\\SPCPLA~1");
  EXPECT_EQ(start.stdInput, 0u);
  // Still playing, its window handed to the user, no handle kept.
  EXPECT_TRUE(windows.Exists(lastPlayerWindow));
  EXPECT_EQ(windows.keyPresses, 0);
  EXPECT_EQ(windows.ShowsOf(lastPlayerWindow).back(), sw::kMinimize);
  EXPECT_EQ(processes.OpenHandles(), 0u);
  EXPECT_TRUE(dialogs.shown.empty());
}

// A file no player takes is refused with the reason; no player starts.
TEST_F(DirectPlayTest, AFileThatIsNoSongIsRefusedBeforeAnyPlayer) {
  SetSetting("Player0", "C:\\Program Files\\Spc Play\\spcplay.exe");
  fs.AddFile("C:\\MUSIC\\NOTES.SPC", "some notes\r\n");
  DirectPlay(services, "C:\\MUSIC\\NOTES.SPC");
  EXPECT_TRUE(processes.starts.empty());
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text,
            "NOTES.SPC is not a playable song: not an SPC file (no \"SNES-SPC700 Sound File Data\" header).");
  EXPECT_EQ(dialogs.shown[0].title, "Can't play");
}

TEST_F(DirectPlayTest, WindowsPlayerKeepsPlaying) {
  SetSetting("PlayerNumber", "2.0");
  SetSetting("Player2", kPlayerPaths[kWinSpc]);
  SetSetting("Lirko_Hide Player", "1");  // direct play always starts shown
  DirectPlay(services, kSong);
  ASSERT_EQ(processes.starts.size(), 1u);
  EXPECT_EQ(processes.starts[0].commandLine, std::string(kPlayerPaths[kWinSpc]) + " " + kSong);
  EXPECT_TRUE(windows.Exists(lastPlayerWindow));
  EXPECT_TRUE(windows.closesPosted.empty());
  EXPECT_EQ(windows.ShowsOf(lastPlayerWindow), std::vector<int>{sw::kShow});
  EXPECT_EQ(processes.OpenHandles(), 0u);
}

// A hand-edited number that names no player plays through the first one,
// never through a "Player7" no stop could reach.
TEST_F(DirectPlayTest, UnknownPlayerNumberPlaysTheFirstPlayer) {
  SetSetting("Player0", "C:\\Program Files\\Spc Play\\spcplay.exe");
  for (const char* number : {"4", "-1", "7"}) {
    SCOPED_TRACE(number);
    processes.starts.clear();
    SetSetting("PlayerNumber", number);
    SetSetting(std::string("Player") + number, kPlayerPaths[kWinSpc]);
    DirectPlay(services, kSong);
    ASSERT_EQ(processes.starts.size(), 1u);
    EXPECT_EQ(processes.starts[0].commandLine, std::string("C:\\PROGRA~1\\SPCPLA~1\\SPCPLAY.EXE ") + kSong);
    EXPECT_EQ(processes.starts[0].title, "SPCPLAY");
    windows.Remove(lastPlayerWindow);
  }
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(processes.OpenHandles(), 0u);
}

TEST_F(DirectPlayTest, MissingPlayerOnlyTellsSo) {
  const struct {
    const char* number;
    const char* key;
    const char* path;
  } rows[] = {{"2", "Player2", "C:\\nowhere\\winspc.exe"},
              {"abc", "Player0", ""},
              {"1", "Player0", "C:\\SPC\\SPCPLAY.EXE"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.number);
    dialogs.shown.clear();
    SetSetting("PlayerNumber", row.number);
    SetSetting(row.key, row.path);
    DirectPlay(services, kSong);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "Couldn't play because player was not found!");
    EXPECT_EQ(dialogs.shown[0].flags, mb::kOk);
    EXPECT_EQ(dialogs.shown[0].title, "");
    EXPECT_TRUE(processes.starts.empty());
  }
}

}  // namespace
}  // namespace lirko::testing
