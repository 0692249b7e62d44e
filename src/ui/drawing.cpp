#include "ui/drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/helpers.h"

namespace lirko::ui {

std::int32_t RoundHalfEven(double value) {
  const double floor = std::floor(value);
  const double diff = value - floor;
  double result = floor;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(floor, 2.0) != 0.0)) result = floor + 1.0;
  return static_cast<std::int32_t>(result);
}

Font MakeFont(std::string name, double size, bool bold, bool italic, bool underline) {
  Font f;
  f.name = std::move(name);
  f.size = size;
  f.bold = bold;
  f.italic = italic;
  f.underline = underline;
  return f;
}

std::int32_t FontEmPixels(const Font& font, int dpi) {
  const std::int64_t hundredths = static_cast<std::int64_t>(font.size * 100);
  return static_cast<std::int32_t>((hundredths * dpi + 3600) / 7200);
}

bool IsSymbolFont(std::string_view fontName) {
  return EqualsNoCase(fontName, "Marlett") || EqualsNoCase(fontName, "Webdings");
}

Glyph SymbolGlyph(const Font& font, std::string_view text) {
  if (text.size() != 1) return Glyph::None;
  const char c = text[0];
  if (EqualsNoCase(font.name, "Marlett")) {
    switch (c) {
      case '3':
        return Glyph::ArrowLeft;
      case '4':
        return Glyph::ArrowRight;
      case '5':
        return Glyph::ArrowUp;
      case '6':
        return Glyph::ArrowDown;
      case 'r':
        return Glyph::Close;
      default:
        return Glyph::None;
    }
  }
  if (EqualsNoCase(font.name, "Webdings")) {
    switch (c) {
      case '3':
        return Glyph::ArrowLeft;
      case '4':
        return Glyph::Play;
      case '5':
        return Glyph::ArrowUp;
      case '6':
        return Glyph::ArrowDown;
      case '<':
        return Glyph::Stop;
      case ':':
        return Glyph::Next;
      case '9':
        return Glyph::Previous;
      case 'r':
        return Glyph::Close;
      default:
        return Glyph::None;
    }
  }
  return Glyph::None;
}

std::shared_ptr<Picture> BlankPicture(std::int32_t width, std::int32_t height, Colour fill) {
  auto p = std::make_shared<Picture>();
  p->width = std::max(1, width);
  p->height = std::max(1, height);
  p->pixels.assign(static_cast<std::size_t>(p->width) * static_cast<std::size_t>(p->height), fill);
  return p;
}

Colour Blend(Colour a, Colour b, double t) {
  auto channel = [t](Colour x, Colour y, int shift) {
    const double from = (x >> shift) & 0xFF, to = (y >> shift) & 0xFF;
    return static_cast<Colour>(std::lround(from + (to - from) * t)) << shift;
  };
  return channel(a, b, 0) | channel(a, b, 8) | channel(a, b, 16);
}

PictureRef SolidPicture(std::int32_t width, std::int32_t height, Colour colour, Picture::Kind kind) {
  auto p = std::make_shared<Picture>();
  p->kind = kind;
  p->width = width;
  p->height = height;
  p->pixels.assign(static_cast<std::size_t>(width * height), colour);
  return p;
}

void Surface::Line(Point from, Point to, Colour colour) {
  DrawOp op;
  op.kind = DrawOp::Kind::Line;
  op.colour = colour;
  op.points = {from, to};
  ops_.push_back(std::move(op));
  ++generation_;
}

void Surface::FillRect(Rect r, Colour colour) {
  DrawOp op;
  op.kind = DrawOp::Kind::FillRect;
  op.colour = colour;
  op.points = {{r.left, r.top}, {r.Right(), r.Bottom()}};
  ops_.push_back(std::move(op));
  ++generation_;
}

void Surface::Text(Point at, std::string text, Colour colour, const Font& font, bool centred) {
  DrawOp op;
  op.kind = DrawOp::Kind::Text;
  op.colour = colour;
  op.points = {at};
  op.text = std::move(text);
  op.font = font;
  op.centred = centred;
  ops_.push_back(std::move(op));
  ++generation_;
}

PixelMap::PixelMap(std::int32_t width, std::int32_t height, Colour fill)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      px_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

Colour PixelMap::At(std::int32_t x, std::int32_t y) const {
  return px_.at(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x));
}

void PixelMap::Set(std::int32_t x, std::int32_t y, Colour c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] = c;
}

