#include "e2e/desktop.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "e2e/automation.h"
#include "platform/win32/create_process.h"

namespace lirko::e2e {

// ---- processes

Process::~Process() {
  if (process_ && !Ended()) Terminate();
}

std::optional<Process> Process::Start(const std::string& exe, const std::string& arguments) {
  std::string commandLine = "\"" + exe + "\"";
  if (!arguments.empty()) commandLine += " " + arguments;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!win32::CreateProcessRetrying(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                    nullptr, &si, &pi)) {
    return std::nullopt;
  }
  ::CloseHandle(pi.hThread);
  Process p;
  p.process_.Reset(pi.hProcess);
  p.id_ = pi.dwProcessId;
  return p;
}

bool Process::Ended() const { return ::WaitForSingleObject(process_.Get(), 0) == WAIT_OBJECT_0; }

bool Process::WaitEnded(milliseconds limit) {
  return PumpUntil([this] { return Ended(); }, limit);
}

DWORD Process::ExitCode() const {
  DWORD code = STILL_ACTIVE;
  ::GetExitCodeProcess(process_.Get(), &code);
  return code;
}

void Process::Terminate() {
  ::TerminateProcess(process_.Get(), 99);
  ::WaitForSingleObject(process_.Get(), 5000);
}

// ---- windows and message boxes

std::vector<HWND> WindowsOfClass(DWORD processId, const std::string& className) {
  std::vector<HWND> found;
  for (HWND w : TopLevelWindowsOf(processId)) {
    char cls[64] = {};
    ::GetClassNameA(w, cls, sizeof cls);
    if (className == cls) found.push_back(w);
  }
  return found;
}

namespace {
BOOL CALLBACK CollectButton(HWND child, LPARAM param) {
  char cls[32] = {};
  ::GetClassNameA(child, cls, sizeof cls);
  if (lstrcmpiA(cls, "Button") == 0 && ::IsWindowVisible(child)) {
    char text[64] = {};
    ::GetWindowTextA(child, text, sizeof text);
    reinterpret_cast<std::vector<std::string>*>(param)->push_back(text);
  }
  return TRUE;
}
}  // namespace

std::vector<Box> BoxesOf(DWORD processId) {
  std::vector<Box> boxes;
  for (const auto& [window, seen] : MessageBoxesOf(processId)) {
    Box box{window, seen.title, seen.text, {}};
    ::EnumChildWindows(window, CollectButton, reinterpret_cast<LPARAM>(&box.buttons));
    boxes.push_back(std::move(box));
  }
  return boxes;
}

std::optional<Box> WaitForBox(DWORD processId, milliseconds limit, const std::vector<HWND>& seen) {
  std::optional<Box> found;
  PumpUntil(
      [&] {
        for (auto& box : BoxesOf(processId)) {
          if (std::find(seen.begin(), seen.end(), box.window) != seen.end()) continue;
          found = std::move(box);
          return true;
        }
        return false;
      },
      limit);
  return found;
}

bool Answer(const Box& box, int button) {
  ::PostMessageA(box.window, WM_COMMAND, static_cast<WPARAM>(button), 0);
  return PumpUntil([&] { return !::IsWindow(box.window) || !::IsWindowVisible(box.window); }, seconds(10));
}

HWND MainWindowOf(DWORD processId) {
  for (HWND w : TopLevelWindowsOf(processId)) {
    char cls[64] = {};
    ::GetClassNameA(w, cls, sizeof cls);
    char title[64] = {};
    ::GetWindowTextA(w, title, sizeof title);
    if (std::string(cls) != "#32770" && std::string(title) == "Lirko" && ::IsWindowVisible(w)) return w;
  }
  return nullptr;
}

HWND WaitForMainWindow(DWORD processId, milliseconds limit) {
  HWND found = nullptr;
  PumpUntil([&] { return (found = MainWindowOf(processId)) != nullptr; }, limit);
  return found;
}

HWND WaitForMainWindowPastNotice(DWORD processId, milliseconds limit) {
  HWND main = nullptr;
  PumpUntil(
      [&] {
        for (auto& box : BoxesOf(processId))
          if (box.title == "Message!") Answer(box, IDOK);
        return (main = MainWindowOf(processId)) != nullptr;
      },
      limit);
  return main;
}

