#include "playback/main_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

// Only the header-defined parts of ui/drawing.h are used here, so the build's
// icon tool compiles this file on its own for the build machine.

namespace lirko {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The buttons' colours and the archive picker's blues.
constexpr ui::Colour kFace = ui::Rgb(16, 57, 82);
constexpr ui::Colour kHi = ui::Rgb(192, 192, 255);
constexpr ui::Colour kLo = ui::Rgb(0, 0, 128);
constexpr ui::Colour kFrameBlue = ui::Rgb(0, 96, 128);
constexpr ui::Colour kInnerBlue = ui::Rgb(0, 80, 112);
// The display behind the three text lines: near black, so white text reads.
constexpr ui::Colour kDisplay = ui::Rgb(2, 9, 16);
constexpr ui::Colour kBody = ui::Rgb(5, 16, 26);
constexpr ui::Colour kColumn = ui::Rgb(8, 28, 42);

struct Rgbf {
  double r, g, b;
};
Rgbf F(ui::Colour c) { return {double(c & 0xFF), double((c >> 8) & 0xFF), double((c >> 16) & 0xFF)}; }
ui::Colour C(Rgbf c) {
  auto ch = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); };
  return ui::Rgb(ch(c.r), ch(c.g), ch(c.b));
}
Rgbf Mix(Rgbf a, Rgbf b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgbf Scale(Rgbf a, double k) { return {a.r * k, a.g * k, a.b * k}; }

// Signed distances in twips, negative inside.
double RoundBox(double x, double y, double l, double t, double r, double b, double radius) {
  const double qx = std::abs(x - (l + r) / 2) - ((r - l) / 2 - radius);
  const double qy = std::abs(y - (t + b) / 2) - ((b - t) / 2 - radius);
  return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}
double Circle(double x, double y, double cx, double cy, double radius) {
  return std::hypot(x - cx, y - cy) - radius;
}
double Segment(double x, double y, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
  const double h = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(x - ax - dx * h, y - ay - dy * h);
}
struct Pt {
  double x, y;
};
double Polygon(double x, double y, const std::vector<Pt>& v) {
  double d = 1e18;
  bool inside = false;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    d = std::min(d, Segment(x, y, v[j].x, v[j].y, v[i].x, v[i].y));
    if ((v[i].y > y) != (v[j].y > y) && x < (v[j].x - v[i].x) * (y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
      inside = !inside;
  }
  return inside ? -d : d;
}

using Distance = std::function<double(double, double)>;
using Paint = std::function<Rgbf(double, double)>;
Paint Solid(ui::Colour c) {
  const Rgbf f = F(c);
  return [f](double, double) { return f; };
}

// Pixels laid over a rectangle of twips: shapes come as distances in twips
// and are smoothed over one pixel at whatever scale the picture has.
class Canvas {
 public:
  Canvas(std::int32_t width, std::int32_t height, double left, double top, double twipsWide, double twipsHigh,
         Rgbf fill)
      : w_(std::max(1, width)),
        h_(std::max(1, height)),
        left_(left),
        top_(top),
        sx_(twipsWide / w_),
        sy_(twipsHigh / h_),
        px_(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_), fill) {
    Anywhere();
  }

  // Twips per pixel, for sizes that should stay a pixel or two wide.
  double Pixel() const { return (sx_ + sy_) / 2; }

  // Limits the drawing that follows to a box of twips (a shape's reach),
  // which keeps the many small shapes cheap.
  void Within(double l, double t, double r, double b) {
    x0_ = std::clamp(static_cast<std::int32_t>(std::floor((l - left_) / sx_)) - 2, 0, w_);
    y0_ = std::clamp(static_cast<std::int32_t>(std::floor((t - top_) / sy_)) - 2, 0, h_);
    x1_ = std::clamp(static_cast<std::int32_t>(std::ceil((r - left_) / sx_)) + 2, 0, w_);
    y1_ = std::clamp(static_cast<std::int32_t>(std::ceil((b - top_) / sy_)) + 2, 0, h_);
  }
  void Anywhere() {
    x0_ = y0_ = 0;
    x1_ = w_;
    y1_ = h_;
  }

  // Paints where `dist` < 0; `soft` widens the smoothed edge (in pixels).
  void Draw(const Distance& dist, const Paint& paint, double opacity = 1.0, double soft = 1.0) {
    for (std::int32_t y = y0_; y < y1_; ++y)
      for (std::int32_t x = x0_; x < x1_; ++x) {
        const double tx = left_ + (x + 0.5) * sx_, ty = top_ + (y + 0.5) * sy_;
        const double d = dist(tx, ty) / Pixel();
        const double cover = std::clamp(0.5 - d / soft, 0.0, 1.0) * opacity;
        if (cover <= 0) continue;
        Rgbf& p = px_[static_cast<std::size_t>(y * w_ + x)];
        p = Mix(p, paint(tx, ty), cover);
      }
  }
  // A ring along a shape's edge, `width` twips wide, inside the shape.
  void Edge(const Distance& dist, double width, const Paint& paint, double opacity = 1.0) {
    Draw([&](double x, double y) { return std::max(dist(x, y), -dist(x, y) - width); }, paint, opacity);
  }
  // A bevel: light on the upper left, dark on the lower right (or the
  // other way round for a sunken one), like the buttons' rings.
  void Bevel(const Distance& dist, bool raised, double width) {
    const Rgbf hi = F(kHi), lo = F(kLo);
    const double nx = -0.7071, ny = -0.7071;  // towards the light
    Edge(dist, width, [&](double x, double y) {
      const double e = 1.0;
      const double gx = dist(x + e, y) - dist(x - e, y), gy = dist(x, y + e) - dist(x, y - e);
      const double len = std::hypot(gx, gy);
      const double facing = len > 0 ? (gx * nx + gy * ny) / len : 0.0;  // 1: the edge faces the light
      const double t = std::clamp(0.5 + 0.5 * (raised ? facing : -facing), 0.0, 1.0);
      return Mix(lo, hi, t);
    });
  }

  ui::PictureRef Finish(ui::Picture::Kind kind = ui::Picture::Kind::Bitmap,
                        ui::Colour transparent = ui::Picture::kOpaque) const {
    auto p = std::make_shared<ui::Picture>();
    p->kind = kind;
    p->width = w_;
    p->height = h_;
    p->transparent = transparent;
    p->pixels.reserve(px_.size());
    for (const Rgbf& c : px_) p->pixels.push_back(C(c));
    return p;
  }

 private:
  std::int32_t w_, h_;
  double left_, top_, sx_, sy_;
  std::vector<Rgbf> px_;
  std::int32_t x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
};

// The header band across the top: the title lies on it, and the title
// pictures paint the very same colours, so they join without a seam.
constexpr double kBandL = 90, kBandT = 105, kBandR = 4140, kBandB = 885, kBandRadius = 90;
double Band(double x, double y) { return RoundBox(x, y, kBandL, kBandT, kBandR, kBandB, kBandRadius); }
Rgbf BandFill(double x, double y) {
  const Rgbf across = Mix(F(kFace), F(kFrameBlue), std::clamp((x - kBandL) / (kBandR - kBandL), 0.0, 1.0));
  const double down = std::clamp((y - kBandT) / (kBandB - kBandT), 0.0, 1.0);
  return Scale(across, 1.08 - 0.38 * down);
}

// --- The lettering "Lirko", strokes in a letter space whose cap height is 1.

struct Stroke {
  std::vector<Pt> points;  // a polyline
};
struct Lettering {
  std::vector<Stroke> strokes;
  std::vector<std::pair<Pt, double>> dots;  // centre and radius
  double width = 0;
};

std::vector<Pt> Arc(double cx, double cy, double rx, double ry, double fromDeg, double toDeg, int steps) {
  std::vector<Pt> pts;
  for (int i = 0; i <= steps; ++i) {
    const double a = (fromDeg + (toDeg - fromDeg) * i / steps) * kPi / 180.0;
    pts.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  return pts;
}

Lettering MakeLirko() {
  constexpr double kGap = 0.42, kX = 0.38;  // letter spacing; x-height from the top
  Lettering l;
  double at = 0;
  auto add = [&](std::vector<Pt> pts) {
    for (Pt& p : pts) p.x += at;
    l.strokes.push_back({std::move(pts)});
  };
  add({{0, 0}, {0, 1}, {0.52, 1}});  // L
  at += 0.52 + kGap;
  add({{0, kX + 0.02}, {0, 1}});  // i
  l.dots.push_back({{at, 0.1}, 0.125});
  at += kGap;
  add({{0, kX + 0.02}, {0, 1}});  // r
  {
    std::vector<Pt> shoulder = Arc(0.4, 0.8, 0.4, 0.42, 180, 270, 10);
    shoulder.push_back({0.5, kX + 0.04});
    add(std::move(shoulder));
  }
  at += 0.5 + kGap - 0.04;
  add({{0, 0}, {0, 1}});  // k
  add({{0.46, kX + 0.02}, {0.02, 0.74}});
  add({{0.17, 0.63}, {0.5, 1}});
  at += 0.5 + kGap - 0.02;
  add(Arc(0.3, 0.69, 0.3, 0.31, 0, 360, 28));  // o
  at += 0.6;
  l.width = at;
  return l;
}

// Where the lettering lies in the title's twips (origin at the title area's
// top left) and how it is slanted.
struct TitleLayout {
  double unit = 0, left = 0, top = 0, slant = 0.18, half = 0;
};
TitleLayout LayOutTitle(const Lettering& l) {
  TitleLayout t;
  constexpr double kRoom = 1140 - 75;  // inside both titles' widths, with the shadow
  t.half = 0.105;                      // stroke half-width in letter units
  t.unit = std::min(270.0, kRoom / (l.width + 2 * t.half + t.slant));
  t.left = 75 + t.half * t.unit;
  t.top = (kTitleHeightTwips - t.unit) / 2 - 10;
  return t;
}

// Distance to the lettering, in twips, from a point in the title's twips.
double LetterDistance(const Lettering& l, const TitleLayout& t, double x, double y) {
  const double v = (y - t.top) / t.unit;
  const double u = (x - t.left) / t.unit - (1 - v) * t.slant;
  double d = 1e18;
  for (const Stroke& s : l.strokes)
    for (std::size_t i = 1; i < s.points.size(); ++i)
      d = std::min(
          d, Segment(u, v, s.points[i - 1].x, s.points[i - 1].y, s.points[i].x, s.points[i].y) - t.half);
  for (const auto& [c, r] : l.dots) d = std::min(d, std::hypot(u - c.x, v - c.y) - r);
  return d * t.unit;
}

ui::PictureRef TitlePicture(std::int32_t width, std::int32_t height, double twipsWide, bool active) {
  constexpr double kTitleLeft = 150, kTitleTop = 180;
  Canvas c(width, height, kTitleLeft, kTitleTop, twipsWide, kTitleHeightTwips, F(kFace));
  c.Draw([](double, double) { return -1e9; }, BandFill);
  static const Lettering lirko = MakeLirko();
  const TitleLayout t = LayOutTitle(lirko);
  auto letters = [&t](double dx, double dy) {
    return [&t, dx, dy](double x, double y) {
      return LetterDistance(lirko, t, x - kTitleLeft - dx, y - kTitleTop - dy);
    };
  };
  const double px = c.Pixel();
  const Distance shape = letters(0, 0);
  c.Draw(letters(1.5 * px, 2 * px), Solid(ui::kBlack), active ? 0.75 : 0.5, 2.5);
  const Distance outline = [&](double x, double y) { return shape(x, y) - 1.2 * px; };
  c.Draw(outline, Solid(active ? ui::Rgb(0, 0, 72) : ui::Rgb(6, 20, 30)));
  if (active) {
    // Chrome: white at the top, the buttons' light lavender below, a bright
    // seam across the middle.
    const double capTop = kTitleTop + t.top, capH = t.unit;
    c.Draw(shape, [&](double, double y) {
      const double v = (y - capTop) / capH;
      if (v < 0.5) return Mix(F(ui::kWhite), F(kHi), std::clamp(v / 0.5, 0.0, 1.0) * 0.6);
      if (v < 0.58) return Mix(F(kHi), F(ui::Rgb(120, 130, 240)), (v - 0.5) / 0.08);
      return Mix(F(ui::Rgb(150, 160, 255)), F(kHi), std::clamp((v - 0.58) / 0.42, 0.0, 1.0));
    });
  } else {
    c.Draw(shape, Solid(ui::Rgb(74, 92, 110)));
  }
  return c.Finish();
}

// --- Background parts.

void DrawBody(Canvas& c) {
  c.Anywhere();
  const Distance body = [](double x, double y) { return RoundBox(x, y, 45, 45, 5055, 5040, 165); };
  c.Draw(body, [](double, double y) {
    return Mix(F(ui::Rgb(8, 26, 40)), F(kBody), std::clamp(y / 5040, 0.0, 1.0));
  });
  c.Edge(body, c.Pixel(), Solid(kFrameBlue));
  const Distance inner = [](double x, double y) { return RoundBox(x, y, 45, 45, 5055, 5040, 165) + 30; };
  c.Edge(inner, c.Pixel(), Solid(ui::Rgb(0, 30, 60)));
}

void DrawHeader(Canvas& c) {
  c.Within(kBandL, kBandT, kBandR, kBandB);
  c.Draw(Band, BandFill);
  c.Bevel(Band, true, c.Pixel());
  // A spectrum of bars between the title and the playlist button.
  constexpr double kFrom = 1530, kTo = 3390, kBarW = 66, kStep = 110, kFloor = 795;
  for (double x = kFrom; x + kBarW <= kTo; x += kStep) {
    const double k = (x - kFrom) / (kTo - kFrom);
    const double level =
        0.35 + 0.3 * std::sin(k * 9.0 + 0.6) * std::sin(k * 3.1 + 1.1) + 0.25 * std::sin(k * kPi);
    const double top = kFloor - std::clamp(level, 0.15, 0.95) * 560;
    const Distance bar = [=](double px, double py) {
      return RoundBox(px, py, x, top, x + kBarW, kFloor, 12);
    };
    c.Draw(
        bar,
        [=](double, double py) {
          return Mix(F(kFrameBlue), F(kHi), std::clamp((kFloor - py) / 560, 0.0, 1.0) * 0.85);
        },
        0.55);
  }
  // A well for the playlist button with a list sign above it.
  const Distance well = [](double x, double y) { return RoundBox(x, y, 3495, 435, 4050, 855, 45); };
  c.Draw(well, Solid(ui::Rgb(4, 18, 30)));
  c.Bevel(well, false, c.Pixel());
  for (int i = 0; i < 3; ++i) {
    const double y = 210 + i * 72;
    c.Draw([=](double px, double py) { return Circle(px, py, 3630, y, 21); }, Solid(kHi), 0.9);
    c.Draw([=](double px, double py) { return Segment(px, py, 3700, y, 3930, y) - 14; }, Solid(kHi), 0.9);
  }
}

void DrawDisplay(Canvas& c) {
  c.Within(285, 1170, 2610, 2850);
  const Distance frame = [](double x, double y) { return RoundBox(x, y, 285, 1170, 2610, 2850, 75); };
  c.Draw(frame, Solid(kDisplay));
  c.Bevel(frame, false, 1.5 * c.Pixel());
  // Hairlines between the three lines of text, clear of the labels.
  for (double y : {1710.0, 2325.0})
    c.Draw([=](double px, double py) { return Segment(px, py, 405, y, 2490, y) - 0.5 * c.Pixel(); },
           Solid(ui::Rgb(0, 44, 70)));
}

// The archive picker's disc of rings.
void DrawDisc(Canvas& c) {
  constexpr double cx = 3405, cy = 2010, r = 645;
  c.Within(cx - r, cy - r, cx + r + 120, cy + r + 120);
  c.Draw([=](double x, double y) { return Circle(x, y, cx + 25, cy + 35, r); }, Solid(ui::kBlack), 0.6, 3);
  const Distance disc = [=](double x, double y) { return Circle(x, y, cx, cy, r); };
  const auto rings = [=](double x, double y) {
    const double d = std::hypot(x - cx, y - cy);
    if (d < r / 12.0) return F(kHi);
    if (d < r / 3.0) return F(kFrameBlue);
    return static_cast<int>(d / (r / 8.0)) % 2 == 0 ? F(kInnerBlue) : F(kFace);
  };
  // Four samples a pixel, so the rings' edges are smooth too.
  const double q = c.Pixel() / 4;
  c.Draw(disc, [=](double x, double y) {
    const Rgbf a = rings(x - q, y - q), b = rings(x + q, y - q), e = rings(x - q, y + q),
               f = rings(x + q, y + q);
    return Rgbf{(a.r + b.r + e.r + f.r) / 4, (a.g + b.g + e.g + f.g) / 4, (a.b + b.b + e.b + f.b) / 4};
  });
  c.Bevel(disc, true, c.Pixel());
}

void DrawVolumeColumn(Canvas& c) {
  c.Within(4215, 1035, 4770, 3645);
  const Distance column = [](double x, double y) { return RoundBox(x, y, 4215, 1035, 4770, 3645, 75); };
  c.Draw(column, Solid(kColumn));
  c.Bevel(column, true, c.Pixel());
  // A speaker with two waves.
  const std::vector<Pt> speaker = {{4360, 1245}, {4420, 1245}, {4500, 1160},
                                   {4500, 1440}, {4420, 1355}, {4360, 1355}};
  c.Draw([&](double x, double y) { return Polygon(x, y, speaker); }, Solid(kHi));
  for (double rr : {90.0, 170.0}) {
    const std::vector<Pt> wave = Arc(4500, 1300, rr, rr, -45, 45, 12);
    c.Draw(
        [&](double x, double y) {
          double d = 1e18;
          for (std::size_t i = 1; i < wave.size(); ++i)
            d = std::min(d, Segment(x, y, wave[i - 1].x, wave[i - 1].y, wave[i].x, wave[i].y));
          return d - 15;
        },
        Solid(kHi), 0.85);
  }
  // The slot the knob's middle travels along (top 1830 to 3210, knob 120 high).
  const Distance slot = [](double x, double y) { return RoundBox(x, y, 4447, 1860, 4538, 3300, 45); };
  c.Draw(slot, Solid(ui::Rgb(0, 4, 12)));
  c.Bevel(slot, false, c.Pixel());
  for (int i = 0; i <= 10; ++i) {
    const double y = 1890 + i * 138.0;
    const double len = i % 5 == 0 ? 90 : 50;
    c.Draw([=](double x, double py) { return Segment(x, py, 4405 - len, y, 4405, y) - 0.6 * c.Pixel(); },
           Solid(kFrameBlue));
    c.Draw([=](double x, double py) { return Segment(x, py, 4580, y, 4580 + len, y) - 0.6 * c.Pixel(); },
           Solid(kFrameBlue));
  }
}

void DrawWave(Canvas& c) {
  constexpr double kFrom = 1080, kTo = 4110, kMid = 3390;
  std::vector<Pt> pts;
  for (int i = 0; i <= 120; ++i) {
    const double k = i / 120.0, x = kFrom + (kTo - kFrom) * k;
    const double envelope = std::sin(k * kPi);
    pts.push_back({x, kMid - 230 * envelope * std::sin(k * 2 * kPi * 5.5) * (0.6 + 0.4 * std::cos(k * 13))});
  }
  c.Within(kFrom - 60, kMid - 400, kTo + 60, kMid + 400);
  const Distance wave = [&](double x, double y) {
    if (x < kFrom - 100 || x > kTo + 100) return 1e9;
    // Only the segments near x can be the nearest within the glow's reach.
    const double at = (x - kFrom) / (kTo - kFrom) * (pts.size() - 1);
    const auto from = static_cast<std::size_t>(std::clamp(at - 6, 1.0, double(pts.size() - 1)));
    const auto to = static_cast<std::size_t>(std::clamp(at + 7, 1.0, double(pts.size() - 1)));
    double d = 1e18;
    for (std::size_t i = from; i <= to; ++i)
      d = std::min(d, Segment(x, y, pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y));
    return d;
  };
  c.Draw([&](double x, double y) { return wave(x, y) - 45; }, Solid(kFrameBlue), 0.25, 3);
  c.Draw([&](double x, double y) { return wave(x, y) - 0.7 * c.Pixel(); }, Solid(ui::Rgb(60, 170, 210)), 0.9);
  c.Draw([=](double x, double y) { return Segment(x, y, kFrom, kMid, kTo, kMid) - 0.5 * c.Pixel(); },
         Solid(ui::Rgb(0, 50, 80)), 0.7);
}

void DrawOptionsWell(Canvas& c) {
  c.Within(375, 3360, 930, 3975);
  const Distance well = [](double x, double y) { return RoundBox(x, y, 375, 3555, 930, 3975, 45); };
  c.Draw(well, Solid(ui::Rgb(4, 18, 30)));
  c.Bevel(well, false, c.Pixel());
  for (int i = 0; i < 3; ++i) {
    const double x = 540 + i * 112;
    c.Draw([=](double px, double py) { return Circle(px, py, x, 3420, 28); }, Solid(kHi), 0.9);
  }
}

void DrawTransportTray(Canvas& c) {
  c.Within(1350, 3960, 4845, 4845);
  const Distance tray = [](double x, double y) { return RoundBox(x, y, 1350, 3960, 4845, 4845, 90); };
  c.Draw(tray, Solid(ui::Rgb(3, 14, 24)));
  c.Bevel(tray, false, 1.5 * c.Pixel());
}

}  // namespace

ui::PictureRef MainBackgroundPicture(std::int32_t width, std::int32_t height) {
  Canvas c(width, height, 0, 0, kMainWidthTwips, kMainHeightTwips, F(ui::kBlack));
  DrawBody(c);
  DrawHeader(c);
  DrawDisplay(c);
  DrawDisc(c);
  DrawVolumeColumn(c);
  DrawWave(c);
  DrawOptionsWell(c);
  DrawTransportTray(c);
  return c.Finish();
}

ui::PictureRef MainTitlePicture(std::int32_t width, std::int32_t height) {
  return TitlePicture(width, height, kTitleWidthTwips, true);
}

ui::PictureRef MainInactiveTitlePicture(std::int32_t width, std::int32_t height) {
  return TitlePicture(width, height, kInactiveTitleWidthTwips, false);
}

// A lavender knob with a groove across its middle; the corners take the
// volume column's colour, which is what lies around it.
namespace {

ui::PictureRef KnobPicture(std::int32_t width, std::int32_t height, ui::Colour top, ui::Colour bottom) {
  constexpr double w = kVolumeBarWidthTwips, h = kVolumeBarHeightTwips;
  Canvas c(width, height, 0, 0, w, h, F(kColumn));
  const double px = c.Pixel();
  const Distance knob = [=](double x, double y) {
    return RoundBox(x, y, 0, 0, w, h, std::min(2 * px, h / 3));
  };
  c.Draw(knob, Solid(kLo));
  const Distance face = [=](double x, double y) { return RoundBox(x, y, px, px, w - px, h - px, px); };
  c.Draw(face, [=](double, double y) { return Mix(F(top), F(bottom), std::clamp(y / h, 0.0, 1.0)); });
  c.Draw([=](double x, double y) { return Segment(x, y, 3 * px, h / 2, w - 3 * px, h / 2) - 0.5 * px; },
         Solid(kLo));
  return c.Finish();
}

}  // namespace

ui::PictureRef VolumeBarPicture(std::int32_t width, std::int32_t height) {
  return KnobPicture(width, height, ui::kWhite, ui::Rgb(128, 136, 230));
}

ui::PictureRef InactiveVolumeBarPicture(std::int32_t width, std::int32_t height) {
  return KnobPicture(width, height, ui::Rgb(112, 112, 118), ui::Rgb(72, 72, 80));
}

// A disc of rings, as on the archive picker, with a play sign: read at 16
// pixels as a round blue play button. Edge pixels are kept or dropped whole,
// since the icon's mask is one bit deep.
ui::PictureRef MainIconPicture(std::int32_t size) {
  size = std::max(1, size);
  constexpr double kGrid = 32;
  Canvas c(size, size, 0, 0, kGrid, kGrid, F(kLo));
  const double r = 15.6;
  const Distance disc = [=](double x, double y) { return Circle(x, y, 16, 16, r); };
  const double rim = std::max(1.0, c.Pixel());
  c.Draw([=](double x, double y) { return Circle(x, y, 16, 16, r - rim); },
         [=](double x, double y) {
           const double d = std::hypot(x - 16, y - 16);
           if (size >= 24 && d > r - rim - 3.5)
             return static_cast<int>((d - (r - rim - 3.5)) / 1.75) % 2 == 0 ? F(kInnerBlue) : F(kFace);
           return Mix(F(kFrameBlue), F(kFace), std::clamp(d / r, 0.0, 1.0));
         });
  const std::vector<Pt> play = {{12.2, 8.6}, {12.2, 23.4}, {24.0, 16.0}};
  c.Draw([&](double x, double y) { return Polygon(x, y, play) - 0.4; }, Solid(ui::kWhite));
  c.Draw([&](double x, double y) { return std::max(Polygon(x, y, play), -Polygon(x, y, play) - 2.2); },
         Solid(kHi), 0.6);
  ui::PictureRef done = c.Finish(ui::Picture::Kind::Icon, kIconTransparent);
  auto p = std::make_shared<ui::Picture>(*done);
  const double step = kGrid / size;
  for (std::int32_t y = 0; y < size; ++y)
    for (std::int32_t x = 0; x < size; ++x)
      if (disc((x + 0.5) * step, (y + 0.5) * step) / step > 0.0)
        p->pixels[static_cast<std::size_t>(y * size + x)] = kIconTransparent;
  return p;
}

}  // namespace lirko
