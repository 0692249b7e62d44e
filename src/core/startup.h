#pragma once
// The program's entry decisions and the hand-off to a copy already running.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/services.h"

namespace lirko {

inline constexpr const char* kHandoffMessageName = "Lirko string";

// wParam of the hand-off message.
inline constexpr std::uintptr_t kHandoffPlaySong = 0;
inline constexpr std::uintptr_t kHandoffLoadPlaylist = 1;
inline constexpr std::uintptr_t kHandoffReassertTray = 3;

// A song handed over by WM_COPYDATA: the tag in dwData, the answer a copy
// that queues songs gives. The data is the start time (8 bytes, little
// endian) and the path. Copies started together (several files opened at
// once) are queued in the order they were started; a copy that gets any
// other answer falls back to "MessagePlay" and code 0.
inline constexpr std::uint32_t kWmCopyData = 0x4A;
inline constexpr std::uintptr_t kSongCopyData = 0x4C4B5347;
inline constexpr std::intptr_t kSongAccepted = 0x4C4B;

// The substring test is deliberate: a name without a dot counts as a song.
bool IsSongExtension(std::string_view extension);
bool IsPlaylistExtension(std::string_view extension);

// The later roads, wired by the application (tests give their own).
struct StartRoads {
  std::function<void(const std::string& commandLine)> directPlay;
  std::function<void()> startupChecks;
  std::function<void()> showMainWindow;
};

enum class StartRoad { HandedOff, DirectPlay, MainWindow };

// Fixes services.Filename and services.HandoffMessage, then takes one road.
StartRoad Main(Services& services, const std::string& commandLine, const StartRoads& roads);

// The second copy's side: write the keys, then post (or just bring the
// running copy forward).
void HandOff(Services& services, const std::string& commandLine);

}  // namespace lirko
