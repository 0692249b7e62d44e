#pragma once
// The about box: the version line, our picture and notices, a thanks list
// whose lines bounce up and down in a small box, and the mail and web links.
#include <array>
#include <cstdint>
#include <string>

#include "controls/cool_button.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace lirko {

// "Version 3.3X - Build 4" for major 3, minor 3, revision 4.
std::string VersionLine(int major, int minor, int revision);
// The running program's.
std::string ProgramVersionLine();

inline constexpr int kThanksLines = 17;
// Line 0 is empty, 1 "Thanks to:", 2 "(in no particular order)", then the credits.
const std::array<std::string, kThanksLines>& ThanksList();

inline constexpr const char* kAuthorMail = "mailto:lirko@example.com";
inline constexpr const char* kAuthorWeb = "http://www.example.org/lirko/";

// The bouncing line: each tick moves it by a power of 1.1, so it rises fast
// from below, slows near the top, falls back and leaves at the bottom,
// where the next line of the list takes its place.
class ThanksScroller {
 public:
  struct Frame {
    std::int32_t lineTop;    // pixels from the box's top
    std::int16_t lineIndex;  // the list line drawn
  };
  // One tick for a box `height` pixels high.
  Frame Tick(std::int32_t height);

  std::int32_t lineTop = 0;
  std::int32_t exponent = 0;
  bool rising = false;
  std::int16_t lineIndex = 0;
  bool started = false;
};

class FrmAbout : public ui::Form {
 public:
  explicit FrmAbout(Services& services);
  ~FrmAbout() override;

  ui::Image imgHeader{*this, "imgHeader"};
  ui::Shape Shape1_2{*this, "Shape1(2)", ui::Shape::Figure::Rectangle};
  ui::Shape Shape1_3{*this, "Shape1(3)", ui::Shape::Figure::Oval};
  ui::Image Image1{*this, "Image1"};
  ui::Label lblCap{*this, "lblCap"};
  ui::Label lblVer{*this, "lblVer"};
  ui::Label lblGen0{*this, "lblGen(0)"};
  ui::Label lblGen1{*this, "lblGen(1)"};
  ui::Shape Shape2{*this, "Shape2", ui::Shape::Figure::Rectangle};
  ui::PictureBox pctThanks{*this, "pctThanks"};
  ui::Timer tmrThanks{*this, "tmrThanks", 50, true};
  CoolButton slcbEmail{*this, "slcbEmail"};
  CoolButton slcbWeb{*this, "slcbWeb"};
  CoolButton slcbOK{*this, "slcbOK"};

  const ThanksScroller& Scroller() const { return scroller_; }
  void tmrThanks_Timer();

 protected:
  void Form_Load() override;
  void Form_Unload() override;
  void Form_DpiChanged() override { FitToScale(); }
  // Our drawings and the lists tucked into frames, in the pixels of the
  // window's scale.
  void FitToScale();

 private:
  void ShellOpen(const std::string& file);
  ThanksScroller scroller_;
  std::array<std::string, kThanksLines> thanks_{};
};

// Our own art for the about box's header, sized in pixels.
ui::PictureRef AboutHeaderPicture(std::int32_t width, std::int32_t height, ui::TwipsScale scale = {});

// Opens the about box modally, a fresh window each time.
void ShowAboutBox(Services& services);

}  // namespace lirko
