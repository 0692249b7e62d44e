// Stopping the player, and what releasing the controller leaves running.
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "player/own_player_link.h"
#include "player/spc_emu.h"

namespace lirko {
namespace {

// A pipe whose reader has gone: the player ended by itself.
constexpr std::uint32_t kErrorBrokenPipe = 109;
constexpr std::uint32_t kErrorNoData = 232;
constexpr std::size_t kStopBytes = 50;
// How long a Windows player is given to end after WM_CLOSE.
constexpr std::uint32_t kCloseWaitMs = 3000;
constexpr std::uint32_t kCloseWaitStepMs = 25;

}  // namespace

void SpcEmuW::SpcEmu_Stop() {
  closePosted_ = false;
  if (PlayerNumber == kWinSpc) KillWinSPC();
  if (PlayerNumber == kZdSpc) KillZDSpc();
  // A window closing may still match the console search, and the key stop
  // would raise it, show it and press keys into it: wait on the process.
  if (closePosted_ && !piped_ && EndedAfterClose()) return;
  if (piped_) {
    StopByPipe();
  } else {
    StopByKeys();
  }
}

bool SpcEmuW::OwnPlayerStarting() {
  if (processInfo_.process == 0) return false;
  if (services_.processes->ExitCode(processInfo_.process) != kStillActive) return false;
  // Ours and running without a window yet: it makes it before it first
  // waits for input, as the hiding after a start relies on.
  services_.processes->WaitForInputIdle(processInfo_.process, 5000);
  return true;
}

void SpcEmuW::CloseWindowPlayer(const char* title, TitleMatch match, const char* otherTitle,
                                TitleMatch otherMatch) {
  const auto find = [&] {
    const WindowId found = FindPlayerWindow(title, match, 0);
    return found != 0 ? found : FindPlayerWindow(otherTitle, otherMatch, 0);
  };
  WindowId window = find();
  // A stop right after the start would miss the window and leave it playing.
  if (window == 0 && OwnPlayerStarting()) window = find();
  if (window != 0) {
    services_.windows->PostClose(window);
    closePosted_ = true;
  }
  playing_ = false;
}

void SpcEmuW::KillWinSPC() { CloseWindowPlayer("WinSPC", TitleMatch::kBegins, "WinSPC", TitleMatch::kEnds); }

void SpcEmuW::KillZDSpc() {
  CloseWindowPlayer(" ZDSpc", TitleMatch::kBegins, "ZDSpc", TitleMatch::kContains);
}

bool SpcEmuW::EndedAfterClose() {
  const KernelHandle process = processInfo_.process;
  if (process == 0) return false;  // not started by us: only the window search can tell
  for (std::uint32_t waited = 0;; waited += kCloseWaitStepMs) {
    if (services_.processes->ExitCode(process) != kStillActive) {
      CloseProcessHandles();
      playing_ = false;
      ClearProcess();
      return true;
    }
    if (waited >= kCloseWaitMs) return false;
    services_.clock->DoEvents();
    services_.clock->Sleep(kCloseWaitStepMs);
  }
}

bool SpcEmuW::StopByPipe() {
  const std::uint32_t error = services_.processes->Write(stdInWrite_, std::string(kStopBytes, 'A'));
  if (error != 0 && error != kErrorBrokenPipe && error != kErrorNoData) {
    services_.dialogs->MessageBox(
        "Something went wrong when trying to close the player. Dll error number was: " +
            std::to_string(error) +
            "\r\n\r\nYou may need to force restart your PC. Please contact me about this!",
        mb::kIconError, "Error!");
    return false;
  }
  piped_ = false;
  playing_ = false;
  CloseHandle(processInfo_.process);
  CloseHandle(processInfo_.thread);
  CloseHandle(stdInWrite_);
  CloseHandle(stdInRead_);
  CloseHandle(stdOutRead_);
  CloseHandle(stdOutWrite_);
  ClearProcess();
  return true;
}

int SpcEmuW::StopByKeys() {
  if (piped_) {
    StopByPipe();
    return kStopByKeysGone;
  }
  TopWindows& windows = *services_.windows;
  Clock& clock = *services_.clock;
  const std::uint32_t processId = processInfo_.processId;
  WindowId window = FindConsoleWindow(playerTitle_, TitleMatch::kBegins, processId);
  if (window == 0) {
    playing_ = false;
    return kStopByKeysGone;
  }
  const WindowId active = windows.Active();
  for (int tries = 0; tries < kStopKeyTries && window != 0; ++tries) {
    clock.DoEvents();
    windows.SetForeground(window);
    clock.DoEvents();
    const WindowRect rect = windows.Rect(window);
    const std::int32_t w = std::abs(rect.right - rect.left);
    const std::int32_t h = std::abs(rect.bottom - rect.top);
    // Far below the screen while it takes the key.
    const std::int32_t x = RoundHalfEven(windows.ScreenWidth() - w / 2.0);
    const std::int32_t y = RoundHalfEven((windows.ScreenHeight() * 3.0 + 100.0) * 5.0);
    windows.PlaceOnTop(window, x, y, w, h);
    windows.Show(window, sw::kRestore);
    clock.DoEvents();
    clock.DoEvents();
    windows.PressF14();
    clock.DoEvents();
    window = FindConsoleWindow(playerTitle_, TitleMatch::kBegins, processId);
    clock.Sleep(25);
  }
  int result = kStopByKeysGone;
  if (window != 0) {
    services_.dialogs->MessageBox("Tried " + std::to_string(kStopKeyTries) +
                                      " times, and couldn't close the SPC Emulator.\r\n\r\n"
                                      "You may like to try to close it yourself, before clicking on OK.\r\n"
                                      "You can do this by clicking on SPCPlay's window, and pressing a key.",
                                  mb::kIconWarning, "Whoa!");
    ParkPlayerWindow(window);
    result = kStopByKeysInVain;
  }
  CloseProcessHandles();
  windows.SetActive(active);
  if (result == kStopByKeysGone) {
    playing_ = false;
    ClearProcess();
  }
  return result;
}

void SpcEmuW::CloseProcessHandles() {
  if (processInfo_.threadId == 0) return;
  CloseHandle(processInfo_.thread);
  if (processInfo_.process != 0) {
    const std::uint32_t error = services_.processes->Close(processInfo_.process);
    processInfo_.process = 0;
    if (error == kErrorInvalidHandle && !playing_) {
      services_.dialogs->MessageBox("Thread Handle invalid! Can't close it!", mb::kOk, "");
    }
  }
  hProcess = 0;
}

SpcEmuW::~SpcEmuW() {
  try {
    if (piped_ && OwnPlayer() && TerminateOptions == 0) {
      // Left playing, as the user chose: told that the pipe's end is no stop,
      // and its console shown so it can still be stopped by a key.
      services_.processes->Write(stdInWrite_, std::string(kDetachCommand));
      if (const WindowId window = GetPlayerhWnd(); window != 0) ParkPlayerWindow(window);
    } else if (piped_) {
      SpcEmu_Stop();
    } else if (TerminateOptions == 0) {
      const WindowId window = GetPlayerhWnd();
      if (IsDosPlayer(PlayerNumber)) {
        if (window != 0) {
          ParkPlayerWindow(window);
          CloseProcessHandles();
        } else {
          SpcEmu_Stop();
        }
      } else if (window != 0) {
        services_.windows->Show(window, sw::kShow);
      }
    } else if (TerminateOptions == 1) {
      SpcEmu_Stop();
    }
  } catch (...) {
    // A release never throws; what was left open is closed below.
  }
  // Whatever keeps playing is the user's now: hold none of its handles.
  for (KernelHandle* handle : {&processInfo_.thread, &processInfo_.process, &stdInWrite_, &stdInRead_,
                               &stdOutRead_, &stdOutWrite_}) {
    CloseHandle(*handle);
  }
}

}  // namespace lirko
