#include "shell/frm_about.h"

#include <cmath>

#include "controls/window_helpers.h"
#include "core/services.h"
#include "core/version.h"
#include "platform/shell_open.h"
#include "shell/shell_art.h"
#include "ui/geometry.h"

namespace lirko {
namespace {

constexpr ui::Colour kButtonFace = 0x523910;
constexpr ui::Colour kThanksGrey = 0x606060;
constexpr double kStep = 1.1;
constexpr std::int32_t kExponentStep = 3;

void StyleLabel(ui::Label& l, std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
                ui::Colour colour, const ui::Font& font) {
  l.Move(left, top, width, height);
  l.SetAlignment(ui::Align::Centre);
  l.SetTransparent(true);
  l.SetForeColour(colour);
  l.SetFont(font);
}

}  // namespace

std::string VersionLine(int major, int minor, int revision) {
  return "Version " + std::to_string(major) + "." + std::to_string(minor) + "X - Build " +
         std::to_string(revision);
}

std::string ProgramVersionLine() {
  return VersionLine(LIRKO_VERSION_MAJOR, LIRKO_VERSION_MINOR, LIRKO_VERSION_REVISION);
}

const std::array<std::string, kThanksLines>& ThanksList() {
  static const std::array<std::string, kThanksLines> list = {
      "",
      "Thanks to:",
      "(in no particular order)",
      "The zlib authors",
      "The Wine project",
      "The MinGW-w64 project",
      "The GoogleTest team",
      "The players' authors",
      "Everyone who rips SPC sets",
      "The SNES sound scene",
      "Playlist makers everywhere",
      "Everyone who sent ideas",
      "Our bug reporters",
      "The CMake developers",
      "Our patient testers",
      "The Xvfb developers",
      "You, for listening!",
  };
  return list;
}

ThanksScroller::Frame ThanksScroller::Tick(std::int32_t height) {
  // ln 0 has no value: a box without height counts as one pixel high.
  const std::int32_t h = height < 1 ? 1 : height;
  if (!started) {
    exponent = ui::RoundHalfEven(std::log(static_cast<double>(h)) / std::log(kStep));
    lineIndex = -1;
  }
  exponent += rising ? -kExponentStep : kExponentStep;
  lineTop = ui::RoundHalfEven(std::pow(kStep, exponent));
  if (lineTop > height) {  // gone through the bottom: the next line rises
    rising = true;
    if (started) {
      ++lineIndex;
    } else {
      started = true;
      lineIndex = 0;
    }
    if (lineIndex > kThanksLines - 1) lineIndex = 0;
  }
  if (lineTop <= 0) {  // at the top: fall back
    exponent = 0;
    rising = false;
  }
  started = true;
  return {lineTop, lineIndex};
}

ui::PictureRef AboutHeaderPicture(std::int32_t width, std::int32_t height, ui::TwipsScale scale) {
  return HeaderBandPicture(width, height, kButtonFace, ui::Rgb(96, 0, 96), scale);
}

FrmAbout::FrmAbout(Services& services) : Form(services, "frmAbout", 6765, 4740) {
  SetBackColour(ui::kBlack);
  imgHeader.Move(720, 60, 5250, 750);
  Shape1_2.Move(300, 1110, 3105, 2535);
  Shape1_2.SetFill(0x600060);
  Shape1_3.Move(180, 990, 3345, 2775);
  Shape1_3.SetFill(0x800080);
  Shape1_3.SetBorder(false);
  Image1.Move(960, 1530, 1800, 1605);
  const ui::Font tahoma = ui::MakeFont("Tahoma", 8.25);
  StyleLabel(lblCap, 960, 3150, 1815, 195, ui::kWhite, ui::MakeFont("Arial", 8.25));
  lblCap.SetCaption("Music of the SNES");
  StyleLabel(lblVer, 3750, 1110, 2805, 225, 0xFFC0C0, tahoma);
  StyleLabel(lblGen0, 3750, 1380, 2805, 225, 0xC0FFFF, tahoma);
  lblGen0.SetCaption("Made by the Lirko team");
  StyleLabel(lblGen1, 3750, 2070, 2805, 225, 0xC0E0FF, ui::MakeFont("Tahoma", 8.25, false, false, true));
  lblGen1.SetCaption("Thanks to:");
  Shape2.Move(3720, 2400, 2805, 1215);
  Shape2.SetFill(kThanksGrey);
  pctThanks.Move(3750, 2580, 2745, 825);
  pctThanks.SetBorder(false);
  pctThanks.SetBackColour(kThanksGrey);
  pctThanks.SetForeColour(ui::kWhite);
  pctThanks.SetFont(ui::MakeFont("Arial", 8.25, /*bold*/ true));
  slcbEmail.Move(180, 4050, 1455, 525);
  StyleDialogButton(slcbEmail, "Email");
  slcbWeb.Move(1680, 4050, 1455, 525);
  StyleDialogButton(slcbWeb, "Web");
  slcbOK.Move(5160, 4050, 1455, 525);
  StyleDialogButton(slcbOK, "OK");

  MakeHeader(imgHeader);
  tmrThanks.onTimer = [this] { tmrThanks_Timer(); };
  slcbEmail.onClick = [this] { ShellOpen(kAuthorMail); };
  slcbWeb.onClick = [this] { ShellOpen(kAuthorWeb); };
  slcbOK.onClick = [this] { Unload(); };
}

FrmAbout::~FrmAbout() { Unload(); }

void FrmAbout::Form_Load() {
  // Each opening starts afresh: a new list and scroller, the timer running.
  scroller_ = ThanksScroller{};
  tmrThanks.SetEnabled(true);
  lblVer.SetCaption(ProgramVersionLine());
  CenterOnWorkArea(*this);
  thanks_ = ThanksList();
  pctThanks.SetCentreText(true);
  StartButtonTimers(*this);
  pctThanks.Cls();
  FitToScale();
}

void FrmAbout::FitToScale() {
  const ui::TwipsScale s = Scale();
  imgHeader.SetPicture(
      AboutHeaderPicture(s.ToPixelsX(imgHeader.Width()), s.ToPixelsY(imgHeader.Height()), s));
  Image1.SetPicture(AboutPicture(s.ToPixelsX(Image1.Width()), s.ToPixelsY(Image1.Height()), s));
}

void FrmAbout::Form_Unload() { StopButtonTimers(*this); }

void FrmAbout::tmrThanks_Timer() {
  const ThanksScroller::Frame f = scroller_.Tick(pctThanks.ScaleHeight());
  pctThanks.Cls();
  pctThanks.SetForeColour(ui::kWhite);
  // A box one pixel high keeps its first line inside: no line is picked yet.
  if (f.lineIndex < 0 || f.lineIndex >= kThanksLines) return;
  pctThanks.WriteText(pctThanks.ScaleWidth() / 2, f.lineTop, thanks_[static_cast<std::size_t>(f.lineIndex)]);
}

void FrmAbout::ShellOpen(const std::string& file) {
  // A missing mail program or browser is not reported.
  if (Svc().shell != nullptr) Svc().shell->Open("Open", file, "", "", kShowNormal);
}

void ShowAboutBox(Services& services) {
  FrmAbout window(services);
  window.Show(ui::Modality::Modal);
  window.Unload();
}

}  // namespace lirko
