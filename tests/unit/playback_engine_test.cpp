// The playback engine headless: single files, the queue with its countdown
// and watcher, and the boxes it shows.
#include <gtest/gtest.h>

#include <functional>

#include "playback/main_pictures.h"
#include "player/own_player_link.h"
#include "player/volume_bar.h"
#include "playlist/temp_folder.h"
#include "unit/main_window_fixture.h"
#include "unit/zip_builder.h"

namespace lirko::testing {
namespace {

constexpr const char* kCantPlay =
    "Error!\r\n\r\nThe player you specified could not be found!\r\nThis is probably because you haven't set "
    "up "
    "Lirko properly, or you've made a typo.\r\n\r\nEnter setup and rectify this!";

TEST_F(MainWindowTest, SingleFilePlayAsksForAFileWithTheFiltersOfThePlayer) {
  FrmMain& w = Open();
  dialogs.AnswerOpen(std::string("C:\\MUSIC\\A.SPC"));
  w.slcbPlay.onClick();
  ASSERT_EQ(dialogs.openRequests.size(), 1u);
  EXPECT_EQ(dialogs.openRequests[0].filter,
            "SPC Files and Zip files (*.sp? *.zs? *.zip)|*.sp?;*.zs?;*.zip|SPC Files (*.sp?)|*.sp?|ZST Files "
            "(*.zs?)|*.zs?|Zip Files (*.zip)|*.zip|All files (*.*)|*.*");
  EXPECT_EQ(dialogs.openRequests[0].flags, 4100u);
  EXPECT_EQ(dialogs.openRequests[0].owner, kMainHandle);
  EXPECT_EQ(LastSong(), "C:\\MUSIC\\A.SPC");
  EXPECT_EQ(w.lblSong.Caption(), "A");  // lower case, first letter up
  EXPECT_EQ(w.lblTime.Caption(), "(Single file mode)");
  EXPECT_FALSE(w.tmrCountdown.Enabled());
  EXPECT_FALSE(w.tmrAppWatcher.Enabled());

  SetSetting("PlayerNumber", "2");
  SetSetting("Player2", kPlayerPaths[2]);
  dialogs.AnswerOpen(std::nullopt);
  w.mnuPopupPlay->UserChoose();
  EXPECT_EQ(
      dialogs.openRequests[1].filter,
      "SPC Files and Zip files (*.sp? *.zip)|*.sp?;*.zip|SPC Files (*.sp?)|*.sp?|Zip Files (*.zip)|*.zip|All "
      "files (*.*)|*.*");
  EXPECT_TRUE(w.spcemu().Playing());  // the cancel leaves the song playing
}

TEST_F(MainWindowTest, AnArchiveNamedInUpperCaseGoesToThePlayerAsASong) {
  fs.AddFile("C:\\MUSIC\\PACK.ZIP", SongBytes());
  FrmMain& w = Open();
  dialogs.AnswerOpen(std::string("C:\\MUSIC\\PACK.ZIP"));
  w.slcbPlay.onClick();
  EXPECT_EQ(picker.shown, 0);
  EXPECT_EQ(LastSong(), "C:\\MUSIC\\PACK.ZIP");
  EXPECT_EQ(w.lblSong.Caption(), "Pack");
}

TEST_F(MainWindowTest, AnArchivePickCancelledStopsTheTimersOnly) {
  fs.AddFile("C:\\MUSIC\\pack.zip");
  FrmMain& w = Open();
  dialogs.AnswerOpen(std::string("C:\\MUSIC\\pack.zip"));
  w.tmrCountdown.SetEnabled(true);
  w.slcbPlay.onClick();
  EXPECT_TRUE(processes.starts.empty());
  EXPECT_FALSE(w.tmrCountdown.Enabled());
}

TEST_F(MainWindowTest, AMissingPlayerIsToldAndNothingStarts) {
  SetSetting("Player0", "");
  FrmMain& w = Open();
  w.slcbPlay.onClick();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, kCantPlay);
  EXPECT_EQ(dialogs.shown[0].title, "Can't play");
  EXPECT_EQ(dialogs.shown[0].flags, mb::kIconWarning);
  EXPECT_TRUE(dialogs.openRequests.empty());
  EXPECT_TRUE(processes.starts.empty());
}

TEST_F(MainWindowTest, PlayerOptionsGiveTheStartMode) {
  struct Case {
    const char* redirect;
    const char* hide;
    std::int32_t shm;
  };
  const Case cases[] = {{"0", "0", 0}, {"0", "1", 1}, {"1", "0", 10}, {"1", "1", 11}, {"yes", "", 0}};
  FrmMain& w = Open();
  for (const Case& c : cases) {
    SetSetting("Lirko_RedirectStdInput", c.redirect);
    SetSetting("Lirko_Hide Player", c.hide);
    ASSERT_TRUE(w.ReadPlayerOptions());
    EXPECT_EQ(w.spcemu().Shm, c.shm) << c.redirect << c.hide;
  }
}

TEST_F(MainWindowTest, APlayerNumberOutsideTheFourReadsAsTheFirst) {
  FrmMain& w = Open();
  for (const char* number : {"7", "-1", "x", "70000"}) {
    SetSetting("PlayerNumber", number);
    ASSERT_TRUE(w.ReadPlayerOptions()) << number;
    EXPECT_EQ(w.PlayerNumber, 0) << number;
    EXPECT_EQ(w.spcemu().PlayerPath(), kPlayerPaths[0]);
  }
}

TEST_F(MainWindowTest, AnEmptyQueueIsToldInPlaylistMode) {
  FrmMain& w = Open();
  w.UsePlayList = true;
  w.slcbPlay.onClick();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "Sorry, the Playlists' empty. Load one before trying to play it.");
  EXPECT_EQ(dialogs.shown[0].flags, mb::kOk);
  // Next with no queue leaves the song number alone.
  w.slcbNext.onClick();
  EXPECT_EQ(w.CurrentSong, 0);
  EXPECT_EQ(dialogs.shown.size(), 2u);
}

