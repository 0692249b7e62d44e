// Requests from outside headless: the hook's four messages, drops,
// activation, minimizing and the hand-off codes.
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include "playlist/temp_folder.h"
#include "unit/main_window_fixture.h"
#include "unit/zip_builder.h"

namespace lirko::testing {
namespace {

TEST(DropExtensions, SongsAndNamesWithoutExtensionAreTaken) {
  struct Case {
    const char* extension;
    bool taken;
  };
  const Case cases[] = {{"SPC", true},
                        {"spc", true},
                        {"Sp0", true},
                        {"SP9", true},
                        {"", true},
                        {"ZST", false},
                        {"zs1", false},
                        {"TXT", false},
                        {"LPL", false},
                        {"ZIP", false},
                        // Pieces of the list are not extensions of it.
                        {"S", false},
                        {"P1", false},
                        {"C S", false},
                        {"SP", false},
                        {"SPC SP1", false}};
  for (const Case& c : cases) EXPECT_EQ(IsDropExtension(c.extension), c.taken) << c.extension;
}

TEST(SongTitles, NameWithoutFolderAndExtensionFirstLetterUp) {
  EXPECT_EQ(SongTitle("c:\\music\\meadow theme.spc"), "Meadow theme");
  EXPECT_EQ(SongTitle("a.b.spc"), "A.b");
  EXPECT_EQ(SongTitle("c:\\x\\"), "");
  EXPECT_EQ(SongTitle("noext"), "Noext");
}

TEST_F(MainWindowTest, TheHookTakesOffItsFourMessagesOnly) {
  Open();
  ASSERT_EQ(hooks.hooked.count(kMainHandle), 1u);
  EXPECT_TRUE(drops.accepting[kMainHandle]);
  for (std::uint32_t msg : {kHandoff, kWmActivateApp, kWmSize, kWmDropFiles}) {
    hooks.reachedWindow.clear();
    EXPECT_EQ(hooks.Deliver(kMainHandle, msg, 99, 0), 0) << msg;
    EXPECT_TRUE(hooks.reachedWindow.empty()) << msg;
  }
  hooks.reachedWindow.clear();
  EXPECT_EQ(hooks.Deliver(kMainHandle, 0x000F), hooks.windowAnswer);  // WM_PAINT goes on
  EXPECT_EQ(hooks.reachedWindow, std::vector<std::uint32_t>{0x000F});
  window->Unload();
  EXPECT_EQ(hooks.hooked.count(kMainHandle), 0u);
}

TEST_F(MainWindowTest, DeactivationCoversTheTitleAndStopsTheHoverTimers) {
  FrmMain& w = Open();
  Send(kWmActivateApp, 0);
  EXPECT_FALSE(w.AppActive);
  EXPECT_TRUE(w.imgInactive.Visible());
  EXPECT_FALSE(w.slcbPlay.TimerOn());
  Send(kWmActivateApp, 1);
  EXPECT_TRUE(w.AppActive);
  EXPECT_FALSE(w.imgInactive.Visible());
  EXPECT_TRUE(w.slcbPlay.TimerOn());
}

TEST_F(MainWindowTest, TheWindowActivatedAfterAnUnpairedDeactivationWakesTheButtons) {
  FrmMain& w = Open();
  // A box closed: the program's deactivation came, its activation did not,
  // and the window itself is active again.
  Send(kWmActivateApp, 0);
  ASSERT_FALSE(w.slcbPlay.TimerOn());
  hooks.reachedWindow.clear();
  constexpr std::uintptr_t kWaActive = 1, kWaClickActive = 2;
  EXPECT_EQ(hooks.Deliver(kMainHandle, kWmActivate, kWaActive, 0), hooks.windowAnswer);
  EXPECT_EQ(hooks.reachedWindow, std::vector<std::uint32_t>{kWmActivate}) << "WM_ACTIVATE must go on";
  EXPECT_TRUE(w.AppActive);
  EXPECT_FALSE(w.imgInactive.Visible());
  EXPECT_TRUE(w.slcbPlay.TimerOn());
  EXPECT_TRUE(w.slcbNext.TimerOn());
  // The window's own deactivation leaves the program's state to WM_ACTIVATEAPP.
  Send(kWmActivate, 0);
  EXPECT_TRUE(w.slcbPlay.TimerOn());
  Send(kWmActivateApp, 0);
  Send(kWmActivate, kWaClickActive);
  EXPECT_TRUE(w.slcbPlay.TimerOn());
}

TEST_F(MainWindowTest, ASystemMinimizeOnlyMinimizes) {
  FrmMain& w = Open();
  Send(kWmSize, 0);
  EXPECT_EQ(w.State(), ui::WindowState::Normal);
  Send(kWmSize, kSizeMinimized);
  EXPECT_EQ(w.State(), ui::WindowState::Minimized);
  EXPECT_TRUE(w.Visible());
}

TEST_F(MainWindowTest, SongsDroppedTogetherBecomeTheQueueInTheDropsOrder) {
  ThreeSongPlaylist();  // the playlist file that played is left as it was
  const std::string before = fs.Contents(kPlaylist);
  SetSetting("DefDuration", "3");
  FrmMain& w = Open();
  const std::size_t startsBefore = processes.starts.size();
  const std::uintptr_t drop = drops.Make({kSongs[2], kSongs[0], kSongs[1]});
  Send(kWmDropFiles, drop);
  EXPECT_EQ(drops.finished, std::vector<std::uintptr_t>{drop});
  ASSERT_EQ(queue.UBound(), 2);
  EXPECT_EQ(queue[0], (QueueEntry{"C:\\MUSIC\\", "C.SPC", 3, ""}));
  EXPECT_EQ(queue[1].Filename, "A.SPC");
  EXPECT_EQ(queue[2].Filename, "B.SPC");
  EXPECT_TRUE(w.UsePlayList);
  EXPECT_EQ(w.CurrentPlaylist, "");
  EXPECT_EQ(w.UnsavedQueue().size(), 3u);
  ASSERT_EQ(processes.starts.size(), startsBefore + 1);
  EXPECT_EQ(LastSong(), kSongs[2]);
  EXPECT_TRUE(w.tmrCountdown.Enabled());
  // Next and the countdown move through the others.
  w.slcbNext.onClick();
  EXPECT_EQ(LastSong(), kSongs[0]);
  for (int i = 0; i < 5 && LastSong() == kSongs[0]; ++i) clock.Advance(1000);
  EXPECT_EQ(LastSong(), kSongs[1]);
  EXPECT_EQ(fs.Contents(kPlaylist), before);
  EXPECT_EQ(Setting("CurrentQueue"), kPlaylist);
}

TEST_F(MainWindowTest, AQueueWithoutAFileIsKeptUntilTheEditorSavesIt) {
  FrmMain& w = Open();
  Send(kWmDropFiles, drops.Make({kSongs[1], kSongs[0]}));
  ASSERT_EQ(w.UnsavedQueue().size(), 2u);
  // A reload with nothing saved keeps it.
  w.LoadPlaylist();
  EXPECT_EQ(queue.UBound(), 1);
  EXPECT_EQ(queue[0].Filename, "B.SPC");
  // Saved under a name: that file is the playlist from now on.
  WritePlaylist(kPlaylist, {{0, Entry("B.SPC", 5)}, {1, Entry("A.SPC", 5)}, {2, Entry("C.SPC", 5)}});
  SetSetting("CurrentQueue", kPlaylist);
  w.LoadPlaylist();
  EXPECT_EQ(w.CurrentPlaylist, kPlaylist);
  EXPECT_EQ(queue.UBound(), 2);
  EXPECT_TRUE(w.UnsavedQueue().empty());
}

TEST_F(MainWindowTest, ASongDroppedWithOthersThatIsGoneIsToldAndLeftOut) {
  FrmMain& w = Open();
  Send(kWmDropFiles, drops.Make({"C:\\MUSIC\\GONE.SPC", kSongs[1], kSongs[0]}));
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_NE(dialogs.shown[0].text.find("C:\\MUSIC\\GONE.SPC"), std::string::npos) << dialogs.shown[0].text;
  ASSERT_EQ(queue.UBound(), 1);
  EXPECT_EQ(queue[0].Filename, "B.SPC");
  EXPECT_EQ(LastSong(), kSongs[1]);
  EXPECT_TRUE(w.UsePlayList);
}

TEST_F(MainWindowTest, ADroppedStateFileIsRefusedAndTheRestStillPlays) {
  fs.AddFile("C:\\MUSIC\\SAVE.ZST");
  Open();
  const std::uintptr_t drop = drops.Make({"C:\\MUSIC\\SAVE.ZST", kSongs[1]});
  Send(kWmDropFiles, drop);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "Sorry, this file's not a valid SPC File!");
  EXPECT_EQ(dialogs.shown[0].title, "Can't play");
  EXPECT_EQ(dialogs.shown[0].flags, mb::kIconWarning);
  ASSERT_EQ(processes.starts.size(), 1u);
  EXPECT_EQ(LastSong(), kSongs[1]);
  EXPECT_EQ(drops.finished.size(), 1u);
}

TEST_F(MainWindowTest, ADroppedFileThatIsGoneIsReportedAndTheDropStillReleased) {
  Open();
  const std::uintptr_t drop = drops.Make({"C:\\MUSIC\\GONE.SPC", "C:\\MUSIC\\notes.txt"});
  Send(kWmDropFiles, drop);
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_NE(dialogs.shown[0].text.find("Error: 53"), std::string::npos) << dialogs.shown[0].text;
  EXPECT_EQ(dialogs.shown[1].text, "Sorry, this file's not a valid SPC File!");
  EXPECT_TRUE(processes.starts.empty());
  EXPECT_EQ(drops.finished, std::vector<std::uintptr_t>{drop});
}

TEST_F(MainWindowTest, ADropInPlaylistModeLeavesIt) {
  ThreeSongPlaylist();
  FrmMain& w = Open();
  ASSERT_TRUE(w.UsePlayList);
  Send(kWmDropFiles, drops.Make({kSongs[2]}));
  EXPECT_FALSE(w.UsePlayList);
  EXPECT_EQ(Setting("PlayListEnabled"), "0");
  EXPECT_FALSE(w.tmrCountdown.Enabled());
  EXPECT_EQ(LastSong(), kSongs[2]);
  EXPECT_EQ(w.lblTime.Caption(), "(Single file mode)");
}

TEST_F(MainWindowTest, ALongDroppedNameArrivesWhole) {
  const std::string folder = "C:\\" + std::string(200, 'D') + "\\" + std::string(80, 'E');
  const std::string song = folder + "\\LONG.SPC";
  ASSERT_GT(song.size(), 254u);
  fs.AddFile(song, SongBytes());
  // Our own player takes any name; the DOS players only short ones.
  fs.AddFile(kPlayerPaths[0], WindowsProgramImage());
  Open();
  Send(kWmDropFiles, drops.Make({song}));
  ASSERT_EQ(processes.starts.size(), 1u);
  EXPECT_EQ(LastSong(), song);
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(MainWindowTest, ADropWithTheWrongPlayerShowsItsBox) {
  SetSetting("Player0", "");
  Open();
  Send(kWmDropFiles, drops.Make({kSongs[0]}));
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].title, "Can't play");
  EXPECT_TRUE(processes.starts.empty());
  EXPECT_EQ(drops.finished.size(), 1u);
}