void PixelMap::DrawLine(Point from, Point to, Colour c) {
  // Bresenham, stopping one step short of the end point.
  std::int32_t x = from.x, y = from.y;
  const std::int32_t dx = std::abs(to.x - x), dy = -std::abs(to.y - y);
  const std::int32_t sx = x < to.x ? 1 : -1, sy = y < to.y ? 1 : -1;
  std::int32_t err = dx + dy;
  while (x != to.x || y != to.y) {
    Set(x, y, c);
    const std::int32_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void PixelMap::FillRect(Rect r, Colour c) {
  for (std::int32_t y = r.top; y < r.Bottom(); ++y)
    for (std::int32_t x = r.left; x < r.Right(); ++x) Set(x, y, c);
}

void PixelMap::FillPolygon(const std::vector<Point>& pts, Colour c) {
  if (pts.size() < 3) return;
  std::int32_t minY = pts[0].y, maxY = pts[0].y;
  for (const Point& p : pts) {
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  for (std::int32_t y = minY; y < maxY; ++y) {
    const double cy = y + 0.5;
    std::vector<double> xs;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const Point a = pts[i], b = pts[(i + 1) % pts.size()];
      if ((a.y <= cy) != (b.y <= cy)) xs.push_back(a.x + (cy - a.y) * (b.x - a.x) / double(b.y - a.y));
    }
    std::sort(xs.begin(), xs.end());
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
      for (std::int32_t x = static_cast<std::int32_t>(std::ceil(xs[i] - 0.5)); x + 0.5 < xs[i + 1]; ++x)
        Set(x, y, c);
  }
}

std::vector<std::vector<Point>> GlyphPolygons(Glyph g, Rect box) {
  const std::int32_t s = std::max(4, std::min(box.width, box.height) * 3 / 5);
  const std::int32_t l = box.left + (box.width - s) / 2, t = box.top + (box.height - s) / 2;
  const std::int32_t r = l + s, b = t + s, cx = l + s / 2, cy = t + s / 2;
  const std::int32_t q = std::max(1, s / 6);  // stroke for the cross and the bars
  switch (g) {
    case Glyph::ArrowUp:
      return {{{cx, t + s / 4}, {r, b - s / 4}, {l, b - s / 4}}};
    case Glyph::ArrowDown:
      return {{{l, t + s / 4}, {r, t + s / 4}, {cx, b - s / 4}}};
    case Glyph::ArrowLeft:
      return {{{l + s / 4, cy}, {r - s / 4, t}, {r - s / 4, b}}};
    case Glyph::ArrowRight:
      return {{{l + s / 4, t}, {r - s / 4, cy}, {l + s / 4, b}}};
    case Glyph::Play:
      return {{{l, t}, {r, cy}, {l, b}}};
    case Glyph::Stop:
      return {{{l, t}, {r, t}, {r, b}, {l, b}}};
    case Glyph::Next:
      return {{{l, t}, {cx - q, cy}, {l, b}},
              {{cx - q, t}, {r - q, cy}, {cx - q, b}},
              {{r - q, t}, {r, t}, {r, b}, {r - q, b}}};
    case Glyph::Previous:
      return {{{l, t}, {l + q, t}, {l + q, b}, {l, b}},
              {{cx + q, t}, {cx + q, b}, {l + q, cy}},
              {{r, t}, {r, b}, {cx + q, cy}}};
    case Glyph::Close:
      return {{{l, t + q}, {l + q, t}, {r, b - q}, {r - q, b}},
              {{r - q, t}, {r, t + q}, {l + q, b}, {l, b - q}}};
    case Glyph::None:
      break;
  }
  return {};
}

void PixelMap::DrawGlyph(Glyph g, Rect box, Colour c) {
  for (const auto& poly : GlyphPolygons(g, box)) FillPolygon(poly, c);
}

void PixelMap::DrawPicture(const Picture& picture, Point at) {
  for (std::int32_t y = 0; y < picture.height; ++y)
    for (std::int32_t x = 0; x < picture.width; ++x) {
      const Colour c = picture.At(x, y);
      if (c != picture.transparent) Set(at.x + x, at.y + y, c);
    }
}

void PixelMap::Apply(const std::vector<DrawOp>& ops) {
  for (const DrawOp& op : ops) {
    switch (op.kind) {
      case DrawOp::Kind::Line:
        DrawLine(op.points[0], op.points[1], op.colour);
        break;
      case DrawOp::Kind::FillRect:
        FillRect({op.points[0].x, op.points[0].y, op.points[1].x - op.points[0].x,
                  op.points[1].y - op.points[0].y},
                 op.colour);
        break;
      case DrawOp::Kind::Polygon:
        FillPolygon(op.points, op.colour);
        break;
      case DrawOp::Kind::Glyph:
        DrawGlyph(op.glyph,
                  {op.points[0].x, op.points[0].y, op.points[1].x - op.points[0].x,
                   op.points[1].y - op.points[0].y},
                  op.colour);
        break;
      case DrawOp::Kind::Text:
        break;
    }
  }
}

}  // namespace lirko::ui

#include "ui/property_bag.h"

namespace lirko::ui {

std::string PropertyBag::Key(const std::string& name) {
  std::string key = name;
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace lirko::ui