bool ExitFromTrayMenu(Process& program, milliseconds limit) {
  if (!TrayClick(program.Id(), WM_RBUTTONDOWN)) return false;
  HWND menu = WaitForPopupMenu(program.Id(), seconds(10));
  if (menu == nullptr || !PickMenuByKey(menu, 'x')) return false;
  return program.WaitEnded(limit);
}

// ---- places and clicks

int TwipsPerPixel() {
  HDC dc = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(dc, LOGPIXELSX);
  ::ReleaseDC(nullptr, dc);
  return 1440 / std::max(1, dpi);
}

RECT ScreenRectOf(HWND form, const TwipsRect& place) {
  const int tpp = TwipsPerPixel();
  POINT topLeft{place.left / tpp, place.top / tpp};
  POINT bottomRight{(place.left + place.width) / tpp, (place.top + place.height) / tpp};
  ::ClientToScreen(form, &topLeft);
  ::ClientToScreen(form, &bottomRight);
  return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

POINT ScreenCentreOf(HWND form, const TwipsRect& place) {
  const RECT r = ScreenRectOf(form, place);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

HWND ChildAt(HWND form, const TwipsRect& place) {
  POINT p = ScreenCentreOf(form, place);
  ::ScreenToClient(form, &p);
  HWND child = ::ChildWindowFromPointEx(form, p, CWP_SKIPINVISIBLE);
  return child == form ? nullptr : child;
}

namespace {

void MouseInput(DWORD flags) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = flags;
  ::SendInput(1, &in, sizeof in);
}

// The pixels of a screen rectangle, for telling a change of look.
std::vector<char> Grab(const RECT& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return {};
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  ::SelectObject(memory, old);
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = w;
  info.biHeight = -h;
  info.biPlanes = 1;
  info.biBitCount = 32;
  info.biCompression = BI_RGB;
  std::vector<char> pixels(static_cast<std::size_t>(w) * h * 4);
  ::GetDIBits(memory, bitmap, 0, h, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return pixels;
}

}  // namespace

HWND WaitForWindow(DWORD processId, HWND main, int widthTwips, milliseconds limit) {
  HWND found = nullptr;
  PumpUntil(
      [&] {
        for (HWND w : TopLevelWindowsOf(processId)) {
          RECT outer{};
          if (w == main || !::IsWindowVisible(w) || !::GetWindowRect(w, &outer)) continue;
          if (std::abs((outer.right - outer.left) * TwipsPerPixel() - widthTwips) <= 2 * TwipsPerPixel())
            found = w;
        }
        return found != nullptr;
      },
      limit);
  return found;
}

void ParkPointer() { ::SetCursorPos(0, 0); }

bool ClickButton(HWND form, const TwipsRect& place, std::string* why) {
  const RECT r = ScreenRectOf(form, place);
  const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  // The button polls the pointer only while its window is active.
  ::SetForegroundWindow(form);
  ParkPointer();
  // At rest first: the look stays the same over a few of its polls.
  std::vector<char> rest = Grab(r);
  PumpUntil(
      [&] {
        ::Sleep(250);
        std::vector<char> now = Grab(r);
        const bool same = now == rest;
        rest = std::move(now);
        return same;
      },
      seconds(3));
  ::SetCursorPos(centre.x, centre.y);
  const bool raised = PumpUntil([&] { return Grab(r) != rest; }, seconds(5));
  if (!raised) {
    if (why) {
      // Tell the lead what would bring it back: the window losing and
      // regaining the activation, as a click elsewhere and back does.
      *why = "the button never showed it was under the pointer (its window " +
             std::string(::GetForegroundWindow() == form ? "is" : "is not") + " the foreground window)";
      SaveScreenshot("button-not-hovered");
      ParkPointer();
      HWND other = ::CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 8, 8,
                                     nullptr, nullptr, nullptr, nullptr);
      ::SetForegroundWindow(other);
      PumpUntil([] { return false; }, milliseconds(500));
      ::SetForegroundWindow(form);
      PumpUntil([] { return false; }, milliseconds(500));
      const std::vector<char> before = Grab(r);
      ::SetCursorPos(centre.x, centre.y);
      if (PumpUntil([&] { return Grab(r) != before; }, seconds(3)))
        *why += "; it did after the window had been deactivated and activated again";
      else
        *why += "; nor after the window had been deactivated and activated again";
      ::DestroyWindow(other);
    }
    return false;
  }
  MouseInput(MOUSEEVENTF_LEFTDOWN);
  PumpUntil([] { return false; }, milliseconds(60));
  MouseInput(MOUSEEVENTF_LEFTUP);
  PumpUntil([] { return false; }, milliseconds(60));
  return true;
}

void ClickAt(HWND form, const TwipsRect& place, bool twice) {
  const POINT centre = ScreenCentreOf(form, place);
  ::SetForegroundWindow(form);
  ::SetCursorPos(centre.x, centre.y);
  PumpUntil([] { return false; }, milliseconds(100));
  for (int i = 0; i < (twice ? 2 : 1); ++i) {
    MouseInput(MOUSEEVENTF_LEFTDOWN);
    MouseInput(MOUSEEVENTF_LEFTUP);
  }
  PumpUntil([] { return false; }, milliseconds(60));
}

// ---- tray and menus

HWND TrayOwnerOf(DWORD processId) {
  const auto owners = WindowsOfClass(processId, "LirkoTrayOwner");
  return owners.empty() ? nullptr : owners.front();
}

bool TrayClick(DWORD processId, UINT mouseMessage) {
  HWND owner = TrayOwnerOf(processId);
  if (owner == nullptr) return false;
  constexpr UINT kTrayCallback = WM_USER + 101;  // the icon's callback message
  return ::PostMessageA(owner, kTrayCallback, 0, static_cast<LPARAM>(mouseMessage)) != FALSE;
}

HWND WaitForPopupMenu(DWORD processId, milliseconds limit) {
  HWND found = nullptr;
  PumpUntil(
      [&] {
        for (HWND w : WindowsOfClass(processId, "#32768")) {
          if (::IsWindowVisible(w)) found = w;
        }
        return found != nullptr;
      },
      limit);
  return found;
}

namespace {
void Key(HWND menu, UINT vk) {
  ::PostMessageA(menu, WM_KEYDOWN, vk, 1);
  ::PostMessageA(menu, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
}
bool MenuClosed(HWND menu) {
  return PumpUntil([&] { return !::IsWindow(menu) || !::IsWindowVisible(menu); }, seconds(10));
}
}  // namespace

bool PickMenuItem(HWND menu, const std::vector<int>& path) {
  for (std::size_t level = 0; level < path.size(); ++level) {
    if (level > 0) Key(menu, VK_RIGHT);  // opens the submenu on its first item
    const int downs = level == 0 ? path[level] : path[level] - 1;
    for (int i = 0; i < downs; ++i) Key(menu, VK_DOWN);
  }
  Key(menu, VK_RETURN);
  return MenuClosed(menu);
}

bool PickMenuByKey(HWND menu, char key) {
  ::PostMessageA(menu, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(key)), 1);
  return MenuClosed(menu);
}

namespace {
BOOL CALLBACK FirstChild(HWND child, LPARAM param) {
  if (!::IsWindowVisible(child)) return TRUE;
  *reinterpret_cast<HWND*>(param) = child;
  return FALSE;
}
}  // namespace

HWND TrayIconWindow() {
  // Wine's explorer: without a tray on the X desktop it shows its own, each
  // icon a child window of it.
  HWND tray = ::FindWindowA("__winex11_standalone_tray", nullptr);
  if (tray == nullptr) return nullptr;
  HWND icon = nullptr;
  ::EnumChildWindows(tray, FirstChild, reinterpret_cast<LPARAM>(&icon));
  return icon;
}

bool CloseMenu(HWND menu) {
  Key(menu, VK_ESCAPE);
  return MenuClosed(menu);
}

// ---- drops from outside

bool DropFromOutside(POINT at, const std::vector<std::string>& files, std::string* transcript) {
  const std::string dropper = BinaryFolder() + "\\xdnd_drop";
  if (::GetFileAttributesA(dropper.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (transcript) *transcript = dropper + " is not built (tools/install-deps.sh test installs libx11-dev)";
    return false;
  }
  std::string commandLine = "\"" + dropper + "\" " + std::to_string(at.x) + " " + std::to_string(at.y);
  for (const auto& file : files) {
    const std::string unix = UnixPath(file);
    if (unix.empty()) {
      if (transcript) *transcript = "no Unix path for " + file;
      return false;
    }
    commandLine += " \"" + unix + "\"";
  }
  // Wine hands a Unix program file handles, not pipes: the transcript goes
  // through a file.
  char tempDir[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, tempDir);
  char outName[MAX_PATH] = {};
  ::GetTempFileNameA(tempDir, "dnd", 0, outName);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  win32::Handle out(::CreateFileA(outName, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr));
  if (out.Get() == INVALID_HANDLE_VALUE) return false;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = out.Get();
  si.hStdError = out.Get();
  PROCESS_INFORMATION pi{};
  // Wine starts a Unix program from CreateProcess as it is.
  if (!win32::CreateProcessRetrying(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                    &si, &pi)) {
    if (transcript)
      *transcript = "could not start " + dropper + ", error " + std::to_string(::GetLastError());
    ::DeleteFileA(outName);
    return false;
  }
  ::CloseHandle(pi.hProcess);  // Wine never signals it for a Unix program
  ::CloseHandle(pi.hThread);
  out.Reset();
  // Its last line tells its end. The target's window may be ours: keep our
  // own queue moving meanwhile.
  std::string text;
  const bool ended = PumpUntil(
      [&] {
        text = ReadFileText(outName);
        return text.find("exit ") != std::string::npos && text.back() == '\n';
      },
      seconds(30));
  ::DeleteFileA(outName);
  if (!ended) text += "(the dropper did not end)";
  if (transcript) *transcript = text;
  return ended && text.find("exit 0\n") != std::string::npos;
}

// ---- player logs

std::string LogLine::Field(const std::string& key) const {
  const std::string open = " " + key + "=<";
  const auto at = text.find(open);
  if (at == std::string::npos) return {};
  const auto from = at + open.size();
  // A value may hold blanks and ">": it ends at the ">" that closes the line
  // or is followed by the next " name=<".
  for (auto p = text.find('>', from); p != std::string::npos; p = text.find('>', p + 1)) {
    if (p + 1 == text.size()) return text.substr(from, p - from);
    if (text[p + 1] != ' ') continue;
    auto q = p + 2;
    while (q < text.size() && std::isalnum(static_cast<unsigned char>(text[q]))) ++q;
    if (q > p + 2 && text.compare(q, 2, "=<") == 0) return text.substr(from, p - from);
  }
  return {};
}

std::vector<LogLine> ReadLog(const std::string& path) {
  std::vector<LogLine> lines;
  std::istringstream in(ReadFileText(path));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    lines.push_back({line.substr(0, line.find(' ')), line});
  }
  return lines;
}

std::vector<LogLine> Events(const std::vector<LogLine>& lines, const std::string& event) {
  std::vector<LogLine> found;
  for (const auto& l : lines)
    if (l.event == event) found.push_back(l);
  return found;
}

::testing::AssertionResult WaitUntil(const std::function<bool()>& condition, milliseconds limit,
                                     const std::function<std::string()>& seen) {
  const auto start = std::chrono::steady_clock::now();
  if (PumpUntil(condition, limit)) return ::testing::AssertionSuccess();
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return ::testing::AssertionFailure() << "after " << waited << " s: " << seen();
}

bool WaitQuiet(const std::string& path, milliseconds quiet, milliseconds limit) {
  std::string last = ReadFileText(path);
  auto since = std::chrono::steady_clock::now();
  return PumpUntil(
      [&] {
        std::string now = ReadFileText(path);
        if (now != last) {
          last = std::move(now);
          since = std::chrono::steady_clock::now();
        }
        return std::chrono::steady_clock::now() - since >= quiet;
      },
      limit);
}

std::string Screenshot(const std::string& name) {
  PumpUntil([] { return false; }, milliseconds(300));
  return SaveScreenshot(name);
}

namespace {

BOOL CALLBACK FindListBoxChild(HWND hwnd, LPARAM param) {
  char cls[32] = {};
  ::GetClassNameA(hwnd, cls, sizeof cls);
  if (lstrcmpiA(cls, "LISTBOX") != 0) return TRUE;
  *reinterpret_cast<HWND*>(param) = hwnd;
  return FALSE;
}

}  // namespace

HWND FindListBox(HWND window) {
  HWND found = nullptr;
  ::EnumChildWindows(window, FindListBoxChild, reinterpret_cast<LPARAM>(&found));
  return found;
}

std::vector<std::string> ListBoxLines(HWND list) {
  std::vector<std::string> lines;
  const LRESULT n = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    wchar_t text[256] = {};
    const LRESULT len = ::SendMessageW(list, LB_GETTEXTLEN, i, 0);
    if (len >= 0 && len < 256) ::SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    char narrow[512] = {};
    ::WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
    lines.emplace_back(narrow);
  }
  return lines;
}

}  // namespace lirko::e2e
