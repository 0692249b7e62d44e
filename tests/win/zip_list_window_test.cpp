// The archive picker's real window under Wine: the user's clicks on a line
// and on OK, a double-click, and a close by the system.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "playlist/frm_zip_list.h"
#include "win/list_lines.h"
#include "win/screen_capture.h"
#include "win/win32_ui.h"

namespace lirko {
namespace {

using testing::Mouse;

const std::vector<std::string> kNames = {"SONG01.SPC", "notes.txt", "set\\", "set\\TRACK.ZS1", "b.sp2"};

// Where the user's input goes, read from the window once it is up.
struct Targets {
  HWND window = nullptr;
  HWND list = nullptr;
  int lines = 0;       // as the real list box counts them
  int lineIndex = -1;  // of the line to pick, as the real list box finds it
  POINT line{};
  POINT ok{};
};

BOOL CALLBACK FindList(HWND hwnd, LPARAM param) {
  char cls[32] = {};
  ::GetClassNameA(hwnd, cls, sizeof cls);
  if (lstrcmpiA(cls, "LISTBOX") != 0) return TRUE;
  *reinterpret_cast<HWND*>(param) = hwnd;
  return FALSE;
}

void Click(POINT at) {
  ::SetCursorPos(at.x, at.y);
  ::Sleep(100);
  Mouse(MOUSEEVENTF_LEFTDOWN);
  ::Sleep(50);
  Mouse(MOUSEEVENTF_LEFTUP);
}

template <typename Pred>
bool WaitFor(Pred done, int ms) {
  for (int waited = 0; waited < ms && !done(); waited += 20) ::Sleep(20);
  return done();
}

class ZipListWindowTest : public ::testing::Test {
 protected:
  Targets TargetsOf(FrmZipList& w, const std::string& lineText) {
    Targets t;
    t.window = reinterpret_cast<HWND>(w.Handle());
    ::EnumChildWindows(t.window, FindList, reinterpret_cast<LPARAM>(&t.list));
    if (t.list == nullptr) return t;
    t.lines = static_cast<int>(::SendMessageA(t.list, LB_GETCOUNT, 0, 0));
    t.lineIndex = static_cast<int>(::SendMessageA(t.list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                  reinterpret_cast<LPARAM>(lineText.c_str())));
    RECT item{};
    ::SendMessageA(t.list, LB_GETITEMRECT, static_cast<WPARAM>(t.lineIndex), reinterpret_cast<LPARAM>(&item));
    t.line = {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ::ClientToScreen(t.list, &t.line);
    const ui::TwipsScale s = w.Scale();
    const ui::Rect& b = w.slcbOK.Place();
    t.ok = {s.ToPixelsX(b.left + b.width / 2), s.ToPixelsY(b.top + b.height / 2)};
    ::ClientToScreen(t.window, &t.ok);
    return t;
  }

  // Shows the picker modally; once its window is on the screen, `user`
  // plays the input from another thread while the modal loop runs here.
  // A window still open after that is closed, so the test cannot hang.
  Targets Run(ZipListForm& logic, const std::string& lineText, std::function<void(const Targets&)> user) {
    ::SetCursorPos(1, 1);
    Targets seen;
    std::thread player;
    bool started = false;
    const Clock::TimerId timer = clock.StartTimer(50, [&] {
      if (started) return;
      for (ui::Form* f : toolkit.LoadedForms()) {
        auto* w = dynamic_cast<FrmZipList*>(f);
        if (w == nullptr || !w->Visible()) continue;
        started = true;
        seen = TargetsOf(*w, lineText);
        player = std::thread([t = seen, user] {
          ::Sleep(300);  // painted and settled
          user(t);
          if (!WaitFor([&] { return !::IsWindow(t.window); }, 3000)) ::PostMessageA(t.window, WM_CLOSE, 0, 0);
        });
      }
    });
    ZipListWindow(services).ShowModal(logic);
    clock.StopTimer(timer);
    if (player.joinable()) player.join();
    EXPECT_TRUE(started) << "the window never came up";
    EXPECT_FALSE(::IsWindow(seen.window));
    EXPECT_TRUE(toolkit.LoadedForms().empty());
    return seen;
  }

  testing::Win32Ui win;
  win32::Win32Clock& clock = win.clock;
  testing::FakeDialogs& dialogs = win.dialogs;
  ui::Toolkit& toolkit = win.toolkit;
  Services& services = win.services;
};

TEST_F(ZipListWindowTest, ClickALineThenOk) {
  ZipListForm logic(services, kNames, 0);
  bool selectedOnScreen = false;
  const Targets t = Run(logic, "set\\Track.zs1", [&selectedOnScreen](const Targets& t) {
    Click(t.line);
    selectedOnScreen =
        WaitFor([&] { return ::SendMessageA(t.list, LB_GETCURSEL, 0, 0) == t.lineIndex; }, 2000);
    ::Sleep(200);
    testing::SaveWindowShot(t.window, "lirko_ziplist.bmp");
    ::SetCursorPos(t.ok.x, t.ok.y);
    ::Sleep(600);  // the button's hover tick must see the pointer first
    Mouse(MOUSEEVENTF_LEFTDOWN);
    ::Sleep(100);
    Mouse(MOUSEEVENTF_LEFTUP);
  });
  // The real list holds the picked names, sorted.
  EXPECT_EQ(t.lines, 3);
  EXPECT_EQ(t.lineIndex, 1);  // after B.sp2, before Song01.spc
  EXPECT_TRUE(selectedOnScreen);
  EXPECT_TRUE(logic.Closed());
  EXPECT_EQ(logic.ChosenZipEntry(), "set\\TRACK.ZS1");
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ZipListWindowTest, DoubleClickPicksAndCloseCancels) {
  ZipListForm picked(services, kNames, 0);
  Run(picked, "Song01.spc", [](const Targets& t) {
    ::SetCursorPos(t.line.x, t.line.y);
    ::Sleep(100);
    for (int i = 0; i < 2; ++i) {
      Mouse(MOUSEEVENTF_LEFTDOWN);
      Mouse(MOUSEEVENTF_LEFTUP);
    }
  });
  EXPECT_EQ(picked.ChosenZipEntry(), "SONG01.SPC");

  ZipListForm closed(services, kNames, 0);
  Run(closed, "Song01.spc", [](const Targets& t) {
    Click(t.line);
    WaitFor([&] { return ::SendMessageA(t.list, LB_GETCURSEL, 0, 0) == t.lineIndex; }, 2000);
    ::PostMessageA(t.window, WM_CLOSE, 0, 0);
  });
  EXPECT_TRUE(closed.Closed());
  EXPECT_EQ(closed.ChosenZipEntry(), "");
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ZipListWindowTest, LongNamesScrollToTheirEnd) {
  std::vector<std::string> names;
  for (int i = 1; i <= 9; ++i)
    names.push_back("soundtrack\\Legend of the Forgotten Kingdom - Crystal Caverns (Extended) - 0" +
                    std::to_string(i) + ".spc");
  ZipListForm logic(services, names, 0);
  Run(logic, names[0], [](const Targets& t) {
    testing::ExpectWidestLineReachable(t.list, "the archive picker's list");
    testing::SaveWindowShot(t.window, "lirko_ziplist_long_names.bmp");
    ::SendMessageA(t.list, WM_HSCROLL, SB_RIGHT, 0);
    ::Sleep(300);
    testing::SaveWindowShot(t.window, "lirko_ziplist_long_names_end.bmp");
    ::PostMessageA(t.window, WM_CLOSE, 0, 0);
  });
  EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace
}  // namespace lirko
