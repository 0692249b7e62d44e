#include "core/settings_keys.h"

#include <array>
#include <string>

#include "core/helpers.h"

namespace lirko {
namespace {

using enum ValueKind;

// Who writes and reads each key is told where the key is used; this table
// holds what every reader shares: the kind and the default.
constexpr std::array kKeys = {
    SettingKey{key::kCurrentHwnd, kHandle, ""},      // not numeric: no hand-off
    SettingKey{key::kMessagePlay, kPath, ""},
    SettingKey{key::kCurrentQueue, kPath, ""},
    SettingKey{key::kRecentQueueFile, kPath, ""},
    SettingKey{key::kPlayListEnabled, kNumber, "0"},  // playlist mode only for the number 1
    SettingKey{key::kPlayerNumber, kNumber, "0"},     // read through ReadPlayerNumber: 0 to 3 only
    SettingKey{key::kPlayer0, kPath, ""},
    SettingKey{key::kPlayer1, kPath, ""},
    SettingKey{key::kPlayer2, kPath, ""},
    SettingKey{key::kPlayer3, kPath, ""},
    SettingKey{key::kRedirectStdInput, kSwitch, "0"},
    SettingKey{key::kHidePlayer, kSwitch, "0"},
    SettingKey{key::kFadeWaveDevice, kSwitch, "1"},  // only a numeric 0 turns fading off
    SettingKey{key::kOnExitQuitPlayer, kSwitch, "0"},
    SettingKey{key::kPlaylistResetOnChange, kSwitch, "0"},
    SettingKey{key::kPlaylistRandomizePlay, kSwitch, "0"},
    SettingKey{key::kSpcPlaySoundQuality, kNumber, "5"},  // copied as text; the setup preselects 5
    SettingKey{key::kSpcPlayStereoSound, kSwitch, "0"},   // copied as text
    SettingKey{key::kSpcPlay8BitSound, kSwitch, "0"},     // copied as text
    SettingKey{key::kSpcPlayVolume, kNumber, "60"},       // copied as text; the setup preselects 60
    SettingKey{key::kSpcPlaySoundBuffering, kSwitch, "0"},
    SettingKey{key::kOpenSpcSoundQuality, kNumber, "1"},  // not numeric: "setfreq" is not written
    SettingKey{key::kOpenSpcUpdateRate, kText, "100"},    // copied as text; the setup shows 100
    SettingKey{key::kWinSpcHideWindow, kSwitch, "0"},     // compared with "1"
    SettingKey{key::kZdSpcHideWindow, kSwitch, "0"},      // compared with "1"
    SettingKey{key::kRanBefore, kText, ""},               // "1" once the welcome box was shown
    SettingKey{key::kLastCheck, kText, ""},               // mm-dd-yyyy of the last start
    SettingKey{key::kDefDuration, kNumber, "240"},
    SettingKey{key::kRecentPath, kPath, ""},
    SettingKey{key::kRecentZipFolder, kPath, ""},
    SettingKey{key::kPlayQueue, kNumber, "1"},  // a numeric 0 stops playlists from loading
    // Only a numeric 0 turns the tags' playing times off.
    SettingKey{key::kPlaylistTimesFromTags, kSwitch, "1"},
    // An empty value downloads from our own default address.
    SettingKey{key::kNoticeBoardUrl, kText, "http://lirko.example.org/notice.txt"},
    // Empty hotkey texts take each action's preset (core/hotkey_choice.cpp).
    SettingKey{key::kGlobalHotkeys, kSwitch, "0"},
    SettingKey{key::kHotkeyPlayPause, kText, ""},
    SettingKey{key::kHotkeyStop, kText, ""},
    SettingKey{key::kHotkeyNext, kText, ""},
    SettingKey{key::kHotkeyPrevious, kText, ""},
};

// Read only, never written. The setup reads the current name first and the
// old one when the current is empty; playlist loading reads "RandomizePlay"
// first and the current name only when the old one is not numeric.
constexpr std::array kOldKeys = {
    OldSettingKey{"RandomizePlay", key::kPlaylistRandomizePlay},
    OldSettingKey{"8BitSound", key::kSpcPlay8BitSound},
    OldSettingKey{"Sound Buffering", key::kSpcPlaySoundBuffering},
    OldSettingKey{"Stereo Sound", key::kSpcPlayStereoSound},
    OldSettingKey{"Volume", key::kSpcPlayVolume},
    OldSettingKey{"Sound Quality", key::kSpcPlaySoundQuality},
    OldSettingKey{"Hide SPCPlay", key::kHidePlayer},
    OldSettingKey{"Quit SPCPlay", key::kOnExitQuitPlayer},
    OldSettingKey{"FadeWaveDevice", key::kFadeWaveDevice},
    OldSettingKey{"UseRedirStd", key::kRedirectStdInput},
    OldSettingKey{"ResetOnChange", key::kPlaylistResetOnChange},
};

}  // namespace

std::span<const SettingKey> SettingKeys() { return kKeys; }
std::span<const OldSettingKey> OldSettingKeys() { return kOldKeys; }

const SettingKey* FindSettingKey(std::string_view name) {
  for (const SettingKey& k : kKeys) {
    if (EqualsNoCase(k.name, name)) return &k;
  }
  return nullptr;
}

std::optional<std::string_view> OldNameOf(std::string_view current) {
  for (const OldSettingKey& k : kOldKeys) {
    if (EqualsNoCase(k.current, current)) return k.oldName;
  }
  return std::nullopt;
}

}  // namespace lirko
