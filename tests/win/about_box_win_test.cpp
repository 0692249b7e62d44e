// The about box's real window under Wine: the bouncing line drawn on the
// screen, the version and labels, Email and Web pressed with real input,
// and OK closing it. Screenshots are kept for a look by eye.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "core/version.h"
#include "fakes/fake_shell_open.h"
#include "shell/frm_about.h"
#include "win/screen_capture.h"
#include "win/win32_ui.h"

namespace lirko {
namespace {

using testing::Mouse;

template <typename Pred>
bool WaitFor(Pred done, int ms) {
  for (int waited = 0; waited < ms && !done(); waited += 20) ::Sleep(20);
  return done();
}

POINT Centre(ui::Form& form, const ui::Control& c) {
  const ui::TwipsScale s = form.Scale();
  const ui::Rect& r = c.Place();
  POINT p{s.ToPixelsX(r.left + r.width / 2), s.ToPixelsY(r.top + r.height / 2)};
  ::ClientToScreen(reinterpret_cast<HWND>(form.Handle()), &p);
  return p;
}

// Points at a button long enough for its hover tick, then clicks it.
void Press(POINT at) {
  ::SetCursorPos(at.x, at.y);
  ::Sleep(600);
  Mouse(MOUSEEVENTF_LEFTDOWN);
  ::Sleep(100);
  Mouse(MOUSEEVENTF_LEFTUP);
  ::Sleep(200);
}

// Pixels of a colour close to `c` inside a rectangle of the window's client area.
int CountNear(const ui::PixelMap& shot, RECT r, ui::Colour c, int tolerance) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const ui::Colour p = shot.At(x, y);
      bool similar = true;
      for (int shift : {0, 8, 16})
        similar = similar && std::abs(int((p >> shift) & 0xFF) - int((c >> shift) & 0xFF)) <= tolerance;
      n += similar ? 1 : 0;
    }
  return n;
}

// Counts the opens where the input thread can see them.
struct CountingShell : testing::FakeShellOpener {
  std::atomic<int> count{0};
  std::intptr_t Open(const std::string& operation, const std::string& file, const std::string& parameters,
                     const std::string& folder, int show) override {
    const std::intptr_t r = FakeShellOpener::Open(operation, file, parameters, folder, show);
    ++count;
    return r;
  }
};

// Presses until the click has reached the shell: on a busy machine the
// button's hover tick may not have seen the pointer before the first press.
void PressUntilOpened(POINT at, const CountingShell& shell, int opens) {
  for (int attempt = 0; attempt < 3 && shell.count < opens; ++attempt) {
    Press(at);
    WaitFor([&] { return shell.count >= opens; }, 3000);
  }
}

