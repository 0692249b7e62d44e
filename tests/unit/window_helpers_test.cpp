#include "controls/window_helpers.h"

#include <gtest/gtest.h>

#include "controls/cool_button.h"
#include "controls/subclass.h"
#include "fakes/fake_ui.h"
#include "ui/controls.h"

namespace lirko {
namespace {

using testing::FakeUi;
using testing::RecordingBinding;

class Panel : public ui::Form {
 public:
  explicit Panel(Services& s, std::int32_t w = 5190, std::int32_t h = 5175) : Form(s, "frmPanel", w, h) {}
  ui::Image imgHeader{*this, "imgHeader"};
  CoolButton slcbOK{*this, "slcbOK"};
  CoolButton SLCBCancel{*this, "SLCBCancel"};
  CoolButton btnOther{*this, "btnOther"};
  ui::PictureBox pctFrame{*this, "pctFrame"};
  CoolButton slcbInside{pctFrame, "slcbInside"};
  ui::Label slcLabel{*this, "slcLabel"};  // the prefix alone decides, and a label has no timer
};

TEST(CenterOnWorkArea, RoundsAndDropsTheOffsets) {
  struct Case {
    testing::FakeScreen screen;
    std::int32_t width, height, left, top;
  };
  auto screen = [](ScreenRect work, double tx, double ty) {
    testing::FakeScreen s;
    s.workArea = work;
    s.tppX = tx;
    s.tppY = ty;
    return s;
  };
  Case cases[] = {
      // 1280 x 994 px at 15 twips: 19200 x 14910 twips.
      {screen({0, 0, 1280, 994}, 15, 15), 5190, 5175, 9600 - 2595, 7455 - 2587},
      // A task bar at the top: the same size, so the same place (offsets ignored).
      {screen({0, 30, 1280, 1024}, 15, 15), 5190, 5175, 9600 - 2595, 7455 - 2587},
      // A task bar on the left shifts nothing either.
      {screen({60, 0, 1340, 994}, 15, 15), 5191, 5175, 9600 - 2595, 7455 - 2587},
      // Odd factors: 801 * 12.5 = 10012.5 rounds to 10012, 601 * 12.5 = 7512.5 to 7512.
      {screen({0, 0, 801, 601}, 12.5, 12.5), 1001, 999, 5006 - 500, 3756 - 499},
      // Larger than the work area: negative place.
      {screen({0, 0, 200, 100}, 15, 15), 7500, 6330, 1500 - 3750, 750 - 3165},
  };
  for (Case& c : cases) {
    const ScreenDimensions work(c.screen);
    const ui::Point p = CenteredPosition(work, c.width, c.height);
    EXPECT_EQ(p.x, c.left) << c.width;
    EXPECT_EQ(p.y, c.top) << c.height;
  }
}

TEST(CenterOnWorkArea, MovesTheWindowAndBottomRightPlacesIt) {
  FakeUi fx;
  Panel panel(fx.services, 4665, 3285);
  CenterOnWorkArea(panel);
  EXPECT_EQ(panel.Left(), 9600 - 2332);
  EXPECT_EQ(panel.Top(), 7455 - 1642);
  EXPECT_EQ(panel.Width(), 4665);
  PlaceBottomRight(panel);
  EXPECT_EQ(panel.Left(), 19200 - 4665);
  EXPECT_EQ(panel.Top(), 14910 - 3285);
}

TEST(ButtonTimers, SwitchedByNamePrefixOnly) {
  FakeUi fx;
  Panel panel(fx.services);
  panel.Load();
  StartButtonTimers(panel);
  EXPECT_TRUE(panel.slcbOK.TimerOn());
  EXPECT_TRUE(panel.SLCBCancel.TimerOn());
  EXPECT_TRUE(panel.slcbInside.TimerOn());  // inside a picture box counts too
  EXPECT_FALSE(panel.btnOther.TimerOn());
  EXPECT_EQ(fx.clock.ActiveTimers(), 3u);
  StopButtonTimers(panel);
  EXPECT_FALSE(panel.slcbOK.TimerOn());
  EXPECT_FALSE(panel.slcbInside.TimerOn());
  EXPECT_EQ(fx.clock.ActiveTimers(), 0u);
}

TEST(HeaderDrag, LeftPressOnlyStartsTheMove) {
  FakeUi fx;
  RecordingBinding binding;
  fx.toolkit.binding = &binding;
  Panel panel(fx.services);
  MakeHeader(panel.imgHeader);
  MakeHeader(panel);
  panel.Show();
  panel.imgHeader.UserMouseDown(ui::mouse::kRight, 0);
  panel.imgHeader.UserMouseDown(ui::mouse::kMiddle, 0);
  EXPECT_EQ(binding.moves, 0);
  panel.imgHeader.UserMouseDown(ui::mouse::kLeft, 0);
  EXPECT_EQ(binding.moves, 1);
  panel.onMouseDown(ui::mouse::kLeft, 0);
  EXPECT_EQ(binding.moves, 2);
  EXPECT_EQ(panel.Handle(), 0x1234u);
  panel.Unload();
}

TEST(UnloadAllForms, StopsTimersAndUnloadsEveryWindow) {
  FakeUi fx;
  Panel a(fx.services), b(fx.services);
  a.Load();
  b.Load();
  StartButtonTimers(a);
  StartButtonTimers(b);
  EXPECT_EQ(fx.toolkit.LoadedNames().size(), 2u);
  UnloadAllForms(fx.toolkit);
  EXPECT_TRUE(fx.toolkit.LoadedForms().empty());
  EXPECT_FALSE(a.Loaded());
  EXPECT_EQ(fx.clock.ActiveTimers(), 0u);
}

// The hook: messages of the set end in WndProc, all others pass on.
TEST(Subclass, TakesOffItsMessagesAndPassesOnTheRest) {
  testing::FakeWindowHooks hooks;
  Subclass hook(hooks);
  std::vector<std::uint32_t> seen;
  hook.WndProc = [&](std::uint32_t& msg, std::uintptr_t&, std::intptr_t&, std::intptr_t& result) {
    seen.push_back(msg);
    if (msg == 0x0005) result = 9;  // a handler may set the result
  };
  hook.SetHwnd(100);
  for (std::uint32_t m : {0xC123u, 0x001Cu, 0x0005u, 0x0233u}) hook.SetMessages(m, true);
  hook.SetMessages(0x0233, false);
  EXPECT_TRUE(hook.Messages(0x001C));
  EXPECT_FALSE(hook.Messages(0x0233));

  struct Case {
    std::uint32_t msg;
    std::intptr_t result;
    bool toHandler;
  } cases[] = {
      {0xC123, 0, true}, {0x001C, 0, true}, {0x0005, 9, true}, {0x0233, 77, false}, {0x000F, 77, false}};
  for (const Case& c : cases) {
    seen.clear();
    hooks.reachedWindow.clear();
    EXPECT_EQ(hooks.Deliver(100, c.msg), c.result) << c.msg;
    EXPECT_EQ(seen.size(), c.toHandler ? 1u : 0u) << c.msg;
    EXPECT_EQ(hooks.reachedWindow.size(), c.toHandler ? 0u : 1u) << c.msg;
  }
}

TEST(Subclass, FailingHandlerAnswersZeroAndCallWndProcChains) {
  testing::FakeWindowHooks hooks;
  Subclass hook(hooks);
  EXPECT_EQ(hook.CallWndProc(0x10, 0, 0), 0);  // nothing hooked yet
  hook.SetHwnd(100);
  hook.SetMessages(0x10, true);
  hook.SetMessages(0x11, true);
  hook.WndProc = [&](std::uint32_t& msg, std::uintptr_t& w, std::intptr_t& l, std::intptr_t& result) {
    if (msg == 0x10) throw std::runtime_error("handler failed");
    result = hook.CallWndProc(msg, w, l) + 1;
  };
  EXPECT_EQ(hooks.Deliver(100, 0x10), 0);
  EXPECT_EQ(hooks.Deliver(100, 0x11), 78);
}

TEST(Subclass, MovesBetweenWindowsAndLeavesWithItsWindow) {
  testing::FakeWindowHooks hooks;
  {
    Subclass hook(hooks);
    hook.SetHwnd(100);
    hook.SetHwnd(200);
    EXPECT_EQ(hooks.hooked.count(100), 0u);
    EXPECT_EQ(hooks.hooked.count(200), 1u);
    hooks.Deliver(200, 0x0082);  // WM_NCDESTROY
    EXPECT_TRUE(hooks.hooked.empty());
    EXPECT_EQ(hook.Hwnd(), 0u);
    hook.SetHwnd(300);
  }
  EXPECT_TRUE(hooks.hooked.empty());  // destroying the hook removes it
}

}  // namespace
}  // namespace lirko
