#pragma once
// The main window's own art: the background panel, the title and its dimmed
// twin, the volume bar's knob and the program's icon. Each is drawn in our
// own pixels at the size the caller gives (the layout's twips in the screen's
// pixels), with every shape placed in twips and smoothed over one pixel, so
// the look holds at any scale. No fonts are involved.
#include <cstdint>

#include "ui/drawing.h"

namespace lirko {

// The twips each picture is laid out in.
inline constexpr std::int32_t kMainWidthTwips = 5190, kMainHeightTwips = 5175;
inline constexpr std::int32_t kTitleWidthTwips = 1275, kInactiveTitleWidthTwips = 1230,
                              kTitleHeightTwips = 465;
inline constexpr std::int32_t kVolumeBarWidthTwips = 375, kVolumeBarHeightTwips = 120;

// The icon's see-through colour (MakeIcon masks it out).
inline constexpr ui::Colour kIconTransparent = 0xFF00FF;

// The whole window (5190 x 5175 twips, drawn at the client's top left; the
// dialog frame hides its last few pixels on the right and at the bottom).
ui::PictureRef MainBackgroundPicture(std::int32_t width, std::int32_t height);
// "Lirko" for the title area (1275 x 465 twips at 150,180); opaque, on the
// same header band the background draws there, so it sits seamlessly.
ui::PictureRef MainTitlePicture(std::int32_t width, std::int32_t height);
// The same title dimmed, for while the program is inactive (1230 x 465).
ui::PictureRef MainInactiveTitlePicture(std::int32_t width, std::int32_t height);
// The volume bar's knob (375 x 120 twips).
ui::PictureRef VolumeBarPicture(std::int32_t width, std::int32_t height);
// The same knob greyed: the bar cannot act on the chosen player's loudness.
ui::PictureRef InactiveVolumeBarPicture(std::int32_t width, std::int32_t height);
// The window and tray icon, square, kIconTransparent outside the disc.
ui::PictureRef MainIconPicture(std::int32_t size);

}  // namespace lirko
