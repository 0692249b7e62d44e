#pragma once
// Lowers the wave volume step by step before a song is stopped and puts it
// back afterwards. The packed value is treated as one signed number, as the
// device reports it.
#include <cstdint>
#include <string>

#include "core/services.h"

namespace lirko {

class SpcEmuW;
namespace ui {
class Form;
}

inline constexpr std::int32_t kDefaultVolReductionRate = 0x02000200;

class WaveFader {
 public:
  explicit WaveFader(Services& services) : services_(services) {}

  std::int32_t Interval() const { return interval_; }
  void Interval(std::int32_t ms) { interval_ = ms; }
  std::int32_t DeviceID() const { return deviceId_; }
  void DeviceID(std::int32_t id) { deviceId_ = id; }
  std::int32_t VolReductionRate = kDefaultVolReductionRate;

  // Steps the volume down into (0, 3 x rate]. A silent device and a rate of
  // 0 or less are left alone; 0x80000000, whose negation does not fit, ends
  // the fade. Where the volume reaches no player, all three do nothing.
  void FadeDownVolume();
  // Steps back up to the saved volume, stopping where a step would pass it.
  // Both this and RestoreVolume put back only a volume a fade down read:
  // without one they would write silence.
  void FadeUpVolume();
  void RestoreVolume();

 private:
  // Reads the device's volume into a variable; an error is told in a box.
  bool ReadVolume(std::int32_t& into);
  void SetDevice(std::int32_t packed);

  Services& services_;
  std::int32_t interval_ = 0;
  std::int32_t deviceId_ = 0;
  std::int32_t savedVolume_ = 0;
  bool volumeSaved_ = false;
};

// The text for a wave-out result code.
std::string WaveErrorText(std::uint32_t code);

// Ends the playing song softly before another replaces it: fade down with
// the window disabled, stop, 400 ms, volume back. Does nothing when nothing
// plays or fading is switched off.
void FadeWave(Services& services, SpcEmuW& spcemu, ui::Form& window);

}  // namespace lirko
