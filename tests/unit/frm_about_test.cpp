// The about box headless: the version line, the scroller's exact path for
// several box heights, the list it walks, the links and a fresh reopening.
#include "shell/frm_about.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/version.h"
#include "fakes/fake_shell_open.h"
#include "fakes/fake_ui.h"

namespace lirko {
namespace {

std::vector<std::int32_t> Tops(ThanksScroller& s, std::int32_t height, int ticks) {
  std::vector<std::int32_t> tops;
  for (int i = 0; i < ticks; ++i) tops.push_back(s.Tick(height).lineTop);
  return tops;
}

TEST(AboutVersionTest, LineFromTheNumbers) {
  EXPECT_EQ(VersionLine(3, 3, 4), "Version 3.3X - Build 4");
  EXPECT_EQ(VersionLine(10, 0, 123), "Version 10.0X - Build 123");
  // The program's own line from core/version.h, the one place a release changes.
  EXPECT_EQ(ProgramVersionLine(),
            VersionLine(LIRKO_VERSION_MAJOR, LIRKO_VERSION_MINOR, LIRKO_VERSION_REVISION));
}

TEST(ThanksScrollerTest, FiftyFivePixelBoxTakesThirtyThreeTicksALine) {
  ThanksScroller s;
  const std::vector<std::int32_t> cycle = {73, 55, 41, 31, 23, 17, 13, 10, 7, 6,  4,  3,  2,  2,  1,  1, 1,
                                           1,  0,  1,  2,  2,  3,  4,  6,  7, 10, 13, 17, 23, 31, 41, 55};
  ASSERT_EQ(cycle.size(), 33u);
  const ThanksScroller::Frame first = s.Tick(55);
  EXPECT_EQ(first.lineTop, 73);
  EXPECT_EQ(first.lineIndex, 0);
  EXPECT_EQ(s.exponent, 45);  // 42 from ln 55 / ln 1.1, then one step down
  std::vector<std::int32_t> tops = {first.lineTop};
  for (int i = 1; i < 33; ++i) {
    const ThanksScroller::Frame f = s.Tick(55);
    tops.push_back(f.lineTop);
    EXPECT_EQ(f.lineIndex, 0) << "tick " << i;
  }
  EXPECT_EQ(tops, cycle);
  // The next line starts where the first did, and so on through the list,
  // back to the empty line after the last credit.
  for (int line = 1; line <= 17; ++line) {
    const ThanksScroller::Frame f = s.Tick(55);
    EXPECT_EQ(f.lineTop, 73) << line;
    EXPECT_EQ(f.lineIndex, line % 17) << line;
    EXPECT_EQ(Tops(s, 55, 32), std::vector<std::int32_t>(cycle.begin() + 1, cycle.end())) << line;
  }
}

TEST(ThanksScrollerTest, OtherHeightsStartBelowTheBoxAndTouchTheTop) {
  for (std::int32_t height : {0, 2, 10, 37, 55, 100, 180, 400, 1000}) {
    ThanksScroller s;
    EXPECT_GT(s.Tick(height).lineTop, height) << height;
  }
  // Where rounding puts the second tick below the box too (400: 539, then
  // 405; 300: 405, then 304), the next line is taken at once; these heights
  // make a whole trip.
  for (std::int32_t height : {2, 10, 37, 55, 100, 120, 180}) {
    ThanksScroller s;
    const ThanksScroller::Frame first = s.Tick(height);
    EXPECT_GT(first.lineTop, height) << height;
    EXPECT_EQ(first.lineIndex, 0) << height;
    // Up to 0, then down until it leaves again with the next line.
    std::int32_t previous = first.lineTop, lowest = first.lineTop;
    int ticks = 1;
    for (;; ++ticks) {
      ASSERT_LT(ticks, 500) << height;
      const ThanksScroller::Frame f = s.Tick(height);
      if (f.lineIndex == 1) {
        EXPECT_GT(f.lineTop, height) << height;
        break;
      }
      EXPECT_LE(f.lineTop, height) << height;
      lowest = std::min(lowest, f.lineTop);
      if (lowest > 0) {
        EXPECT_LE(f.lineTop, previous) << height << " rises without turning back";
      }
      previous = f.lineTop;
    }
    EXPECT_EQ(lowest, 0) << height;
  }
  // A box one pixel high picks its first line on the second tick.
  ThanksScroller tiny;
  EXPECT_EQ(tiny.Tick(1).lineIndex, -1);
  EXPECT_EQ(tiny.Tick(1).lineIndex, 0);
}

TEST(ThanksListTest, EmptyLineThenTheHeadingsThenFourteenCredits) {
  const auto& list = ThanksList();
  EXPECT_EQ(list[0], "");
  EXPECT_EQ(list[1], "Thanks to:");
  EXPECT_EQ(list[2], "(in no particular order)");
  for (int i = 3; i < kThanksLines; ++i) EXPECT_FALSE(list[static_cast<std::size_t>(i)].empty()) << i;
  // Fits the 183-pixel box in 8-point bold at about 7 pixels a character.
  for (const std::string& line : list) EXPECT_LE(line.size(), 26u) << line;
}

class FrmAboutTest : public ::testing::Test {
 protected:
  FrmAboutTest() { fx.services.shell = &shell; }
  testing::FakeUi fx;
  testing::FakeShellOpener shell;
};

TEST_F(FrmAboutTest, LoadShowsTheVersionAndTheScrollerDrawsEachTick) {
  FrmAbout w(fx.services);
  w.Show();
  EXPECT_EQ(w.Width(), 6765);
  EXPECT_EQ(w.Height(), 4740);
  EXPECT_EQ(w.lblVer.Caption(), "Version 3.3X - Build 4");
  EXPECT_EQ(w.lblGen1.Caption(), "Thanks to:");
  EXPECT_TRUE(w.lblGen1.GetFont().underline);
  EXPECT_EQ(w.pctThanks.Place(), (ui::Rect{3750, 2580, 2745, 825}));
  EXPECT_EQ(w.pctThanks.ScaleHeight(), 55);
  EXPECT_EQ(w.pctThanks.ScaleWidth(), 183);
  EXPECT_EQ(w.pctThanks.BackColour(), 0x606060u);
  EXPECT_TRUE(w.pctThanks.GetFont().bold);
  EXPECT_EQ(w.slcbEmail.Place(), (ui::Rect{180, 4050, 1455, 525}));
  EXPECT_EQ(w.slcbOK.Caption(), "OK");
  EXPECT_EQ(w.tmrThanks.Interval(), 50u);
  ASSERT_TRUE(w.Image1.GetPicture());
  EXPECT_EQ(w.Image1.GetPicture()->width, 120);

  // Line 0 (empty) first; 33 ticks later "Thanks to:" enters at 73.
  fx.clock.Advance(50);
  ASSERT_EQ(w.pctThanks.Drawing().Ops().size(), 1u);
  const ui::DrawOp& op = w.pctThanks.Drawing().Ops()[0];
  EXPECT_EQ(op.text, "");
  ASSERT_FALSE(op.points.empty());
  EXPECT_EQ(op.points[0], (ui::Point{91, 73}));
  EXPECT_TRUE(op.centred);
  fx.clock.Advance(33 * 50);
  ASSERT_EQ(w.pctThanks.Drawing().Ops().size(), 1u);
  EXPECT_EQ(w.pctThanks.Drawing().Ops()[0].text, "Thanks to:");
  EXPECT_EQ(w.pctThanks.Drawing().Ops()[0].points.at(0).y, 73);
  EXPECT_EQ(w.pctThanks.Drawing().Ops()[0].colour, ui::kWhite);
}

TEST_F(FrmAboutTest, LinksGoThroughTheShellAndReopeningStartsAfresh) {
  FrmAbout w(fx.services);
  w.Show();
  w.slcbEmail.onClick();
  w.slcbWeb.onClick();
  ASSERT_EQ(shell.calls.size(), 2u);
  EXPECT_EQ(shell.calls[0].operation, "Open");
  EXPECT_EQ(shell.calls[0].file, "mailto:lirko@example.com");
  EXPECT_EQ(shell.calls[1].file, "http://www.example.org/lirko/");
  for (const auto& c : shell.calls) {
    EXPECT_EQ(c.parameters, "");
    EXPECT_EQ(c.folder, "");
    EXPECT_EQ(c.show, 1);
  }
  // A shell that cannot open them is not reported.
  shell.answer = 2;
  w.slcbWeb.onClick();
  EXPECT_TRUE(fx.dialogs.shown.empty());

  fx.clock.Advance(40 * 50);
  EXPECT_EQ(w.Scroller().lineIndex, 1);
  w.slcbOK.onClick();
  EXPECT_FALSE(w.Loaded());
  EXPECT_FALSE(w.tmrThanks.Running());
  w.Show();
  EXPECT_FALSE(w.Scroller().started);
  fx.clock.Advance(50);
  EXPECT_EQ(w.Scroller().lineIndex, 0);
  EXPECT_EQ(w.Scroller().lineTop, 73);
}

}  // namespace
}  // namespace lirko
