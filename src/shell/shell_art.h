#pragma once
// Our own drawings for the notice board and the about box, sized in pixels
// so they keep their look at any screen scale.
#include <cstdint>

#include "ui/drawing.h"
#include "ui/geometry.h"

namespace lirko {

// A band fading from `from` to `to` with a row of sound bars along it.
// Its strokes are as thick as `scale` draws them.
ui::PictureRef HeaderBandPicture(std::int32_t width, std::int32_t height, ui::Colour from, ui::Colour to,
                                 ui::TwipsScale scale = {});
// A cartridge with a note on its label; outside it the window shows through.
ui::PictureRef AboutPicture(std::int32_t width, std::int32_t height, ui::TwipsScale scale = {});

}  // namespace lirko
