#pragma once
// The sound options our player takes from the configuration file the front
// end writes into its folder: spcplay.cfg's keys for player 0, openspc.cfg's
// for player 1, whichever was written last.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lirko::emu {

struct OutputFormat {
  int rate = 32000;
  int channels = 2;
  int bits = 16;
  int volumePercent = 100;
  int mutedVoices = 0;         // MutedVoices: bit 0 for voice 1
  bool mutedUnusable = false;  // MutedVoices held something else than voices 1-8
};

// The voices a MutedVoices value names: digits 1 to 8, apart or together
// ("2 5", "25", "2,5"); anything else makes the value unusable.
std::optional<int> MutedVoicesFrom(std::string_view value);

// "key = value" lines of spcplay.cfg: SoundRate (index 0-5 of 8000, 11025,
// 22050, 44100, 16000, 32000 Hz), Stereo, Force8Bit, Volume (10-100).
// MutedVoices, in either file, sets the voices muted at start. Missing or
// unusable values keep the defaults above.
OutputFormat FormatFromSpcPlayConfig(std::string_view text);
// openspc.cfg: setfreq in Hz; seturate, setgui and setdump change nothing
// of the sound.
OutputFormat FormatFromOpenSpcConfig(std::string_view text);

// One value of a flat file, key matched without regard to case; empty when
// absent.
std::string FlatValue(std::string_view text, std::string_view key);

// Applies volume, mono mix and 8-bit conversion to 16-bit stereo frames;
// gives the device's bytes.
std::string ToDeviceBytes(const std::int16_t* stereo, int frames, const OutputFormat& format);

}  // namespace lirko::emu
