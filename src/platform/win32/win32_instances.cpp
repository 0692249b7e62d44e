#include "platform/win32/win32_instances.h"

#include <windows.h>

#include "core/startup.h"

namespace lirko::win32 {

std::uint32_t Win32Instances::RegisterMessage(const std::string& name) {
  return ::RegisterWindowMessageA(name.c_str());
}

void Win32Instances::Post(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam,
                          std::intptr_t lParam) {
  ::PostMessageA(reinterpret_cast<HWND>(window), message, static_cast<WPARAM>(wParam),
                 static_cast<LPARAM>(lParam));
}

bool Win32Instances::AnotherInstanceRunning() {
  if (!checked_) {
    checked_ = true;
    mutex_.Reset(::CreateMutexA(nullptr, FALSE, kInstanceMutexName));
    another_ = mutex_ && ::GetLastError() == ERROR_ALREADY_EXISTS;
    if (another_) mutex_.Reset();
  }
  return another_;
}

namespace {

struct TitleSearch {
  const std::string* title;
  HWND found;
};

BOOL CALLBACK MatchTitle(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<TitleSearch*>(param);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(hwnd, &pid);
  if (pid == ::GetCurrentProcessId()) return TRUE;
  char text[256] = {};
  ::GetWindowTextA(hwnd, text, sizeof text);
  if (*search->title != text) return TRUE;
  search->found = hwnd;
  return FALSE;
}

}  // namespace

void Win32Instances::ActivateWindowTitled(const std::string& title) {
  TitleSearch search{&title, nullptr};
  ::EnumWindows(MatchTitle, reinterpret_cast<LPARAM>(&search));
  if (search.found == nullptr) return;
  if (::IsIconic(search.found)) ::ShowWindow(search.found, SW_RESTORE);
  ::SetForegroundWindow(search.found);
}

namespace {
// Long enough for a copy busy stopping a song (it sleeps a second there).
constexpr UINT kSendTimeoutMs = 10000;
}  // namespace

SongSent Win32Instances::SendSong(std::uintptr_t window, const HandedSong& song) {
  std::string data(8, '\0');
  for (int i = 0; i < 8; ++i) data[static_cast<std::size_t>(i)] = static_cast<char>(song.started >> (8 * i));
  data += song.path;
  COPYDATASTRUCT copy{};
  copy.dwData = kSongCopyData;
  copy.cbData = static_cast<DWORD>(data.size());
  copy.lpData = data.data();
  DWORD_PTR answer = 0;
  if (::SendMessageTimeoutA(reinterpret_cast<HWND>(window), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy),
                            SMTO_ABORTIFHUNG | SMTO_BLOCK, kSendTimeoutMs, &answer) == 0) {
    return SongSent::kNoAnswer;
  }
  return static_cast<std::intptr_t>(answer) == kSongAccepted ? SongSent::kAccepted : SongSent::kRefused;
}

std::uint64_t Win32Instances::StartedAt() {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

std::optional<HandedSong> Win32Instances::ReceivedSong(std::intptr_t lParam) {
  const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  if (copy == nullptr || copy->dwData != kSongCopyData || copy->cbData <= 8 || copy->lpData == nullptr)
    return std::nullopt;
  const auto* bytes = static_cast<const unsigned char*>(copy->lpData);
  HandedSong song;
  for (int i = 0; i < 8; ++i) song.started |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  song.path.assign(reinterpret_cast<const char*>(bytes) + 8, copy->cbData - 8);
  // A path ends at its first NUL, as the other hand-offs read it.
  song.path = song.path.substr(0, song.path.find('\0'));
  return song;
}

}  // namespace lirko::win32