TEST_F(MainWindowTest, TheQueuePlaysInOrderCountsDownAndWraps) {
  ThreeSongPlaylist();
  FrmMain& w = Open();
  ASSERT_EQ(processes.starts.size(), 1u);
  EXPECT_EQ(LastSong(), kSongs[0]);
  EXPECT_TRUE(w.tmrCountdown.Running());
  EXPECT_TRUE(w.tmrAppWatcher.Running());
  EXPECT_EQ(w.lblSong.Caption(), "A");
  EXPECT_EQ(w.SecondsLeft, 3);
  // A song of N seconds shows N-1 .. 0 and moves on at tick N+1.
  clock.Advance(1000);
  EXPECT_EQ(w.lblTime.Caption(), "00:00:02");
  clock.Advance(2000);
  EXPECT_EQ(w.lblTime.Caption(), "00:00:00");
  EXPECT_EQ(processes.starts.size(), 1u);
  clock.Advance(1000);
  ASSERT_EQ(processes.starts.size(), 2u);
  EXPECT_EQ(LastSong(), kSongs[1]);
  EXPECT_EQ(w.CurrentSong, 1);
  // The stops and fades between songs take virtual time of their own, so
  // only the order is counted here: B, then C, then round to A.
  for (const char* song : {kSongs[2], kSongs[0]}) {
    const std::size_t before = processes.starts.size();
    for (int ms = 0; processes.starts.size() == before && ms < 20000; ms += 250) clock.Advance(250);
    EXPECT_EQ(LastSong(), song);
  }
  EXPECT_EQ(w.CurrentSong, 0);
}

