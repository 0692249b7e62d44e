#pragma once
// Our pictures as GDI bitmaps and icons.
#include <windows.h>

#include "platform/win32/handle.h"
#include "ui/drawing.h"

namespace lirko::win32 {

// A 32-bit top-down DIB section holding the picture's pixels.
GdiObject MakeBitmap(const ui::Picture& picture);
// An icon whose transparent colour (if any) is masked out.
IconHandle MakeIcon(const ui::Picture& picture);
// 0x00BBGGRR to the DIB's 0x00RRGGBB.
inline DWORD DibPixel(ui::Colour c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline ui::Colour FromDibPixel(DWORD p) { return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF); }

}  // namespace lirko::win32
