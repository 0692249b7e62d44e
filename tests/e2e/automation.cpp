#include "e2e/automation.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/win32/create_process.h"
#include "platform/win32/handle.h"

namespace lirko::e2e {

std::string BinaryFolder() {
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  return folder.substr(0, folder.find_last_of('\\'));
}

std::string LirkoExe() { return BinaryFolder() + "\\lirko.exe"; }

void AnswerNewBoxes(DWORD processId, std::vector<HWND>& answered, std::vector<MessageBoxSeen>& boxes) {
  for (auto& [box, seen] : MessageBoxesOf(processId)) {
    if (std::find(answered.begin(), answered.end(), box) != answered.end()) continue;
    answered.push_back(box);
    boxes.push_back(seen);
    const LRESULT def = ::SendMessageA(box, DM_GETDEFID, 0, 0);
    const WPARAM button = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
    ::PostMessageA(box, WM_COMMAND, button, 0);
  }
}

std::optional<Finished> RunAndWait(const std::string& exe, const std::string& arguments,
                                   std::chrono::milliseconds limit,
                                   const std::function<void(DWORD processId)>& eachTime) {
  std::string commandLine = "\"" + exe + "\"";
  if (!arguments.empty()) commandLine += " " + arguments;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const auto start = std::chrono::steady_clock::now();
  if (!win32::CreateProcessRetrying(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                    nullptr, &si, &pi)) {
    return std::nullopt;
  }
  win32::Handle process(pi.hProcess);
  win32::Handle thread(pi.hThread);
  std::vector<MessageBoxSeen> boxes;
  std::vector<HWND> answered;
  // Keep our own queue moving while the other copy posts to us.
  bool ended = PumpUntil(
      [&] {
        AnswerNewBoxes(pi.dwProcessId, answered, boxes);
        if (eachTime) eachTime(pi.dwProcessId);
        return ::WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0;
      },
      limit);
  if (!ended) {
    ::TerminateProcess(process.Get(), 99);
    return std::nullopt;
  }
  DWORD code = 0;
  ::GetExitCodeProcess(process.Get(), &code);
  return Finished{code, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                  std::move(boxes)};
}

bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

std::string ReadSetting(const std::string& file, const std::string& section, const std::string& key) {
  char buffer[4096] = {};
  ::GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer, sizeof buffer, file.c_str());
  return buffer;
}

void WriteSetting(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& value) {
  ::WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str());
}

std::string SettingsFile() {
  char dir[MAX_PATH] = {};
  ::GetWindowsDirectoryA(dir, MAX_PATH);
  return std::string(dir) + "\\PemberfoldPlugins.ini";
}

std::string MakeTempFolder(const std::string& name) {
  char temp[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, temp);
  std::string folder = std::string(temp) + name;
  ::CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

void WriteFileText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {
struct WindowSearch {
  DWORD processId;
  std::vector<HWND>* found;
};
BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(hwnd, &pid);
  if (pid == search->processId) search->found->push_back(hwnd);
  return TRUE;
}
}  // namespace

std::vector<std::pair<HWND, MessageBoxSeen>> MessageBoxesOf(DWORD processId) {
  std::vector<std::pair<HWND, MessageBoxSeen>> boxes;
  for (HWND window : TopLevelWindowsOf(processId)) {
    char className[64] = {};
    ::GetClassNameA(window, className, sizeof className);
    if (std::string(className) != "#32770" || !::IsWindowVisible(window)) continue;
    char title[256] = {};
    ::GetWindowTextA(window, title, sizeof title);
    char text[4096] = {};
    ::GetDlgItemTextA(window, 0xFFFF, text, sizeof text);  // the box's static text
    boxes.push_back({window, {title, text}});
  }
  return boxes;
}

std::vector<HWND> TopLevelWindowsOf(DWORD processId) {
  std::vector<HWND> found;
  WindowSearch search{processId, &found};
  ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
  return found;
}

std::string Today() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  char text[16];
  std::snprintf(text, sizeof text, "%02u-%02u-%04u", now.wMonth, now.wDay, now.wYear);
  return text;
}

bool TodayIsSaturday() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  return now.wDayOfWeek == 6;
}

}  // namespace lirko::e2e
