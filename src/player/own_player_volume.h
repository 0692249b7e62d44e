#pragma once
// The loudness port the fader and the volume bar go through: while our own
// player is the chosen one, its level is what they read and set (it applies
// it to its own output, so this works wherever Windows lets no program set
// another's volume); with any other player the device's volume, as before.
#include <functional>

#include "platform/wave_volume.h"

namespace lirko {

class SpcEmuW;

class OwnPlayerVolume : public WaveVolume {
 public:
  // controller: the one in use now, or nullptr when none is made yet.
  OwnPlayerVolume(WaveVolume& device, std::function<SpcEmuW*()> controller)
      : device_(device), controller_(std::move(controller)) {}
  std::uint32_t GetVolume(std::uint32_t device, std::uint32_t& packed) override;
  std::uint32_t SetVolume(std::uint32_t device, std::uint32_t packed) override;
  bool ReachesPlayers() override;

 private:
  SpcEmuW* Own();
  WaveVolume& device_;
  std::function<SpcEmuW*()> controller_;
};

}  // namespace lirko
