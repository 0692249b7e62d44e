#include "shell/sys_tray.h"

#include <gtest/gtest.h>

#include "fakes/fake_ui.h"

namespace lirko {
namespace {

using testing::FakeTray;

TEST(SysTray, StoredInTrayAddsBareIconThenModifiesIconAndTip) {
  FakeTray tray;
  auto icon = ui::SolidPicture(16, 16, 0x00FF00, ui::Picture::Kind::Icon);
  {
    SysTray cSysTray1(tray);
    ui::PropertyBag bag;
    bag.Store<bool>("intray", true);
    bag.Store<ui::PictureRef>("trayicon", icon);
    bag.Store<std::string>("traytip", "Lirko");
    cSysTray1.ReadProperties(bag);
    EXPECT_EQ(bag.reads, (std::vector<std::string>{"intray", "trayicon", "traytip"}));
    ASSERT_EQ(tray.calls.size(), 3u);
    EXPECT_EQ(tray.calls[0].command, tray::kAdd);
    EXPECT_EQ(tray.calls[0].record.flags, tray::kFlagMessage);
    EXPECT_EQ(tray.calls[0].record.callbackMessage, 1125u);
    EXPECT_EQ(tray.calls[1].command, tray::kModify);
    EXPECT_EQ(tray.calls[1].record.flags, tray::kFlagIcon);
    EXPECT_EQ(tray.calls[1].record.icon, icon);
    EXPECT_EQ(tray.calls[2].command, tray::kModify);
    EXPECT_EQ(tray.calls[2].record.flags, tray::kFlagTip);
    EXPECT_EQ(tray.calls[2].record.tip, "Lirko");
  }
  ASSERT_EQ(tray.calls.size(), 4u);  // destruction removes it
  EXPECT_EQ(tray.calls[3].command, tray::kDelete);
  EXPECT_EQ(tray.calls[3].record.flags, 0u);
  EXPECT_FALSE(tray.listener);
}

TEST(SysTray, AddCarriesIconAndTipWhenSetFirst) {
  FakeTray tray;
  SysTray t(tray);
  t.SetTrayIcon(ui::SolidPicture(16, 16, 1, ui::Picture::Kind::Icon));
  t.SetTrayTip(std::string(70, 'x'));
  EXPECT_TRUE(tray.calls.empty());  // nothing is sent before the add
  t.SetInTray(true);
  t.SetInTray(true);
  ASSERT_EQ(tray.calls.size(), 1u);
  EXPECT_EQ(tray.calls[0].record.flags, tray::kFlagMessage | tray::kFlagIcon | tray::kFlagTip);
  EXPECT_EQ(tray.calls[0].record.tip, std::string(63, 'x'));
  t.SetTrayTip("");
  EXPECT_EQ(tray.calls.back().command, tray::kModify);
  EXPECT_EQ(tray.calls.back().record.flags, tray::kFlagTip);
  EXPECT_EQ(tray.calls.back().record.tip, "");
  // Re-adding a lost icon: off, then on again.
  t.SetInTray(false);
  t.SetInTray(true);
  EXPECT_EQ(tray.calls[tray.calls.size() - 2].command, tray::kDelete);
  EXPECT_EQ(tray.calls.back().command, tray::kAdd);
  EXPECT_EQ(tray.calls.back().record.flags, tray::kFlagMessage | tray::kFlagIcon);  // the tip is empty now
}

TEST(SysTray, BitmapOrMissingIconIsIgnored) {
  FakeTray tray;
  SysTray t(tray);
  auto icon = ui::SolidPicture(16, 16, 1, ui::Picture::Kind::Icon);
  t.SetTrayIcon(icon);
  t.SetInTray(true);
  const auto sent = tray.calls.size();
  t.SetTrayIcon(ui::SolidPicture(16, 16, 2, ui::Picture::Kind::Bitmap));
  t.SetTrayIcon(nullptr);
  EXPECT_EQ(tray.calls.size(), sent);
  EXPECT_EQ(t.TrayIcon(), icon);
}

TEST(SysTray, NeverAddedOffOnlyStores) {
  FakeTray tray;
  SysTray t(tray);
  t.SetInTray(false);
  EXPECT_TRUE(tray.calls.empty());
  EXPECT_FALSE(t.InTray());
}

TEST(SysTray, MouseMessagesMapToEventsAndAllPassOn) {
  FakeTray tray;
  SysTray t(tray);
  std::vector<std::string> log;
  t.MouseMove = [&](std::int32_t id) { log.push_back("Move" + std::to_string(id)); };
  t.MouseDown = [&](std::int16_t b, std::int32_t id) {
    log.push_back("Down" + std::to_string(b) + std::to_string(id));
  };
  t.MouseUp = [&](std::int16_t b, std::int32_t id) {
    log.push_back("Up" + std::to_string(b) + std::to_string(id));
  };
  t.MouseDblClick = [&](std::int16_t b, std::int32_t id) {
    log.push_back("Dbl" + std::to_string(b) + std::to_string(id));
  };
  t.SetInTray(true);
  struct Case {
    std::uint32_t msg;
    const char* event;
  } cases[] = {{0x200, "Move0"}, {0x201, "Down10"}, {0x202, "Up10"}, {0x203, "Dbl10"}, {0x204, "Down20"},
               {0x205, "Up20"},  {0x206, "Dbl20"},  {0x207, ""},     {0x208, ""},      {0x209, ""}};
  for (const Case& c : cases) {
    log.clear();
    tray.passedOn.clear();
    tray.windowAnswer = 1000 + c.msg;
    // The window's own answer is the message's answer.
    EXPECT_EQ(tray.Send(c.msg), 1000 + c.msg);
    if (*c.event) {
      EXPECT_EQ(log, (std::vector<std::string>{c.event})) << c.msg;
    } else {
      EXPECT_TRUE(log.empty()) << c.msg;
    }
    EXPECT_EQ(tray.passedOn, std::vector<std::uint32_t>{c.msg});
  }
}

TEST(SysTray, OutOfTheTrayItHearsNothing) {
  FakeTray tray;
  SysTray t(tray);
  int events = 0;
  t.MouseDown = [&](std::int16_t, std::int32_t) { ++events; };
  t.SetInTray(true);
  t.SetInTray(false);
  tray.Send(0x201);
  EXPECT_EQ(events, 0);
  EXPECT_FALSE(tray.listener);
}

// A tip in UTF-8 (the active code page under lirko.exe's manifest) keeps 63
// whole characters; one in a single-byte code page keeps 63 bytes as before.
TEST(SysTray, ALongTipIsCutAtAWholeCharacter) {
  std::string kanji;
  for (int i = 0; i < 70; ++i) kanji += "\xE6\x9B\xB2";
  std::string expected;
  for (int i = 0; i < 63; ++i) expected += "\xE6\x9B\xB2";
  const struct {
    std::string tip;
    std::string shown;
  } cases[] = {
      {kanji, expected},
      {std::string(62, 'a') + "\xF0\x9D\x84\x9E", std::string(62, 'a')},  // two units do not fit
      {std::string(70, '\xE9'), std::string(63, '\xE9')},                 // a Western code page's bytes
      {"caf\xC3\xA9 " + std::string(60, 'x'), "caf\xC3\xA9 " + std::string(58, 'x')},
  };
  for (const auto& c : cases) {
    FakeTray tray;
    SysTray t(tray);
    t.SetInTray(true);
    t.SetTrayTip(c.tip);
    ASSERT_FALSE(tray.calls.empty());
    EXPECT_EQ(tray.calls.back().record.tip, c.shown);
    EXPECT_EQ(t.TrayTip(), c.shown);
  }
}

}  // namespace
}  // namespace lirko