TEST_F(MainWindowTest, NextAndPreviousStepWithWrapAround) {
  ThreeSongPlaylist();
  FrmMain& w = Open();
  w.slcbPrev.onClick();
  EXPECT_EQ(w.CurrentSong, 2);
  EXPECT_EQ(LastSong(), kSongs[2]);
  w.mnuPopupNext->UserChoose();
  EXPECT_EQ(w.CurrentSong, 0);
  EXPECT_EQ(LastSong(), kSongs[0]);
  w.slcbNext.onClick();
  EXPECT_EQ(LastSong(), kSongs[1]);
  w.mnuPopupPrev->UserChoose();
  EXPECT_EQ(LastSong(), kSongs[0]);
  // Outside playlist mode the two do nothing.
  w.UsePlayList = false;
  const std::size_t starts = processes.starts.size();
  w.slcbNext.onClick();
  w.slcbPrev.onClick();
  EXPECT_EQ(processes.starts.size(), starts);
}

TEST_F(MainWindowTest, StopSwitchesBothTimersOff) {
  ThreeSongPlaylist();
  FrmMain& w = Open();
  w.mnuPopupStop->UserChoose();
  EXPECT_FALSE(w.tmrCountdown.Enabled());
  EXPECT_FALSE(w.tmrAppWatcher.Enabled());
  EXPECT_FALSE(w.spcemu().Playing());
  EXPECT_EQ(w.lblTime.Caption(), "(Not playing)");
  // Also when nothing plays.
  w.slcbStop.onClick();
  EXPECT_EQ(w.lblTime.Caption(), "(Not playing)");
}

TEST_F(MainWindowTest, PlayDuringAQueueSongStartsTheSameEntryAfresh) {
  ThreeSongPlaylist();
  FrmMain& w = Open();
  clock.Advance(2000);
  ASSERT_EQ(w.SecondsLeft, 1);
  w.slcbPlay.onClick();
  EXPECT_EQ(processes.starts.size(), 2u);
  EXPECT_EQ(LastSong(), kSongs[0]);
  EXPECT_EQ(w.SecondsLeft, 3);
}

TEST_F(MainWindowTest, AMissingEntryAsksWhoa) {
  WritePlaylist(kPlaylist, {{0, Entry("A.SPC", 3)}, {1, Entry("GONE.SPC", 2)}, {2, Entry("C.SPC", 1)}});
  SetSetting("CurrentQueue", kPlaylist);
  SetSetting("PlayListEnabled", "1");
  FrmMain& w = Open();
  dialogs.Answer(mb::kAnswerOk);
  w.slcbNext.onClick();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].title, "Whoa!");
  EXPECT_EQ(dialogs.shown[0].flags, 49u);
  EXPECT_EQ(
      dialogs.shown[0].text,
      "The current element in the playlist, C:\\MUSIC\\GONE.SPC does not exist.\r\n\r\nClick Ok to play the "
      "next file, cancel to stop playing");
  EXPECT_EQ(LastSong(), kSongs[2]);  // OK moved on
  EXPECT_EQ(w.CurrentSong, 2);

  dialogs.Answer(mb::kAnswerCancel);
  w.slcbPrev.onClick();
  EXPECT_EQ(w.CurrentSong, 1);
  EXPECT_FALSE(w.tmrCountdown.Enabled());
  EXPECT_FALSE(w.tmrAppWatcher.Enabled());
}

