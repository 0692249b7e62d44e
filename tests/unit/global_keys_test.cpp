// Media keys and the second set of global hotkeys headless: the key texts,
// what each key asks for, the keys the main window takes and lets go, and
// that a key does what the transport button does.
#include <gtest/gtest.h>

#include "core/hotkey_choice.h"
#include "fakes/fake_hotkeys.h"
#include "playback/global_keys.h"
#include "unit/main_window_fixture.h"

namespace lirko::testing {
namespace {

constexpr std::uint32_t kCtrlAlt = hotkey::kControl | hotkey::kAlt;

// WM_APPCOMMAND's lParam: the command in the high word, the device in its top bits.
std::intptr_t AppCommand(std::uint32_t command, std::uint32_t device = 0) {
  return static_cast<std::intptr_t>((command | device) << 16);
}

TEST(AppCommands, TheMediaCommandsFromAnyDeviceAndNothingElse) {
  struct Case {
    std::uint32_t command;
    Transport expected;
  };
  const Case cases[] = {{11, Transport::kNext},      {12, Transport::kPrevious}, {13, Transport::kStop},
                        {14, Transport::kPlayPause}, {46, Transport::kPlay},     {47, Transport::kPause},
                        {8, Transport::kNone},       {10, Transport::kNone},     {49, Transport::kNone},
                        {0, Transport::kNone}};
  for (const Case& c : cases) {
    for (std::uint32_t device : {0x0000u, 0x8000u, 0x1000u}) {  // key, mouse, OEM
      EXPECT_EQ(FromAppCommand(AppCommand(c.command, device)), c.expected) << c.command << " " << device;
    }
  }
}

TEST(HotkeyTexts, TheOfferedChoicesReadAndWriteBack) {
  struct Case {
    const char* text;
    std::uint32_t modifiers;
    std::uint32_t key;
    const char* written;
  };
  const Case cases[] = {
      {"Ctrl+Alt+Home", kCtrlAlt, 0x24, "Ctrl+Alt+Home"},
      {"alt+ctrl+page up", kCtrlAlt, 0x21, "Ctrl+Alt+Page Up"},
      {" Ctrl + Shift + P ", hotkey::kControl | hotkey::kShift, 0x50, "Ctrl+Shift+P"},
      {"Shift+Alt+F12", hotkey::kAlt | hotkey::kShift, 0x7B, "Alt+Shift+F12"},
      {"Ctrl+Alt+Shift+0", kCtrlAlt | hotkey::kShift, 0x30, "Ctrl+Alt+Shift+0"},
      {"Ctrl+Alt+Space", kCtrlAlt, 0x20, "Ctrl+Alt+Space"},
      {"none", 0, 0, "None"},
  };
  for (const Case& c : cases) {
    const auto choice = ParseHotkey(c.text);
    ASSERT_TRUE(choice.has_value()) << c.text;
    EXPECT_EQ(choice->modifiers, c.modifiers) << c.text;
    EXPECT_EQ(choice->key, c.key) << c.text;
    EXPECT_EQ(HotkeyText(*choice), c.written) << c.text;
  }
  // Every key the page lists with every modifier set comes back as itself.
  for (const NamedValue& set : HotkeyModifierSets()) {
    for (const NamedValue& key : HotkeyKeys()) {
      if (key.value == 0) continue;
      const std::string text = std::string(set.name) + "+" + std::string(key.name);
      EXPECT_EQ(ParseHotkey(text), (HotkeyChoice{set.value, key.value})) << text;
      EXPECT_EQ(HotkeyText({set.value, key.value}), text);
    }
  }
}

TEST(HotkeyTexts, WhatTheSetupDoesNotOfferIsNoKey) {
  // One modifier would take a Ctrl shortcut or a menu key from every program.
  for (const char* text : {"", "P", "Ctrl+P", "Alt+F4", "Shift+A", "Win+Alt+P", "Ctrl+Ctrl+P", "Ctrl+Alt+",
                           "Ctrl+Alt+None", "Ctrl+Alt+Foo", "Ctrl+Alt+P+Q", "+Ctrl+Alt+P", "Ctrl+Alt+PP"}) {
    EXPECT_FALSE(ParseHotkey(text).has_value()) << text;
  }
}

TEST(HotkeyTexts, BoxNamesEachHeldKey) {
  EXPECT_EQ(HeldKeysMessage({"Ctrl+Alt+Home (Play/Pause)"}),
            "Another program already uses this hotkey, so Lirko cannot take it:\r\n\r\n"
            "Ctrl+Alt+Home (Play/Pause)\r\n\r\nChoose other keys on the setup's \"Hotkeys\" page.");
  const std::string two = HeldKeysMessage({"Ctrl+Alt+Home (Play/Pause)", "Ctrl+Alt+End (Stop)"});
  EXPECT_NE(two.find("these hotkeys"), std::string::npos);
  EXPECT_NE(two.find("(Play/Pause)\r\nCtrl+Alt+End (Stop)\r\n"), std::string::npos);
}

class GlobalKeysTest : public MainWindowTest {
 protected:
  GlobalKeysTest() { services.hotkeys = &hotkeys; }
  // The window lets go of its keys before the fake goes.
  ~GlobalKeysTest() override { window.reset(); }

