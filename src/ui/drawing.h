#pragma once
// Fonts, pictures and the drawing a surface keeps between repaints. Drawing
// is a list of operations, so the same list is painted by the Win32 binding
// and rasterized into a pixel map by tests.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/geometry.h"

namespace lirko::ui {

struct Font {
  std::string name = "MS Sans Serif";
  double size = 8.0;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool operator==(const Font&) const = default;
};
Font MakeFont(std::string name, double size, bool bold = false, bool italic = false, bool underline = false);
// The font's em in pixels at a screen's dots per inch, rounded as the
// system's MulDiv rounds (halves away from zero).
std::int32_t FontEmPixels(const Font& font, int dpi);

// The symbols the windows take from Marlett and Webdings. A binding draws
// them itself when the font is missing, so a caption never turns into a
// stray letter.
enum class Glyph { None, ArrowUp, ArrowDown, ArrowLeft, ArrowRight, Play, Stop, Next, Previous, Close };
Glyph SymbolGlyph(const Font& font, std::string_view text);
bool IsSymbolFont(std::string_view fontName);

// A picture in pixels (0x00BBGGRR, rows top down). Icons carry the same
// pixels; the kind matters to the tray, which takes icons only.
struct Picture {
  enum class Kind { Bitmap, Icon };
  Kind kind = Kind::Bitmap;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<Colour> pixels;
  // Pixels of this colour are not drawn (none when kOpaque).
  static constexpr Colour kOpaque = 0xFFFFFFFF;
  Colour transparent = kOpaque;

  Colour At(std::int32_t x, std::int32_t y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};
using PictureRef = std::shared_ptr<const Picture>;
// A picture of at least 1 x 1 pixels filled with one colour, to draw on.
std::shared_ptr<Picture> BlankPicture(std::int32_t width, std::int32_t height, Colour fill);
// The colour t of the way from a to b, channel by channel.
Colour Blend(Colour a, Colour b, double t);
PictureRef SolidPicture(std::int32_t width, std::int32_t height, Colour colour,
                        Picture::Kind kind = Picture::Kind::Bitmap);

struct DrawOp {
  enum class Kind { Line, FillRect, Polygon, Text, Glyph };
  Kind kind = Kind::Line;
  Colour colour = kBlack;
  std::vector<Point>
      points;        // Line: from, to (end excluded); FillRect: corner, far corner (excluded); Polygon
  std::string text;  // Text: drawn with its top-centre at points[0] when centred
  bool centred = false;
  Font font;
  Glyph glyph = Glyph::None;  // Glyph: drawn into the rectangle points[0]..points[1]
};

// The persistent drawing of a face or picture box, in pixels.
class Surface {
 public:
  void Clear() {
    ops_.clear();
    ++generation_;
  }
  void Line(Point from, Point to, Colour colour);
  void FillRect(Rect r, Colour colour);
  void Text(Point at, std::string text, Colour colour, const Font& font, bool centred);
  const std::vector<DrawOp>& Ops() const { return ops_; }
  // Changes whenever the drawing changes, so a binding repaints only then.
  std::uint64_t Generation() const { return generation_; }

 private:
  std::vector<DrawOp> ops_;
  std::uint64_t generation_ = 0;
};

// A plain pixel buffer for tests and for painting a face in one blit.
class PixelMap {
 public:
  PixelMap(std::int32_t width, std::int32_t height, Colour fill);
  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  Colour At(std::int32_t x, std::int32_t y) const;
  void Set(std::int32_t x, std::int32_t y, Colour c);  // outside is ignored
  const std::vector<Colour>& Pixels() const { return px_; }

  // Lines leave out their end point, as GDI's LineTo does.
  void DrawLine(Point from, Point to, Colour c);
  void FillRect(Rect r, Colour c);
  void FillPolygon(const std::vector<Point>& points, Colour c);
  void DrawGlyph(Glyph g, Rect box, Colour c);
  void DrawPicture(const Picture& picture, Point at);
  // Text is not rasterized here; the Win32 binding draws it with GDI.
  void Apply(const std::vector<DrawOp>& ops);

 private:
  std::int32_t width_, height_;
  std::vector<Colour> px_;
};

// The outline of a symbol inside a box, shared by the binding and the raster.
std::vector<std::vector<Point>> GlyphPolygons(Glyph g, Rect box);

}  // namespace lirko::ui
