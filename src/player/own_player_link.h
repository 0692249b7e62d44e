#pragma once
// What the front end tells our own player on its piped standard input, and
// how the player reads it. The console players' contract stays: any byte
// that starts no command line stops the player, as it stops them.
//   "level L R\n"  the output level, each channel 0 (silent) to 65535 (full)
//   "detach\n"     the front end lets go: the end of the pipe no longer stops
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lirko {

inline constexpr std::string_view kOwnPlayerFileName = "lirkospc.exe";
inline constexpr std::string_view kDetachCommand = "detach\n";
inline constexpr std::uint32_t kFullLevel = 0xFFFFFFFF;
// What it is called wherever it is shown, in whichever player's place.
inline constexpr const char* kOwnPlayerName = "Lirko's own player";
// The four players' names, by player number.
inline constexpr const char* kPlayerNames[4] = {"SpcPlay", "OpenSpc", "WinSpc", "ZD-Spc"};

// True when the path names our own player (its file name, case ignored).
bool IsOwnPlayerPath(std::string_view path);

// The command for a packed level (left low 16 bits, right high).
std::string LevelCommand(std::uint32_t packed);

struct ControlEvent {
  enum class Kind { kLevel, kDetach, kStop };
  Kind kind = Kind::kStop;
  std::uint32_t level = 0;  // kLevel: packed
};

// Reads the pipe's bytes as they come, in any pieces.
class ControlReader {
 public:
  // The events the bytes complete; nothing after a stop counts.
  std::vector<ControlEvent> Feed(std::string_view bytes);
  bool Stopped() const { return stopped_; }

 private:
  std::string pending_;
  bool stopped_ = false;
};

// Scales interleaved stereo samples by a packed level.
void ApplyLevel(std::int16_t* stereo, int frames, std::uint32_t packed);

}  // namespace lirko