// A file no player can take is passed over as a missing one: no player is
// started for it, so the watcher never asks to start it again.
TEST_F(MainWindowTest, AnEntryThatIsNoSongAsksWhoaBeforeAnyPlayer) {
  const struct {
    const char* what;
    std::string bytes;
    const char* problem;
  } cases[] = {
      {"empty", "", "not an SPC file (no \"SNES-SPC700 Sound File Data\" header)"},
      {"text renamed", "just some notes\r\n", "not an SPC file (no \"SNES-SPC700 Sound File Data\" header)"},
      {"cut short", SongBytes().substr(0, 300), "SPC file cut short (300 of 65920 bytes)"},
  };
  WritePlaylist(kPlaylist, {{0, Entry("A.SPC", 3)}, {1, Entry("BAD.SPC", 2)}, {2, Entry("C.SPC", 1)}});
  SetSetting("CurrentQueue", kPlaylist);
  SetSetting("PlayListEnabled", "1");
  FrmMain& w = Open();
  ASSERT_EQ(processes.starts.size(), 1u);
  for (const auto& c : cases) {
    fs.AddFile("C:\\MUSIC\\BAD.SPC", c.bytes);
    dialogs.shown.clear();
    const std::size_t starts = processes.starts.size();
    dialogs.Answer(mb::kAnswerOk);
    w.PlayEntry(1);
    ASSERT_EQ(dialogs.shown.size(), 1u) << c.what;
    EXPECT_EQ(dialogs.shown[0].title, "Whoa!");
    EXPECT_EQ(dialogs.shown[0].flags, mb::kIconWarning | mb::kOkCancel);
    EXPECT_EQ(dialogs.shown[0].text,
              std::string("The current element in the playlist, C:\\MUSIC\\BAD.SPC is not a "
                          "playable song: ") +
                  c.problem + ".\r\n\r\nClick Ok to play the next file, cancel to stop playing")
        << c.what;
    EXPECT_EQ(processes.starts.size(), starts + 1) << c.what;  // none for the bad one
    EXPECT_EQ(LastSong(), kSongs[2]) << c.what;                // OK moved on
  }
  // Cancel stops.
  dialogs.Answer(mb::kAnswerCancel);
  const std::size_t starts = processes.starts.size();
  w.slcbPrev.onClick();
  EXPECT_EQ(processes.starts.size(), starts);
  EXPECT_FALSE(w.tmrCountdown.Enabled());
  EXPECT_FALSE(w.tmrAppWatcher.Enabled());
}

// In single-file mode the user is told, and the song playing plays on.
TEST_F(MainWindowTest, ASingleFileThatIsNoSongIsRefusedWithAReason) {
  fs.AddFile("C:\\MUSIC\\NOTES.SPC", "some text\r\n");
  FrmMain& w = Open();
  dialogs.AnswerOpen(std::string(kSongs[0]));
  w.slcbPlay.onClick();
  ASSERT_EQ(processes.starts.size(), 1u);
  const std::string caption = w.lblSong.Caption();
  const std::string box =
      "NOTES.SPC is not a playable song: not an SPC file (no \"SNES-SPC700 Sound File Data\" header).";
  const struct {
    const char* what;
    std::function<void()> act;
  } cases[] = {
      {"chosen",
       [&] {
         dialogs.AnswerOpen(std::string("C:\\MUSIC\\NOTES.SPC"));
         w.slcbPlay.onClick();
       }},
      {"dropped", [&] { Send(kWmDropFiles, drops.Make({"C:\\MUSIC\\NOTES.SPC"})); }},
  };
  for (const auto& c : cases) {
    dialogs.shown.clear();
    c.act();
    ASSERT_EQ(dialogs.shown.size(), 1u) << c.what;
    EXPECT_EQ(dialogs.shown[0].text, box) << c.what;
    EXPECT_EQ(dialogs.shown[0].title, "Can't play") << c.what;
    EXPECT_EQ(processes.starts.size(), 1u) << c.what;
    EXPECT_TRUE(w.spcemu().Playing()) << c.what;
    EXPECT_EQ(w.lblSong.Caption(), caption) << c.what;
  }
}

