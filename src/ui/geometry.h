#pragma once
// Colours, twips and pixels: the units every window is laid out in.
#include <cstdint>

namespace lirko::ui {

// 24-bit colour in the Windows layout 0x00BBGGRR.
using Colour = std::uint32_t;
constexpr Colour Rgb(int r, int g, int b) {
  return static_cast<Colour>(r & 0xFF) | static_cast<Colour>(g & 0xFF) << 8 |
         static_cast<Colour>(b & 0xFF) << 16;
}
inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kWhite = 0xFFFFFF;

// Nearest integer with halves going to the even neighbour (2.5 -> 2, 3.5 -> 4),
// the rounding every twips conversion of the program uses.
std::int32_t RoundHalfEven(double value);

struct Rect;

// Twips per pixel on each axis (15 on a 96-dpi screen).
struct TwipsScale {
  double x = 15.0;
  double y = 15.0;
  // 1440 twips make an inch.
  static TwipsScale ForDpi(int dpi) { return {1440.0 / dpi, 1440.0 / dpi}; }
  int DpiY() const { return RoundHalfEven(1440.0 / y); }
  // How many pixels draw what one pixel draws at 96 dpi: the drawings' strokes.
  double Unit() const { return 15.0 / y; }
  // A length of pixels at 96 dpi in this scale's pixels, at least one.
  std::int32_t Strokes(double pixelsAt96) const;
  // A place in pixels whose edges are each rounded on their own, so controls
  // that meet in twips meet in pixels, with neither a gap nor an overlap.
  Rect ToPixels(const Rect& twips) const;
  // The twips of a place in pixels; ToPixels gives the pixels back.
  Rect ToTwips(const Rect& pixels) const;
  // A window's outer place on the screen: corner and size each rounded, so
  // its size stays the same wherever it goes.
  Rect WindowToPixels(const Rect& twips) const;
  Rect WindowToTwips(const Rect& pixels) const;
  std::int32_t ToPixelsX(double twips) const { return RoundHalfEven(twips / x); }
  std::int32_t ToPixelsY(double twips) const { return RoundHalfEven(twips / y); }
  std::int32_t ToTwipsX(double pixels) const { return RoundHalfEven(pixels * x); }
  std::int32_t ToTwipsY(double pixels) const { return RoundHalfEven(pixels * y); }
};

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const Point&) const = default;
};

// Left, top, width, height: twips or pixels as the caller says.
struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t Right() const { return left + width; }
  std::int32_t Bottom() const { return top + height; }
  bool Contains(Point p) const { return p.x >= left && p.x < Right() && p.y >= top && p.y < Bottom(); }
  bool operator==(const Rect&) const = default;
};

inline Rect TwipsScale::ToPixels(const Rect& t) const {
  const std::int32_t left = ToPixelsX(t.left), top = ToPixelsY(t.top);
  return {left, top, ToPixelsX(double(t.left) + t.width) - left, ToPixelsY(double(t.top) + t.height) - top};
}

inline std::int32_t TwipsScale::Strokes(double pixelsAt96) const {
  const std::int32_t n = RoundHalfEven(pixelsAt96 * Unit());
  return n < 1 ? 1 : n;
}

inline Rect TwipsScale::WindowToPixels(const Rect& t) const {
  return {ToPixelsX(t.left), ToPixelsY(t.top), ToPixelsX(t.width), ToPixelsY(t.height)};
}

inline Rect TwipsScale::WindowToTwips(const Rect& p) const {
  return {ToTwipsX(p.left), ToTwipsY(p.top), ToTwipsX(p.width), ToTwipsY(p.height)};
}

inline Rect TwipsScale::ToTwips(const Rect& p) const {
  const std::int32_t left = ToTwipsX(p.left), top = ToTwipsY(p.top);
  return {left, top, ToTwipsX(double(p.left) + p.width) - left, ToTwipsY(double(p.top) + p.height) - top};
}

}  // namespace lirko::ui
