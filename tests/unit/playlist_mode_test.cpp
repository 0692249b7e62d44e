// Playlist mode headless: loading the queue, placing the playing song,
// the shuffle and the mode switches.
#include <gtest/gtest.h>

#include <map>

#include "unit/main_window_fixture.h"

namespace lirko::testing {
namespace {

TEST_F(MainWindowTest, GapsInTheKeysLeaveNoHoles) {
  WritePlaylist(kPlaylist, {{0, Entry("A.SPC", 3)}, {1, Entry("B.SPC", 2)}, {3, Entry("C.SPC", 1)}});
  SetSetting("CurrentQueue", kPlaylist);
  SetSetting("PlayListEnabled", "1");
  FrmMain& w = Open();
  ASSERT_TRUE(QueueIsLoaded(queue));
  ASSERT_EQ(queue.UBound(), 2);
  EXPECT_EQ(queue[2].Filename, "C.SPC");
  EXPECT_TRUE(w.UsePlayList);
  EXPECT_TRUE(w.mnuOptionsPlaylistMode->Checked());
  EXPECT_EQ(w.slcbNext.TextColour(), ui::kWhite);
  EXPECT_TRUE(w.slcbNext.TimerOn());
}

TEST_F(MainWindowTest, PlaylistsThatDoNotLoadGiveTheSingleFileLook) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> keys;
    const char* playQueue;
  };
  const Case cases[] = {
      {"first entry without a name",
       {{0, "Path=C:\\MUSIC\\;Filename=;Dur=3;ZF="}, {1, Entry("B.SPC", 2)}},
       "1"},
      {"no entries", {}, "1"},
      {"loading switched off", {{0, Entry("A.SPC", 3)}}, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WritePlaylist(kPlaylist, c.keys);
    SetSetting("CurrentQueue", kPlaylist);
    SetSetting("Play Queue", c.playQueue);
    FrmMain& w = Open();
    w.CurrentPlaylist = kPlaylist;
    w.LoadPlaylist();
    EXPECT_EQ(w.lblSong.Caption(), "Click play to select a spc file.");
    EXPECT_EQ(w.lblTime.Caption(), "(Single file mode)");
    EXPECT_EQ(w.slcbNext.TextColour(), 0xC0C0C0u);
    EXPECT_FALSE(w.slcbPrev.TimerOn());
    EXPECT_TRUE(processes.starts.empty());
    window.reset();
    queue.Clear();
  }
}

TEST_F(MainWindowTest, TheSongPlayingElsewhereInTheNewQueuePlaysOn) {
  FrmMain& w = Open();
  dialogs.AnswerOpen(std::string(kSongs[2]));
  w.slcbPlay.onClick();
  ASSERT_EQ(processes.starts.size(), 1u);
  WritePlaylist(kPlaylist, {{0, Entry("A.SPC", 3)}, {1, Entry("B.SPC", 2)}, {2, Entry("C.SPC", 7)}});
  w.CurrentPlaylist = kPlaylist;
  w.LoadPlaylist();
  EXPECT_EQ(w.CurrentSong, 2);
  EXPECT_EQ(processes.starts.size(), 1u);
  EXPECT_EQ(w.lblSong.Caption(), "C");
  EXPECT_EQ(w.lblTime.Caption(), "00:00:07");
}

TEST_F(MainWindowTest, ThePlayingSongFirstInTheQueueStartsAgain) {
  FrmMain& w = Open();
  dialogs.AnswerOpen(std::string(kSongs[0]));
  w.slcbPlay.onClick();
  WritePlaylist(kPlaylist, {{0, Entry("A.SPC", 3)}, {1, Entry("B.SPC", 2)}});
  w.CurrentPlaylist = kPlaylist;
  w.LoadPlaylist();
  EXPECT_EQ(w.CurrentSong, 0);
  EXPECT_EQ(processes.starts.size(), 2u);
  EXPECT_EQ(LastSong(), kSongs[0]);
}

TEST_F(MainWindowTest, TheSongIsFoundByItsNameLiterallyAndCaseSensitively) {
  struct Case {
    const char* playing;  // the song file the controller holds
    const char* entries[3];
    int expected;
  };
  const Case cases[] = {
      {"C:\\MUSIC\\B.SPC", {"A.SPC", "b.spc", "B.SPC"}, 2},  // case counts
      // Pattern characters are letters of the name like any other.
      {"C:\\MUSIC\\X?.SPC", {"A.SPC", "XY.SPC", "X?.SPC"}, 2},
      {"C:\\MUSIC\\Track #1.SPC", {"Track 51.SPC", "Track #1.SPC", "A.SPC"}, 1},
      {"C:\\MUSIC\\[AB].SPC", {"Q.SPC", "B.SPC", "[AB].SPC"}, 2},
      {"C:\\MUSIC\\*.SPC", {"A.SPC", "B.SPC", "*.SPC"}, 2},
      {"C:\\MUSIC\\T#.SPC", {"A.SPC", "T5.SPC", "TA.SPC"}, 0},  // not there: the first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.playing);
    fs.AddFile(c.playing);
    FrmMain& w = Open();
    w.spcemu().SPCFile(c.playing);
    WritePlaylist(kPlaylist,
                  {{0, Entry(c.entries[0], 3)}, {1, Entry(c.entries[1], 3)}, {2, Entry(c.entries[2], 3)}});
    w.CurrentPlaylist = kPlaylist;
    w.LoadPlaylist();
    EXPECT_EQ(w.CurrentSong, c.expected);
    window.reset();
    queue.Clear();
    dialogs.shown.clear();
  }
}

TEST_F(MainWindowTest, ShuffleSwapsEachPlaceWithOneFromItToTheEnd) {
  FrmMain& w = Open();
  queue.Replace({{"", "0", 1, ""}, {"", "1", 1, ""}, {"", "2", 1, ""}, {"", "3", 1, ""}});
  std::vector<double> draws;
  w.random = [&] {
    draws.push_back(0.999);
    return 0.999;
  };
  w.ShuffleQueue();
  // Always the last place: 0<->3, 1<->3, 2<->3 gives 3 0 1 2.
  std::string order;
  for (const auto& e : queue.Entries()) order += e.Filename;
  EXPECT_EQ(order, "3012");
  EXPECT_EQ(draws.size(), 3u);
  w.random = [] { return 0.0; };
  w.ShuffleQueue();
  order.clear();
  for (const auto& e : queue.Entries()) order += e.Filename;
  EXPECT_EQ(order, "3012");
}

TEST_F(MainWindowTest, ShuffleGivesEveryOrderTheSameChance) {
  FrmMain& w = Open();
  constexpr int kRounds = 60000;
  std::map<std::string, int> seen;
  for (int i = 0; i < kRounds; ++i) {
    queue.Replace({{"", "a", 1, ""}, {"", "b", 1, ""}, {"", "c", 1, ""}});
    clock.Advance(1);  // a new seed each time, as the clock moves on
    w.ShuffleQueue();
    std::string order;
    for (const auto& e : queue.Entries()) order += e.Filename;
    ++seen[order];
  }
  ASSERT_EQ(seen.size(), 6u);
  // Chi-square over six orders, five degrees of freedom: 20.5 is p = 0.001.
  double chi = 0;
  for (const auto& [order, count] : seen) {
    const double expected = kRounds / 6.0;
    chi += (count - expected) * (count - expected) / expected;
  }
  EXPECT_LT(chi, 20.5);
}

TEST_F(MainWindowTest, ShuffleOnLoadKeepsAOneEntryQueue) {
  WritePlaylist(kPlaylist, {{0, Entry("A.SPC", 3)}});
  SetSetting("CurrentQueue", kPlaylist);
  SetSetting("PlayListEnabled", "1");
  SetSetting("RandomizePlay", "1");
  Open();
  ASSERT_EQ(queue.UBound(), 0);
  EXPECT_EQ(LastSong(), kSongs[0]);
}

TEST_F(MainWindowTest, TheModeItemTurnsPlaylistModeOnAndOff) {
  ThreeSongPlaylist();
  SetSetting("PlayListEnabled", "0");
  FrmMain& w = Open();
  ASSERT_FALSE(w.UsePlayList);
  EXPECT_EQ(w.slcbPrev.TextColour(), 0xC0C0C0u);
  // On, with the current playlist not loaded yet: the load starts the first
  // entry, and the item does not start it a second time.
  w.mnuOptionsPlaylistMode->UserChoose();
  EXPECT_TRUE(w.UsePlayList);
  EXPECT_TRUE(w.mnuOptionsPlaylistMode->Checked());
  EXPECT_TRUE(w.mnuPopupPlaylist->Enabled());
  EXPECT_EQ(Setting("PlayListEnabled"), "1");
  EXPECT_EQ(processes.starts.size(), 1u);
  EXPECT_EQ(LastSong(), kSongs[0]);
  EXPECT_TRUE(w.tmrCountdown.Running());

  // Off while a queue song plays: it plays on without its countdown.
  w.mnuOptionsPlaylistMode->UserChoose();
  EXPECT_FALSE(w.UsePlayList);
  EXPECT_FALSE(w.mnuPopupPlaylist->Enabled());
  EXPECT_FALSE(w.tmrCountdown.Enabled());
  EXPECT_TRUE(w.spcemu().Playing());
  EXPECT_EQ(w.lblTime.Caption(), "(Single file mode)");
  EXPECT_EQ(Setting("PlayListEnabled"), "0");
  EXPECT_EQ(w.slcbNext.TextColour(), 0xC0C0C0u);
}

TEST_F(MainWindowTest, ModeOnWithTheQueueLoadedStartsTheCurrentEntryOnce) {
  ThreeSongPlaylist();
  FrmMain& w = Open();
  w.slcbNext.onClick();
  w.mnuOptionsPlaylistMode->UserChoose();  // off: B plays on
  const std::size_t starts = processes.starts.size();
  w.mnuOptionsPlaylistMode->UserChoose();  // on: nothing loads on the way, the item plays
  EXPECT_EQ(processes.starts.size(), starts + 1);
  EXPECT_EQ(LastSong(), kSongs[1]);
  EXPECT_TRUE(w.tmrCountdown.Running());
}

TEST_F(MainWindowTest, ModeOffAfterAFailedStartStopsTheCountdown) {
  ThreeSongPlaylist();
  FrmMain& w = Open();
  ASSERT_TRUE(w.tmrCountdown.Running());
  processes.startErrors.push_back(2);  // the next song's player cannot start
  w.slcbNext.onClick();
  ASSERT_FALSE(w.spcemu().Playing());
  ASSERT_TRUE(w.tmrCountdown.Enabled());
  w.mnuOptionsPlaylistMode->UserChoose();
  EXPECT_FALSE(w.tmrCountdown.Enabled()) << "it would move on to a next entry in single-file mode";
}

TEST_F(MainWindowTest, AfterAFailedStartTheWatcherAsksAndYesTriesAgain) {
  ThreeSongPlaylist();
  FrmMain& w = Open();
  processes.startErrors.push_back(2);
  w.slcbNext.onClick();
  ASSERT_FALSE(w.spcemu().Playing());
  const std::size_t starts = processes.starts.size();
  dialogs.Answer(mb::kAnswerYes);
  clock.Advance(250);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text,
            "Your player has closed unexpectedly.\r\n\r\nDo you want to start it up again?");
  // Yes starts the same entry again.
  ASSERT_GT(processes.starts.size(), starts);
  EXPECT_EQ(processes.starts[starts].commandLine, "C:\\SPC\\SPCPLAY.EXE C:\\MUSIC\\B.SPC");
}

TEST_F(MainWindowTest, ModeOnWithoutAPlaylistFileAsksForOne) {
  FrmMain& w = Open();
  w.mnuOptionsPlaylistMode->UserChoose();
  EXPECT_TRUE(w.UsePlayList);
  EXPECT_EQ(w.lblTime.Caption(), "(Select a playlist file)");
  EXPECT_TRUE(processes.starts.empty());
}

}  // namespace
}  // namespace lirko::testing
