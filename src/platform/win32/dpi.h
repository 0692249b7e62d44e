#pragma once
// The scale of the monitor a window is on.
#include <windows.h>

namespace lirko::win32 {

// The system's dots per inch: the one scale of every window where the
// system has none per monitor.
int SystemDpi();
// The dots per inch of the monitor the window is on (GetDpiForWindow, taken
// from user32 at run time: Windows before 10 version 1607 lacks it and gets
// the system's).
int WindowDpi(HWND window);

}  // namespace lirko::win32
