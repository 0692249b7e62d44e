#pragma once
// The catalogue of the settings file's own section: every key, how its value
// is read and what a missing or malformed value means. Readers name keys
// through the constants below and read through Settings (core/settings.h).
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/numeric.h"

namespace lirko {

inline constexpr std::string_view kSettingsFileName = "PemberfoldPlugins.ini";
inline constexpr std::string_view kSettingsSection = "VAROzoriv";

enum class ValueKind {
  kSwitch,  // "1" or "0"; any nonzero number is on
  kNumber,  // a 16-bit number
  kHandle,  // a window handle in decimal: 32 bits
  kText,
  kPath,
};

struct SettingKey {
  std::string_view name;
  ValueKind kind;
  // What applies when the value is missing or not numeric (switches and
  // numbers); for text and paths, what a reader shows for an empty value.
  std::string_view defaultValue;
};

struct OldSettingKey {
  std::string_view oldName;
  std::string_view current;
};

namespace key {
inline constexpr std::string_view kCurrentHwnd = "Current hWnd";
inline constexpr std::string_view kMessagePlay = "MessagePlay";
inline constexpr std::string_view kCurrentQueue = "CurrentQueue";
inline constexpr std::string_view kRecentQueueFile = "RecentQueueFile";
inline constexpr std::string_view kPlayListEnabled = "PlayListEnabled";
inline constexpr std::string_view kPlayerNumber = "PlayerNumber";
inline constexpr std::string_view kPlayer0 = "Player0";
inline constexpr std::string_view kPlayer1 = "Player1";
inline constexpr std::string_view kPlayer2 = "Player2";
inline constexpr std::string_view kPlayer3 = "Player3";
inline constexpr std::string_view kRedirectStdInput = "Lirko_RedirectStdInput";
inline constexpr std::string_view kHidePlayer = "Lirko_Hide Player";
inline constexpr std::string_view kFadeWaveDevice = "Lirko_Fade Wave Device";
inline constexpr std::string_view kOnExitQuitPlayer = "Lirko_On Exit Quit Player";
inline constexpr std::string_view kPlaylistResetOnChange = "LirkoPlaylist_ResetOnChange";
inline constexpr std::string_view kPlaylistRandomizePlay = "LirkoPlaylist_Randomize Play";
inline constexpr std::string_view kSpcPlaySoundQuality = "SpcPlay_Sound Quality";
inline constexpr std::string_view kSpcPlayStereoSound = "SpcPlay_Stereo Sound";
inline constexpr std::string_view kSpcPlay8BitSound = "SpcPlay_8BitSound";
inline constexpr std::string_view kSpcPlayVolume = "SpcPlay_Volume";
inline constexpr std::string_view kSpcPlaySoundBuffering = "SpcPlay_Sound Buffering";
inline constexpr std::string_view kOpenSpcSoundQuality = "OpenSPC_Sound Quality";
inline constexpr std::string_view kOpenSpcUpdateRate = "OpenSPC_Update Rate";
inline constexpr std::string_view kWinSpcHideWindow = "WinSPC_HideWindow";
inline constexpr std::string_view kZdSpcHideWindow = "ZD-Spc_HideWindow";
inline constexpr std::string_view kRanBefore = "Ran Before";
inline constexpr std::string_view kLastCheck = "LastCheck";
inline constexpr std::string_view kDefDuration = "DefDuration";
inline constexpr std::string_view kRecentPath = "RecentPath";
inline constexpr std::string_view kRecentZipFolder = "RecentZipFolder";
inline constexpr std::string_view kPlayQueue = "Play Queue";
// Beyond the original set: songs added in the playlist editor take the
// playing time of their ID666 tag when they carry one ("0" keeps the
// duration box's value for every song).
inline constexpr std::string_view kPlaylistTimesFromTags = "LirkoPlaylist_Times From Tags";
// Beyond the original set: where the notice board is downloaded from.
inline constexpr std::string_view kNoticeBoardUrl = "Lirko_Notice Board URL";
// Beyond the original set: the second set of global hotkeys (off until
// switched on in the setup) and each one's key, "Ctrl+Alt+Home" or "None".
inline constexpr std::string_view kGlobalHotkeys = "Lirko_Global Hotkeys";
inline constexpr std::string_view kHotkeyPlayPause = "Lirko_Hotkey Play Pause";
inline constexpr std::string_view kHotkeyStop = "Lirko_Hotkey Stop";
inline constexpr std::string_view kHotkeyNext = "Lirko_Hotkey Next";
inline constexpr std::string_view kHotkeyPrevious = "Lirko_Hotkey Previous";
}  // namespace key

std::span<const SettingKey> SettingKeys();
std::span<const OldSettingKey> OldSettingKeys();
// Names match without case; nullptr when the catalogue lacks the key.
const SettingKey* FindSettingKey(std::string_view name);
// The older name read as a fallback for a current key, if it has one.
std::optional<std::string_view> OldNameOf(std::string_view current);

}  // namespace lirko
