// The playlist viewer over a headless main window on fake players: its
// list, the double-click, "Load Playlist", "Modify Playlist" with the
// editor's answer, and the main window's links to it.
#include <gtest/gtest.h>

#include "playlist/frm_playlist_disp.h"
#include "unit/main_window_fixture.h"

namespace lirko::testing {
namespace {

constexpr const char* kOther = "C:\\LISTS\\OTHER.LPL";

class PlaylistViewerTest : public MainWindowTest {
 protected:
  // The main window in playlist mode with its three songs, and the viewer
  // attached to it through the main window's links.
  FrmMain& OpenMain() {
    ThreeSongPlaylist();
    FrmMain& w = Open(viewer.Links());
    viewer.Attach(w);
    return w;
  }
  FrmPlayListDisp& OpenViewer() {
    viewer.Open();
    return *viewer.Window();
  }
  void OtherPlaylist() { WritePlaylist(kOther, {{0, Entry("C.SPC", 4)}, {1, Entry("B.SPC", 5)}}); }

  // The editor as the viewer sees it: what it does meanwhile, then its answer.
  std::function<bool()> editor;
  int editorShown = 0;
  PlaylistViewer viewer{services, [this] {
                          ++editorShown;
                          return editor ? editor() : false;
                        }};
};

TEST_F(PlaylistViewerTest, ControlsSitWhereTheTableSays) {
  OpenMain();
  FrmPlayListDisp& v = OpenViewer();
  EXPECT_EQ(v.Name(), "frmPlayListDisp");
  EXPECT_EQ(v.Width(), 4665);
  EXPECT_EQ(v.Height(), 3285);
  EXPECT_EQ(v.BackColour(), ui::kBlack);
  ASSERT_TRUE(v.GetPicture());
  const struct {
    const ui::Control* control;
    ui::Rect place;
  } places[] = {
      {&v.shpArea, {240, 480, 4215, 2655}},
      {&v.pctLstContainer, {360, 570, 3945, 1965}},
      {&v.lstSongs, {-15, -15, 3975, 1995}},
      {&v.slcbLoadPlaylist, {360, 2670, 1245, 375}},
      {&v.slcbModifyPlaylist, {3060, 2670, 1245, 375}},
      {&v.slcbCross, {4320, 60, 285, 285}},
  };
  for (const auto& p : places) EXPECT_EQ(p.control->Place(), p.place) << p.control->Name();
  EXPECT_EQ(v.shpArea.FillColour(), ui::Rgb(112, 0, 112));
  EXPECT_FALSE(v.shpArea.BorderVisible());
  EXPECT_EQ(v.pctLstContainer.BackColour(), ui::Rgb(128, 0, 128));
  EXPECT_FALSE(v.pctLstContainer.Border());
  EXPECT_EQ(v.lstSongs.BackColour(), ui::Rgb(112, 0, 112));
  EXPECT_EQ(v.lstSongs.ForeColour(), ui::kWhite);
  EXPECT_EQ(v.lstSongs.GetFont().name, "Arial");
  EXPECT_FALSE(v.lstSongs.IntegralHeight());
  EXPECT_FALSE(v.lstSongs.Sorted());
  for (const CoolButton* b : {&v.slcbLoadPlaylist, &v.slcbModifyPlaylist}) {
    EXPECT_EQ(b->TextColour(), ui::kWhite);
    EXPECT_EQ(b->TextColourOver(), ui::Rgb(255, 192, 255));
    EXPECT_EQ(b->TextFont().name, "Arial");
    EXPECT_DOUBLE_EQ(b->TextFont().size, 8.25);
  }
  EXPECT_EQ(v.slcbLoadPlaylist.Caption(), "Load Playlist");
  EXPECT_EQ(v.slcbModifyPlaylist.Caption(), "Modify Playlist");
  EXPECT_EQ(v.slcbCross.Caption(), "r");
  EXPECT_EQ(v.slcbCross.TextFont().name, "Marlett");
  EXPECT_DOUBLE_EQ(v.slcbCross.TextFont().size, 11.25);
  EXPECT_EQ(v.slcbCross.TextColour(), ui::Rgb(192, 192, 192));
  EXPECT_EQ(v.slcbCross.TextColourOver(), ui::kWhite);
  EXPECT_FALSE(v.slcbCross.ShowUnderline());
}

TEST_F(PlaylistViewerTest, LoadSitsBottomRightOnTopAndTheCrossCloses) {
  screen.workArea = {0, 0, 1024, 740};
  OpenMain();
  FrmPlayListDisp& v = OpenViewer();
  EXPECT_TRUE(v.Loaded());
  EXPECT_EQ(v.Left(), 1024 * 15 - 4665);
  EXPECT_EQ(v.Top(), 740 * 15 - 3285);
  EXPECT_TRUE(v.Topmost());
  EXPECT_TRUE(v.slcbLoadPlaylist.TimerOn());
  EXPECT_TRUE(v.slcbCross.TimerOn());
  EXPECT_TRUE(FormIsLoaded(toolkit.LoadedNames(), kViewerFormName));
  // A left press on the background (the purple area is a shape: it takes no
  // mouse) drags the window; the right button does not.
  const int moves = binding.moves;
  v.UserMouseDown(2, 0, 300, 600);
  EXPECT_EQ(binding.moves, moves);
  v.UserMouseDown(1, 0, 300, 600);
  EXPECT_EQ(binding.moves, moves + 1);

  v.slcbCross.onClick();
  EXPECT_FALSE(v.Loaded());
  EXPECT_FALSE(v.Topmost());
  EXPECT_FALSE(v.slcbLoadPlaylist.TimerOn());
  EXPECT_FALSE(FormIsLoaded(toolkit.LoadedNames(), kViewerFormName));
}

TEST_F(PlaylistViewerTest, ListsEachEntryWithoutItsExtension) {
  FrmMain& w = Open(viewer.Links());
  viewer.Attach(w);
  queue.Replace({{"C:\\MUSIC\\", "cave02.spc", 5, ""},
                 {"", "set\\TRACK.ZS1", 5, "C:\\ZIPS\\SET.ZIP"},
                 {"C:\\MUSIC\\", "NOEXT", 5, ""},
                 {"C:\\MUSIC\\", "a.b.sp1", 5, ""}});
  w.CurrentSong = 2;
  FrmPlayListDisp& v = OpenViewer();
  EXPECT_EQ(v.lstSongs.Items(), (std::vector<std::string>{"cave02", "set\\TRACK", "NOEXT", "a.b"}));
  EXPECT_EQ(v.lstSongs.ListIndex(), 2);
}

TEST_F(PlaylistViewerTest, TaggedSongsAreListedByTitleAndGame) {
  TaggedSong("C:\\MUSIC\\B.SPC", "Wind Scene", "Chrono Trigger");
  OpenMain();
  EXPECT_EQ(OpenViewer().lstSongs.Items(),
            (std::vector<std::string>{"A", "Wind Scene - Chrono Trigger", "C"}));
  viewer.Window()->Unload();
  SetSetting("Lirko_Song Titles", "0");
  EXPECT_EQ(OpenViewer().lstSongs.Items(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(PlaylistViewerTest, SongsDroppedTogetherAreListedInTheirOrder) {
  FrmMain& w = OpenMain();
  FrmPlayListDisp& v = OpenViewer();
  TaggedSong(kSongs[1], "Wind Scene", "Chrono Trigger");
  Send(kWmDropFiles, drops.Make({kSongs[2], kSongs[1]}));
  EXPECT_EQ(v.lstSongs.Items(), (std::vector<std::string>{"C", "Wind Scene - Chrono Trigger"}));
  EXPECT_EQ(v.lstSongs.ListIndex(), 0);
  w.slcbNext.onClick();
  EXPECT_EQ(v.lstSongs.ListIndex(), 1);
}

TEST_F(PlaylistViewerTest, EmptyBeforeAnyPlaylist) {
  FrmMain& w = Open(viewer.Links());
  viewer.Attach(w);
  ASSERT_FALSE(QueueIsLoaded(queue));
  FrmPlayListDisp& v = OpenViewer();
  EXPECT_EQ(v.lstSongs.ListCount(), 0);
  EXPECT_EQ(v.lstSongs.ListIndex(), -1);
  v.lstSongs.UserDblClick();  // nothing to play: nothing starts, no box
  EXPECT_TRUE(processes.starts.empty());
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(PlaylistViewerTest, DoubleClickPlaysThatSongAfterAFade) {
  FrmMain& w = OpenMain();
  ASSERT_EQ(LastSong(), kSongs[0]);
  FrmPlayListDisp& v = OpenViewer();
  ASSERT_EQ(v.lstSongs.Items(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(v.lstSongs.ListIndex(), 0);
  const std::size_t writes = volume.writes.size();
  v.lstSongs.UserSelect(2);
  v.lstSongs.UserDblClick();
  EXPECT_EQ(w.CurrentSong, 2);
  EXPECT_EQ(LastSong(), kSongs[2]);
  EXPECT_GT(volume.writes.size(), writes) << "no fade before the new song";
  EXPECT_EQ(w.lblSong.Caption(), "C");
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(PlaylistViewerTest, MainWindowKeepsTheSelectionAndRefillsOnAPlaylistFromOutside) {
  FrmMain& w = OpenMain();
  w.slcbPlayList.onClick();
  FrmPlayListDisp& v = *viewer.Window();
  ASSERT_TRUE(v.Loaded());
  w.slcbNext.onClick();
  EXPECT_EQ(v.lstSongs.ListIndex(), 1);
  w.slcbPrev.onClick();
  w.slcbPrev.onClick();
  EXPECT_EQ(v.lstSongs.ListIndex(), 2);

  // The tray's item shows the same one window.
  w.mnuPopupPlaylist->UserChoose();
  EXPECT_EQ(toolkit.LoadedNames().size(), 2u);

  OtherPlaylist();
  SetSetting("CurrentQueue", kOther);
  Send(kHandoff, 1);
  EXPECT_EQ(v.lstSongs.Items(), (std::vector<std::string>{"C", "B"}));
  EXPECT_EQ(v.lstSongs.ListIndex(), w.CurrentSong);

  // Closed, the links leave it alone; opened again it is filled afresh.
  v.slcbCross.onClick();
  w.slcbNext.onClick();
  Send(kHandoff, 1);
  EXPECT_FALSE(v.Loaded());
  w.slcbPlayList.onClick();
  EXPECT_TRUE(v.Loaded());
  EXPECT_EQ(v.lstSongs.ListCount(), 2);
  EXPECT_EQ(v.lstSongs.ListIndex(), w.CurrentSong);
}

TEST_F(PlaylistViewerTest, LoadPlaylistMakesTheChosenFileCurrent) {
  FrmMain& w = OpenMain();
  FrmPlayListDisp& v = OpenViewer();
  OtherPlaylist();
  dialogs.AnswerOpen(std::string(kOther));
  v.slcbLoadPlaylist.onClick();
  ASSERT_EQ(dialogs.openRequests.size(), 1u);
  EXPECT_EQ(dialogs.openRequests[0].filter,
            "Lirko playlists (*.lpl)|*.lpl|M3U playlists (*.m3u;*.m3u8)|*.m3u;*.m3u8|All files (*.*)|*.*");
  EXPECT_EQ(dialogs.openRequests[0].flags, 4100u);
  EXPECT_EQ(dialogs.openRequests[0].initialDir, "C:\\LISTS");
  EXPECT_EQ(Setting("CurrentQueue"), kOther);
  EXPECT_EQ(Setting("RecentQueueFile"), kOther);
  EXPECT_EQ(w.CurrentPlaylist, kOther);
  EXPECT_EQ(v.lstSongs.Items(), (std::vector<std::string>{"C", "B"}));
  EXPECT_EQ(v.lstSongs.ListIndex(), w.CurrentSong);
  EXPECT_EQ(LastSong(), kSongs[2]);  // the new playlist's first song
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(PlaylistViewerTest, LoadPlaylistCancelledOrNotFoundChangesNothing) {
  FrmMain& w = OpenMain();
  FrmPlayListDisp& v = OpenViewer();
  SetSetting("RecentQueueFile", "C:\\LISTS\\RECENT.LPL");
  const std::size_t starts = processes.starts.size();
  const struct {
    std::optional<std::string> answer;
    std::size_t boxes;
  } cases[] = {{std::nullopt, 0}, {std::string("C:\\LISTS\\GONE.LPL"), 1}};
  for (const auto& c : cases) {
    dialogs.shown.clear();
    dialogs.AnswerOpen(c.answer);
    v.slcbLoadPlaylist.onClick();
    ASSERT_EQ(dialogs.shown.size(), c.boxes);
    if (c.boxes == 1) {
      EXPECT_EQ(dialogs.shown[0].text, "Error! File wasn't found although it was chosen!");
      EXPECT_EQ(dialogs.shown[0].flags, mb::kOk);
      EXPECT_EQ(dialogs.shown[0].title, "");
    }
    EXPECT_EQ(Setting("CurrentQueue"), kPlaylist);
    EXPECT_EQ(Setting("RecentQueueFile"), "C:\\LISTS\\RECENT.LPL");
    EXPECT_EQ(w.CurrentPlaylist, kPlaylist);
    EXPECT_EQ(v.lstSongs.Items(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(processes.starts.size(), starts);
  }
}

TEST_F(PlaylistViewerTest, ModifyPlaylistDropsTopmostWhileTheEditorIsOpen) {
  OpenMain();
  FrmPlayListDisp& v = OpenViewer();
  bool topmostDuring = true, timersDuring = true;
  editor = [&] {
    topmostDuring = v.Topmost();
    timersDuring = v.slcbModifyPlaylist.TimerOn() || v.slcbCross.TimerOn();
    return false;
  };
  v.slcbModifyPlaylist.onClick();
  EXPECT_EQ(editorShown, 1);
  EXPECT_FALSE(topmostDuring);
  EXPECT_FALSE(timersDuring);
  EXPECT_TRUE(v.Topmost());
  EXPECT_TRUE(v.slcbModifyPlaylist.TimerOn());
  EXPECT_TRUE(v.slcbCross.TimerOn());
}

TEST_F(PlaylistViewerTest, ModifyPlaylistReloadsOnlyOnceTheFlagIsSet) {
  FrmMain& w = OpenMain();
  FrmPlayListDisp& v = OpenViewer();
  ASSERT_FALSE(v.PlayListChanged);
  // Cancel: the file changed meanwhile, but the flag is not set.
  editor = [&] {
    WritePlaylist(kPlaylist, {{0, Entry("B.SPC", 7)}});
    return false;
  };
  v.slcbModifyPlaylist.onClick();
  EXPECT_FALSE(v.PlayListChanged);
  EXPECT_EQ(v.lstSongs.Items(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(queue.UBound(), 2);

  // Saved: the main window reads its playlist again, the list follows.
  editor = [&] {
    WritePlaylist(kPlaylist, {{0, Entry("C.SPC", 7)}, {1, Entry("A.SPC", 7)}});
    return true;
  };
  v.slcbModifyPlaylist.onClick();
  EXPECT_TRUE(v.PlayListChanged);
  EXPECT_EQ(v.lstSongs.Items(), (std::vector<std::string>{"C", "A"}));
  EXPECT_EQ(w.CurrentPlaylist, kPlaylist);

  // Once set, every later Modify of this window reloads.
  editor = [&] {
    WritePlaylist(kPlaylist, {{0, Entry("B.SPC", 7)}});
    return false;
  };
  v.slcbModifyPlaylist.onClick();
  EXPECT_TRUE(v.PlayListChanged);
  EXPECT_EQ(v.lstSongs.Items(), (std::vector<std::string>{"B"}));

  // A new window starts without the flag.
  v.slcbCross.onClick();
  viewer.Open();
  EXPECT_FALSE(v.PlayListChanged);
}

// The main window reads its own playlist again; a playlist the editor saved
// under another name becomes its playlist file for the next load only.
TEST_F(PlaylistViewerTest, ModifyPlaylistReloadsTheMainWindowsOwnPlaylist) {
  FrmMain& w = OpenMain();
  FrmPlayListDisp& v = OpenViewer();
  editor = [&] {
    OtherPlaylist();
    SetSetting("CurrentQueue", kOther);  // as the editor's OK writes it
    return true;
  };
  v.slcbModifyPlaylist.onClick();
  EXPECT_EQ(v.lstSongs.Items(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(w.CurrentPlaylist, kOther);
  EXPECT_TRUE(dialogs.shown.empty());

  // The flag stays set: the next Modify reads the other playlist.
  editor = [] { return false; };
  v.slcbModifyPlaylist.onClick();
  EXPECT_EQ(v.lstSongs.Items(), (std::vector<std::string>{"C", "B"}));
}

}  // namespace
}  // namespace lirko::testing
