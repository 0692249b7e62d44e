#include "window_player.h"

#include <string>
#include <vector>

#include "standin.h"

namespace lirko::standin {
namespace {

constexpr UINT_PTR kExitTimer = 1;
constexpr int kWidth = 460;
constexpr int kHeight = 170;

struct PlayerWindow {
  const Program* program = nullptr;
  std::vector<std::string> lines;
};
// One window per process, so its state may live here.
PlayerWindow g_window;

LRESULT CALLBACK PlayerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      SetBkMode(dc, TRANSPARENT);
      int y = 12;
      for (const auto& line : g_window.lines) {
        TextOutA(dc, 12, y, line.c_str(), static_cast<int>(line.size()));
        y += 20;
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      g_window.program->Log("ignored", {{"key", Hex(static_cast<unsigned>(wParam))}});
      return 0;
    case WM_TIMER:
      if (wParam != kExitTimer) break;
      KillTimer(window, kExitTimer);
      g_window.program->Log(
          "stopped",
          {{"by", "self"}, {"after", std::to_string(g_window.program->Misbehave().exitAfterSeconds) + " s"}});
      DestroyWindow(window);
      return 0;
    case WM_CLOSE:
      g_window.program->Log("stopped", {{"by", "WM_CLOSE"}});
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(kExitStopped);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

std::string Shown(const Song& song) { return song.title.empty() ? song.name : song.title; }

}  // namespace

int RunWindowPlayer(const WindowProfile& profile, int showCommand) {
  const Program program(profile.name);
  g_window.program = &program;
  Fields start = program.StartFields();
  start.emplace_back("show", std::to_string(showCommand));
  program.Log("started", start);

  const std::string prefix = profile.titlePrefix;
  CommandLine line;
  if (!SplitCommandLine(GetCommandLineA(), line)) {
    const std::string message = std::string("Give the song to play: ") + profile.name + ".exe SONG.SPC";
    program.Log("failed", {{"reason", message}});
    MessageBoxA(nullptr, message.c_str(), prefix.c_str(), MB_OK | MB_ICONERROR);
    return kExitBadCommandLine;
  }
  const Song song = LoadSong(line.songPath);
  const std::string title = prefix + " - " + song.name;
  if (!song.ok) {
    program.Log("failed", {{"reason", song.problem}});
    MessageBoxA(nullptr, song.problem.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
    return kExitBadSong;
  }

  const bool refused = profile.refusesZsnesStates &&
                       (song.kind == SongKind::kZsnesState || HasZsnesStateExtension(line.songPath));
  if (refused) {
    g_window.lines = {"Can't play ZSNES save states, only SPC files.",
                      "\"" + line.songPath + "\" is a ZSNES save state.",
                      "Nothing is playing; close this window."};
    program.Log("refused", {{"song", line.songPath}, {"reason", "ZSNES save state"}});
  } else {
    g_window.lines = {"Lirko stand-in, no sound", "Playing: " + Shown(song)};
    if (!song.details.empty()) g_window.lines.push_back("         " + song.details);
    program.Log("playing", {{"song", line.songPath}, {"songtitle", song.title}});
  }

  // A slow player: the front end waits up to 5 s for its window.
  if (program.Misbehave().windowDelayMs) Sleep(program.Misbehave().windowDelayMs);

  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = PlayerWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = profile.className;
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(0, profile.className, title.c_str(),
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT,
                                CW_USEDEFAULT, kWidth, kHeight, nullptr, nullptr, instance, nullptr);
  if (!window) {
    program.Log("failed", {{"reason", "no window, error " + std::to_string(GetLastError())}});
    return kExitFault;
  }
  ShowWindow(window, showCommand);
  UpdateWindow(window);
  program.Log("window", {{"title", title}});
  if (program.Misbehave().exitAfterSeconds) {
    SetTimer(window, kExitTimer, program.Misbehave().exitAfterSeconds * 1000, nullptr);
  }

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace lirko::standin
