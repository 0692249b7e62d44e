#include "ui/win32/painter.h"

#include <algorithm>
#include <vector>

#include "core/helpers.h"
#include "platform/win32/pictures.h"
#include "platform/win32/win32_text_codes.h"
#include "ui/controls.h"

namespace lirko::ui::win32 {

using lirko::win32::WideFromActive;

int DrawActiveText(HDC dc, const std::string& text, const ui::Font& font, RECT* box, UINT format) {
  if (IsSymbolFont(font.name))
    return ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), box, format);
  const std::wstring wide = WideFromActive(text);
  return ::DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), box, format);
}

GdiCache& Gdi() {
  static GdiCache cache;
  return cache;
}

HFONT GdiCache::Font(const ui::Font& f, int dpi, bool* missing) {
  const std::string key = f.name + "|" + std::to_string(f.size) + (f.bold ? "b" : "") +
                          (f.italic ? "i" : "") + (f.underline ? "u" : "") + "@" + std::to_string(dpi);
  auto it = fonts_.find(key);
  if (it == fonts_.end()) {
    HDC screen = ::GetDC(nullptr);
    const int height = -FontEmPixels(f, dpi);
    const bool symbol = IsSymbolFont(f.name);
    CachedFont cached;
    cached.font.Reset(::CreateFontA(height, 0, 0, 0, f.bold ? FW_BOLD : FW_NORMAL, f.italic, f.underline,
                                    FALSE, symbol ? SYMBOL_CHARSET : DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, f.name.c_str()));
    HGDIOBJ old = ::SelectObject(screen, cached.font.Get());
    char face[LF_FACESIZE] = {};
    ::GetTextFaceA(screen, sizeof face, face);
    ::SelectObject(screen, old);
    ::ReleaseDC(nullptr, screen);
    cached.missing = !EqualsNoCase(face, f.name);
    it = fonts_.emplace(key, std::move(cached)).first;
  }
  if (missing) *missing = it->second.missing;
  return static_cast<HFONT>(it->second.font.Get());
}

bool GdiCache::LacksGlyphs(const ui::Font& f, const std::string& text) {
  bool missing = false;
  HFONT font = Font(f, 96, &missing);  // the face and its glyphs are the same at any size
  if (missing || text.empty()) return missing;
  HDC screen = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(screen, font);
  std::vector<WORD> glyphs(text.size());
  const DWORD got = ::GetGlyphIndicesA(screen, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                                       GGI_MARK_NONEXISTING_GLYPHS);
  ::SelectObject(screen, old);
  ::ReleaseDC(nullptr, screen);
  if (got == GDI_ERROR) return false;
  for (const WORD g : glyphs) {
    if (g == 0xFFFF) return true;
  }
  return false;
}

HBRUSH GdiCache::Brush(Colour c) {
  auto& b = brushes_[c];
  if (!b) b.Reset(::CreateSolidBrush(c));
  return static_cast<HBRUSH>(b.Get());
}

