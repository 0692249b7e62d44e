// The real main window under Wine: its controls where the layout puts them
// (screenshot kept), its options menu, the tray callbacks, the hook's four
// messages and a real drop.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "playback/frm_main.h"
#include "player/spc_file.h"
#include "win/main_window_ports.h"
#include "win/pump.h"
#include "win/screen_capture.h"
#include "win/win32_ui.h"

namespace lirko {
namespace {

// A song a player takes: the window looks before it starts one.
std::string SongBytes() {
  const std::vector<std::uint8_t> bytes = BuildSpcFile({});
  return std::string(bytes.begin(), bytes.end());
}

constexpr const char* kIni = testing::kMainIni;
constexpr const char* kPlayer = testing::kMainPlayer;
using testing::MainWindowPorts;

class MainWindowWinTest : public ::testing::Test, protected MainWindowPorts {
 protected:
  MainWindowWinTest() { ::SetCursorPos(1, 1); }
  ~MainWindowWinTest() override { form.Unload(); }

  void Run(int ms) { testing::Run(win.clock, ms); }
  bool RunUntil(const std::function<bool()>& done, int ms) { return testing::RunUntil(win.clock, done, ms); }
  HWND Window() const { return reinterpret_cast<HWND>(form.Handle()); }
  std::string LastStart() const {
    return processes.starts.empty() ? "" : processes.starts.back().commandLine;
  }

