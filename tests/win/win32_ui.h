#pragma once
// Services for windows shown for real: the Win32 clock, screen and binding,
// with files and message boxes still faked.
#include "core/services.h"
#include "fakes/fake_dialogs.h"
#include "fakes/fake_file_system.h"
#include "fakes/test_calendar.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_screen.h"
#include "ui/win32/binding.h"

namespace lirko::testing {

// Real timers and message pumps, with the tests' calendar instead of the
// real one.
class TestWin32Clock : public win32::Win32Clock {
 public:
  LocalTime Now() override { return calendar; }
  LocalTime calendar = TestCalendar();
};

struct Win32Ui {
  TestWin32Clock clock;
  win32::Win32Screen screen;
  FakeFileSystem files;
  FakeDialogs dialogs;
  ui::Toolkit toolkit;
  ui::win32::Win32Binding binding{toolkit};
  Services services;
  Win32Ui() {
    binding.quitWhenLastWindowCloses = false;  // the tests keep their own loop
    services.clock = &clock;
    services.screen = &screen;
    services.files = &files;
    services.dialogs = &dialogs;
    services.ui = &toolkit;
  }
  Win32Ui(const Win32Ui&) = delete;
  Win32Ui& operator=(const Win32Ui&) = delete;
};

}  // namespace lirko::testing