TEST_F(MainWindowTest, AnArchiveEntryIsUnpackedIntoTheTemporaryFolderAndPlayed) {
  const std::string archive = "C:\\ZIPS\\PACK.ZIP";
  fs.AddFile(archive, ZipBuilder().Add({"CAVE.SPC", SongBytes()}).Add({"OTHER.SPC", "more"}).Build());
  const std::string temp = TempFolder(fs);
  fs.AddFolder(temp);
  fs.AddFile(temp + "\\LEFTOVER.SPC");
  WritePlaylist(kPlaylist, {{0, "Path=\\;Filename=CAVE.SPC;Dur=5;ZF=" + archive},
                            {1, "Path=\\;Filename=GONE.SPC;Dur=5;ZF=" + archive}});
  SetSetting("CurrentQueue", kPlaylist);
  SetSetting("PlayListEnabled", "1");
  FrmMain& w = Open();
  EXPECT_EQ(LastSong(), temp + "\\CAVE.SPC");
  EXPECT_EQ(fs.Contents(temp + "\\CAVE.SPC"), SongBytes());
  EXPECT_FALSE(fs.Exists(temp + "\\OTHER.SPC")) << "only the entry's member comes out";
  EXPECT_FALSE(fs.Exists(temp + "\\LEFTOVER.SPC")) << "the folder starts empty";
  EXPECT_EQ(w.lblSong.Caption(), "CAVE");

  // An archive without the member: the archive layer warns, then the
  // question names the place in the temporary folder.
  dialogs.Answer(mb::kAnswerOk);
  dialogs.Answer(mb::kAnswerCancel);
  w.slcbNext.onClick();
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[0].text.rfind("Warning! Check that the zip file", 0), 0u) << dialogs.shown[0].text;
  EXPECT_EQ(dialogs.shown.back().title, "Whoa!");
  EXPECT_NE(dialogs.shown.back().text.find(temp + "\\GONE.SPC does not exist."), std::string::npos)
      << dialogs.shown.back().text;
}

// The editor adds a member of a folder with it; it is unpacked with it and
// found there, and a namesake in another folder neither comes out nor plays.
TEST_F(MainWindowTest, AnArchiveMemberInAFolderPlaysFromItsFolder) {
  const std::string archive = "C:\\ZIPS\\PACK.ZIP";
  fs.AddFile(archive, ZipBuilder()
                          .Add({"more/TRACK01.SPC", SongBytes() + "more"})
                          .Add({"less/TRACK01.SPC", SongBytes() + "less"})
                          .Add({"TRACK01.SPC", SongBytes() + "top"})
                          .Build());
  const std::string temp = TempFolder(fs);
  fs.AddFolder(temp);
  WritePlaylist(kPlaylist, {{0, "Path=\\;Filename=more\\TRACK01.SPC;Dur=5;ZF=" + archive},
                            {1, "Path=\\;Filename=TRACK01.SPC;Dur=5;ZF=" + archive}});
  SetSetting("CurrentQueue", kPlaylist);
  SetSetting("PlayListEnabled", "1");
  FrmMain& w = Open();
  for (const auto& box : dialogs.shown) ADD_FAILURE() << box.text;
  EXPECT_EQ(LastSong(), temp + "\\more\\TRACK01.SPC");
  EXPECT_EQ(fs.Contents(temp + "\\more\\TRACK01.SPC"), SongBytes() + "more");
  EXPECT_FALSE(fs.Exists(temp + "\\TRACK01.SPC"));
  EXPECT_FALSE(fs.Exists(temp + "\\less\\TRACK01.SPC"));
  w.slcbNext.onClick();
  for (const auto& box : dialogs.shown) ADD_FAILURE() << box.text;
  EXPECT_EQ(LastSong(), temp + "\\TRACK01.SPC");
  EXPECT_EQ(fs.Contents(temp + "\\TRACK01.SPC"), SongBytes() + "top");
}

TEST_F(MainWindowTest, AnArchiveEntryWithoutATemporaryFolderIsToldAndNotPlayed) {
  const std::string archive = "C:\\ZIPS\\PACK.ZIP";
  fs.AddFile(archive, ZipBuilder().Add({"CAVE.SPC", "song bytes"}).Build());
  fs.tempDir = "";
  WritePlaylist(kPlaylist, {{0, "Path=\\;Filename=CAVE.SPC;Dur=5;ZF=" + archive}});
  SetSetting("CurrentQueue", kPlaylist);
  SetSetting("PlayListEnabled", "1");
  FrmMain* w = nullptr;
  ASSERT_NO_THROW(w = &Open());  // the load starts the first entry
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_NE(dialogs.shown[0].text.find("Windows names no temporary folder"), std::string::npos)
      << dialogs.shown[0].text;
  EXPECT_TRUE(processes.starts.empty());
  EXPECT_FALSE(w->tmrCountdown.Enabled());
  EXPECT_EQ(w->lblTime.Caption(), "(Not playing)");
}

