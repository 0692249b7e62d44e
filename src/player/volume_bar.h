#pragma once
// The main window's volume bar: its top edge shows the left channel's level
// (1830 twips full, 3210 silent) and dragging it by the two buttons or a
// click on the track sets both channels.
#include <cstdint>
#include <functional>
#include <optional>

#include "core/services.h"

namespace lirko {

class CoolButton;
namespace ui {
class PictureBox;
class Timer;
}  // namespace ui

inline constexpr std::int32_t kBarTopFull = 1830;
inline constexpr std::int32_t kBarTopSilent = 3210;

// Where the bar's top goes for a packed device volume.
std::int32_t BarTopForVolume(std::uint32_t packed);
// The packed volume a bar top sets; nothing outside the range.
std::optional<std::uint32_t> VolumeForBarTop(std::int32_t top);

class VolumeBar {
 public:
  // Wires the buttons' held-press events and the watch timer's tick.
  VolumeBar(Services& services, CoolButton& up, CoolButton& down, ui::PictureBox& bar, ui::Timer& watch);

  std::uint32_t VolumeDeviceID = 0;
  bool VolButtonReleased = true;
  // Whether the bar can act on what the players are heard at; the window
  // shows it, told at each change.
  bool Active() const { return active_; }
  std::function<void(bool active)> onActiveChange;

  void Vol_PositionBar();
  void Vol_SetByBar();
  void Bar_MoveUp();    // the top grows: volume down
  void Bar_MoveDown();  // the top shrinks: volume up
  // The main window's mouse-down at a place in twips of its client area.
  void TrackMouseDown(int button, std::int32_t xTwips, std::int32_t yTwips);

 private:
  void MoveBarTop(std::int32_t top);
  // Two pixels, by the horizontal factor as the bar always moved.
  std::int32_t HoldStep() const;
  // The held button's loop: the bar moves by step until the end or the release.
  void Hold(std::int32_t step, std::int32_t end);

  Services& services_;
  CoolButton& up_;
  CoolButton& down_;
  ui::PictureBox& bar_;
  ui::Timer& watch_;
  bool active_ = true;
};

}  // namespace lirko
