// The setup dialog's real window under Wine, driven by real keys: Tab through
// the first page, the path check's warning box, the "..." picker's Open
// dialog, the page list switching pages, and OK writing a real settings file.
// A screenshot of every page is kept for a look by eye.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_profile.h"
#include "setup/frm_setup.h"
#include "win/pump.h"
#include "win/real_input.h"
#include "win/screen_capture.h"
#include "win/win32_ui.h"

namespace lirko {
namespace {

using testing::Key;
using testing::Tap;
using testing::TypeText;

struct DialogSearch {
  std::string title;
  HWND found = nullptr;
};

BOOL CALLBACK MatchDialog(HWND w, LPARAM p) {
  auto* s = reinterpret_cast<DialogSearch*>(p);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(w, &pid);
  char cls[64] = {}, text[256] = {};
  ::GetClassNameA(w, cls, sizeof cls);
  ::GetWindowTextA(w, text, sizeof text);
  if (pid == ::GetCurrentProcessId() && ::IsWindowVisible(w) && std::string(cls) == "#32770" &&
      s->title == text) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

// A visible dialog-class window of this process (a message box, the Open dialog).
HWND FindDialog(const std::string& title) {
  DialogSearch search{title};
  ::EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

BOOL CALLBACK ListWindow(HWND w, LPARAM p) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(w, &pid);
  if (pid != ::GetCurrentProcessId() || !::IsWindowVisible(w)) return TRUE;
  char cls[64] = {}, text[256] = {};
  ::GetClassNameA(w, cls, sizeof cls);
  ::GetWindowTextA(w, text, sizeof text);
  *reinterpret_cast<std::string*>(p) += std::string("[") + cls + " '" + text + "'] ";
  return TRUE;
}

// What this process shows, for the messages of failed waits.
std::string OurWindows() {
  std::string list;
  ::EnumWindows(ListWindow, reinterpret_cast<LPARAM>(&list));
  return list;
}

template <typename Pred>
bool WaitFor(Pred done, int ms) {
  for (int waited = 0; waited < ms && !done(); waited += 20) ::Sleep(20);
  return done();
}

// Answers the boxes and dialogs the dialog opens, as a user at the keyboard:
// the warning with Enter, the Open dialog by typing a file name and Enter.
class Answerer {
 public:
  explicit Answerer(std::string pick) : pick_(std::move(pick)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~Answerer() {
    stop_ = true;
    thread_.join();
  }
  int warnings() const { return warnings_; }
  int opens() const { return opens_; }
  // Dialogs the keys did not close (closed by a message instead).
  int unclosed() const { return unclosed_; }
  std::string warningText() {
    std::lock_guard<std::mutex> lock(mutex_);
    return warningText_;
  }

 private:
  void Run() {
    while (!stop_) {
      if (HWND box = FindDialog("Warning!")) {
        char text[512] = {};
        ::GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        {
          std::lock_guard<std::mutex> lock(mutex_);
          warningText_ = text;
        }
        Close(box, [] { Tap(VK_RETURN); });
        ++warnings_;
      } else if (HWND open = FindDialog("Open")) {
        const std::string pick = pick_;
        Close(open, [pick] {
          TypeText(pick);
          Tap(VK_RETURN);
        });
        ++opens_;
      }
      ::Sleep(50);
    }
  }
  // Real keys once the window is in front; a close message if they never land.
  template <typename Keys>
  void Close(HWND w, Keys keys) {
    WaitFor([w] { return ::GetForegroundWindow() == w; }, 5000);
    ::Sleep(300);  // the dialog's controls take the focus just after it shows
    keys();
    if (!WaitFor([w] { return !::IsWindow(w) || !::IsWindowVisible(w); }, 5000)) {
      ++unclosed_;  // told by the test's own thread
      ::PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
      WaitFor([w] { return !::IsWindow(w); }, 5000);
    }
  }
  std::string pick_;
  std::atomic<bool> stop_{false};
  std::atomic<int> warnings_{0}, opens_{0}, unclosed_{0};
  std::mutex mutex_;
  std::string warningText_;
  std::thread thread_;
};

class SetupWinTest : public ::testing::Test {
 protected:
  SetupWinTest() {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(sizeof temp, temp);
    folder = std::string(temp) + "LirkoSetupWin";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    player = folder + "\\SpcPlay.EXE";
    ini = folder + "\\settings.ini";
    ::DeleteFileA(ini.c_str());
    HANDLE h = ::CreateFileA(player.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ::CloseHandle(h);
    win.services.files = &files;
    win.services.profiles = &profiles;
    win.services.dialogs = &dialogs;
    win.services.Filename = ini;
  }
  ~SetupWinTest() override {
    ::DeleteFileA(player.c_str());
    ::DeleteFileA(ini.c_str());
    ::RemoveDirectoryA(folder.c_str());
  }
  bool RunUntil(const std::function<bool()>& done, int ms) { return testing::RunUntil(win.clock, done, ms); }
  std::string Focused(const ui::Form& f) const {
    const ui::Control* c = f.ActiveControl();
    return c ? c->Name() : "none";
  }
  // Tab once and wait for the focus to move.
  std::string TabOn(const ui::Form& f, WORD modifier = 0) {
    const std::string was = Focused(f);
    Tap(VK_TAB, modifier);
    RunUntil([&] { return Focused(f) != was; }, 5000);
    return Focused(f);
  }
  std::string Stored(const char* key) {
    char value[512] = {};
    ::GetPrivateProfileStringA("VAROzoriv", key, "", value, sizeof value, ini.c_str());
    return value;
  }
  // Whether the front page's control is what the screen shows at its centre.
  static POINT ScreenCentre(const FrmSetup& f, const ui::Control& c) {
    std::int32_t x = c.Left() + c.Width() / 2, y = c.Top() + c.Height() / 2;
    for (auto* up = dynamic_cast<const ui::Control*>(&c.Parent()); up != nullptr;
         up = dynamic_cast<const ui::Control*>(&up->Parent())) {
      x += up->Left();
      y += up->Top();
    }
    const ui::TwipsScale s = f.Scale();
    POINT p{s.ToPixelsX(x), s.ToPixelsY(y)};
    ::ClientToScreen(reinterpret_cast<HWND>(f.Handle()), &p);
    return p;
  }
  // Whether the screen shows a window with this text at the control's centre.
  bool OnScreen(const FrmSetup& f, const ui::Control& c, const std::string& text) {
    HWND under = ::WindowFromPoint(ScreenCentre(f, c));
    char got[256] = {};
    ::GetWindowTextA(under, got, sizeof got);
    return text == got && ::IsWindowVisible(under);
  }

  testing::Win32Ui win;
  win32::Win32FileSystem files;
  win32::Win32ProfileFiles profiles;
  win32::Win32Dialogs dialogs;
  std::string folder, player, ini;
};

// With real keys: Enter in the path box closes nothing; Esc closes the
// dialog as Cancel does, writing nothing.
TEST_F(SetupWinTest, EnterInAPathBoxClosesNothingAndEscCancels) {
  FrmSetup f(win.services);
  f.Show();
  HWND w = reinterpret_cast<HWND>(f.Handle());
  ::SetForegroundWindow(w);
  ASSERT_TRUE(RunUntil([w] { return ::GetForegroundWindow() == w; }, 10000));
  Answerer answerer(player);
  f.txtSpPath.SetFocus();
  ASSERT_TRUE(RunUntil([&] { return f.txtSpPath.HasFocus(); }, 5000)) << Focused(f);
  testing::TypeText(player);
  ASSERT_TRUE(RunUntil([&] { return f.txtSpPath.Text() == player; }, 5000)) << f.txtSpPath.Text();
  Tap(VK_RETURN);
  RunUntil([] { return false; }, 500);
  EXPECT_TRUE(f.Loaded()) << "Enter in the box closed the setup";
  EXPECT_TRUE(::IsWindowVisible(w));
  Tap(VK_ESCAPE);
  ASSERT_TRUE(RunUntil([&] { return !f.Loaded(); }, 5000)) << "Esc left the setup open";
  EXPECT_FALSE(::IsWindow(w));
  EXPECT_EQ(Stored("Player0"), "");
  EXPECT_EQ(answerer.warnings(), 0);
}

TEST_F(SetupWinTest, KeysWalkThePagesCheckThePathPickAPlayerAndSave) {
  FrmSetup f(win.services);
  f.Show();
  HWND w = reinterpret_cast<HWND>(f.Handle());
  ::SetForegroundWindow(w);
  ASSERT_TRUE(RunUntil([w] { return ::GetForegroundWindow() == w; }, 10000))
      << "the dialog never came to the front; in front: " << ::GetForegroundWindow();
  RunUntil([] { return false; }, 300);
  testing::SaveWindowShot(w, "lirko_setup_page0.bmp");

  Answerer answerer(player);
  f.cmboPlayer.SetFocus();
  ASSERT_TRUE(RunUntil([&] { return f.cmboPlayer.HasFocus(); }, 5000)) << Focused(f);
  EXPECT_EQ(TabOn(f), "txtSpPath");
  // An empty SpcPlay box warns when the focus leaves it.
  EXPECT_EQ(TabOn(f), "cmdPickSpcPlay");
  ASSERT_TRUE(RunUntil([&] { return answerer.warnings() == 1; }, 15000)) << "no warning box";
  EXPECT_EQ(answerer.warningText(),
            "Warning!\r\n\r\nThe file you have specified as a player doesn't exist!\r\n\r\n"
            "Please check that the file is there, and that the path is correct.");

  // The picker: a click on "...", a name typed into the Open dialog.
  ASSERT_TRUE(RunUntil([&] { return ::GetForegroundWindow() == w; }, 5000))
      << "in front after the warning: " << OurWindows();
  const POINT pick = ScreenCentre(f, f.cmdPickSpcPlay);
  ::SetCursorPos(pick.x, pick.y);
  testing::Mouse(MOUSEEVENTF_LEFTDOWN);
  testing::Mouse(MOUSEEVENTF_LEFTUP);
  std::string lower = player;
  for (char& c : lower) c = static_cast<char>(::tolower(static_cast<unsigned char>(c)));
  ASSERT_TRUE(RunUntil([&] { return f.txtSpPath.Text() == lower; }, 20000))
      << "box holds '" << f.txtSpPath.Text() << "' after " << answerer.opens()
      << " Open dialogs; windows: " << OurWindows() << "; focus on " << Focused(f);
  EXPECT_EQ(answerer.opens(), 1);

  ASSERT_TRUE(RunUntil([&] { return ::GetForegroundWindow() == w; }, 5000))
      << "in front after the picker: " << OurWindows();
  if (!f.cmdPickSpcPlay.HasFocus()) f.cmdPickSpcPlay.SetFocus();
  EXPECT_EQ(TabOn(f), "chkSP8Bit");
  Tap(VK_SPACE);
  EXPECT_TRUE(RunUntil([&] { return f.chkSP8Bit.Value() == 1; }, 5000));
  std::vector<std::string> order;
  for (int i = 0; i < 7; ++i) order.push_back(TabOn(f));
  EXPECT_EQ(order, (std::vector<std::string>{"chkSPSoundBuff", "chkSPStereo", "cmboSPVolume",
                                             "cmboSpPlaybackRate", "slcbCancel", "slcbOK", "cmboPlayer"}));
  EXPECT_EQ(TabOn(f, VK_SHIFT), "slcbOK");
  EXPECT_EQ(TabOn(f), "cmboPlayer");

  // Down in the page list brings each page to the front in turn.
  const struct {
    const ui::Control& c;
    std::string text;
  } probe[kSetupPages] = {{f.chkSPStereo, "Stereo sound"},
                          {f.cmboOSRate, "1. 16129 Hz"},
                          {f.chkWSHide, "&Hide WinSpc"},
                          {f.chkZdHide, "&Hide ZD-Spc"},
                          {f.chkQuitSPCPlay, "Quit player on exit"},
                          {f.cmdAssociate, "Associate Lirko with SPC files"},
                          {f.hotkeys.chkGlobalHotkeys, "Use global hotkeys"}};
  EXPECT_TRUE(OnScreen(f, probe[0].c, probe[0].text));
  for (int page = 1; page < kSetupPages; ++page) {
    Tap(VK_DOWN);
    ASSERT_TRUE(RunUntil([&] { return f.Page() == page; }, 5000)) << "still on page " << f.Page();
    RunUntil([] { return false; }, 300);
    EXPECT_TRUE(OnScreen(f, probe[page].c, probe[page].text)) << "page " << page << " is not on the screen";
    EXPECT_FALSE(OnScreen(f, probe[page - 1].c, probe[page - 1].text))
        << "page " << page - 1 << " still shows";
    testing::SaveWindowShot(w, "lirko_setup_page" + std::to_string(page) + ".bmp");
    if (page == 1) {
      // The update rate's box is editable: its edit part is drawn in the
      // list's colours too, not the system's white.
      HWND edit = ::WindowFromPoint(ScreenCentre(f, f.cmboOSUpdate));
      char kind[32] = {};
      ::GetClassNameA(edit, kind, sizeof kind);
      ASSERT_STREQ(kind, "Edit");
      RECT r;
      ::GetClientRect(edit, &r);
      HDC screen = ::GetDC(nullptr);
      POINT p{r.right - 3, r.bottom / 2};
      ::ClientToScreen(edit, &p);
      const COLORREF seen = ::GetPixel(screen, p.x, p.y);
      ::ReleaseDC(nullptr, screen);
      EXPECT_EQ(seen, f.cmboOSUpdate.BackColour()) << std::hex << seen;
    }
  }
  // The Tab order follows the page in front.
  Tap(VK_UP);
  ASSERT_TRUE(RunUntil([&] { return f.Page() == 5; }, 5000));
  Tap(VK_UP);
  ASSERT_TRUE(RunUntil([&] { return f.Page() == 4; }, 5000));
  EXPECT_EQ(TabOn(f), "chkHidePlayer");
  EXPECT_EQ(TabOn(f), "chkQuitSPCPlay");
  Tap(VK_SPACE);
  EXPECT_TRUE(RunUntil([&] { return f.chkQuitSPCPlay.Value() == 1; }, 5000));

  // The OpenSpc page's "...": its Open dialog takes the focus from the
  // button without a warning; leaving the button with a real file warns not.
  f.cmboPlayer.SetFocus();
  ASSERT_TRUE(RunUntil([&] { return f.cmboPlayer.HasFocus(); }, 5000)) << Focused(f);
  for (int i = 0; i < 3; ++i) Tap(VK_UP);
  ASSERT_TRUE(RunUntil([&] { return f.Page() == 1; }, 5000)) << "on page " << f.Page();
  EXPECT_EQ(TabOn(f), "txtOSPath");
  const POINT pickOpenSpc = ScreenCentre(f, f.cmdPickOpenspc);
  ::SetCursorPos(pickOpenSpc.x, pickOpenSpc.y);
  testing::Mouse(MOUSEEVENTF_LEFTDOWN);
  testing::Mouse(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(RunUntil([&] { return f.txtOSPath.Text() == lower; }, 20000))
      << "box holds '" << f.txtOSPath.Text() << "' after " << answerer.opens()
      << " Open dialogs; windows: " << OurWindows();
  EXPECT_EQ(answerer.opens(), 2);
  ASSERT_TRUE(RunUntil([&] { return ::GetForegroundWindow() == w; }, 5000)) << OurWindows();
  if (!f.cmdPickOpenspc.HasFocus()) f.cmdPickOpenspc.SetFocus();
  EXPECT_EQ(TabOn(f), "cmboOSRate");
  RunUntil([] { return false; }, 500);
  EXPECT_EQ(answerer.warnings(), 1) << "a warning came while the OpenSpc path was picked";

  // Enter on the focused OK button saves and closes.
  f.slcbOK.SetFocus();
  ASSERT_TRUE(RunUntil([&] { return f.slcbOK.HasFocus(); }, 5000)) << Focused(f);
  Tap(VK_RETURN);
  ASSERT_TRUE(RunUntil([&] { return !f.Loaded(); }, 10000)) << "OK did not close the dialog";
  EXPECT_EQ(Stored("Player0"), lower);
  EXPECT_EQ(Stored("Player1"), lower);
  EXPECT_EQ(Stored("SpcPlay_8BitSound"), "1");
  EXPECT_EQ(Stored("Lirko_On Exit Quit Player"), "1");
  EXPECT_EQ(Stored("SpcPlay_Volume"), "60");
  EXPECT_EQ(answerer.warnings(), 1);
  EXPECT_EQ(answerer.unclosed(), 0) << "a dialog did not close on its keys";
}

}  // namespace
}  // namespace lirko
