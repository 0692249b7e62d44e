// Win32Hotkeys against the real window manager: a key one window holds is
// refused to another with the code the main window tells apart, let go it
// can be taken, and a real press reaches the holder while a third window
// has the focus.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_hotkeys.h"
#include "win/pump.h"
#include "win/real_input.h"

namespace lirko {
namespace {

std::vector<std::pair<HWND, WPARAM>> presses;

LRESULT CALLBACK Counting(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_HOTKEY) presses.emplace_back(w, wParam);
  return ::DefWindowProcA(w, msg, wParam, lParam);
}

HWND MakeWindow(const char* title, bool visible) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = Counting;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = "LirkoHotkeyTest";
  ::RegisterClassA(&wc);
  return ::CreateWindowExA(0, wc.lpszClassName, title, WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), 60,
                           60, 240, 100, nullptr, nullptr, wc.hInstance, nullptr);
}

TEST(HotkeysAdapter, HeldKeysAreRefusedFreedKeysTakenAndPressesReachTheHolder) {
  win32::Win32Clock clock;
  win32::Win32Hotkeys hotkeys;
  HWND a = MakeWindow("holder a", false);
  HWND b = MakeWindow("holder b", false);
  HWND focus = MakeWindow("focus", true);
  const auto A = reinterpret_cast<std::uintptr_t>(a), B = reinterpret_cast<std::uintptr_t>(b);
  const std::uint32_t ctrlAlt = hotkey::kControl | hotkey::kAlt;

  ASSERT_EQ(hotkeys.Register(A, 11, ctrlAlt, VK_F11), 0u);
  EXPECT_EQ(hotkeys.Register(B, 12, ctrlAlt, VK_F11), hotkey::kHeldElsewhere);
  ASSERT_EQ(hotkeys.Register(A, 1, 0, VK_MEDIA_PLAY_PAUSE), 0u);  // no modifier, as the media keys

  ASSERT_TRUE(testing::RunUntil(
      clock,
      [&] {
        ::SetForegroundWindow(focus);
        return ::GetForegroundWindow() == focus;
      },
      10000));
  presses.clear();
  testing::Tap(VK_MEDIA_PLAY_PAUSE);
  ASSERT_TRUE(testing::RunUntil(
      clock, [] { return !presses.empty(); }, 10000))
      << "no WM_HOTKEY";
  EXPECT_EQ(presses[0], std::make_pair(a, WPARAM{1}));

  hotkeys.Unregister(A, 11);
  ASSERT_EQ(hotkeys.Register(B, 12, ctrlAlt, VK_F11), 0u);
  presses.clear();
  testing::Key(VK_CONTROL);
  testing::Key(VK_MENU);
  testing::Tap(VK_F11);
  testing::Key(VK_MENU, true);
  testing::Key(VK_CONTROL, true);
  ASSERT_TRUE(testing::RunUntil(
      clock, [] { return !presses.empty(); }, 10000))
      << "no WM_HOTKEY";
  EXPECT_EQ(presses[0], std::make_pair(b, WPARAM{12}));
  // Held down, a key does not repeat on Windows (MOD_NOREPEAT); Wine 8
  // takes the flag but posts every auto-repeat.
  presses.clear();
  testing::Key(VK_MEDIA_PLAY_PAUSE);
  for (int i = 0; i < 5; ++i) testing::Key(VK_MEDIA_PLAY_PAUSE);  // the keyboard's auto-repeat
  testing::Key(VK_MEDIA_PLAY_PAUSE, true);
  ASSERT_TRUE(testing::RunUntil(clock, [] { return !presses.empty(); }, 10000)) << "no WM_HOTKEY";
  testing::Run(clock, 300);
  const bool wine = ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
  std::printf("[ measure  ] a key held for 6 downs gave %zu WM_HOTKEY\n", presses.size());
  EXPECT_EQ(presses.size(), wine ? 6u : 1u);

  hotkeys.Unregister(B, 12);
  hotkeys.Unregister(A, 1);
  ::DestroyWindow(focus);
  ::DestroyWindow(b);
  ::DestroyWindow(a);
}

}  // namespace
}  // namespace lirko
