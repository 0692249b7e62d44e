#include "controls/cool_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/window_helpers.h"
#include "fakes/fake_ui.h"

namespace lirko {
namespace {

using testing::FakeUi;

class ButtonWindow : public ui::Form {
 public:
  ButtonWindow(Services& s, bool startTimers) : Form(s, "frmTest", 4000, 4000), startTimers_(startTimers) {}
  CoolButton slcbPlay{*this, "slcbPlay"};

 protected:
  void Form_Load() override {
    if (startTimers_) StartButtonTimers(*this);
  }

 private:
  bool startTimers_;
};

// Window at 1500,1500 twips (100 px), button at 300,450 of 795 x 765 twips:
// on screen it is 53 x 51 px at (122, 132) with the 2-pixel frame offset.
class CoolButtonTest : public ::testing::Test {
 protected:
  explicit CoolButtonTest(bool startTimers = true) : form(fx.services, startTimers) {
    form.Move(1500, 1500);
    b.Move(300, 450, 795, 765);
    b.SetBevelHi(0xFFC0C0);
    b.SetBevelLo(0x800000);
    b.onClick = [this] { log.push_back("Click"); };
    b.onMouseEnter = [this] { log.push_back("MouseEnter"); };
    b.onMouseExit = [this] { log.push_back("MouseExit"); };
    b.onMouseDown = [this](int button, int) { log.push_back("MouseDown" + std::to_string(button)); };
    b.onMouseUp = [this](int button, int) { log.push_back("MouseUp" + std::to_string(button)); };
    b.onlmMouseDown = [this] { log.push_back("lmMouseDown"); };
    b.onlmMouseUp = [this] { log.push_back("lmMouseUp"); };
  }
  void Inside() { fx.screen.cursor = {140, 150}; }
  void Outside() { fx.screen.cursor = {10, 10}; }
  void Ticks(int n) { fx.clock.Advance(200ull * static_cast<unsigned>(n)); }
  void Show() {
    form.Show();
    log.clear();
  }
  std::vector<std::string> Take() { return std::exchange(log, {}); }
  // The colour of the face's left bevel line, or 0xFFFFFFFF with no bevel.
  ui::Colour LeftBevel() const {
    const auto& ops = b.Face().Ops();
    return ops.empty() ? 0xFFFFFFFF : ops.front().colour;
  }

