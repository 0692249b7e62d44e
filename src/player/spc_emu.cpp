#include "player/spc_emu.h"

#include <cmath>

#include "core/helpers.h"
#include "core/settings.h"
#include "core/settings_keys.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/profile.h"
#include "platform/sounds.h"
#include "player/dos_names.h"
#include "player/own_player_link.h"

namespace lirko {
namespace {

constexpr std::size_t kSValueBuffer = 255;

constexpr const char* kOpenSpcRedirectQuestion =
    "Sorry, OpenSPC can't be shelled with a redirected StdHandle.\r\n\r\n"
    "OpenSpc seems to read the keyboard in such a way that redirecting the StdInput has no effect at all, so "
    "you can't use this option.\r\n\r\n"
    "Do you wish to switch to normal mode instead?";
constexpr const char* kPipesNotClosed =
    "You're trying to restart the player, with the pipes not closed. I'm not going to start the player, as a "
    "safety precaution. If it's not active, restart Lirk\xE9 to get rid of this message.";

bool IsRedirected(std::int32_t shm) { return shm == 10 || shm == 11; }

// One argument as the C runtime splits a command line: a path stays as it is
// unless a blank or a quote in it would split it or let it add arguments.
std::string QuoteArgument(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') backslashes = backslashes * 2 + 1;
    out.append(backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

}  // namespace

std::int32_t RoundHalfEven(double value) {
  const double down = std::floor(value);
  const double rest = value - down;
  double result = down;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(down, 2.0) != 0.0)) result = down + 1.0;
  return static_cast<std::int32_t>(result);
}

std::int16_t ReadPlayerNumber(Services& services) {
  const std::int16_t number = Settings(services).ReadNumber(key::kPlayerNumber);
  return IsKnownPlayer(number) ? number : kSpcPlay;
}

SpcEmuW::SpcEmuW(Services& services) : services_(services) {}

void SpcEmuW::PlayerPath(const std::string& path) {
  playerPath_ = path;
  std::string title = RightOfLast(path, "\\");
  if (const auto dot = title.find('.'); dot != std::string::npos) title.erase(dot);
  playerTitle_ = title;
}

void SpcEmuW::SPCFile(const std::string& path) {
  sSpcFile = path;
  const std::string stored = FindFileName(*services_.files, path);
  DisplayName = stored.empty() ? std::string() : LeftOfLast(RightOfLast(stored, "\\"), ".");
}

std::string SpcEmuW::GetSValue(const std::string& key) {
  return TrimAtNull(
      services_.profiles->Read(services_.Filename, std::string(kSettingsSection), key, kSValueBuffer));
}

std::string SpcEmuW::CommandLine(const std::string& shortSong) const {
  std::string line = QuoteArgument(TrimBlanks(playerPath_));
  const std::string song = TrimBlanks(shortSong);
  // Appended in two steps: `" " + temporary` trips a false -Wrestrict in
  // GCC 12's optimised builds.
  if (!song.empty()) {
    line += ' ';
    line += QuoteArgument(song);
  }
  return line;
}

std::string SpcEmuW::WorkingFolder() const {
  const auto slash = playerPath_.rfind('\\');
  if (slash == std::string::npos) return {};
  std::string folder = TrimBlanks(playerPath_.substr(0, slash));
  // "C:" alone would mean the drive's current folder, not its root.
  if (folder.size() == 2 && folder[1] == ':') folder += '\\';
  return folder;
}

void SpcEmuW::SpcEmu_Play() {
  Dialogs& dialogs = *services_.dialogs;
  // Neither the window searches nor the stops know another number.
  if (!IsKnownPlayer(PlayerNumber)) {
    dialogs.MessageBox("Player number " + std::to_string(PlayerNumber) +
                           " isn't one of the four players (0 to 3), so nothing was started.",
                       mb::kOk, "");
    return;
  }
  if (playerTitle_.empty() || playerPath_.empty()) {
    dialogs.MessageBox("PlayerTitle or PlayerPath hasn't been set!", mb::kOk, "");
    return;
  }
  const WindowId running = GetPlayerhWnd();
  if (running != 0) {
    SpcEmu_Stop();
    services_.clock->Sleep(500);
  }
  if (IsWindowsPlayer(PlayerNumber)) {
    if (running != 0) SpcEmu_Stop();
  } else {
    if (PlayerNumber == kOpenSpc && IsRedirected(Shm) && !OwnPlayer()) {
      if (dialogs.MessageBox(kOpenSpcRedirectQuestion, mb::kIconQuestion | mb::kYesNo, "Can't do that!") !=
          mb::kAnswerYes) {
        return;
      }
      Shm -= 10;
    }
    if (IsDosPlayer(PlayerNumber)) {
      if (GetPlayerhWnd() != 0) {
        dialogs.MessageBox("Can't start player, another process is active and can't be terminated.", mb::kOk,
                           "");
        return;
      }
      if (playing_) {
        dialogs.MessageBox("The player's currently playing.", mb::kOk, "");
        return;
      }
    }
  }

  const std::string shortSong = ShortPathName(*services_.files, sSpcFile);
  if (IsDosPlayer(PlayerNumber) && !IsDosPath(shortSong) && IsDosProgram(*services_.files, playerPath_)) {
    dialogs.MessageBox(
        std::string(PlayerNumber == kSpcPlay ? "SpcPlay" : "OpenSpc") +
            " is a DOS program and opens only short (8.3) names, but this song has none:\r\n\r\n" + sSpcFile +
            "\r\n\r\nShort names are off on its drive. Rename the song and its folders to at most 8 "
            "letters (and 3 for the extension), or set up a Windows player: Lirko's own takes any name.",
        mb::kIconWarning, "Can't play");
    return;
  }
  const std::string commandLine = CommandLine(shortSong);
  if (PlayerNumber == kSpcPlay) WriteSpcPlayConfig();
  if (PlayerNumber == kOpenSpc) WriteOpenSpcConfig();

  const bool dos = IsDosPlayer(PlayerNumber);
  showMode_ = (dos && (Shm == 1 || Shm == 11)) ? sw::kHide : sw::kShowMinNoActive;
  if (dos && (IsRedirected(Shm) || OwnPlayer())) {
    StartRedirected(commandLine, showMode_);
    return;
  }
  StartNormal(commandLine);
}

void SpcEmuW::PlayBlankSound() {
  services_.sounds->StopAll();
  services_.sounds->PlayFileToEnd(AddBackslash(services_.AppPath) + "Blank.wav");
}

void SpcEmuW::StartNormal(const std::string& commandLine) {
  ProcessStart start;
  start.commandLine = commandLine;
  start.title = playerTitle_;
  start.showWindow = static_cast<std::uint16_t>(showMode_);
  if (Priority == 0) Priority = kNormalPriorityClass;
  start.creationFlags = Priority;
  start.emptyEnvironment = true;
  start.workingFolder = WorkingFolder();
  PlayBlankSound();

  ReleaseEarlierProcess();
  ProcessIds started;
  if (services_.processes->Start(start, started) != 0) {
    PlayerhWnd = 0;
    return;
  }
  TakeProcess(started);
  if (IsWindowsPlayer(PlayerNumber) && (Shm == 1 || Shm == 11)) HideWin32Player();
  PlayerhWnd = GetPlayerhWnd();
}

void SpcEmuW::StartRedirected(const std::string& commandLine, int showMode) {
  Dialogs& dialogs = *services_.dialogs;
  Processes& processes = *services_.processes;
  auto anyPipe = [this] {
    return stdInRead_ != 0 || stdInWrite_ != 0 || stdOutWrite_ != 0 || stdOutRead_ != 0;
  };
  if (anyPipe()) {
    StopByPipe();
    if (anyPipe()) {
      dialogs.MessageBox(kPipesNotClosed, mb::kOk, "");
      return;
    }
  }

  PipeEnds out;
  PipeEnds in;
  // Nothing here wants what the player prints; drained, it never blocks on it.
  std::uint32_t error = processes.CreateDiscardingPipe(out);
  if (error == 0) {
    error = processes.CreatePipe(in);
    // A half-made pair would block every later redirected start.
    if (error != 0) {
      CloseHandle(out.read);
      CloseHandle(out.write);
    }
  }
  if (error != 0) {
    dialogs.MessageBox("CreatePipe failed. Error: " + std::to_string(error), mb::kOk, "");
    return;
  }
  stdOutRead_ = out.read;
  stdOutWrite_ = out.write;
  stdInRead_ = in.read;
  stdInWrite_ = in.write;

  ProcessStart start;
  start.commandLine = commandLine;
  // The start-up record's own show value is 0, so the console always starts hidden.
  start.showWindow = static_cast<std::uint16_t>(showMode & 0);
  const bool own = OwnPlayer();
  if (own) {
    // Ours shows its console as a normal start does, under the title its
    // window is found by.
    start.showWindow = static_cast<std::uint16_t>(showMode);
    start.title = playerTitle_;
  }
  start.creationFlags = kNormalPriorityClass;
  start.workingFolder = WorkingFolder();
  start.stdInput = stdInRead_;
  start.stdOutput = stdOutWrite_;
  PlayBlankSound();
  // In the pipe before ours starts: it plays its first buffers at this level.
  if (own) SendOwnLevel();

  ReleaseEarlierProcess();
  ProcessIds started;
  error = processes.Start(start, started);
  // The child holds its own copies of its ends; ours would keep its input
  // from ever reaching its end.
  CloseHandle(stdInRead_);
  CloseHandle(stdOutWrite_);
  if (error != 0) {
    CloseHandle(stdInWrite_);
    CloseHandle(stdOutRead_);
    dialogs.MessageBox("CreateProcess failed. Error: " + std::to_string(error), mb::kOk, "");
    PlayerhWnd = 0;
    return;
  }
  TakeProcess(started);
  piped_ = true;
  PlayerhWnd = GetPlayerhWnd();
}

bool SpcEmuW::OwnPlayer() const {
  return IsDosPlayer(PlayerNumber) && IsOwnPlayerPath(TrimBlanks(playerPath_));
}

void SpcEmuW::SetOwnLevel(std::uint32_t packed) {
  ownLevel_ = packed;
  if (piped_ && OwnPlayer()) SendOwnLevel();
}

void SpcEmuW::SendOwnLevel() {
  // A player that has just ended has closed its end: nothing to tell it.
  services_.processes->Write(stdInWrite_, LevelCommand(ownLevel_));
}

void SpcEmuW::CloseHandle(KernelHandle& handle) {
  if (handle == 0) return;
  services_.processes->Close(handle);
  handle = 0;
}

void SpcEmuW::ReleaseEarlierProcess() {
  // A player the earlier stops could not find is no longer ours to hold.
  CloseHandle(processInfo_.thread);
  CloseHandle(processInfo_.process);
  ClearProcess();
}

void SpcEmuW::TakeProcess(const ProcessIds& started) {
  processInfo_ = started;
  playing_ = true;
  dwProcessID = started.processId;
  hProcess = started.process;
}

void SpcEmuW::ClearProcess() {
  processInfo_ = {};
  dwProcessID = 0;
  hProcess = 0;
}

}  // namespace lirko