Canvas::Canvas(HDC target, int width, int height, int dpi)
    : dc_(::CreateCompatibleDC(target)), width_(std::max(1, width)), height_(std::max(1, height)), dpi_(dpi) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width_;
  info.bmiHeader.biHeight = -height_;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_.Reset(::CreateDIBSection(target, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  bits_ = static_cast<DWORD*>(bits);
  old_ = ::SelectObject(dc_, bitmap_.Get());
  ::SetBkMode(dc_, TRANSPARENT);
}

Canvas::~Canvas() {
  ::SelectObject(dc_, old_);
  ::DeleteDC(dc_);
}

void Canvas::Fill(RECT r, Colour c) { ::FillRect(dc_, &r, Gdi().Brush(c)); }

void Canvas::DrawPicture(const Picture& p, int x, int y, RECT clip) {
  if (bits_ == nullptr) return;
  ::GdiFlush();  // GDI's pending drawing lands before our own pixels
  const int left = std::max<int>({0, clip.left, x}), top = std::max<int>({0, clip.top, y});
  const int right = std::min<int>({width_, clip.right, x + p.width}),
            bottom = std::min<int>({height_, clip.bottom, y + p.height});
  for (int py = top; py < bottom; ++py)
    for (int px = left; px < right; ++px) {
      const Colour c = p.At(px - x, py - y);
      if (c != p.transparent) bits_[py * width_ + px] = lirko::win32::DibPixel(c);
    }
}

void Canvas::Apply(const std::vector<DrawOp>& ops, POINT o) {
  for (const DrawOp& op : ops) {
    switch (op.kind) {
      case DrawOp::Kind::Line: {
        lirko::win32::GdiObject pen(::CreatePen(PS_SOLID, 1, op.colour));
        HGDIOBJ old = ::SelectObject(dc_, pen.Get());
        ::MoveToEx(dc_, o.x + op.points[0].x, o.y + op.points[0].y, nullptr);
        ::LineTo(dc_, o.x + op.points[1].x, o.y + op.points[1].y);  // leaves out the end point
        ::SelectObject(dc_, old);
        break;
      }
      case DrawOp::Kind::FillRect:
        Fill({o.x + op.points[0].x, o.y + op.points[0].y, o.x + op.points[1].x, o.y + op.points[1].y},
             op.colour);
        break;
      case DrawOp::Kind::Text: {
        HGDIOBJ old = ::SelectObject(dc_, Gdi().Font(op.font, dpi_));
        ::SetTextColor(dc_, op.colour);
        ::SetTextAlign(dc_, op.centred ? TA_CENTER | TA_TOP : TA_LEFT | TA_TOP);
        if (IsSymbolFont(op.font.name)) {
          ::TextOutA(dc_, o.x + op.points[0].x, o.y + op.points[0].y, op.text.c_str(),
                     static_cast<int>(op.text.size()));
        } else {
          const std::wstring wide = WideFromActive(op.text);
          ::TextOutW(dc_, o.x + op.points[0].x, o.y + op.points[0].y, wide.c_str(),
                     static_cast<int>(wide.size()));
        }
        ::SetTextAlign(dc_, TA_LEFT | TA_TOP);
        ::SelectObject(dc_, old);
        break;
      }
      case DrawOp::Kind::Polygon:
      case DrawOp::Kind::Glyph: {
        std::vector<std::vector<Point>> polys;
        if (op.kind == DrawOp::Kind::Polygon)
          polys.push_back(op.points);
        else
          polys = GlyphPolygons(op.glyph, {op.points[0].x, op.points[0].y, op.points[1].x - op.points[0].x,
                                           op.points[1].y - op.points[0].y});
        for (const auto& poly : polys) {
          std::vector<POINT> pts;
          for (const Point& p : poly) pts.push_back({o.x + p.x, o.y + p.y});
          HGDIOBJ oldBrush = ::SelectObject(dc_, Gdi().Brush(op.colour));
          HGDIOBJ oldPen = ::SelectObject(dc_, ::GetStockObject(NULL_PEN));
          ::Polygon(dc_, pts.data(), static_cast<int>(pts.size()));
          ::SelectObject(dc_, oldPen);
          ::SelectObject(dc_, oldBrush);
        }
        break;
      }
    }
  }
}

void Canvas::Present(HDC target) { ::BitBlt(target, 0, 0, width_, height_, dc_, 0, 0, SRCCOPY); }

void DrawCaption(HDC dc, const std::string& text, const ui::Font& font, Colour colour, RECT box, UINT format,
                 int dpi) {
  HFONT hfont = Gdi().Font(font, dpi);
  Glyph glyph = SymbolGlyph(font, text);
  if (glyph != Glyph::None && !Gdi().LacksGlyphs(font, text)) glyph = Glyph::None;
  if (glyph != Glyph::None) {
    // The glyph as tall as the font's em, centred in the box.
    const int em = std::max<int>(6, FontEmPixels(font, dpi));
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    std::vector<std::vector<Point>> polys = GlyphPolygons(glyph, {cx - em / 2, cy - em / 2, em, em});
    HGDIOBJ oldBrush = ::SelectObject(dc, Gdi().Brush(colour));
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
    for (const auto& poly : polys) {
      std::vector<POINT> pts;
      for (const Point& p : poly) pts.push_back({p.x, p.y});
      ::Polygon(dc, pts.data(), static_cast<int>(pts.size()));
    }
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
    return;
  }
  HGDIOBJ old = ::SelectObject(dc, hfont);
  ::SetTextColor(dc, colour);
  ::SetBkMode(dc, TRANSPARENT);
  DrawActiveText(dc, text, font, &box, format);
  ::SelectObject(dc, old);
}

RECT PixelRect(const Rect& t, TwipsScale s) {
  const Rect p = s.ToPixels(t);
  return {p.left, p.top, p.Right(), p.Bottom()};
}

namespace {
RECT Offset(RECT r, POINT o) { return {r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y}; }
}  // namespace

void PaintWindowless(Canvas& canvas, const Container& container, TwipsScale scale, POINT origin) {
  HDC dc = canvas.Dc();
  for (const Control* c : container.Controls()) {
    if (!c->Windowless() || !c->Visible()) continue;
    const RECT r = Offset(PixelRect(c->Place(), scale), origin);
    if (const auto* shape = dynamic_cast<const Shape*>(c)) {
      HGDIOBJ oldBrush = ::SelectObject(
          dc, shape->Filled() ? Gdi().Brush(shape->FillColour()) : ::GetStockObject(NULL_BRUSH));
      lirko::win32::GdiObject pen(shape->BorderVisible() ? ::CreatePen(PS_SOLID, 1, shape->BorderColour())
                                                         : nullptr);
      HGDIOBJ oldPen = ::SelectObject(dc, pen ? pen.Get() : ::GetStockObject(NULL_PEN));
      // Without a pen GDI leaves the last row and column out: widen by one.
      const int grow = pen ? 0 : 1;
      if (shape->GetFigure() == Shape::Figure::Oval)
        ::Ellipse(dc, r.left, r.top, r.right + grow, r.bottom + grow);
      else
        ::Rectangle(dc, r.left, r.top, r.right + grow, r.bottom + grow);
      ::SelectObject(dc, oldPen);
      ::SelectObject(dc, oldBrush);
    } else if (const auto* image = dynamic_cast<const Image*>(c)) {
      if (image->GetPicture()) canvas.DrawPicture(*image->GetPicture(), r.left, r.top, r);
    } else if (const auto* label = dynamic_cast<const Label*>(c)) {
      if (!label->Transparent()) canvas.Fill(r, label->BackColour());
      UINT format = label->PathEllipsis()  ? DT_SINGLELINE | DT_PATH_ELLIPSIS
                    : label->EndEllipsis() ? DT_SINGLELINE | DT_END_ELLIPSIS
                                           : DT_WORDBREAK;
      if (label->Alignment() == Align::Centre) format |= DT_CENTER;
      if (label->Alignment() == Align::Right) format |= DT_RIGHT;
      DrawCaption(dc, label->Caption(), label->GetFont(), label->ForeColour(), r, format, scale.DpiY());
    }
  }
}

Control* WindowlessAt(const Container& container, TwipsScale scale, POINT p) {
  const auto& all = container.Controls();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    Control* c = *it;
    // Shapes take no mouse: a press on one belongs to what lies under it.
    if (!c->Windowless() || !c->Visible() || !c->Enabled() || c->Kind() == ControlKind::Timer ||
        c->Kind() == ControlKind::Shape)
      continue;
    const RECT r = PixelRect(c->Place(), scale);
    if (::PtInRect(&r, p)) return c;
  }
  return nullptr;
}

}  // namespace lirko::ui::win32
