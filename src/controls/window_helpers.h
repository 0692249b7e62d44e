#pragma once
// What every window of the program shares: dragging by the header, placing
// on the work area, and switching its CoolButtons' hover timers.
#include <cstdint>

#include "platform/screen.h"
#include "ui/form.h"

namespace lirko {

// A left press on a header element moves the window as by a title bar.
void HeaderDrag(ui::Form& form, int button);
// Lets a header element drag its window: wires its mouse press.
void MakeHeader(ui::Control& header);
void MakeHeader(ui::Form& form);  // the window's own background

// The work area's size in twips, read once at creation. Its offsets are
// left out on purpose: windows centre on a rectangle of that size placed
// at the screen's top-left corner.
class ScreenDimensions {
 public:
  ScreenDimensions(Screen& screen);
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

// Left and top in twips that centre a window of the given size.
ui::Point CenteredPosition(const ScreenDimensions& work, std::int32_t widthTwips, std::int32_t heightTwips);
void CenterOnWorkArea(ui::Form& form);
// The work area's bottom-right corner (the playlist viewer).
void PlaceBottomRight(ui::Form& form);

// A system list set into a frame larger than it, so the frame clips the
// list's border. That border and the list's margins are the system's pixels
// at every scale: the list reaches beyond each side of the frame by as many
// pixels as `at96` (its place at 96 dpi, in twips) does there.
void TuckIntoFrame(ui::Control& list, const ui::Rect& at96);

// By the name prefix "slc", without regard to case: the prefix is the whole rule.
void StopButtonTimers(ui::Form& form);
void StartButtonTimers(ui::Form& form);

// The windows' part of the exit: each loaded window, in load order, has its
// timers stopped and is unloaded.
void UnloadAllForms(ui::Toolkit& toolkit);

}  // namespace lirko
