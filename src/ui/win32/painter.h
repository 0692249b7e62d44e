#pragma once
// Our own paint code: a back buffer, fonts with the symbol fallback, and the
// windowless controls (labels, images, shapes) drawn by their container.
#include <windows.h>

#include <map>
#include <string>

#include "platform/win32/handle.h"
#include "ui/control.h"
#include "ui/drawing.h"

namespace lirko::ui::win32 {

class GdiCache {
 public:
  // A font for the description; missing is set when the system substituted
  // another face (a symbol font that is not installed).
  HFONT Font(const ui::Font& font, int dpi, bool* missing = nullptr);
  // Whether the text cannot be drawn in the font as asked: the face is
  // missing, or it lacks a glyph (Wine's own Webdings has only a few).
  bool LacksGlyphs(const ui::Font& font, const std::string& text);
  HBRUSH Brush(Colour c);

 private:
  struct CachedFont {
    lirko::win32::GdiObject font;
    bool missing = false;
  };
  std::map<std::string, CachedFont> fonts_;  // by description and dpi
  std::map<Colour, lirko::win32::GdiObject> brushes_;
};
GdiCache& Gdi();

// A 32-bit back buffer; pictures are written straight into its pixels.
class Canvas {
 public:
  // Text is drawn in fonts made for `dpi`.
  Canvas(HDC target, int width, int height, int dpi);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  HDC Dc() const { return dc_; }
  void Fill(RECT r, Colour c);
  void DrawPicture(const Picture& p, int x, int y, RECT clip);
  void Apply(const std::vector<DrawOp>& ops, POINT origin);
  void Present(HDC target);

 private:
  HDC dc_;
  lirko::win32::GdiObject bitmap_;
  HGDIOBJ old_;
  DWORD* bits_ = nullptr;
  int width_, height_;
  int dpi_;
};

// Text or, for a symbol the system lacks, the glyph we draw ourselves.
void DrawCaption(HDC dc, const std::string& text, const ui::Font& font, Colour colour, RECT box, UINT format,
                 int dpi);
// DrawText of text in the active code page. GDI's A calls decode by the
// font's character set, not by the program's code page (under a UTF-8 one a
// Japanese name would come out as Western letters), so the text goes wide
// first; symbol fonts keep their bytes.
int DrawActiveText(HDC dc, const std::string& text, const ui::Font& font, RECT* box, UINT format);
// Windowless controls of a container, back to front, offset by origin pixels.
void PaintWindowless(Canvas& canvas, const Container& container, TwipsScale scale, POINT origin = {0, 0});
// The topmost visible, enabled windowless control under a point in pixels.
Control* WindowlessAt(const Container& container, TwipsScale scale, POINT p);
RECT PixelRect(const Rect& twips, TwipsScale scale);

}  // namespace lirko::ui::win32
