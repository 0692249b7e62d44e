// The real lirko.exe answers the keyboard's media keys and the chosen global
// hotkeys while a window of another program (this one) has the focus: real
// key presses through the input queue, the WinSpc stand-in's log tells what
// played and stopped.
#include <gtest/gtest.h>

#include "e2e/automation.h"
#include "e2e/desktop.h"
#include "e2e/winspc_fixture.h"
#include "player/spc_file.h"
#include "win/real_input.h"

namespace lirko::e2e {
namespace {

void SetKey(const char* key, const std::string& value) {
  WriteSetting(SettingsFile(), "VAROzoriv", key, value);
}

// A window of the test's own that holds the focus, as a user's editor would.
// It counts the hotkeys it holds itself.
class FocusWindow {
 public:
  FocusWindow() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Procedure;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "LirkoTestFocusWindow";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    ::RegisterClassA(&wc);
    hotkeys = 0;
    window_ = ::CreateWindowExA(0, wc.lpszClassName, "Another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                                40, 300, 120, nullptr, nullptr, wc.hInstance, nullptr);
  }
  static inline int hotkeys = 0;
  ~FocusWindow() {
    if (window_ != nullptr) ::DestroyWindow(window_);
  }
  FocusWindow(const FocusWindow&) = delete;
  FocusWindow& operator=(const FocusWindow&) = delete;
  HWND Get() const { return window_; }
  bool TakeFocus() {
    return PumpUntil(
        [&] {
          ::SetForegroundWindow(window_);
          ::SetFocus(window_);
          return ::GetForegroundWindow() == window_;
        },
        seconds(10));
  }

 private:
  static LRESULT CALLBACK Procedure(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HOTKEY) ++hotkeys;
    return ::DefWindowProcA(w, msg, wParam, lParam);
  }
  HWND window_ = nullptr;
};

class MediaKeysE2E : public WinSpcE2E {
 protected:
  void SetUp() override {
    UseWinSpc("mk");
    std::string list = "[Queue]\r\n";
    const char* titles[] = {"One", "Two", "Three"};
    for (int i = 0; i < 3; ++i) {
      Id666Tag tag;
      tag.title = titles[i];
      const auto bytes = BuildSpcFile(tag);
      const std::string file = "song" + std::to_string(i) + ".spc";
      WriteFileText(folder + "\\" + file, std::string(bytes.begin(), bytes.end()));
      list += "Queue" + std::to_string(i) + "=Path=" + folder + "\\;Filename=" + file + ";Dur=60;ZF=\r\n";
    }
    WriteFileText(folder + "\\keys.lpl", list);
    SetKey("PlayListEnabled", "1");
    SetKey("CurrentQueue", folder + "\\keys.lpl");
  }

  void Start() {
    auto started = Process::Start(LirkoExe(), "");
    ASSERT_TRUE(started.has_value());
    lirko = std::move(*started);
  }
  std::vector<LogLine> Playing() const { return Events(ReadLog(log), "playing"); }
  std::string Titles() const {
    std::string titles;
    for (const auto& l : Playing()) titles += l.Field("songtitle") + " ";
    return titles;
  }
  ::testing::AssertionResult WaitPlays(std::size_t count) {
    return WaitUntil([&] { return Playing().size() >= count; }, seconds(30),
                     [&] { return "played: " + Titles() + "\nlog:\n" + ReadFileText(log); });
  }
  bool LastPlayerRuns() const {
    const auto p = Playing();
    if (p.empty()) return false;
    HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, std::stoul(p.back().Field("pid")));
    if (h == nullptr) return false;
    const bool runs = ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    ::CloseHandle(h);
    return runs;
  }
  ::testing::AssertionResult WaitStopped() {
    return WaitUntil([&] { return !LastPlayerRuns(); }, seconds(15),
                     [&] { return "still playing; log:\n" + ReadFileText(log); });
  }
  // A key pressed with Ctrl and Alt held, as a user's hand does it.
  static void CtrlAlt(WORD vk) {
    testing::Key(VK_CONTROL);
    testing::Key(VK_MENU);
    testing::Tap(vk);
    testing::Key(VK_MENU, true);
    testing::Key(VK_CONTROL, true);
  }
  // What Lirko did stays: the log does not change for a while.
  void Settle() { WaitQuiet(log, milliseconds(1500), seconds(10)); }
};

