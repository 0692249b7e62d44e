#pragma once
// What a user does to a running program, done from outside it: find its
// windows, click by place in twips, answer its message boxes, use its tray
// icon and pop-up menus, drop files on it from outside every Windows process,
// read the stand-in players' logs.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/handle.h"

namespace lirko::e2e {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A program started by a test; still running at destruction, it is ended.
class Process {
 public:
  Process() = default;
  Process(Process&&) = default;
  Process& operator=(Process&&) = default;
  ~Process();
  // The whole text after the quoted program name is `arguments`.
  static std::optional<Process> Start(const std::string& exe, const std::string& arguments);
  DWORD Id() const { return id_; }
  HANDLE Get() const { return process_.Get(); }
  bool Ended() const;
  // Pumps our own messages until the program ends; false when it did not.
  bool WaitEnded(milliseconds limit);
  DWORD ExitCode() const;
  void Terminate();

 private:
  win32::Handle process_;
  DWORD id_ = 0;
};

// A message box a program shows, with the captions of its buttons.
struct Box {
  HWND window = nullptr;
  std::string title;
  std::string text;
  std::vector<std::string> buttons;  // "&Yes", "&No", "OK", ...
};
std::vector<Box> BoxesOf(DWORD processId);
// The first visible box of the process not in `seen`; nullopt when none came.
std::optional<Box> WaitForBox(DWORD processId, milliseconds limit, const std::vector<HWND>& seen = {});
// Presses one of the box's buttons (IDOK, IDYES, IDNO, IDCANCEL) and waits
// until the box is gone.
bool Answer(const Box& box, int button);

// The program's main window: the visible top-level window titled "Lirko"
// that is not a message box.
HWND MainWindowOf(DWORD processId);
HWND WaitForMainWindow(DWORD processId, milliseconds limit);
// The same, answering on the way the "Message!" box (the PIF notice a fresh
// prefix shows) with OK.
HWND WaitForMainWindowPastNotice(DWORD processId, milliseconds limit);
// Top-level windows of the process whose class is `className`.
std::vector<HWND> WindowsOfClass(DWORD processId, const std::string& className);

// "E&xit" from the tray icon's menu; true once the program has ended.
bool ExitFromTrayMenu(Process& program, milliseconds limit = seconds(30));

// Places in twips within a window's inside, as its form lays them out.
struct TwipsRect {
  int left, top, width, height;
};
int TwipsPerPixel();
RECT ScreenRectOf(HWND form, const TwipsRect& place);
POINT ScreenCentreOf(HWND form, const TwipsRect& place);
// The child window that covers the centre of the place (nullptr when none).
HWND ChildAt(HWND form, const TwipsRect& place);

// A user's click on a CoolButton: the window is brought forward, the pointer
// rests on the button until the button shows that it is under the pointer,
// then the left button goes down and up. False with a reason when the button
// never reacted.
bool ClickButton(HWND form, const TwipsRect& place, std::string* why = nullptr);
// A plain left click (or double click) at the centre of a place.
void ClickAt(HWND form, const TwipsRect& place, bool twice = false);
// A visible window of the program, other than its main window, `widthTwips`
// wide outside (a form's size is its outer rectangle's); nullptr when none
// came within `limit`.
HWND WaitForWindow(DWORD processId, HWND main, int widthTwips, milliseconds limit);

// Moves the pointer out of the way, to the screen's top left corner.
void ParkPointer();

// The tray: the shell tells the icon's owner window of clicks with the
// icon's callback message; this sends that message as the shell would.
HWND TrayOwnerOf(DWORD processId);
bool TrayClick(DWORD processId, UINT mouseMessage);  // WM_RBUTTONDOWN, WM_LBUTTONDBLCLK, ...

// A pop-up menu of the process while it is open (class #32768).
HWND WaitForPopupMenu(DWORD processId, milliseconds limit);
// Picks an item by the keyboard, as a user would: `steps` presses of Down
// from the top (separators are skipped by the menu itself, so the first item
// is one step), then Right for each further entry of `path` into a submenu
// (which selects its first item) followed by its Down presses, then Enter.
// Waits until the menu has closed.
bool PickMenuItem(HWND menu, const std::vector<int>& path);
// Picks the item whose access key (the letter after "&") is `key`.
bool PickMenuByKey(HWND menu, char key);
// Closes an open pop-up menu without choosing.
bool CloseMenu(HWND menu);

// The window the shell's tray shows an icon in (Wine's explorer gives each
// icon a window of its own), nullptr when the tray shows none.
HWND TrayIconWindow();

// Drags the files (Windows paths) from outside every Windows process onto
// whatever lies at the screen point, by the X drag-and-drop protocol.
// The dropper's transcript goes to `transcript`.
bool DropFromOutside(POINT at, const std::vector<std::string>& files, std::string* transcript);

// One line of a stand-in player's log: the event and its fields.
struct LogLine {
  std::string event;
  std::string Field(const std::string& key) const;
  std::string text;
};
std::vector<LogLine> ReadLog(const std::string& path);
// Lines of one event, e.g. every "playing" line.
std::vector<LogLine> Events(const std::vector<LogLine>& lines, const std::string& event);

// Waits (pumping our messages) until the condition holds; on a timeout the
// failure message tells what `seen` says at that moment.
::testing::AssertionResult WaitUntil(const std::function<bool()>& condition, milliseconds limit,
                                     const std::function<std::string()>& seen);

// Waits until the file has not changed for `quiet` (false when it kept
// changing for all of `limit`).
bool WaitQuiet(const std::string& path, milliseconds quiet, milliseconds limit);

// The first list box among a window's descendants; nullptr when none.
HWND FindListBox(HWND window);
// Another process's list box lines (they come across as wide characters).
std::vector<std::string> ListBoxLines(HWND list);

// Saves the screen (LIRKO_SCREENSHOTS) after letting windows paint.
std::string Screenshot(const std::string& name);

}  // namespace lirko::e2e
