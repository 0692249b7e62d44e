// Windows laid out at the scale of the monitor they are on: twips to pixels
// at the usual scales, edges that meet, font sizes, and a window that moves
// to a monitor of another scale drawing its pictures and faces anew.
#include <gtest/gtest.h>

#include <memory>

#include "controls/cool_button.h"
#include "controls/window_helpers.h"
#include "fakes/fake_ui.h"
#include "playlist/frm_zip_list.h"
#include "setup/frm_setup.h"
#include "shell/frm_about.h"
#include "shell/notice_board.h"
#include "shell/shell_art.h"
#include "ui/form.h"

namespace lirko {
namespace {

using testing::FakeUi;
using ui::Rect;
using ui::TwipsScale;

constexpr int kDpis[] = {96, 120, 144, 192};

TEST(DpiScale, TwipsToPixelsAtEachScale) {
  const struct {
    Rect twips;
    Rect at[4];  // 96, 120, 144, 192 dpi
  } cases[] = {
      {{1000, 250, 1200, 375}, {{67, 17, 80, 25}, {83, 21, 100, 31}, {100, 25, 120, 37}, {133, 33, 160, 50}}},
      {{180, 150, 1800, 450}, {{12, 10, 120, 30}, {15, 12, 150, 38}, {18, 15, 180, 45}, {24, 20, 240, 60}}},
      {{2520, 690, 4395, 2205},
       {{168, 46, 293, 147}, {210, 58, 366, 183}, {252, 69, 440, 221}, {336, 92, 586, 294}}},
      {{0, 0, 7050, 4035}, {{0, 0, 470, 269}, {0, 0, 588, 336}, {0, 0, 705, 404}, {0, 0, 940, 538}}},
  };
  for (const auto& c : cases)
    for (int i = 0; i < 4; ++i) {
      const TwipsScale s = TwipsScale::ForDpi(kDpis[i]);
      EXPECT_EQ(s.ToPixels(c.twips), c.at[i]) << kDpis[i] << " dpi, twips left " << c.twips.left;
      EXPECT_EQ(s.DpiY(), kDpis[i]);
    }
}

// Controls laid side by side (and stacked) in twips share their edges in
// pixels at every scale: no column of background between them, none drawn twice.
TEST(DpiScale, ControlsThatMeetInTwipsMeetInPixels) {
  const int widths[] = {1215, 495, 7, 113, 1000, 1, 2085, 375, 4395, 22};
  for (const int dpi : kDpis) {
    const TwipsScale s = TwipsScale::ForDpi(dpi);
    int left = 37;
    std::int32_t prevRight = s.ToPixelsX(left), prevBottom = s.ToPixelsY(left);
    for (const int w : widths) {
      const Rect p = s.ToPixels({left, left, w, w});
      EXPECT_EQ(p.left, prevRight) << dpi << " dpi, at " << left << " twips";
      EXPECT_EQ(p.top, prevBottom) << dpi << " dpi, at " << left << " twips";
      prevRight = p.Right();
      prevBottom = p.Bottom();
      left += w;
    }
  }
}

TEST(DpiScale, PixelsToTwipsAndBack) {
  const Rect places[] = {{0, 0, 470, 269}, {101, 57, 33, 17}, {1279, 1023, 1, 1}, {-940, 5, 938, 539}};
  for (const int dpi : kDpis)
    for (const Rect& p : places) {
      const TwipsScale s = TwipsScale::ForDpi(dpi);
      EXPECT_EQ(s.ToPixels(s.ToTwips(p)), p) << dpi << " dpi";
      EXPECT_EQ(s.WindowToPixels(s.WindowToTwips(p)), p) << dpi << " dpi";
    }
}

// A window's size on the screen does not change as it moves.
TEST(DpiScale, AWindowKeepsItsSizeWhereverItIs) {
  for (const int dpi : kDpis) {
    const TwipsScale s = TwipsScale::ForDpi(dpi);
    const Rect at = s.WindowToPixels({0, 0, 5190, 5175});
    for (const int left : {3, 5, 3805, 7, 11})
      EXPECT_EQ(s.WindowToPixels({left, left, 5190, 5175}).width, at.width) << dpi << " dpi at " << left;
  }
}

TEST(DpiScale, FontEmAtEachScale) {
  const struct {
    double points;
    int em[4];  // 96, 120, 144, 192 dpi
  } cases[] = {
      {8, {11, 13, 16, 21}}, {8.25, {11, 14, 17, 22}}, {10, {13, 17, 20, 27}}, {12, {16, 20, 24, 32}}};
  for (const auto& c : cases)
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(ui::FontEmPixels(ui::MakeFont("Tahoma", c.points), kDpis[i]), c.em[i])
          << c.points << " pt at " << kDpis[i] << " dpi";
}

// A window with a picture drawn in pixels and a button, as the program's
// windows are made.
class ScaledForm : public ui::Form {
 public:
  explicit ScaledForm(Services& s) : Form(s, "frmScaled", 3000, 2000) {}
  ui::Image imgHeader{*this, "imgHeader"};
  CoolButton slcbOK{*this, "slcbOK"};
  int redrawn = 0;

