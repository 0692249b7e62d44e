#include "player/own_player_volume.h"

#include "player/spc_emu.h"

namespace lirko {

SpcEmuW* OwnPlayerVolume::Own() {
  SpcEmuW* emu = controller_ ? controller_() : nullptr;
  return emu != nullptr && emu->OwnPlayer() ? emu : nullptr;
}

std::uint32_t OwnPlayerVolume::GetVolume(std::uint32_t device, std::uint32_t& packed) {
  if (SpcEmuW* emu = Own()) {
    packed = emu->OwnLevel();
    return kVolumeOk;
  }
  return device_.GetVolume(device, packed);
}

std::uint32_t OwnPlayerVolume::SetVolume(std::uint32_t device, std::uint32_t packed) {
  if (SpcEmuW* emu = Own()) {
    emu->SetOwnLevel(packed);
    return kVolumeOk;
  }
  return device_.SetVolume(device, packed);
}

bool OwnPlayerVolume::ReachesPlayers() { return Own() != nullptr || device_.ReachesPlayers(); }

}  // namespace lirko