  // A press of a taken key, as the system posts it.
  void Press(std::uint32_t modifiers, std::uint32_t key) {
    const int id = hotkeys.IdOf(modifiers, key);
    ASSERT_GE(id, 0) << "key not taken: " << modifiers << "+" << key;
    hooks.Deliver(kMainHandle, kWmHotkey, static_cast<std::uintptr_t>(id), 0);
  }
  void SecondSet(const char* on, const char* play = "", const char* stop = "", const char* next = "",
                 const char* previous = "") {
    SetSetting("Lirko_Global Hotkeys", on);
    SetSetting("Lirko_Hotkey Play Pause", play);
    SetSetting("Lirko_Hotkey Stop", stop);
    SetSetting("Lirko_Hotkey Next", next);
    SetSetting("Lirko_Hotkey Previous", previous);
  }
  std::vector<FakeHotkeys::Combo> Taken() const {
    std::vector<FakeHotkeys::Combo> combos;
    for (const auto& [combo, taken] : hotkeys.taken) {
      EXPECT_EQ(taken.window, kMainHandle);
      combos.push_back(combo);
    }
    return combos;
  }

  FakeHotkeys hotkeys;
};

const std::vector<FakeHotkeys::Combo> kMediaCombos = {
    {0, kVkMediaNext}, {0, kVkMediaPrevious}, {0, kVkMediaStop}, {0, kVkMediaPlayPause}};

TEST(ReadHotkeySets, OffUntilSwitchedOnPresetsForEmptyAndNoKeyForNonsense) {
  FakeProfileFiles profile;
  FakeFileSystem fs;
  Services services;
  services.profiles = &profile;
  services.files = &fs;
  services.Filename = kIni;
  fs.AddFile(kIni);
  auto set = [&](const char* key, const char* value) {
    profile.Set(services.Filename, "VAROzoriv", key, value);
  };
  HotkeySet read = ReadHotkeySet(services);
  EXPECT_FALSE(read.on);
  EXPECT_EQ(read.keys[0], (HotkeyChoice{kCtrlAlt, 0x24}));  // Home
  EXPECT_EQ(read.keys[1], (HotkeyChoice{kCtrlAlt, 0x23}));  // End
  EXPECT_EQ(read.keys[2], (HotkeyChoice{kCtrlAlt, 0x22}));  // Page Down
  EXPECT_EQ(read.keys[3], (HotkeyChoice{kCtrlAlt, 0x21}));  // Page Up
  set("Lirko_Global Hotkeys", "1");
  set("Lirko_Hotkey Stop", "None");
  set("Lirko_Hotkey Next", "Ctrl+N");
  set("Lirko_Hotkey Previous", "Alt+Shift+B");
  read = ReadHotkeySet(services);
  EXPECT_TRUE(read.on);
  EXPECT_EQ(read.keys[1], HotkeyChoice{});
  EXPECT_EQ(read.keys[2], HotkeyChoice{});
  EXPECT_EQ(read.keys[3], (HotkeyChoice{hotkey::kAlt | hotkey::kShift, 0x42}));
  set("Lirko_Global Hotkeys", "x");  // not numeric: the default, off
  EXPECT_FALSE(ReadHotkeySet(services).on);
}

TEST_F(GlobalKeysTest, TheMediaKeysAreTakenWithTheWindowAndTheSecondSetOnlyWhenSwitchedOn) {
  Open();
  EXPECT_EQ(Taken(), kMediaCombos);
  EXPECT_TRUE(dialogs.shown.empty());
  // The window's unload lets go of every key, so a new copy can take them.
  window->Unload();
  EXPECT_TRUE(hotkeys.taken.empty());

  SecondSet("1");
  Open();
  auto expected = kMediaCombos;
  for (std::uint32_t key : {0x21u, 0x22u, 0x23u, 0x24u}) expected.push_back({kCtrlAlt, key});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Taken(), expected);
  window.reset();
  EXPECT_TRUE(hotkeys.taken.empty());
}

TEST_F(GlobalKeysTest, MediaKeysAnotherProgramHoldsStayWithItSilently) {
  hotkeys.heldElsewhere = {{0, kVkMediaPlayPause}, {0, kVkMediaNext}};
  Open();
  EXPECT_EQ(Taken(), (std::vector<FakeHotkeys::Combo>{{0, kVkMediaPrevious}, {0, kVkMediaStop}}));
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(GlobalKeysTest, AChosenKeyAnotherProgramHoldsIsToldAndTheOthersAreTaken) {
  SecondSet("1", "", "Ctrl+Shift+S");
  hotkeys.heldElsewhere = {{kCtrlAlt, 0x24}};
  Open();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].title, "Hotkeys");
  EXPECT_EQ(dialogs.shown[0].flags, mb::kIconWarning);
  EXPECT_EQ(dialogs.shown[0].text, HeldKeysMessage({"Ctrl+Alt+Home (Play/Pause)"}));
  EXPECT_GE(hotkeys.IdOf(hotkey::kControl | hotkey::kShift, 'S'), 0);
  EXPECT_GE(hotkeys.IdOf(kCtrlAlt, 0x22), 0);
  EXPECT_EQ(hotkeys.IdOf(kCtrlAlt, 0x24), -1);
}