 protected:
  void Form_Load() override {
    imgHeader.Move(150, 150, 1800, 450);
    slcbOK.Move(1005, 1200, 1215, 375);
    StyleDialogButton(slcbOK, "OK");
    SetPictures();
  }
  void Form_DpiChanged() override {
    ++redrawn;
    SetPictures();
  }

 private:
  void SetPictures() {
    const TwipsScale s = Scale();
    imgHeader.SetPicture(
        ui::SolidPicture(s.ToPixelsX(imgHeader.Width()), s.ToPixelsY(imgHeader.Height()), 1));
  }
};

class DpiFormTest : public ::testing::Test {
 protected:
  DpiFormTest() {
    // Text as tall as the font's em at the scale, so a caption measured at
    // the wrong one shows.
    fx.toolkit.measureText = [](const ui::Font& f, const std::string&, std::int32_t, int dpi) {
      return TwipsScale::ForDpi(dpi).ToTwipsY(ui::FontEmPixels(f, dpi) + 3);
    };
  }
  FakeUi fx;
};

TEST_F(DpiFormTest, TheScaleIsTheWindowsOwnOnceTold) {
  ScaledForm f(fx.services);
  fx.screen.tppX = fx.screen.tppY = 12.0;  // the system's: 120 dpi
  EXPECT_EQ(f.Scale().DpiY(), 120);
  f.SetDpi(144);
  EXPECT_DOUBLE_EQ(f.Scale().x, 10.0);
  EXPECT_DOUBLE_EQ(f.Scale().y, 10.0);
}

TEST_F(DpiFormTest, ANewScaleTakesTheSuggestedPlaceAndDrawsAnew) {
  ScaledForm f(fx.services);
  f.SetDpi(96);
  f.Show();
  ASSERT_EQ(f.imgHeader.GetPicture()->width, 120);
  const Rect suggested{300, 200, 400, 268};
  f.DpiChanged(192, suggested);
  EXPECT_EQ(f.Dpi(), 192);
  EXPECT_EQ(f.Scale().WindowToPixels(f.Place()), suggested);
  EXPECT_EQ(f.Place(), (Rect{2250, 1500, 3000, 2010}));
  EXPECT_EQ(f.redrawn, 1);
  EXPECT_EQ(f.imgHeader.GetPicture()->width, 240);
  EXPECT_EQ(f.imgHeader.GetPicture()->height, 60);
  // The button's caption is measured in the new font, its face in the new pixels.
  const auto& caption = f.slcbOK.CaptionElement();
  EXPECT_EQ(caption.place.height, TwipsScale::ForDpi(192).ToTwipsY(22 + 3));
  f.slcbOK.DrawRaisedBevel();
  std::int32_t right = 0, bottom = 0;
  for (const ui::DrawOp& op : f.slcbOK.Face().Ops())
    for (const ui::Point& p : op.points) {
      right = std::max(right, p.x);
      bottom = std::max(bottom, p.y);
    }
  const Rect px = f.Scale().ToPixels(f.slcbOK.Place());
  EXPECT_EQ(right, px.width);
  EXPECT_EQ(bottom, px.height);
  EXPECT_EQ(px, (Rect{134, 160, 162, 50}));
}

// A list tucked into a frame keeps its border's pixels outside the frame at
// every scale (the system draws borders and margins in pixels that do not
// grow), its far sides as many pixels beyond as at 96 dpi.
TEST_F(DpiFormTest, ATuckedListReachesAsManyPixelsBeyondItsFrame) {
  struct Framed : ui::Form {
    explicit Framed(Services& s) : Form(s, "frmFramed", 6000, 3000) {}
    ui::PictureBox pctFrame{*this, "pctFrame"};
    ui::ListBox lstSongs{pctFrame, "lstSongs"};
  } f(fx.services);
  f.pctFrame.Move(750, 1965, 5985, 960);
  const Rect at96{-45, -45, 6075, 1065};
  for (const int dpi : kDpis) {
    f.SetDpi(dpi);
    TuckIntoFrame(f.lstSongs, at96);
    const TwipsScale s = f.Scale();
    const Rect list = s.ToPixels(f.lstSongs.Place()), frame = s.ToPixels(f.pctFrame.Place());
    EXPECT_EQ(list.left, -3) << dpi;
    EXPECT_EQ(list.top, -3) << dpi;
    EXPECT_EQ(list.Right() - frame.width, 3) << dpi;
    EXPECT_EQ(list.Bottom() - frame.height, 4) << dpi;
  }
  EXPECT_EQ(f.lstSongs.Place(), (Rect{-22, -22, 6030, 1012}));  // 192 dpi
}

// Strokes of our drawings grow with the scale: a rule one pixel high at
// 96 dpi is two at 192.
TEST(DpiScale, DrawingsStrokesGrowWithTheScale) {
  const ui::Colour bar = ui::Rgb(255, 192, 192);
  for (const int dpi : kDpis) {
    const TwipsScale s = TwipsScale::ForDpi(dpi);
    const auto band = HeaderBandPicture(s.ToPixelsX(1800), s.ToPixelsY(450), 0, 0x808080, s);
    const int rule = s.Strokes(1);
    for (int y = band->height - rule - 1; y < band->height; ++y)
      EXPECT_EQ(band->At(3, y) == bar, y >= band->height - rule) << dpi << " dpi, row " << y;
  }
}

// Every dialog draws its header (and other drawings) at the new scale.
TEST_F(DpiFormTest, EveryDialogDrawsItsPicturesAtTheNewScale) {
  std::vector<std::unique_ptr<ui::Form>> forms;
  ZipListForm logic(fx.services, {"A.SPC"}, 0);
  forms.push_back(std::make_unique<FrmAbout>(fx.services));
  forms.push_back(std::make_unique<FrmUpdates>(fx.services));
  forms.push_back(std::make_unique<FrmSetup>(fx.services));
  forms.push_back(std::make_unique<FrmZipList>(fx.services, logic));
  for (auto& f : forms) {
    f->SetDpi(96);
    f->Show();
    for (const int dpi : {144, 192, 120}) {
      f->DpiChanged(dpi, TwipsScale::ForDpi(dpi).ToPixels(f->Place()));
      const TwipsScale s = f->Scale();
      for (const char* name : {"imgHeader", "Image1"}) {
        const auto* image = dynamic_cast<const ui::Image*>(f->Find(name));
        if (image == nullptr) continue;
        ASSERT_TRUE(image->GetPicture()) << f->Name() << "." << name;
        EXPECT_EQ(image->GetPicture()->width, s.ToPixelsX(image->Width())) << f->Name() << "." << name << dpi;
        EXPECT_EQ(image->GetPicture()->height, s.ToPixelsY(image->Height()))
            << f->Name() << "." << name << dpi;
      }
    }
    f->Unload();
  }
}

}  // namespace
}  // namespace lirko