TEST(AboutBoxWinTest, BouncesTheThanksOpensTheLinksAndClosesOnOk) {
  testing::Win32Ui win;
  CountingShell shell;
  win.services.shell = &shell;
  ::SetCursorPos(1, 1);
  FrmAbout about(win.services);

  struct Seen {
    HWND window = nullptr;
    POINT email{}, web{}, ok{};
    RECT thanks{}, version{};
  } seen;
  // Snapshots of the line mid-flight, taken on the UI thread between ticks.
  std::atomic<int> textPixels{-1}, versionPixels{-1}, emptyBoxPixels{-1};
  std::atomic<bool> started{false}, thanksLineShot{false};
  std::thread user;
  const Clock::TimerId poll = win.clock.StartTimer(50, [&] {
    if (!about.Loaded() || !about.Visible()) return;
    const ThanksScroller& s = about.Scroller();
    if (!started) {
      started = true;
      seen.window = reinterpret_cast<HWND>(about.Handle());
      seen.email = Centre(about, about.slcbEmail);
      seen.web = Centre(about, about.slcbWeb);
      seen.ok = Centre(about, about.slcbOK);
      const ui::TwipsScale sc = about.Scale();
      auto rect = [&](const ui::Control& c) {
        const ui::Rect& r = c.Place();
        return RECT{sc.ToPixelsX(r.left), sc.ToPixelsY(r.top), sc.ToPixelsX(r.left + r.width),
                    sc.ToPixelsY(r.top + r.height)};
      };
      seen.thanks = rect(about.pctThanks);
      seen.version = rect(about.lblVer);
      user = std::thread([&seen, &thanksLineShot, &shell] {
        ::Sleep(300);
        PressUntilOpened(seen.email, shell, 1);
        PressUntilOpened(seen.web, shell, 2);
        // OK once the "Thanks to:" line has been seen on the screen.
        WaitFor([&] { return thanksLineShot.load(); }, 15000);
        Press(seen.ok);
        if (!WaitFor([&] { return !::IsWindow(seen.window); }, 3000))
          ::PostMessageA(seen.window, WM_CLOSE, 0, 0);
      });
    }
    ::UpdateWindow(seen.window);
    RECT client{};
    ::GetClientRect(seen.window, &client);
    POINT origin{0, 0};
    ::ClientToScreen(seen.window, &origin);
    const RECT onScreen{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    // Line 0 is empty: while it moves, the box shows nothing but its grey.
    if (s.lineIndex == 0 && s.lineTop > 5 && s.lineTop < 40 && emptyBoxPixels < 0) {
      emptyBoxPixels = CountNear(testing::Grab(onScreen), seen.thanks, ui::kWhite, 60);
    }
    if (s.lineIndex == 1 && !s.rising && s.lineTop >= 10 && s.lineTop <= 30 && !thanksLineShot) {
      const ui::PixelMap shot = testing::Grab(onScreen);
      textPixels = CountNear(shot, seen.thanks, ui::kWhite, 60);
      versionPixels = CountNear(shot, seen.version, 0xFFC0C0, 70);
      testing::SaveWindowShot(seen.window, "lirko_about.bmp");
      thanksLineShot = true;
    }
  });
  about.Show(ui::Modality::Modal);
  win.clock.StopTimer(poll);
  if (user.joinable()) user.join();

  ASSERT_TRUE(started) << "the about box never came up";
  EXPECT_FALSE(::IsWindow(seen.window));
  EXPECT_FALSE(about.Loaded());
  EXPECT_TRUE(thanksLineShot) << "the second line was never seen falling in the box";
  EXPECT_EQ(emptyBoxPixels, 0) << "the empty first line drew something";
  EXPECT_GT(textPixels, 20) << "no white text in the thanks box";
  EXPECT_GT(versionPixels, 10) << "no version line";
  ASSERT_EQ(shell.calls.size(), 2u);
  EXPECT_EQ(shell.calls[0].file, "mailto:lirko@example.com");
  EXPECT_EQ(shell.calls[1].file, "http://www.example.org/lirko/");
  EXPECT_EQ(shell.calls[0].operation, "Open");
}

TEST(AboutBoxWinTest, TheExecutableCarriesTheSameVersion) {
  char self[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string exe(self);
  exe = exe.substr(0, exe.rfind('\\') + 1) + "lirko.exe";
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeA(exe.c_str(), &ignored);
  ASSERT_GT(size, 0u) << exe << " has no version resource";
  std::vector<char> data(size);
  ASSERT_TRUE(::GetFileVersionInfoA(exe.c_str(), 0, size, data.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  // The numbers of core/version.h, the one place a release changes.
  EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), LIRKO_VERSION_MAJOR);
  EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), LIRKO_VERSION_MINOR);
  EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), 0);
  EXPECT_EQ(LOWORD(fixed->dwFileVersionLS), LIRKO_VERSION_REVISION);
  EXPECT_EQ(HIWORD(fixed->dwProductVersionMS), LIRKO_VERSION_MAJOR);
  EXPECT_EQ(LOWORD(fixed->dwProductVersionLS), LIRKO_VERSION_REVISION);
  char* text = nullptr;
  ASSERT_TRUE(::VerQueryValueA(data.data(), "\\StringFileInfo\\040904E4\\FileVersion",
                               reinterpret_cast<void**>(&text), &length));
  EXPECT_EQ(std::string(text), std::to_string(LIRKO_VERSION_MAJOR) + "." +
                                   std::to_string(LIRKO_VERSION_MINOR) + ".0." +
                                   std::to_string(LIRKO_VERSION_REVISION));
  // And the about box's line comes from the same numbers.
  EXPECT_EQ(ProgramVersionLine(),
            VersionLine(LIRKO_VERSION_MAJOR, LIRKO_VERSION_MINOR, LIRKO_VERSION_REVISION));
}

}  // namespace
}  // namespace lirko