TEST_F(MainWindowTest, ATimeBelowZeroPlaysTheDefaultTime) {
  WritePlaylist(kPlaylist, {{0, Entry("A.SPC", -5)}});
  SetSetting("CurrentQueue", kPlaylist);
  SetSetting("PlayListEnabled", "1");
  FrmMain& w = Open();
  EXPECT_EQ(w.SecondsLeft, 240);
  EXPECT_EQ(w.lblTime.Caption(), "00:04:00");
}

TEST_F(MainWindowTest, ATimeOfZeroMovesOnAtTheFirstTick) {
  WritePlaylist(kPlaylist, {{0, Entry("A.SPC", 0)}, {1, Entry("B.SPC", 9)}});
  SetSetting("CurrentQueue", kPlaylist);
  SetSetting("PlayListEnabled", "1");
  Open();
  clock.Advance(1000);
  EXPECT_EQ(LastSong(), kSongs[1]);
}

// A box that takes its time: the clock runs on while it is open, as the
// real box's message loop lets timers tick.
class SlowDialogs : public FakeDialogs {
 public:
  FakeClock* clock = nullptr;
  int MessageBox(const std::string& text, unsigned flags, const std::string& title) override {
    if (clock) clock->Advance(2000);
    return FakeDialogs::MessageBox(text, flags, title);
  }
};

class WatcherTest : public MainWindowTest {
 protected:
  WatcherTest() {
    slow.clock = &clock;
    services.dialogs = &slow;
    ThreeSongPlaylist();
  }
  // The player ends by itself.
  void PlayerEnds(FrmMain& w) {
    processes.exitCodes[w.spcemu().hProcess] = 0;
    windows.Remove(lastPlayerWindow);
  }
  SlowDialogs slow;
};

TEST_F(WatcherTest, YesPlaysTheSameEntryAgainAndTheQuestionIsAskedOnce) {
  FrmMain& w = Open();
  clock.Advance(1000);
  PlayerEnds(w);
  slow.Answer(mb::kAnswerYes);
  clock.Advance(250);
  ASSERT_EQ(slow.shown.size(), 1u) << "a question stacked on the open one";
  EXPECT_EQ(slow.shown[0].text,
            "Your player has closed unexpectedly.\r\n\r\nDo you want to start it up again?");
  EXPECT_EQ(slow.shown[0].flags, 36u);
  EXPECT_EQ(slow.shown[0].title, "Question");
  EXPECT_EQ(processes.starts.size(), 2u);
  EXPECT_EQ(LastSong(), kSongs[0]);
  EXPECT_EQ(w.SecondsLeft, 3);
}

TEST_F(WatcherTest, NoStopsPlaying) {
  FrmMain& w = Open();
  PlayerEnds(w);
  slow.Answer(mb::kAnswerNo);
  clock.Advance(250);
  EXPECT_EQ(slow.shown.size(), 1u);
  EXPECT_FALSE(w.tmrCountdown.Enabled());
  EXPECT_FALSE(w.tmrAppWatcher.Enabled());
  EXPECT_EQ(w.lblTime.Caption(), "(Not playing)");
  EXPECT_EQ(processes.starts.size(), 1u);
}

TEST_F(WatcherTest, APlayerStillRunningIsLeftAlone) {
  Open();
  clock.Advance(2750);
  EXPECT_TRUE(slow.shown.empty());
}

