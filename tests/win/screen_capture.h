#pragma once
// Reading the real screen back, for the windowed tests under Wine and Xvfb.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/pictures.h"
#include "ui/drawing.h"
#include "win/real_input.h"  // Mouse, for the tests that play clicks

namespace lirko::testing {

// Pixels of a screen rectangle.
inline ui::PixelMap Grab(RECT r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bmp = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  ::BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  ::GdiFlush();
  ui::PixelMap map(w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) map.Set(x, y, win32::FromDibPixel(static_cast<DWORD*>(bits)[y * w + x]));
  ::SelectObject(mem, old);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  return map;
}

inline void SaveBmp(const ui::PixelMap& map, const std::string& path) {
  const int w = map.Width(), h = map.Height();
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER head{sizeof head, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof head;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(w * h * 4);
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(&file, sizeof file, 1, f);
  std::fwrite(&head, sizeof head, 1, f);
  for (ui::Colour c : map.Pixels()) {
    const DWORD p = win32::DibPixel(c);
    std::fwrite(&p, 4, 1, f);
  }
  std::fclose(f);
}

// Kept for a look by eye: LIRKO_SCREENSHOTS names the folder, else TEMP.
inline std::string ScreenshotPath(const std::string& fileName) {
  char temp[MAX_PATH] = {};
  ::GetTempPathA(sizeof temp, temp);
  const char* dir = std::getenv("LIRKO_SCREENSHOTS");
  if (dir == nullptr || *dir == '\0') return std::string(temp) + fileName;
  // A Unix path from the test script reaches us through Wine's Z: drive.
  std::string folder = dir[0] == '/' ? std::string("Z:") + dir : std::string(dir);
  for (char& c : folder) c = c == '/' ? '\\' : c;
  ::CreateDirectoryA(folder.c_str(), nullptr);
  return folder + "\\" + fileName;
}

// Pixels that differ between two grabs of the same size.
inline int PixelsUnlike(const ui::PixelMap& a, const ui::PixelMap& b) {
  int differ = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) differ += a.At(x, y) != b.At(x, y);
  return differ;
}

// The window and those of its children that still wait to be painted.
inline std::vector<HWND> UnpaintedWindows(HWND window) {
  struct Found {
    static BOOL CALLBACK Add(HWND h, LPARAM list) {
      RECT r;
      if (::GetUpdateRect(h, &r, FALSE)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(h);
      return TRUE;
    }
  };
  std::vector<HWND> unpainted;
  Found::Add(window, reinterpret_cast<LPARAM>(&unpainted));
  ::EnumChildWindows(window, &Found::Add, reinterpret_cast<LPARAM>(&unpainted));
  return unpainted;
}

// Saves the whole of a window as it is on the screen.
inline void SaveWindowShot(HWND window, const std::string& fileName) {
  RECT whole;
  ::GetWindowRect(window, &whole);
  SaveBmp(Grab(whole), ScreenshotPath(fileName));
}

}  // namespace lirko::testing