TEST_F(MainWindowTest, HandOffOfASongLeavesPlaylistModeAndPlaysIt) {
  ThreeSongPlaylist();
  FrmMain& w = Open();
  SetSetting("MessagePlay", kSongs[1]);
  Send(kHandoff, 0);
  EXPECT_FALSE(w.UsePlayList);
  EXPECT_EQ(LastSong(), kSongs[1]);
  EXPECT_EQ(w.lblTime.Caption(), "(Single file mode)");

  SetSetting("MessagePlay", "C:\\MUSIC\\GONE.SPC");
  Send(kHandoff, 0);
  EXPECT_EQ(dialogs.shown.back().text, "Sorry, file to be played couldn't be found!");
  EXPECT_EQ(dialogs.shown.back().flags, mb::kOk);
}

// An archive handed over brings up the picker, as Play does with one.
TEST_F(MainWindowTest, HandOffOfAnArchiveShowsThePickerAndPlaysThePick) {
  ThreeSongPlaylist();
  FrmMain& w = Open();
  const std::string temp = TempFolder(fs);
  fs.AddFolder(temp);
  fs.AddFile("C:\\MUSIC\\Songs.zip",
             ZipBuilder().Add({"more/CAVE.SPC", SongBytes()}).Add({"notes.txt", "notes"}).Build());
  const struct {
    const char* pick;  // empty: Cancel
    std::string played;
  } cases[] = {
      {"", kSongs[0]},  // the song playing plays on
      {"more\\Cave.spc", temp + "\\more\\CAVE.SPC"},
  };
  for (const auto& c : cases) {
    picker.pick = c.pick;
    const int shownBefore = picker.shown;
    SetSetting("MessagePlay", "C:\\MUSIC\\Songs.zip");
    Send(kHandoff, 0);
    EXPECT_EQ(picker.shown, shownBefore + 1) << c.pick;
    EXPECT_THAT(picker.seen, ::testing::ElementsAre("more\\Cave.spc")) << c.pick;
    EXPECT_FALSE(w.UsePlayList) << c.pick;
    EXPECT_EQ(LastSong(), c.played) << c.pick;
  }
  EXPECT_EQ(processes.starts.size(), 2u);
  EXPECT_EQ(w.lblSong.Caption(), "CAVE");
  EXPECT_EQ(w.lblTime.Caption(), "(Single file mode)");
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(MainWindowTest, HandOffOfAPlaylistTurnsPlaylistModeOnAndPlaysIt) {
  FrmMain& w = Open();
  ASSERT_FALSE(w.UsePlayList);
  w.PlayFileDropped(kSongs[0]);  // a single song plays
  const std::size_t starts = processes.starts.size();
  WritePlaylist(kPlaylist, {{0, Entry("B.SPC", 2)}, {1, Entry("C.SPC", 1)}});
  SetSetting("CurrentQueue", kPlaylist);
  Send(kHandoff, 1);
  EXPECT_EQ(processes.starts.size(), starts + 1) << "the first entry starts once";
  EXPECT_TRUE(w.UsePlayList);
  EXPECT_TRUE(w.mnuOptionsPlaylistMode->Checked());
  EXPECT_TRUE(w.mnuPopupPlaylist->Enabled());
  EXPECT_EQ(Setting("PlayListEnabled"), "1");
  EXPECT_EQ(w.CurrentPlaylist, kPlaylist);
  EXPECT_EQ(LastSong(), kSongs[1]);
  EXPECT_TRUE(w.tmrCountdown.Running());
}

TEST_F(MainWindowTest, HandOffOfAMissingPlaylistReloadsTheOneBefore) {
  ThreeSongPlaylist();
  FrmMain& w = Open();
  w.slcbNext.onClick();
  ASSERT_EQ(w.CurrentSong, 1);
  const std::size_t starts = processes.starts.size();
  WritePlaylist(kPlaylist, {{0, Entry("A.SPC", 3)}, {1, Entry("C.SPC", 2)}, {2, Entry("B.SPC", 1)}});
  SetSetting("CurrentQueue", "C:\\LISTS\\GONE.LPL");
  Send(kHandoff, 1);
  EXPECT_EQ(w.CurrentPlaylist, kPlaylist);
  ASSERT_TRUE(QueueIsLoaded(queue));
  EXPECT_EQ(queue[2].Filename, "B.SPC");  // read again
  // The playing song stands at another place now: it plays on there.
  EXPECT_EQ(w.CurrentSong, 2);
  EXPECT_EQ(processes.starts.size(), starts);
}

TEST_F(MainWindowTest, ReassertPutsTheTrayIconBack) {
  Open();
  tray.calls.clear();
  Send(kHandoff, 3);
  ASSERT_EQ(tray.calls.size(), 2u);
  EXPECT_EQ(tray.calls[0].command, tray::kDelete);
  EXPECT_EQ(tray.calls[1].command, tray::kAdd);
  tray.calls.clear();
  Send(kHandoff, 2);  // no such code
  EXPECT_TRUE(tray.calls.empty());
}

}  // namespace
}  // namespace lirko::testing