// Where Windows lets no program set another's loudness (as under Wine), the
// bar and the fade still act on our own player: on its level, through its
// pipe, and never on the device.
TEST_F(MainWindowTest, TheBarAndTheFadeActOnOurOwnPlayersLevel) {
  volume.reaches = false;
  SetSetting("Player0", kOwnPlayerPath);
  ThreeSongPlaylist();
  FrmMain& w = Open();
  ASSERT_TRUE(w.spcemu().Piped());
  EXPECT_EQ(w.pctBar.ToolTip(), kVolumeBarTip);
  std::vector<std::uint32_t> levels;
  std::size_t stops = 0;
  processes.onWrite = [&](KernelHandle, const std::string& bytes) {
    ControlReader reader;
    for (const auto& e : reader.Feed(bytes)) {
      if (e.kind == ControlEvent::Kind::kLevel) levels.push_back(e.level);
      if (e.kind == ControlEvent::Kind::kStop) ++stops;
    }
  };
  // Four clicks on the track below the knob: four steps down.
  for (int i = 0; i < 4; ++i) w.volume.TrackMouseDown(ui::mouse::kLeft, 4500, 3200);
  ASSERT_EQ(levels.size(), 4u);
  for (std::size_t i = 1; i < levels.size(); ++i) EXPECT_LT(levels[i] & 0xFFFF, levels[i - 1] & 0xFFFF) << i;
  EXPECT_EQ(w.pctBar.Top(), BarTopForVolume(levels.back()));
  const std::uint32_t set = levels.back();
  // The song change fades ours down, stops it, and starts the next at the
  // level the bar set.
  levels.clear();
  w.slcbNext.onClick();
  ASSERT_GT(levels.size(), 10u);
  EXPECT_EQ(stops, 1u);
  for (std::size_t i = 1; i + 1 < levels.size(); ++i)
    EXPECT_LT(levels[i] & 0xFFFF, levels[i - 1] & 0xFFFF) << i;
  EXPECT_LT(levels[levels.size() - 2] & 0xFFFF, 0x0600u);  // faded nearly out
  EXPECT_EQ(levels.back(), set);                           // the next song's start
  EXPECT_EQ(LastSong(), kSongs[1]);
  EXPECT_TRUE(volume.writes.empty());
  EXPECT_EQ(volume.reads, 0);
}

// With a player the bar cannot reach, it says so by its look and its tip.
TEST_F(MainWindowTest, TheBarShowsWhetherItCanAct) {
  volume.reaches = false;
  FrmMain& w = Open();
  const ui::PictureRef active = VolumeBarPicture(25, 8);
  EXPECT_EQ(w.pctBar.ToolTip(), kVolumeBarInactiveTip);
  ASSERT_TRUE(w.pctBar.GetPicture());
  EXPECT_NE(w.pctBar.GetPicture()->At(12, 4), active->At(12, 4));
  const std::int32_t top = w.pctBar.Top();
  w.volume.TrackMouseDown(ui::mouse::kLeft, 4500, 3200);
  EXPECT_EQ(w.pctBar.Top(), top);  // and does not move
  // Our own player chosen: the bar acts, and looks it at the next look.
  SetSetting("Player0", kOwnPlayerPath);
  w.mnuOptionsPlayer[0]->UserChoose();
  clock.Advance(500);
  EXPECT_EQ(w.pctBar.ToolTip(), kVolumeBarTip);
  EXPECT_EQ(w.pctBar.GetPicture()->At(12, 4), active->At(12, 4));
  // The device reaching the players (Windows' own mixer) acts too.
  SetSetting("Player0", kPlayerPaths[0]);
  w.mnuOptionsPlayer[0]->UserChoose();
  volume.reaches = true;
  clock.Advance(500);
  EXPECT_EQ(w.pctBar.ToolTip(), kVolumeBarTip);
  volume.reaches = false;
  clock.Advance(500);
  EXPECT_EQ(w.pctBar.ToolTip(), kVolumeBarInactiveTip);
}

}  // namespace
}  // namespace lirko::testing