  FakeUi fx;
  ButtonWindow form;
  CoolButton& b = form.slcbPlay;
  std::vector<std::string> log;
};

using Events = std::vector<std::string>;

TEST_F(CoolButtonTest, ScreenRectangleFollowsWindowFrameAndTwips) {
  Outside();
  Show();
  const auto& s = b.State();
  EXPECT_EQ(s.borderX, 2);
  EXPECT_EQ(s.borderY, 2);  // no title text: no caption height
  EXPECT_EQ(s.screenLeft, 122);
  EXPECT_EQ(s.screenTop, 132);
  EXPECT_EQ(s.screenWidth, 53);
  EXPECT_EQ(s.screenHeight, 51);
}

TEST_F(CoolButtonTest, TitledWindowAddsCaptionHeight) {
  form.SetCaption("Titled");
  Outside();
  Show();
  EXPECT_EQ(b.State().borderY, 2 + 19);
  EXPECT_EQ(b.State().screenTop, 132 + 19);
}

TEST_F(CoolButtonTest, HoverPressReleaseClicks) {
  Outside();
  Show();
  Inside();
  Ticks(1);
  EXPECT_EQ(Take(), (Events{"MouseEnter"}));
  EXPECT_EQ(LeftBevel(), 0xFFC0C0u);  // raised: light on the left
  EXPECT_EQ(b.CaptionElement().colour, b.TextColourOver());
  b.UserMouseDown(ui::mouse::kLeft, 0);
  EXPECT_EQ(LeftBevel(), 0x800000u);  // sunken
  b.UserMouseUp(ui::mouse::kLeft, 0);
  EXPECT_EQ(LeftBevel(), 0xFFC0C0u);
  EXPECT_EQ(Take(), (Events{"MouseDown1", "lmMouseDown", "MouseUp1", "lmMouseUp", "Click"}));
  Ticks(3);  // staying inside raises nothing more
  EXPECT_TRUE(Take().empty());
}

class CoolButtonNoTimerTest : public CoolButtonTest {
 protected:
  CoolButtonNoTimerTest() : CoolButtonTest(false) {}
};

TEST_F(CoolButtonNoTimerTest, WithoutTimerOnlyEnterClicks) {
  Outside();
  Show();
  Inside();
  Ticks(5);  // nothing ticks: the window never switched the timers on
  EXPECT_FALSE(b.TimerOn());
  b.UserMouseDown(ui::mouse::kLeft, 0);
  b.UserMouseUp(ui::mouse::kLeft, 0);
  EXPECT_EQ(Take(), (Events{"MouseDown1", "MouseUp1"}));
  b.UserKeyPress(' ');
  EXPECT_TRUE(Take().empty());
  b.UserKeyPress(ui::kKeyEnter);
  EXPECT_EQ(Take(), (Events{"Click"}));
}

TEST_F(CoolButtonNoTimerTest, TimerOffShowsRaisedBevelAfterResize) {
  Outside();
  Show();
  b.Resize(900, 800);
  EXPECT_EQ(LeftBevel(), 0xFFC0C0u);
}

TEST_F(CoolButtonTest, PressBeforeFirstInsideTickNeverClicks) {
  Outside();
  Show();
  Ticks(2);
  Inside();
  b.UserMouseDown(ui::mouse::kLeft, 0);
  Ticks(1);
  EXPECT_EQ(LeftBevel(), 0x800000u);  // the tick shows the sunken look
  b.UserMouseUp(ui::mouse::kLeft, 0);
  EXPECT_EQ(Take(), (Events{"MouseDown1", "MouseEnter", "MouseUp1", "lmMouseUp"}));
}

TEST_F(CoolButtonTest, DragOutAndReleaseOutsideDoesNotClick) {
  Outside();
  Show();
  Inside();
  Ticks(2);
  b.UserMouseDown(ui::mouse::kLeft, 0);
  Outside();
  Ticks(2);
  b.UserMouseUp(ui::mouse::kLeft, 0);
  EXPECT_EQ(Take(),
            (Events{"MouseEnter", "MouseDown1", "lmMouseDown", "MouseExit", "lmMouseUp", "MouseUp1"}));
  EXPECT_TRUE(b.Face().Ops().empty());  // back to the flat rest look
}

TEST_F(CoolButtonTest, OneTickVisitRaisesOnlyEnter) {
  Outside();
  Show();
  Ticks(2);
  Inside();
  Ticks(1);
  Outside();
  Ticks(3);
  EXPECT_EQ(Take(), (Events{"MouseEnter"}));
  // A visit of two ticks clears restDrawn, so the next exit is told.
  Inside();
  Ticks(2);
  Outside();
  Ticks(2);
  EXPECT_EQ(Take(), (Events{"MouseEnter", "MouseExit", "lmMouseUp"}));
}

TEST_F(CoolButtonTest, EdgesCountAsInside) {
  Outside();
  Show();
  struct Case {
    std::int32_t x, y;
    int inside;
  } cases[] = {
      {122, 132, 1}, {122 + 53, 132 + 51, 1}, {121, 140, 0},      {122 + 54, 140, 0},
      {140, 131, 0}, {140, 132 + 52, 0},      {122 + 53, 132, 1},
  };
  for (const Case& c : cases) {
    fx.screen.cursor = {c.x, c.y};
    b.HoverTick();
    EXPECT_EQ(b.State().inside, c.inside) << c.x << "," << c.y;
  }
}

TEST_F(CoolButtonTest, InactiveButtonStopsAfterOneLastTest) {
  Outside();
  Show();
  ASSERT_TRUE(b.TimerOn());
  b.SetActive(false);
  Inside();
  Ticks(1);
  EXPECT_FALSE(b.TimerOn());
  EXPECT_EQ(Take(), (Events{"MouseEnter"}));
  Outside();
  Ticks(3);
  EXPECT_TRUE(Take().empty());
}

TEST_F(CoolButtonTest, RightPressLeavesLeftStateAlone) {
  Outside();
  Show();
  Inside();
  Ticks(1);
  b.UserMouseDown(ui::mouse::kRight, ui::mouse::kShift);
  b.UserMouseUp(ui::mouse::kRight, ui::mouse::kShift);
  EXPECT_EQ(b.State().buttonUp, 1);
  EXPECT_FALSE(b.State().pressed);
  EXPECT_EQ(Take(), (Events{"MouseEnter", "MouseDown2", "MouseUp2"}));
}

TEST_F(CoolButtonTest, StylesPickPicturesAndFace) {
  auto rest = ui::SolidPicture(4, 4, 1), over = ui::SolidPicture(4, 4, 2), down = ui::SolidPicture(4, 4, 3);
  b.SetPictureMouse(rest);
  b.SetPictureMouseOver(over);
  b.SetPictureMouseDown(down);
  b.SetStyle(CoolButton::kPicture);
  Outside();
  Show();
  // The rest look of a picture button keeps the bevel drawn at the show.
  EXPECT_EQ(LeftBevel(), 0xFFC0C0u);
  EXPECT_EQ(b.PictureElement().picture, rest);
  Inside();
  Ticks(1);
  EXPECT_EQ(b.PictureElement().picture, over);
  b.UserMouseDown(ui::mouse::kLeft, 0);
  EXPECT_EQ(b.PictureElement().picture, down);
  b.UserMouseUp(ui::mouse::kLeft, 0);
  EXPECT_EQ(b.PictureElement().picture, over);
  Outside();
  Ticks(1);
  EXPECT_EQ(b.PictureElement().picture, rest);
}

TEST_F(CoolButtonTest, ResizeGrowsToLargerPictureOnly) {
  struct Case {
    std::int32_t pw, ph, width, height;
  } cases[] = {{80, 70, 1200, 1050}, {20, 20, 795, 765}, {80, 10, 1200, 765}};
  for (const Case& c : cases) {
    b.SetResize(0);
    b.Resize(795, 765);
    b.SetPictureMouse(ui::SolidPicture(c.pw, c.ph, 5));
    b.SetResize(1);
    EXPECT_EQ(b.Width(), c.width) << c.pw;
    EXPECT_EQ(b.Height(), c.height) << c.ph;
    // The picture is centred on the button.
    EXPECT_EQ(b.PictureElement().place.left, ui::RoundHalfEven(b.Width() / 2.0 - c.pw * 15 / 2.0));
  }
}

TEST_F(CoolButtonTest, CaptionChangeWaitsForNextLayoutPass) {
  b.SetCaption("OK");
  Outside();
  Show();
  const auto before = b.CaptionElement().place;
  EXPECT_EQ(before.left, 795 / 2 - before.width / 2);
  b.Resize(1455, 525);  // a size change lays out again
  const std::int32_t centred = ui::RoundHalfEven(1455 / 2.0 - before.width / 2.0);
  EXPECT_EQ(b.CaptionElement().place.left, centred);
  Inside();
  Ticks(2);
  b.Move(b.Left(), b.Top(), 2000, 525);  // no layout while the pointer is inside
  b.SetCaption("Cancel");
  EXPECT_EQ(b.CaptionElement().place.left, centred);
  Outside();
  Ticks(1);
  EXPECT_EQ(b.CaptionElement().place.left, ui::RoundHalfEven(2000 / 2.0 - before.width / 2.0));
}

TEST_F(CoolButtonTest, FocusUnderlinesWhenAsked) {
  b.UserFocus(true);
  EXPECT_TRUE(b.CaptionElement().font.underline);
  b.UserFocus(false);
  EXPECT_FALSE(b.CaptionElement().font.underline);
  b.SetShowUnderline(false);
  b.UserFocus(true);
  EXPECT_FALSE(b.CaptionElement().font.underline);
}

// Idle ticks must not repaint: eleven buttons poll five times a second.
TEST_F(CoolButtonTest, SettledTicksAskForNoRepaint) {
  struct Counter : ui::Peer {
    int changes = 0;
    void Changed(ui::Aspect) override { ++changes; }
  } counter;
  b.SetCaption("Play");
  b.peer = &counter;
  Outside();
  Show();
  Ticks(2);  // the rest look is drawn once more, then the button settles
  counter.changes = 0;
  Ticks(10);
  EXPECT_EQ(counter.changes, 0);
  Inside();
  Ticks(1);
  EXPECT_GT(counter.changes, 0);  // coming in does repaint
  counter.changes = 0;
  Ticks(10);
  EXPECT_EQ(counter.changes, 0);
  b.peer = nullptr;
}

TEST_F(CoolButtonTest, TimersStopWhenWindowUnloads) {
  Outside();
  Show();
  EXPECT_EQ(fx.clock.ActiveTimers(), 1u);
  form.Unload();
  EXPECT_EQ(fx.clock.ActiveTimers(), 0u);
  EXPECT_FALSE(b.TimerOn());
}

TEST_F(CoolButtonTest, StoredPropertiesReadInOrderWithDefaults) {
  ui::PropertyBag bag;
  bag.Store<std::int32_t>("HSPOTTYPE", 2);
  bag.Store<std::string>("Caption", "Play");
  bag.Store<std::int32_t>("TextColour", 0xFFFFFF);
  b.ReadProperties(bag);
  EXPECT_EQ(bag.reads, (std::vector<std::string>{"hspottype", "picturemouse", "picturemouseover",
                                                 "picturemousedown", "caption", "backcolour", "bevelhi",
                                                 "bevello", "textcolour", "textcolourover", "resize",
                                                 "textfont", "active", "tooltip", "showunderline"}));
  EXPECT_EQ(b.GetStyle(), 2);
  EXPECT_EQ(b.Caption(), "Play");
  EXPECT_EQ(b.CaptionElement().colour, 0xFFFFFFu);
  EXPECT_EQ(b.BevelHi(), 0xFFFFFFu);
  EXPECT_EQ(b.BevelLo(), 0x808080u);
  EXPECT_EQ(b.TextColourOver(), 0xFF0000u);
  EXPECT_EQ(b.TextFont(), ui::MakeFont("MS Sans Serif", 8));
  EXPECT_TRUE(b.Active());
  EXPECT_EQ(b.PictureElement().picture, nullptr);

  ui::PropertyBag out;
  b.SetTextColourOver(0xFF0000);
  b.WriteProperties(out);
  EXPECT_EQ(out.writes, (std::vector<std::string>{"hspottype", "picturemouse", "picturemouseover",
                                                  "picturemousedown", "caption", "backcolour", "bevelhi",
                                                  "bevello", "showunderline", "textcolour", "textcolourover",
                                                  "resize", "textfont", "active", "tooltip"}));
  EXPECT_TRUE(out.Has("hspotType"));
  EXPECT_TRUE(out.Has("caption"));
  EXPECT_FALSE(out.Has("TextColourOver"));  // equal to its default
  EXPECT_FALSE(out.Has("bevelhi"));
}

}  // namespace
}  // namespace lirko
