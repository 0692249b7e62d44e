#include "player/volume_bar.h"

#include <algorithm>

#include "controls/cool_button.h"
#include "platform/clock.h"
#include "platform/screen.h"
#include "platform/wave_volume.h"
#include "ui/controls.h"
#include "ui/geometry.h"

namespace lirko {
namespace {

constexpr std::int32_t kBarRange = kBarTopSilent - kBarTopFull;  // 1380 twips
constexpr std::uint32_t kHoldStepMs = 50;
constexpr std::uint32_t kWatchIntervalMs = 500;
constexpr std::int32_t kTrackLeft = 4350;
constexpr std::int32_t kTrackRight = 4665;
constexpr std::int32_t kTrackBottom = 3285;

// The ratio rounded to single precision. A store forces the rounding: the
// 32-bit build's x87 registers would otherwise keep it wider.
float Single(double ratio) {
  volatile float rounded = static_cast<float>(ratio);
  return rounded;
}

}  // namespace

std::int32_t BarTopForVolume(std::uint32_t packed) {
  const std::uint32_t left = packed & 0xFFFF;
  const float ratio = Single(left / 65535.0);
  return kBarTopSilent - ui::RoundHalfEven(static_cast<double>(ratio) * kBarRange);
}

std::optional<std::uint32_t> VolumeForBarTop(std::int32_t top) {
  const std::int64_t a = std::int64_t{kBarTopSilent} - top;
  const float ratio = Single(static_cast<double>(a) / kBarRange);
  // The single ratio times a whole number is taken exactly: 690 twips give
  // 32767.5 and so 32768, 46 twips give a little over 2184.5 and so 2185.
  const double level = 65535.0 * static_cast<double>(ratio);
  if (level < -0.5 || level > 65535.5) return std::nullopt;
  const std::int32_t v = ui::RoundHalfEven(level);
  if (v < 0 || v > 65535) return std::nullopt;
  const auto u = static_cast<std::uint32_t>(v);
  return u << 16 | u;
}

VolumeBar::VolumeBar(Services& services, CoolButton& up, CoolButton& down, ui::PictureBox& bar,
                     ui::Timer& watch)
    : services_(services), up_(up), down_(down), bar_(bar), watch_(watch) {
  up_.onlmMouseDown = [this] {
    watch_.SetEnabled(false);
    VolButtonReleased = false;
    Bar_MoveDown();
  };
  down_.onlmMouseDown = [this] {
    watch_.SetEnabled(false);
    VolButtonReleased = false;
    Bar_MoveUp();
  };
  const auto released = [this] {
    VolButtonReleased = true;
    watch_.SetEnabled(true);
  };
  up_.onlmMouseUp = released;
  down_.onlmMouseUp = released;
  watch_.SetInterval(kWatchIntervalMs);
  watch_.onTimer = [this] { Vol_PositionBar(); };
}

void VolumeBar::MoveBarTop(std::int32_t top) { bar_.Move(bar_.Left(), top); }

void VolumeBar::Vol_PositionBar() {
  // Where nothing we set reaches the players, the bar stays at full: that is
  // what they are heard at as far as this program is concerned.
  const bool reaches = services_.volume->ReachesPlayers();
  if (reaches != active_) {
    active_ = reaches;
    if (onActiveChange) onActiveChange(reaches);
  }
  if (!reaches) {
    MoveBarTop(kBarTopFull);
    return;
  }
  std::uint32_t packed = 0;  // a failed read leaves it silent
  services_.volume->GetVolume(VolumeDeviceID, packed);
  MoveBarTop(BarTopForVolume(packed));
}

void VolumeBar::Vol_SetByBar() {
  if (!services_.volume->ReachesPlayers()) return;
  if (const auto packed = VolumeForBarTop(bar_.Top())) services_.volume->SetVolume(VolumeDeviceID, *packed);
}

void VolumeBar::Hold(std::int32_t step, std::int32_t end) {
  if (!services_.volume->ReachesPlayers()) return;
  const auto beforeEnd = [&] { return step < 0 ? bar_.Top() > end : bar_.Top() < end; };
  while (beforeEnd() && !VolButtonReleased) {
    MoveBarTop(bar_.Top() + step);
    services_.clock->DoEvents();
    services_.clock->Sleep(kHoldStepMs);
    Vol_SetByBar();
  }
  if (!VolButtonReleased) {
    // The last step may have gone past the end, where nothing is set: the
    // end's own level is set with the pinned bar, so a button held to the
    // end gives full volume or silence.
    MoveBarTop(end);
    Vol_SetByBar();
  }
}

std::int32_t VolumeBar::HoldStep() const {
  return std::max(1, ui::RoundHalfEven(2 * services_.screen->TwipsPerPixelX()));
}

void VolumeBar::Bar_MoveUp() { Hold(HoldStep(), kBarTopSilent); }

void VolumeBar::Bar_MoveDown() { Hold(-HoldStep(), kBarTopFull); }

void VolumeBar::TrackMouseDown(int button, std::int32_t xTwips, std::int32_t yTwips) {
  if (button != ui::mouse::kLeft) return;
  if (xTwips < kTrackLeft || xTwips > kTrackRight || yTwips <= kBarTopFull || yTwips > kTrackBottom) return;
  if (!services_.volume->ReachesPlayers()) return;
  const std::int32_t step = ui::RoundHalfEven(5 * services_.screen->TwipsPerPixelY());
  if (yTwips > bar_.Top())
    MoveBarTop(bar_.Top() + step);
  else if (yTwips < bar_.Top())
    MoveBarTop(bar_.Top() - step);
  Vol_SetByBar();
}

}  // namespace lirko
