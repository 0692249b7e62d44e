// The setup's Hotkeys page headless: what it shows for what is stored, that
// OK writes only what the user changed, and two commands on one key.
#include <gtest/gtest.h>

#include "core/hotkey_choice.h"
#include "fakes/fake_profile.h"
#include "fakes/fake_ui.h"
#include "setup/frm_setup.h"

namespace lirko {
namespace {

constexpr const char* kIni = "C:\\WINDOWS\\PemberfoldPlugins.ini";
constexpr const char* kSection = "VAROzoriv";
constexpr int kHotkeysPage = 6;

class HotkeysPageTest : public ::testing::Test {
 protected:
  HotkeysPageTest() {
    fx.services.profiles = &profiles;
    fx.services.Filename = kIni;
    fx.files.AddFile(kIni);
  }
  void Set(const std::string& key, const std::string& value) { profiles.Set(kIni, kSection, key, value); }
  std::string Get(const std::string& key) const { return profiles.Get(kIni, kSection, key); }
  std::vector<std::string> HotkeyWrites() const {
    std::vector<std::string> keys;
    for (const auto& w : profiles.writes) {
      if (w.key.find("otkey") != std::string::npos) keys.push_back(w.key + "=" + w.value);
    }
    return keys;
  }
  FrmSetup& Open() {
    dialog = std::make_unique<FrmSetup>(fx.services);
    dialog->Show();
    return *dialog;
  }
  static void Choose(ui::ComboBox& list, const std::string& text) {
    for (std::int32_t i = 0; i < list.ListCount(); ++i) {
      if (list.List(i) == text) return list.UserSelect(i);
    }
    FAIL() << "no line " << text;
  }

  testing::FakeUi fx;
  testing::FakeProfileFiles profiles;
  std::unique_ptr<FrmSetup> dialog;
};

TEST_F(HotkeysPageTest, TheStoredTextsAreShownAndAnUntouchedPageWritesNoHotkey) {
  struct Case {
    const char* stored;  // nullptr: no key at all
    const char* modifiers;
    const char* key;
  };
  const Case cases[] = {
      {nullptr, "Ctrl+Alt", "End"},  // Stop's preset
      {"", "Ctrl+Alt", "End"},      {"ctrl+shift+n", "Ctrl+Shift", "N"}, {"Alt+Shift+F5", "Alt+Shift", "F5"},
      {"None", "Ctrl+Alt", "None"}, {"Win+Q", "Ctrl+Alt", "None"},  // nothing the page offers: no key, as it
                                                                    // works
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(missing)");
    profiles = {};
    if (c.stored) Set("Lirko_Hotkey Stop", c.stored);
    FrmSetup& w = Open();
    EXPECT_EQ(w.hotkeys.chkGlobalHotkeys.Value(), 0);
    EXPECT_EQ(w.hotkeys.cmboModifiers[1]->Text(), c.modifiers);
    EXPECT_EQ(w.hotkeys.cmboKey[1]->Text(), c.key);
    EXPECT_EQ(w.hotkeys.cmboKey[0]->Text(), "Home");
    EXPECT_EQ(w.hotkeys.lblHotkey[1]->Caption(), "Stop:");
    // Off: the rows wait for the switch.
    EXPECT_FALSE(w.hotkeys.cmboKey[1]->Enabled());
    w.slcbOK_Click();
    EXPECT_TRUE(HotkeyWrites().empty());
    EXPECT_EQ(Get("Lirko_Hotkey Stop"), c.stored ? c.stored : "");
    EXPECT_FALSE(ReadHotkeySet(fx.services).on);
  }
}

TEST_F(HotkeysPageTest, OkWritesTheSwitchAndTheChangedKeysAndTheyReadBack) {
  Set("Lirko_Hotkey Next", "Win+Q");
  FrmSetup& w = Open();
  w.cmboPlayer.UserSelect(kHotkeysPage);
  EXPECT_EQ(w.Page(), kHotkeysPage);
  EXPECT_TRUE(w.hotkeys.page.Visible());
  w.hotkeys.chkGlobalHotkeys.UserClick();
  EXPECT_TRUE(w.hotkeys.cmboKey[1]->Enabled());
  Choose(*w.hotkeys.cmboKey[1], "S");
  Choose(*w.hotkeys.cmboModifiers[3], "Ctrl+Alt+Shift");
  w.slcbOK_Click();
  EXPECT_EQ(HotkeyWrites(),
            (std::vector<std::string>{"Lirko_Global Hotkeys=1", "Lirko_Hotkey Stop=Ctrl+Alt+S",
                                      "Lirko_Hotkey Previous=Ctrl+Alt+Shift+Page Up"}));
  EXPECT_EQ(Get("Lirko_Hotkey Next"), "Win+Q");  // untouched, kept as written
  const HotkeySet set = ReadHotkeySet(fx.services);
  EXPECT_TRUE(set.on);
  EXPECT_EQ(HotkeyText(set.keys[0]), "Ctrl+Alt+Home");
  EXPECT_EQ(HotkeyText(set.keys[1]), "Ctrl+Alt+S");
  EXPECT_EQ(HotkeyText(set.keys[2]), "None");
  EXPECT_EQ(HotkeyText(set.keys[3]), "Ctrl+Alt+Shift+Page Up");

  // The next opening shows what was written; switching off writes 0 only.
  profiles.writes.clear();
  FrmSetup& again = Open();
  EXPECT_EQ(again.hotkeys.chkGlobalHotkeys.Value(), 1);
  EXPECT_EQ(again.hotkeys.cmboKey[1]->Text(), "S");
  again.hotkeys.chkGlobalHotkeys.UserClick();
  again.slcbOK_Click();
  EXPECT_EQ(HotkeyWrites(), std::vector<std::string>{"Lirko_Global Hotkeys=0"});
}

TEST_F(HotkeysPageTest, TwoCommandsOnOneKeyKeepTheDialogOpenWithTheirNames) {
  testing::FakeDialogs& dialogs = fx.dialogs;
  dialogs.Answer(mb::kAnswerOk);
  FrmSetup& w = Open();
  w.hotkeys.chkGlobalHotkeys.UserClick();
  Choose(*w.hotkeys.cmboKey[3], "End");  // Previous on Stop's key
  w.slcbOK_Click();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].title, "Hotkeys");
  EXPECT_EQ(dialogs.shown[0].text,
            "Stop and Previous both use Ctrl+Alt+End.\r\n\r\nChoose a different key for one of them.");
  EXPECT_TRUE(w.Loaded());
  EXPECT_EQ(w.Page(), kHotkeysPage);
  EXPECT_EQ(w.cmboPlayer.ListIndex(), kHotkeysPage);
  EXPECT_TRUE(profiles.writes.empty());
  // Two rows on no key are no clash; nor is a clash while the set is off.
  Choose(*w.hotkeys.cmboKey[3], "None");
  Choose(*w.hotkeys.cmboKey[1], "None");
  EXPECT_FALSE(w.hotkeys.Problem().has_value());
  Choose(*w.hotkeys.cmboKey[1], "Home");
  w.hotkeys.chkGlobalHotkeys.UserClick();
  EXPECT_FALSE(w.hotkeys.Problem().has_value());
  w.slcbOK_Click();
  EXPECT_FALSE(w.Loaded());
  EXPECT_EQ(dialogs.shown.size(), 1u);
}

}  // namespace
}  // namespace lirko
