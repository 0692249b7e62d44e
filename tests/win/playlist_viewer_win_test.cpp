// The playlist viewer's real window under Wine, over a main window whose
// players are fakes: on top in the work area's bottom right corner, a real
// double-click plays the line, "Modify Playlist" lets the editor in front,
// the cross closes it. A screenshot is kept.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/spc_file.h"
#include "playlist/frm_playlist_disp.h"
#include "win/list_lines.h"
#include "win/main_window_ports.h"
#include "win/screen_capture.h"
#include "win/win32_ui.h"

namespace lirko {
namespace {

using testing::Mouse;

constexpr const char* kIni = testing::kMainIni;
// The order matters: the tests address songs by position, so the "Ending" song must stay third
// (index 2) in the list and in the playlist.
const std::vector<std::string> kSongs = {"C:\\MUSIC\\Cave Theme.spc", "C:\\MUSIC\\boss_fight.sp1",
                                         "C:\\MUSIC\\Ending (long version).spc"};

// Callback for EnumChildWindows: TRUE goes on to the next child, FALSE stops at the first list
// box. With no match the caller's handle is left as it was, so it must start out null.
BOOL CALLBACK FindList(HWND hwnd, LPARAM param) {
  char cls[32] = {};
  ::GetClassNameA(hwnd, cls, sizeof cls);
  if (lstrcmpiA(cls, "LISTBOX") != 0) return TRUE;
  *reinterpret_cast<HWND*>(param) = hwnd;
  return FALSE;
}

// The main window's ports, with the playlist's songs on disk.
struct ViewerPorts : testing::MainWindowPorts {
  ViewerPorts() {
    const std::vector<std::uint8_t> bytes = BuildSpcFile({});
    for (const std::string& song : kSongs) win.files.AddFile(song, std::string(bytes.begin(), bytes.end()));
  }
};

// As a base class, the ports are built before the viewer and the main window that are given them,
// and outlive both.
class PlaylistViewerWinTest : public ::testing::Test, protected ViewerPorts {
 protected:
  // Parks the pointer in the top left corner, away from the bottom right one where the viewer
  // opens, so no test starts with it over a button.
  PlaylistViewerWinTest() { ::SetCursorPos(1, 1); }
  // Members die in reverse order, main before viewer, so the viewer has to let go of the main
  // window first.
  ~PlaylistViewerWinTest() override {
    viewer.Detach();
    main.Unload();
  }

  // The main window in playlist mode on the three songs, and the viewer.
  FrmPlayListDisp& Open() {
    main.Show();
    UsePlaylistOf(main, kSongs);
    viewer.Attach(main);
    viewer.Open();
    return *viewer.Window();
  }

  // Pumps messages before each check, and checks once more after the deadline. With 0 ms nothing
  // is pumped and the condition is only tested.
  template <typename Pred>
  bool RunUntil(Pred done, int ms) {
    const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(ms);
    while (::GetTickCount64() < end) {
      win.clock.DoEvents();
      if (done()) return true;
      ::Sleep(10);
    }
    return done();
  }
  void Run(int ms) {
    RunUntil([] { return false; }, ms);
  }
  // A user's click on a CoolButton: the pointer rests until its hover tick saw it.
  void ClickButton(HWND window, const CoolButton& b) {
    const ui::TwipsScale s = viewer.Window()->Scale();
    POINT at{s.ToPixelsX(b.Left() + b.Width() / 2), s.ToPixelsY(b.Top() + b.Height() / 2)};
    ::ClientToScreen(window, &at);
    ::SetCursorPos(at.x, at.y);
    // The result isn't checked: without a hover the press still follows after 3 seconds, and the
    // caller's own wait then fails.
    RunUntil([&] { return b.State().hovering; }, 3000);
    Mouse(MOUSEEVENTF_LEFTDOWN);
    // Pumping between press and release lets the window handle the button as held down before it
    // comes up.
    Run(80);
    Mouse(MOUSEEVENTF_LEFTUP);
  }
  std::string LastStart() const {
    return processes.starts.empty() ? "" : processes.starts.back().commandLine;
  }

