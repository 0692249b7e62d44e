#include "shell/shell_art.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace lirko {
namespace {

void Put(ui::Picture& p, std::int32_t x, std::int32_t y, ui::Colour c) {
  if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
  p.pixels[static_cast<std::size_t>(y * p.width + x)] = c;
}

}  // namespace

ui::PictureRef HeaderBandPicture(std::int32_t width, std::int32_t height, ui::Colour from, ui::Colour to,
                                 ui::TwipsScale scale) {
  auto u = [&scale](double n) { return scale.Strokes(n); };
  auto p = ui::BlankPicture(width, height, from);
  for (std::int32_t y = 0; y < p->height; ++y)
    for (std::int32_t x = 0; x < p->width; ++x)
      Put(*p, x, y, ui::Blend(from, to, p->width > 1 ? double(x) / (p->width - 1) : 0.0));
  // Bars of a level meter, heights from a slow wave, along the right half.
  const ui::Colour bar = ui::Rgb(255, 192, 192);
  const std::int32_t pitch = u(6), thick = u(4), gap = u(2), rule = u(1);
  for (std::int32_t slot = 0; pitch * slot + thick < p->width / 2; ++slot) {
    const double level = 0.45 + 0.25 * std::sin(slot * 0.7) + 0.2 * std::sin(slot * 1.9);
    const std::int32_t top = p->height - gap - static_cast<std::int32_t>(level * (p->height - 2 * gap));
    const std::int32_t left = p->width / 2 + pitch * slot;
    for (std::int32_t y = std::max(rule, top); y < p->height - gap; ++y)
      for (std::int32_t x = left; x < left + thick; ++x) Put(*p, x, y, ui::Blend(to, bar, 0.75));
  }
  for (std::int32_t y = p->height - rule; y < p->height; ++y)
    for (std::int32_t x = 0; x < p->width; ++x) Put(*p, x, y, bar);
  return p;
}

ui::PictureRef AboutPicture(std::int32_t width, std::int32_t height, ui::TwipsScale scale) {
  auto u = [&scale](double n) { return scale.Strokes(n); };
  const std::int32_t corner = u(3), line = u(1), stem = u(2);
  constexpr ui::Colour kKey = 0xFF00FF;
  auto p = ui::BlankPicture(width, height, kKey);
  p->transparent = kKey;
  const std::int32_t w = p->width, h = p->height;
  const ui::Colour shell = ui::Rgb(170, 170, 178), edge = ui::Rgb(96, 96, 104), label = ui::Rgb(16, 57, 82);
  // The cartridge: a rounded body with a notch at the top.
  const std::int32_t left = w / 8, right = w - w / 8, top = h / 10, bottom = h - h / 12;
  for (std::int32_t y = top; y < bottom; ++y) {
    for (std::int32_t x = left; x < right; ++x) {
      const bool cut = (x - left < corner && y - top < corner) || (right - x <= corner && y - top < corner);
      const bool notch = y - top < h / 12 && x > w / 2 - w / 8 && x < w / 2 + w / 8;
      if (cut || notch) continue;
      const bool rim = x - left < line || right - 1 - x < line || bottom - 1 - y < line || y - top < line;
      Put(*p, x, y, rim ? edge : shell);
    }
  }
  // The label with a note on it: a filled head and a stem with a flag.
  const std::int32_t lx = left + w / 12, rx = right - w / 12, ty = top + h / 5, by = bottom - h / 5;
  for (std::int32_t y = ty; y < by; ++y)
    for (std::int32_t x = lx; x < rx; ++x)
      Put(*p, x, y, ui::Blend(label, ui::Rgb(96, 0, 96), double(y - ty) / (by - ty)));
  const double cx = lx + (rx - lx) * 0.42, cy = ty + (by - ty) * 0.72, r = std::max(2.0, (by - ty) * 0.12);
  const ui::Colour note = ui::Rgb(255, 224, 192);
  for (std::int32_t y = ty; y < by; ++y)
    for (std::int32_t x = lx; x < rx; ++x)
      if (std::hypot((x - cx) / 1.3, y - cy) <= r) Put(*p, x, y, note);
  const std::int32_t stemX = static_cast<std::int32_t>(cx + r * 1.2);
  const std::int32_t stemTop = ty + (by - ty) / 6;
  for (std::int32_t y = stemTop; y < static_cast<std::int32_t>(cy); ++y)
    for (std::int32_t k = 0; k < stem; ++k) Put(*p, stemX - k, y, note);
  for (std::int32_t i = 0; i < (rx - lx) / 5; ++i)
    for (std::int32_t k = 0; k < stem; ++k) Put(*p, stemX + i, stemTop + i / 2 + k, note);
  return p;
}

}  // namespace lirko