  FrmMain form{services, queue, zipLists, picker};
};

struct ChildSearch {
  std::vector<HWND> children;
};

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM param) {
  reinterpret_cast<ChildSearch*>(param)->children.push_back(hwnd);
  return TRUE;
}

TEST_F(MainWindowWinTest, ControlsSitWhereTheLayoutPutsThem) {
  form.Show();
  ASSERT_NE(Window(), nullptr);
  Run(700);
  char title[32] = {};
  ::GetWindowTextA(Window(), title, sizeof title);  // the window's own procedure answers this
  EXPECT_STREQ(title, "Lirko");
  EXPECT_EQ(::FindWindowA(nullptr, "Lirko"), Window());
  const LONG style = ::GetWindowLongA(Window(), GWL_STYLE);
  EXPECT_EQ(style & WS_CAPTION, WS_DLGFRAME) << "no title bar";
  EXPECT_NE(::GetWindowLongA(Window(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0) << "no task-bar button";

  testing::SaveWindowShot(Window(), "lirko_main_window.bmp");

  // Each windowed control lies at its place in pixels of the client area.
  const ui::TwipsScale s = form.Scale();
  ChildSearch found;
  ::EnumChildWindows(Window(), CollectChild, reinterpret_cast<LPARAM>(&found));
  const ui::Control* windowed[] = {&form.slcbVolUp,    &form.pctBar,      &form.slcbNext,
                                   &form.slcbPlayList, &form.slcbOptions, &form.slcbPlay,
                                   &form.slcbStop,     &form.slcbPrev,    &form.slcbVolDown};
  for (const ui::Control* c : windowed) {
    SCOPED_TRACE(c->Name());
    const RECT want{s.ToPixelsX(c->Left()), s.ToPixelsY(c->Top()),
                    s.ToPixelsX(c->Left()) + s.ToPixelsX(c->Width()),
                    s.ToPixelsY(c->Top()) + s.ToPixelsY(c->Height())};
    bool seen = false;
    for (HWND child : found.children) {
      RECT r;
      ::GetWindowRect(child, &r);
      ::MapWindowPoints(nullptr, Window(), reinterpret_cast<POINT*>(&r), 2);
      if (std::memcmp(&r, &want, sizeof r) == 0) seen = true;
    }
    EXPECT_TRUE(seen) << "no child window at " << want.left << "," << want.top;
  }

  // A transport button's face shows its colour inside its bevel.
  const RECT play{s.ToPixelsX(form.slcbPlay.Left()) + 3, s.ToPixelsY(form.slcbPlay.Top()) + 3,
                  s.ToPixelsX(form.slcbPlay.Left()) + 6, s.ToPixelsY(form.slcbPlay.Top()) + 6};
  RECT onScreen = play;
  ::MapWindowPoints(Window(), nullptr, reinterpret_cast<POINT*>(&onScreen), 2);
  EXPECT_EQ(testing::Grab(onScreen).At(1, 1), 0x523910u);
  // The labels' white text lies inside their boxes.
  for (const ui::Label* l : {&form.lblSong, &form.lblTime}) {
    RECT r{s.ToPixelsX(l->Left()), s.ToPixelsY(l->Top()), s.ToPixelsX(l->Left() + l->Width()),
           s.ToPixelsY(l->Top() + l->Height())};
    ::MapWindowPoints(Window(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    const ui::PixelMap shot = testing::Grab(r);
    int white = 0;
    for (ui::Colour c : shot.Pixels()) white += c == ui::kWhite;
    EXPECT_GT(white, 10) << l->Name() << " shows no text";
  }
}

// The pop-up menu on the screen: a visible menu window holding items.
struct OpenMenu {
  HWND window = nullptr;
  HMENU menu = nullptr;
};

BOOL CALLBACK FindOpenMenu(HWND hwnd, LPARAM param) {
  char cls[16] = {};
  ::GetClassNameA(hwnd, cls, sizeof cls);
  if (std::string(cls) != "#32768" || !::IsWindowVisible(hwnd)) return TRUE;
  HMENU h = reinterpret_cast<HMENU>(::SendMessageA(hwnd, MN_GETHMENU, 0, 0));
  if (h == nullptr || ::GetMenuItemCount(h) <= 0) return TRUE;
  *reinterpret_cast<OpenMenu*>(param) = {hwnd, h};
  return FALSE;
}

// The open pop-up menu's items, read from its window, then closed.
std::vector<std::string> ReadOpenMenu(int waitMs) {
  OpenMenu open;
  for (int waited = 0; waited < waitMs && open.window == nullptr; waited += 20) {
    ::EnumWindows(FindOpenMenu, reinterpret_cast<LPARAM>(&open));
    if (open.window == nullptr) ::Sleep(20);
  }
  if (open.window == nullptr) return {"(no menu on the screen)"};
  std::vector<std::string> items;
  for (int i = 0; i < ::GetMenuItemCount(open.menu); ++i) {
    char text[64] = {};
    ::GetMenuStringA(open.menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    items.push_back(text);
  }
  for (int tries = 0; tries < 100 && ::IsWindowVisible(open.window); ++tries) {
    ::PostMessageA(open.window, WM_KEYDOWN, VK_ESCAPE, 0);
    ::Sleep(50);
  }
  return items;
}

TEST_F(MainWindowWinTest, OptionsButtonAndTrayIconPopTheirMenus) {
  form.Show();
  Run(300);
  std::vector<std::string> items;
  std::thread reader([&] { items = ReadOpenMenu(10000); });
  form.slcbOptions_Click();  // returns once the menu closes
  reader.join();
  EXPECT_EQ(items, (std::vector<std::string>{"Playlist mode", "", "Player", "", "&Setup...", "&About...",
                                             "&Updates...", "", "Minimi&ze", "", "E&xit"}));

  // A right click on the icon: the shell's callback reaches the tray's window.
  std::thread trayReader([&] { items = ReadOpenMenu(10000); });
  ::SendMessageA(tray.Owner(), tray::kCallbackMessage, 0, WM_RBUTTONDOWN);
  trayReader.join();
  EXPECT_EQ(items, (std::vector<std::string>{"&Next Song", "&Play", "&Stop", "&Previous Song", "",
                                             "&Playlist...", "", "E&xit"}));
}

TEST_F(MainWindowWinTest, MinimizeToTheTrayAndBackByDoubleClick) {
  form.Show();
  Run(200);
  form.mnuOptionsMinimize->UserChoose();
  EXPECT_TRUE(RunUntil([&] { return !::IsWindowVisible(Window()); }, 5000)) << "still visible";
  // Hidden, the program still answers on its icon.
  std::vector<std::string> items;
  std::thread reader([&] { items = ReadOpenMenu(10000); });
  ::SendMessageA(tray.Owner(), tray::kCallbackMessage, 0, WM_RBUTTONDOWN);
  reader.join();
  EXPECT_EQ(items.size(), 8u) << items[0];
  ::SendMessageA(tray.Owner(), tray::kCallbackMessage, 0, WM_LBUTTONDBLCLK);
  EXPECT_TRUE(RunUntil([&] { return ::IsWindowVisible(Window()) && !::IsIconic(Window()); }, 5000))
      << "visible " << ::IsWindowVisible(Window()) << ", iconic " << ::IsIconic(Window());
}

TEST_F(MainWindowWinTest, TheHookTakesOffActivationMinimizeAndHandOff) {
  form.Show();
  Run(200);
  ::SendMessageA(Window(), WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_TRUE(form.imgInactive.Visible());
  EXPECT_FALSE(form.slcbPlay.TimerOn());
  ::SendMessageA(Window(), WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_FALSE(form.imgInactive.Visible());
  EXPECT_TRUE(form.slcbPlay.TimerOn());

  ::SendMessageA(Window(), WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_EQ(form.State(), ui::WindowState::Minimized);
  form.SetState(ui::WindowState::Normal);

  const std::string song = "C:\\MUSIC\\HANDED.SPC";
  win.files.AddFile(song, SongBytes());
  profile.Set(kIni, "VAROzoriv", "MessagePlay", song);
  ::PostMessageA(Window(), services.HandoffMessage, 0, 0);
  EXPECT_TRUE(RunUntil([&] { return LastStart().find(song) != std::string::npos; }, 5000)) << LastStart();
  EXPECT_EQ(form.lblSong.Caption(), "HANDED");
}

// A drop handle as the shell makes it: DROPFILES, then the names, each
// ended by NUL, and one more NUL.
HGLOBAL MakeDrop(const std::vector<std::string>& names) {
  std::size_t size = sizeof(DROPFILES) + 1;
  for (const auto& n : names) size += n.size() + 1;
  HGLOBAL h = ::GlobalAlloc(GHND, size);
  auto* drop = static_cast<DROPFILES*>(::GlobalLock(h));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = FALSE;
  char* at = reinterpret_cast<char*>(drop) + sizeof(DROPFILES);
  for (const auto& n : names) {
    std::memcpy(at, n.c_str(), n.size() + 1);
    at += n.size() + 1;
  }
  ::GlobalUnlock(h);
  return h;
}

TEST_F(MainWindowWinTest, ARealDropPlaysItsSongsWithNamesOfAnyLength) {
  form.Show();
  Run(200);
  const std::string longSong = "C:\\" + std::string(150, 'D') + "\\" + std::string(150, 'E') + "\\LONG.SPC";
  win.files.AddFile("C:\\MUSIC\\FIRST.SPC", SongBytes());
  win.files.AddFile(longSong, SongBytes());
  win.files.AddFile("C:\\MUSIC\\SAVE.ZST");
  HGLOBAL drop = MakeDrop({"C:\\MUSIC\\FIRST.SPC", "C:\\MUSIC\\SAVE.ZST", longSong});
  ::PostMessageA(Window(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  // The two songs become the queue; the first plays, Next plays the long one.
  EXPECT_TRUE(RunUntil([&] { return processes.starts.size() == 1; }, 5000)) << processes.starts.size();
  ASSERT_EQ(processes.starts.size(), 1u);
  EXPECT_NE(processes.starts[0].commandLine.find("FIRST.SPC"), std::string::npos);
  form.NextPlaylist();
  ASSERT_EQ(processes.starts.size(), 2u);
  EXPECT_NE(LastStart().find(longSong), std::string::npos) << LastStart();
  ASSERT_EQ(win.dialogs.shown.size(), 1u);
  EXPECT_EQ(win.dialogs.shown[0].text, "Sorry, this file's not a valid SPC File!");
  // DragFinish freed the handle.
  EXPECT_EQ(::GlobalFlags(drop), GMEM_INVALID_HANDLE);
}

TEST(Win32DropsTest, CountAndWholeNames) {
  const std::string longName(400, 'x');
  HGLOBAL h = MakeDrop({"a.spc", longName});
  win32::Win32Drops drops;
  const auto handle = reinterpret_cast<std::uintptr_t>(h);
  EXPECT_EQ(drops.Count(handle), 2u);
  EXPECT_EQ(drops.Name(handle, 0), "a.spc");
  EXPECT_EQ(drops.Name(handle, 1), longName);
  EXPECT_EQ(drops.Name(handle, 2), "");
  drops.Finish(handle);
}

}  // namespace
}  // namespace lirko
