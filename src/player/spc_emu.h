#pragma once
// The player controller: drives one external SPC player process at a time.
// It starts the chosen player with the current song (after writing a console
// player's configuration file), finds, hides and hands back its window, and
// stops it by the method that suits it: WM_CLOSE for the Windows players,
// bytes on standard input for a piped SpcPlay, the F14 key otherwise.
#include <cstdint>
#include <string>

#include "core/services.h"
#include "platform/processes.h"
#include "platform/top_windows.h"

namespace lirko {

// PlayerNumber values.
inline constexpr std::int16_t kSpcPlay = 0;
inline constexpr std::int16_t kOpenSpc = 1;
inline constexpr std::int16_t kWinSpc = 2;
inline constexpr std::int16_t kZdSpc = 3;

inline bool IsKnownPlayer(std::int16_t player) { return player >= kSpcPlay && player <= kZdSpc; }
inline bool IsDosPlayer(std::int16_t player) { return player == kSpcPlay || player == kOpenSpc; }
inline bool IsWindowsPlayer(std::int16_t player) { return player == kWinSpc || player == kZdSpc; }

// How a title is matched by the window searches (always without case).
enum class TitleMatch { kBegins = 0, kContains = 1, kEnds = 2 };

inline constexpr int kNoWindowShowState = 255;
inline constexpr int kStopKeyTries = 50;
inline constexpr int kStopByKeysGone = 0;
inline constexpr int kStopByKeysInVain = -2;

class SpcEmuW {
 public:
  explicit SpcEmuW(Services& services);
  // The release rule: a piped player is stopped; otherwise TerminateOptions
  // 0 hands a normally started player's window back to the user.
  ~SpcEmuW();
  SpcEmuW(const SpcEmuW&) = delete;
  SpcEmuW& operator=(const SpcEmuW&) = delete;

  std::int16_t PlayerNumber = kSpcPlay;
  std::int32_t Shm = 1;  // 0, 1, 10 or 11: +10 redirected input, +1 hide
  std::uint32_t Priority = kNormalPriorityClass;
  std::int32_t TerminateOptions = 0;
  std::string sSpcFile;
  std::string DisplayName;
  std::uint32_t dwProcessID = 0;
  KernelHandle hProcess = 0;
  WindowId PlayerhWnd = 0;

  bool Playing() const { return playing_; }
  void Playing(bool value) { playing_ = value; }
  const std::string& PlayerPath() const { return playerPath_; }
  void PlayerPath(const std::string& path);  // also derives PlayerTitle
  const std::string& PlayerTitle() const { return playerTitle_; }
  void PlayerTitle(const std::string& title) { playerTitle_ = title; }
  const std::string& SPCFile() const { return sSpcFile; }
  void SPCFile(const std::string& path);  // also derives DisplayName

  void SpcEmu_Play();
  void SpcEmu_Stop();

  // Our own player (lirkospc.exe in a console player's place) is always
  // started with a piped standard input: stopped through it, never by keys
  // that would take the focus, and told the output level through it.
  bool OwnPlayer() const;
  std::uint32_t OwnLevel() const { return ownLevel_; }
  // Kept for the next start too; sent at once to our own player running.
  void SetOwnLevel(std::uint32_t packed);
  void KillWinSPC();
  void KillZDSpc();
  WindowId GetPlayerhWnd();
  void HideWin32Player();
  void ParkPlayerWindow(WindowId window);
  std::string GetSValue(const std::string& key);

  WindowId FindPlayerWindow(const std::string& text, TitleMatch mode, std::uint32_t processId);
  // As FindPlayerWindow; the begins and contains searches also want GWL_ID 0.
  WindowId FindConsoleWindow(const std::string& text, TitleMatch mode, std::uint32_t processId);
  int GetShowState(WindowId window);

  // The command line and working folder a start uses, for the song's short path.
  std::string CommandLine(const std::string& shortSong) const;
  std::string WorkingFolder() const;

  // What a test may look at: the private state the stop paths change.
  const ProcessIds& ProcessInfo() const { return processInfo_; }
  bool Piped() const { return piped_; }
  KernelHandle StdInWrite() const { return stdInWrite_; }
  KernelHandle StdOutRead() const { return stdOutRead_; }

 private:
  void StartRedirected(const std::string& commandLine, int showMode);
  void SendOwnLevel();
  void StartNormal(const std::string& commandLine);
  void PlayBlankSound();
  bool StopByPipe();
  // After WM_CLOSE: true once our own process has ended (its handles closed).
  bool EndedAfterClose();
  // Our own player still runs: waits until it can have made its window.
  bool OwnPlayerStarting();
  // Posts WM_CLOSE to a Windows player's window, found by its title one way
  // or, failing that, the other.
  void CloseWindowPlayer(const char* title, TitleMatch match, const char* otherTitle, TitleMatch otherMatch);
  int StopByKeys();
  void CloseProcessHandles();
  void CloseHandle(KernelHandle& handle);
  void ReleaseEarlierProcess();
  void TakeProcess(const ProcessIds& started);
  void ClearProcess();
  void WriteSpcPlayConfig();
  void WriteOpenSpcConfig();
  WindowId FindWindow(const std::string& text, TitleMatch mode, std::uint32_t processId, bool console);

  Services& services_;
  bool playing_ = false;
  std::string playerPath_;
  std::string playerTitle_;
  ProcessIds processInfo_;
  int showMode_ = sw::kShowMinNoActive;
  bool piped_ = false;
  bool closePosted_ = false;
  std::uint32_t ownLevel_ = 0xFFFFFFFF;
  KernelHandle stdInRead_ = 0;
  KernelHandle stdInWrite_ = 0;
  KernelHandle stdOutWrite_ = 0;
  KernelHandle stdOutRead_ = 0;
};

// The configured "PlayerNumber". A number that names none of the four players
// reads as the first, as a missing or malformed one does: no search could
// find or stop a player started under any other number.
std::int16_t ReadPlayerNumber(Services& services);

// Rounds to the nearest integer, halves to even.
std::int32_t RoundHalfEven(double value);

}  // namespace lirko