TEST_F(MediaKeysE2E, MediaKeysWorkWhileAnotherWindowHasTheFocus) {
  Start();
  ASSERT_NE(WaitForMainWindowPastNotice(lirko->Id(), seconds(60)), nullptr);
  ASSERT_TRUE(WaitPlays(1));
  FocusWindow other;
  ASSERT_TRUE(other.TakeFocus()) << "the test's window did not get the focus";

  testing::Tap(VK_MEDIA_NEXT_TRACK);
  ASSERT_TRUE(WaitPlays(2));
  EXPECT_EQ(Playing().back().Field("songtitle"), "Two");
  testing::Tap(VK_MEDIA_PREV_TRACK);
  testing::Tap(VK_MEDIA_PREV_TRACK);  // waits for the first change, then wraps
  ASSERT_TRUE(WaitPlays(4));
  EXPECT_EQ(Titles(), "One Two One Three ");
  testing::Tap(VK_MEDIA_PLAY_PAUSE);
  ASSERT_TRUE(WaitStopped());
  testing::Tap(VK_MEDIA_PLAY_PAUSE);
  ASSERT_TRUE(WaitPlays(5));
  EXPECT_EQ(Playing().back().Field("songtitle"), "Three");
  testing::Tap(VK_MEDIA_STOP);
  ASSERT_TRUE(WaitStopped());
  // The focus stayed where the user had it.
  EXPECT_EQ(::GetForegroundWindow(), other.Get());

  // The second set is off until chosen: its keys reach nobody in Lirko.
  CtrlAlt(VK_HOME);
  Settle();
  EXPECT_FALSE(LastPlayerRuns());
  EXPECT_EQ(Playing().size(), 5u);
  EXPECT_TRUE(BoxesOf(lirko->Id()).empty());
  ASSERT_TRUE(ExitFromTrayMenu(*lirko));
}

TEST_F(MediaKeysE2E, ChosenHotkeysWorkAndOneAnotherProgramHoldsIsTold) {
  SetKey("Lirko_Global Hotkeys", "1");
  SetKey("Lirko_Hotkey Next", "Ctrl+Shift+N");
  // This program holds Ctrl+Alt+End, Stop's preset.
  FocusWindow other;
  ASSERT_TRUE(::RegisterHotKey(other.Get(), 7, MOD_CONTROL | MOD_ALT, VK_END));
  Start();
  auto box = WaitForBox(lirko->Id(), seconds(60));
  ASSERT_TRUE(box.has_value()) << "no box about the held key";
  EXPECT_EQ(box->title, "Hotkeys");
  EXPECT_EQ(box->text,
            "Another program already uses this hotkey, so Lirko cannot take it:\r\n\r\n"
            "Ctrl+Alt+End (Stop)\r\n\r\nChoose other keys on the setup's \"Hotkeys\" page.");
  Screenshot("hotkey-held-box");
  ASSERT_TRUE(Answer(*box, IDOK));
  ASSERT_NE(WaitForMainWindowPastNotice(lirko->Id(), seconds(60)), nullptr);
  ASSERT_TRUE(WaitPlays(1));
  ASSERT_TRUE(other.TakeFocus());

  testing::Key(VK_CONTROL);
  testing::Key(VK_SHIFT);
  testing::Tap('N');
  testing::Key(VK_SHIFT, true);
  testing::Key(VK_CONTROL, true);
  ASSERT_TRUE(WaitPlays(2));
  EXPECT_EQ(Playing().back().Field("songtitle"), "Two");
  CtrlAlt(VK_PRIOR);  // Previous's preset
  ASSERT_TRUE(WaitPlays(3));
  EXPECT_EQ(Playing().back().Field("songtitle"), "One");
  // The held key stays with its holder: this window's hotkey, no stop.
  CtrlAlt(VK_END);
  EXPECT_TRUE(PumpUntil([&] { return FocusWindow::hotkeys == 1; }, seconds(10)));
  Settle();
  EXPECT_TRUE(LastPlayerRuns());
  CtrlAlt(VK_HOME);  // Play/Pause's preset while playing
  ASSERT_TRUE(WaitStopped());
  ::UnregisterHotKey(other.Get(), 7);
  ASSERT_TRUE(ExitFromTrayMenu(*lirko));
}

}  // namespace
}  // namespace lirko::e2e