TEST_F(GlobalKeysTest, TheSetupsOkTakesTheNewKeysAndLetsTheOldOnesGo) {
  MainWindowLinks links;
  links.setupDialog = [this] { SecondSet("1", "Ctrl+Alt+P", "None"); };
  FrmMain& w = Open(links);
  ASSERT_EQ(Taken(), kMediaCombos);
  w.mnuOptionsSetup->UserChoose();
  EXPECT_GE(hotkeys.IdOf(kCtrlAlt, 'P'), 0);
  EXPECT_EQ(hotkeys.IdOf(kCtrlAlt, 0x23), -1);  // Stop's preset, chosen away
  EXPECT_EQ(hotkeys.taken.size(), 4u + 3u);
  // Switched off again: only the media keys stay.
  links.setupDialog = [this] { SecondSet("0"); };
  window.reset();
  FrmMain& again = Open(links);
  EXPECT_EQ(hotkeys.taken.size(), 4u + 3u);
  again.mnuOptionsSetup->UserChoose();
  EXPECT_EQ(Taken(), kMediaCombos);
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(GlobalKeysTest, AHeldKeyIsToldAgainAtEachOkUntilItIsFree) {
  SecondSet("1");
  hotkeys.heldElsewhere = {{kCtrlAlt, 0x23}};
  MainWindowLinks links;
  links.setupDialog = [] {};
  FrmMain& w = Open(links);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  w.mnuOptionsSetup->UserChoose();
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[1].text, HeldKeysMessage({"Ctrl+Alt+End (Stop)"}));
  hotkeys.heldElsewhere.clear();
  w.mnuOptionsSetup->UserChoose();
  EXPECT_EQ(dialogs.shown.size(), 2u);
  EXPECT_GE(hotkeys.IdOf(kCtrlAlt, 0x23), 0);
  // All taken: a further OK changes nothing and tells nothing.
  w.mnuOptionsSetup->UserChoose();
  EXPECT_EQ(dialogs.shown.size(), 2u);
}

// What a playlist run leaves to compare: the songs started and where it is.
struct Outcome {
  std::vector<std::string> songs;
  std::int16_t current;
  bool playing;
  bool operator==(const Outcome&) const = default;
};
void PrintTo(const Outcome& o, std::ostream* os) {
  *os << o.songs.size() << " starts, entry " << o.current << (o.playing ? ", playing" : ", stopped");
  for (const std::string& s : o.songs) *os << "\n  " << s;
}

