#include "player/wave_fader.h"

#include <cstdint>
#include <exception>
#include <limits>
#include <optional>

#include "core/helpers.h"
#include "core/settings.h"
#include "core/settings_keys.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/wave_volume.h"
#include "player/spc_emu.h"
#include "ui/form.h"

namespace lirko {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();

// One step of the packed arithmetic: a result outside the signed 32-bit
// range gives the old value negated instead. The one value whose negation
// does not fit either (the lowest) has no next step: nullopt ends the fade.
std::optional<std::int32_t> Step(std::int32_t v, std::int32_t delta) {
  const std::int64_t next = std::int64_t{v} + delta;
  if (next >= kMin && next <= kMax) return static_cast<std::int32_t>(next);
  if (v == kMin) return std::nullopt;
  return static_cast<std::int32_t>(-std::int64_t{v});
}

template <typename Work>
void Trapped(Dialogs& dialogs, Work work) {
  try {
    work();
  } catch (const std::exception& e) {
    ReportError(dialogs, e);
  }
}

}  // namespace

std::string WaveErrorText(std::uint32_t code) {
  switch (code) {
    case kVolumeOk:
      return "No error!";
    case kVolumeBadHandle:
      return "The device handle was invalid";
    case kVolumeNoDriver:
      return "No device driver is present";
    case kVolumeNoMemory:
      return "Not enough memory";
    case kVolumeUnsupported:
      return "Function is unsupported by the current device";
    default:
      return "Undefined error!\r\n\r\nReturn was:" + std::to_string(code);
  }
}

bool WaveFader::ReadVolume(std::int32_t& into) {
  std::uint32_t packed = static_cast<std::uint32_t>(into);
  const std::uint32_t result = services_.volume->GetVolume(static_cast<std::uint32_t>(deviceId_), packed);
  if (result != kVolumeOk) {
    services_.dialogs->MessageBox(WaveErrorText(result), mb::kIconError, "error!");
    return false;
  }
  into = static_cast<std::int32_t>(packed);
  return true;
}

void WaveFader::SetDevice(std::int32_t packed) {
  // The result is not looked at: a step that did not take is followed by the next.
  services_.volume->SetVolume(static_cast<std::uint32_t>(deviceId_), static_cast<std::uint32_t>(packed));
}

void WaveFader::FadeDownVolume() {
  if (!services_.volume->ReachesPlayers()) return;
  if (!ReadVolume(savedVolume_)) return;
  volumeSaved_ = true;
  const std::int32_t rate = VolReductionRate;
  // A rate that takes nothing off never reaches the band, and a silent
  // device would first be stepped through loud values: neither is faded.
  if (rate <= 0 || savedVolume_ == 0) return;
  const std::int64_t band = 3 * std::int64_t{rate};
  std::int32_t v = savedVolume_;
  while (!(v > 0 && v <= band)) {
    const auto next = Step(v, -rate);
    if (!next) break;
    v = *next;
    Trapped(*services_.dialogs, [&] { SetDevice(v); });
    Trapped(*services_.dialogs, [&] {
      services_.clock->Sleep(static_cast<std::uint32_t>(interval_ < 0 ? 0 : interval_));
      services_.clock->DoEvents();
    });
  }
}

void WaveFader::FadeUpVolume() {
  if (!services_.volume->ReachesPlayers() || !volumeSaved_) return;
  std::int32_t v = 0;
  if (!ReadVolume(v)) return;
  const std::int32_t rate = VolReductionRate;
  const std::int32_t saved = savedVolume_;
  const auto done = [saved](std::int32_t x) { return x >= saved && (saved < 0 ? x < 0 : x > 0); };
  while (rate > 0 && !done(v)) {
    const auto next = Step(v, rate);
    // A step that would carry the value past the saved one (into the
    // positives when that is negative, or over the top when it is not)
    // would never come back to it: the final write below sets it instead.
    if (!next || (saved < 0 && v < 0 && *next >= 0) || (saved >= 0 && *next < v)) break;
    v = *next;
    Trapped(*services_.dialogs, [&] { SetDevice(v); });
    Trapped(*services_.dialogs,
            [&] { services_.clock->Sleep(static_cast<std::uint32_t>(interval_ < 0 ? 0 : interval_)); });
  }
  Trapped(*services_.dialogs, [&] { SetDevice(saved); });
}

void WaveFader::RestoreVolume() {
  if (!services_.volume->ReachesPlayers() || !volumeSaved_) return;
  SetDevice(savedVolume_);
}

void FadeWave(Services& services, SpcEmuW& spcemu, ui::Form& window) {
  if (!spcemu.Playing()) return;
  if (!Settings(services).ReadSwitch(key::kFadeWaveDevice)) return;
  WaveFader fader(services);
  fader.Interval(20);
  window.SetEnabled(false);
  try {
    fader.FadeDownVolume();
  } catch (...) {
    window.SetEnabled(true);
    throw;
  }
  window.SetEnabled(true);
  spcemu.SpcEmu_Stop();
  services.clock->Sleep(400);
  fader.RestoreVolume();
}

}  // namespace lirko
