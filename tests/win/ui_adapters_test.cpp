// The toolkit's Win32 adapters against the real window system.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <shellapi.h>

#include "controls/subclass.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_tray.h"
#include "platform/win32/win32_window_hooks.h"
#include "shell/sys_tray.h"

namespace lirko {
namespace {

void Pump(int ms) {
  win32::Win32Clock clock;
  const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(ms);
  while (::GetTickCount64() < end) {
    clock.DoEvents();
    ::Sleep(5);
  }
}

TEST(Win32Clock, TimersTickUntilStoppedAndSleepBlocks) {
  win32::Win32Clock clock;
  int ticks = 0;
  Clock::TimerId id = 0;
  id = clock.StartTimer(50, [&] {
    if (++ticks == 4) clock.StopTimer(id);  // a tick may stop its own timer
  });
  const ULONGLONG end = ::GetTickCount64() + 1500;
  while (::GetTickCount64() < end && ticks < 4) {
    clock.DoEvents();
    ::Sleep(5);
  }
  EXPECT_EQ(ticks, 4);
  Pump(300);
  EXPECT_EQ(ticks, 4);
  const std::uint64_t before = clock.NowMs();
  clock.Sleep(100);
  EXPECT_GE(clock.NowMs() - before, 90u);
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  const LocalTime now = clock.Now();
  EXPECT_EQ(now.year, t.wYear);
  EXPECT_EQ(now.dayOfWeek, t.wDayOfWeek);
}

int ownCalls = 0;
LRESULT CALLBACK OwnProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg >= WM_USER) {
    ++ownCalls;
    return 55;
  }
  return ::DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST(Win32WindowHooks, TakesOffTheSetAndPassesOnTheRest) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = OwnProc;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = "LirkoHookTarget";
  ::RegisterClassA(&wc);
  HWND hwnd = ::CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                wc.hInstance, nullptr);
  ASSERT_NE(hwnd, nullptr);
  win32::Win32WindowHooks hooks;
  Subclass cSubclass(hooks);
  std::uintptr_t seenWParam = 0;
  cSubclass.WndProc = [&](std::uint32_t& msg, std::uintptr_t& wParam, std::intptr_t&, std::intptr_t& result) {
    seenWParam = wParam;
    if (msg == WM_USER + 2) result = cSubclass.CallWndProc(msg, wParam, 0) + 1;
  };
  cSubclass.SetHwnd(reinterpret_cast<std::uintptr_t>(hwnd));
  cSubclass.SetMessages(WM_USER + 1, true);
  cSubclass.SetMessages(WM_USER + 2, true);

  ownCalls = 0;
  EXPECT_EQ(::SendMessageA(hwnd, WM_USER + 1, 7, 0), 0);
  EXPECT_EQ(seenWParam, 7u);
  EXPECT_EQ(ownCalls, 0);  // taken off: the window's own procedure never saw it
  EXPECT_EQ(::SendMessageA(hwnd, WM_USER + 3, 0, 0), 55);
  EXPECT_EQ(ownCalls, 1);
  EXPECT_EQ(::SendMessageA(hwnd, WM_USER + 2, 0, 0), 56);
  EXPECT_EQ(ownCalls, 2);

  ::DestroyWindow(hwnd);
  EXPECT_EQ(cSubclass.Hwnd(), 0u);  // gone with its window
}

TEST(Win32Tray, IconIsAddedTippedAndRemovedOnDestruction) {
  win32::Win32Tray tray;
  auto icon = ui::SolidPicture(16, 16, 0x00C000, ui::Picture::Kind::Icon);
  std::vector<int> buttons;
  {
    SysTray cSysTray1(tray);
    cSysTray1.MouseDown = [&](std::int16_t b, std::int32_t) { buttons.push_back(b); };
    cSysTray1.SetInTray(true);
    EXPECT_TRUE(tray.lastAccepted);
    cSysTray1.SetTrayIcon(icon);
    EXPECT_TRUE(tray.lastAccepted);
    cSysTray1.SetTrayTip("Lirko");
    EXPECT_TRUE(tray.lastAccepted);
    ::PostMessageA(tray.Owner(), tray::kCallbackMessage, 0, WM_RBUTTONDOWN);
    Pump(200);
    EXPECT_EQ(buttons, std::vector<int>{2});
  }
  // The icon is gone: the shell refuses to modify it.
  NOTIFYICONDATAA data{};
  data.cbSize = NOTIFYICONDATAA_V1_SIZE;
  data.hWnd = tray.Owner();
  data.uID = 0;
  data.uFlags = NIF_TIP;
  EXPECT_FALSE(::Shell_NotifyIconA(NIM_MODIFY, &data));
  ::PostMessageA(tray.Owner(), tray::kCallbackMessage, 0, WM_RBUTTONDOWN);
  Pump(100);
  EXPECT_EQ(buttons.size(), 1u);  // and its events are no longer heard
}

TEST(Win32Dialogs, InputBoxReturnsTypedTextOrCancel) {
  win32::Win32Dialogs dialogs;
  for (bool ok : {true, false}) {
    std::thread answer([ok] {
      HWND dlg = nullptr;
      for (int i = 0; i < 300 && dlg == nullptr; ++i) {
        ::Sleep(20);
        dlg = ::FindWindowA(nullptr, "Duration");
      }
      if (dlg == nullptr) return;
      ::SendMessageA(::GetDlgItem(dlg, 100), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("180"));
      ::PostMessageA(dlg, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
    });
    const auto text = dialogs.InputBox("Seconds:", "Duration", "240");
    answer.join();
    if (ok) {
      ASSERT_TRUE(text.has_value());
      EXPECT_EQ(*text, "180");
    } else {
      EXPECT_FALSE(text.has_value());
    }
  }
}

}  // namespace
}  // namespace lirko