TEST_F(GlobalKeysTest, EachKeyDoesWhatItsButtonDoes) {
  struct Case {
    const char* what;
    bool playlist;
    bool stopFirst;
    std::function<void()> key;
    std::function<void(FrmMain&)> button;
  };
  auto media = [this](std::uint32_t vk) { return [this, vk] { Press(0, vk); }; };
  auto app = [this](std::uint32_t command) {
    return [this, command] { hooks.Deliver(kMainHandle, kWmAppCommand, 0, AppCommand(command)); };
  };
  auto chosen = [this](std::uint32_t vk) { return [this, vk] { Press(kCtrlAlt, vk); }; };
  auto play = [](FrmMain& w) { w.slcbPlay.onClick(); };
  auto stop = [](FrmMain& w) { w.slcbStop.onClick(); };
  auto next = [](FrmMain& w) { w.slcbNext.onClick(); };
  auto prev = [](FrmMain& w) { w.slcbPrev.onClick(); };
  auto none = [](FrmMain&) {};
  const Case cases[] = {
      {"play/pause while playing stops", true, false, media(kVkMediaPlayPause), stop},
      {"play/pause while stopped plays", true, true, media(kVkMediaPlayPause), play},
      {"stop key", true, false, media(kVkMediaStop), stop},
      {"next key", true, false, media(kVkMediaNext), next},
      {"previous key", true, false, media(kVkMediaPrevious), prev},
      {"next outside playlist mode", false, false, media(kVkMediaNext), next},
      {"previous outside playlist mode", false, false, media(kVkMediaPrevious), prev},
      {"app play/pause playing", true, false, app(14), stop},
      {"app play/pause stopped", true, true, app(14), play},
      {"app play while playing does nothing", true, false, app(46), none},
      {"app play stopped", true, true, app(46), play},
      {"app pause playing", true, false, app(47), stop},
      {"app pause stopped does nothing", true, true, app(47), none},
      {"app next", true, false, app(11), next},
      {"chosen play/pause", true, false, chosen(0x24), stop},
      {"chosen stop", true, false, chosen(0x23), stop},
      {"chosen next", true, false, chosen(0x22), next},
      {"chosen previous", true, false, chosen(0x21), prev},
  };
  SecondSet("1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto run = [&](const std::function<void()>& act) {
      processes.starts.clear();
      queue.Clear();
      if (c.playlist) {
        ThreeSongPlaylist();
      } else {
        SetSetting("PlayListEnabled", "0");
      }
      FrmMain& w = Open();
      if (c.stopFirst) w.slcbStop.onClick();
      act();
      std::vector<std::string> songs;
      for (const auto& s : processes.starts) songs.push_back(s.commandLine);
      Outcome o{songs, w.CurrentSong, w.spcemu().Playing()};
      window.reset();
      return o;
    };
    const Outcome byKey = run([&] { c.key(); });
    const Outcome byButton = run([&] { c.button(*window); });
    EXPECT_EQ(byKey, byButton);
  }
}

TEST_F(GlobalKeysTest, PlayPauseFollowsWhatPlays) {
  ThreeSongPlaylist();
  FrmMain& w = Open();
  ASSERT_TRUE(w.spcemu().Playing());
  Press(0, kVkMediaPlayPause);
  EXPECT_FALSE(w.spcemu().Playing());
  EXPECT_EQ(w.lblTime.Caption(), "(Not playing)");
  Press(0, kVkMediaPlayPause);
  EXPECT_TRUE(w.spcemu().Playing());
  EXPECT_EQ(processes.starts.size(), 2u);
  EXPECT_EQ(LastSong(), kSongs[0]);
  Press(0, kVkMediaNext);
  EXPECT_EQ(LastSong(), kSongs[1]);
  Press(0, kVkMediaPrevious);
  Press(0, kVkMediaPrevious);
  EXPECT_EQ(LastSong(), kSongs[2]);  // wraps, as the button
}

TEST_F(GlobalKeysTest, OtherAppCommandsAndHotkeysGoOnToTheWindow) {
  Open();
  hooks.reachedWindow.clear();
  EXPECT_EQ(hooks.Deliver(kMainHandle, kWmAppCommand, 0, AppCommand(10)), hooks.windowAnswer);  // volume up
  EXPECT_EQ(hooks.Deliver(kMainHandle, kWmHotkey, 99, 0), hooks.windowAnswer);
  EXPECT_EQ(hooks.reachedWindow, (std::vector<std::uint32_t>{kWmAppCommand, kWmHotkey}));
  hooks.reachedWindow.clear();
  // Ours is answered TRUE, so the system does not hand it on to the shell.
  EXPECT_EQ(hooks.Deliver(kMainHandle, kWmAppCommand, 0, AppCommand(13)), 1);
  EXPECT_TRUE(hooks.reachedWindow.empty());
}

}  // namespace
}  // namespace lirko::testing