  std::function<bool()> editor;
  // The lambda looks at the editor member on each call, so a test can set it after construction;
  // while it is empty the answer is false.
  PlaylistViewer viewer{services, [this] { return editor ? editor() : false; }};
  // Declared after the viewer because its constructor takes the viewer's links.
  FrmMain main{services, queue, zipLists, picker, viewer.Links()};
};

TEST_F(PlaylistViewerWinTest, OnTopBottomRightAndADoubleClickPlays) {
  FrmPlayListDisp& v = Open();
  HWND window = reinterpret_cast<HWND>(v.Handle());
  ASSERT_NE(window, nullptr);
  Run(500);
  EXPECT_NE(::GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together; only the second bit being set means a frame
  // without a title bar.
  EXPECT_EQ(::GetWindowLongA(window, GWL_STYLE) & WS_CAPTION, WS_DLGFRAME) << "no title bar";
  RECT work{}, place{};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  ::GetWindowRect(window, &place);
  // Twips round to whole pixels: within one of the corner.
  EXPECT_NEAR(place.right, work.right - work.left, 1);
  EXPECT_NEAR(place.bottom, work.bottom - work.top, 1);

  HWND list = nullptr;
  ::EnumChildWindows(window, FindList, reinterpret_cast<LPARAM>(&list));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(::SendMessageA(list, LB_GETCOUNT, 0, 0), 3);
  char line[64] = {};
  ::SendMessageA(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(line));
  EXPECT_STREQ(line, "Ending (long version)");
  EXPECT_EQ(::SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
  // The whole list shows inside its frame, every line's text unclipped.
  RECT item{}, client{};
  ::SendMessageA(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
  ::GetClientRect(list, &client);
  EXPECT_LE(item.bottom, client.bottom);
  testing::SaveWindowShot(window, "lirko_playlist_viewer.bmp");

  POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  ::ClientToScreen(list, &at);
  ::SetCursorPos(at.x, at.y);
  Run(100);
  // Nothing is pumped or slept between the two clicks, which keeps them within the double-click
  // time.
  for (int i = 0; i < 2; ++i) {
    Mouse(MOUSEEVENTF_LEFTDOWN);
    Mouse(MOUSEEVENTF_LEFTUP);
  }
  const bool played = RunUntil(
      [&] {
        return LastStart().find("ENDING") != std::string::npos ||
               LastStart().find("Ending") != std::string::npos;
      },
      5000);
  EXPECT_TRUE(played) << "last start: " << LastStart();
  EXPECT_EQ(main.CurrentSong, 2);
  EXPECT_EQ(::SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
  EXPECT_TRUE(win.dialogs.shown.empty());
}

TEST_F(PlaylistViewerWinTest, LongNamesScrollToTheirEnd) {
  const std::vector<std::uint8_t> bytes = BuildSpcFile({});
  std::vector<QueueEntry> entries;
  for (int i = 10; i <= 21; ++i) {
    const std::string name =
        "Legend of the Forgotten Kingdom - Theme of the Crystal Caverns - " + std::to_string(i) + ".spc";
    win.files.AddFile("C:\\MUSIC\\" + name, std::string(bytes.begin(), bytes.end()));
    // The folder keeps its trailing backslash, so folder plus name gives the path of the file
    // added above.
    entries.push_back({"C:\\MUSIC\\", name, 60, ""});
  }
  main.Show();
  queue.Replace(entries);
  main.UsePlayList = true;
  main.CurrentSong = 0;
  viewer.Attach(main);
  viewer.Open();
  HWND window = reinterpret_cast<HWND>(viewer.Window()->Handle());
  Run(500);
  HWND list = nullptr;
  ::EnumChildWindows(window, FindList, reinterpret_cast<LPARAM>(&list));
  testing::ExpectWidestLineReachable(list, "the viewer's list");
  testing::SaveWindowShot(window, "lirko_playlist_viewer_long_names.bmp");
  ::SendMessageA(list, WM_HSCROLL, SB_RIGHT, 0);
  Run(300);
  testing::SaveWindowShot(window, "lirko_playlist_viewer_long_names_end.bmp");
}

TEST_F(PlaylistViewerWinTest, ModifyLetsTheEditorInFrontAndTheCrossCloses) {
  FrmPlayListDisp& v = Open();
  HWND window = reinterpret_cast<HWND>(v.Handle());
  ASSERT_NE(window, nullptr);
  Run(300);
  // -1 has every bit set, the topmost one included, so the check below fails if the editor
  // callback never stored a style.
  LONG duringStyle = -1;
  int shown = 0;
  editor = [&] {
    ++shown;
    // Read inside the callback because the window is expected to be topmost again once the editor
    // returns.
    duringStyle = ::GetWindowLongA(window, GWL_EXSTYLE);
    return false;
  };
  ClickButton(window, v.slcbModifyPlaylist);
  ASSERT_TRUE(RunUntil([&] { return shown == 1; }, 5000)) << "the button never opened the editor";
  EXPECT_EQ(duringStyle & WS_EX_TOPMOST, 0) << "still on top while the editor was open";
  EXPECT_NE(::GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "not on top again after it";

  ClickButton(window, v.slcbCross);
  EXPECT_TRUE(RunUntil([&] { return !::IsWindow(window); }, 5000)) << "the cross left the window open";
  // The form object is read after its window is gone, so the viewer must keep it alive past the
  // close.
  EXPECT_FALSE(v.Loaded());
}

}  // namespace
}  // namespace lirko
