#include "playlist/frm_zip_list.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "controls/window_helpers.h"

namespace lirko {
namespace {

// Larger than its frame on every side, so the frame clips the list's border.
constexpr ui::Rect kFilesInFrame{-15, -15, 3075, 1455};
constexpr ui::Colour kFrameBlue = ui::Rgb(0, 96, 128);
constexpr ui::Colour kInnerBlue = ui::Rgb(0, 80, 112);
constexpr ui::Colour kButtonFace = ui::Rgb(16, 57, 82);
constexpr ui::Colour kBevelHi = ui::Rgb(192, 192, 255);

}  // namespace

// A band fading across the header with a zipper's teeth along its middle.
ui::PictureRef ZipListHeaderPicture(std::int32_t width, std::int32_t height, ui::TwipsScale scale) {
  auto p = ui::BlankPicture(width, height, kButtonFace);
  const std::int32_t mid = p->height / 2;
  const std::int32_t pitch = scale.Strokes(4), tooth = scale.Strokes(3), rule = scale.Strokes(1);
  for (std::int32_t y = 0; y < p->height; ++y) {
    for (std::int32_t x = 0; x < p->width; ++x) {
      ui::Colour c = ui::Blend(kButtonFace, kFrameBlue, p->width > 1 ? double(x) / (p->width - 1) : 0.0);
      const std::int32_t slot = x / pitch;
      const bool teeth =
          x % pitch < tooth && (slot % 2 == 0 ? y >= mid - tooth && y < mid : y >= mid && y < mid + tooth);
      if (teeth || y >= p->height - rule) c = kBevelHi;
      p->pixels[static_cast<std::size_t>(y * p->width + x)] = c;
    }
  }
  return p;
}

// A disc of rings, like a record; outside it the window shows through.
ui::PictureRef ZipListDecorationPicture(std::int32_t width, std::int32_t height) {
  constexpr ui::Colour kKey = 0xFF00FF;
  auto p = ui::BlankPicture(width, height, kKey);
  p->transparent = kKey;
  const double cx = (p->width - 1) / 2.0, cy = (p->height - 1) / 2.0;
  const double radius = std::min(p->width, p->height) / 2.0 - 1.0;
  for (std::int32_t y = 0; y < p->height; ++y) {
    for (std::int32_t x = 0; x < p->width; ++x) {
      const double d = std::hypot(x - cx, y - cy);
      if (d > radius) continue;
      ui::Colour c = static_cast<int>(d / (radius / 8.0)) % 2 == 0 ? kInnerBlue : kButtonFace;
      if (d < radius / 3.0) c = kFrameBlue;
      if (d < radius / 12.0) c = kBevelHi;
      p->pixels[static_cast<std::size_t>(y * p->width + x)] = c;
    }
  }
  return p;
}

FrmZipList::FrmZipList(Services& services, ZipListForm& logic)
    : Form(services, "frmZipList", 7050, 4035), logic_(logic) {
  SetBackColour(ui::kBlack);
  imgHeader.Move(180, 150, 1800, 450);
  Image1.Move(180, 750, 2250, 2250);
  shpBG0.Move(2520, 690, 4395, 2205);
  shpBG0.SetFill(kFrameBlue);
  shpBG1.Move(2760, 870, 3975, 1875);
  shpBG1.SetFill(kInnerBlue);
  pctListContainer.Move(3240, 1110, 3045, 1425);
  pctListContainer.SetBorder(false);
  pctListContainer.SetBackColour(kFrameBlue);
  TuckIntoFrame(lstFiles, kFilesInFrame);
  lstFiles.SetBackColour(kFrameBlue);
  lstFiles.SetForeColour(ui::kWhite);
  lstFiles.SetFont(ui::MakeFont("Arial", 8.25));
  lstFiles.SetIntegralHeight(false);  // the list window takes this at creation
  slcbOK.Move(5370, 3360, 1455, 525);
  StyleDialogButton(slcbOK, "OK");
  slcbCancel.Move(3840, 3360, 1455, 525);
  StyleDialogButton(slcbCancel, "Cancel");

  MakeHeader(imgHeader);
  lstFiles.onClick = [this] { lstFiles_Click(); };
  lstFiles.onDblClick = [this] {
    logic_.lstFiles_DblClick();
    UnloadWhenClosed();
  };
  slcbOK.onClick = [this] {
    logic_.slcbOK_Click();
    UnloadWhenClosed();
  };
  slcbCancel.onClick = [this] {
    logic_.slcbCancel_Click();
    UnloadWhenClosed();
  };
}

FrmZipList::~FrmZipList() { Unload(); }

void FrmZipList::FitToScale() {
  const ui::TwipsScale s = Scale();
  imgHeader.SetPicture(
      ZipListHeaderPicture(s.ToPixelsX(imgHeader.Width()), s.ToPixelsY(imgHeader.Height()), s));
  Image1.SetPicture(ZipListDecorationPicture(s.ToPixelsX(Image1.Width()), s.ToPixelsY(Image1.Height())));
  TuckIntoFrame(lstFiles, kFilesInFrame);
}

void FrmZipList::Form_Load() {
  FitToScale();
  CenterOnWorkArea(*this);
  StartButtonTimers(*this);
  logic_.LoadItems();
  lstFiles.Clear();
  for (const std::string& item : logic_.Items()) lstFiles.AddItem(item);
}

void FrmZipList::Form_Unload() {
  StopButtonTimers(*this);
  // Closed by the system or by the program: nothing was picked.
  if (!logic_.Closed()) logic_.slcbCancel_Click();
}

// The decisions index their own sorted items; the line's text finds it there.
void FrmZipList::lstFiles_Click() {
  const std::string line = lstFiles.Text();
  const auto& items = logic_.Items();
  const auto it = lstFiles.ListIndex() < 0 ? items.end() : std::find(items.begin(), items.end(), line);
  logic_.Select(it == items.end() ? -1 : static_cast<int>(it - items.begin()));
}

void FrmZipList::UnloadWhenClosed() {
  if (logic_.Closed()) Unload();
}

void ZipListWindow::ShowModal(ZipListForm& form) {
  FrmZipList window(services_, form);
  window.Show(ui::Modality::Modal);
  // Without a modal loop Show returns at once; the window goes here.
  window.Unload();
}

}  // namespace lirko
