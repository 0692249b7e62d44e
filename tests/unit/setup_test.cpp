// The setup dialog headless: every key it reads and writes with its older
// name, numbers a control cannot take, the pages, the pickers, the path
// checks, OK and Cancel.
#include "setup/frm_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fakes/fake_profile.h"
#include "fakes/fake_registry.h"
#include "fakes/fake_ui.h"

namespace lirko {
namespace {

constexpr const char* kIni = "C:\\WINDOWS\\PemberfoldPlugins.ini";
constexpr const char* kSection = "VAROzoriv";

class SetupTest : public ::testing::Test {
 protected:
  SetupTest() {
    fx.services.profiles = &profiles;
    fx.services.Filename = kIni;
    fx.files.AddFile(kIni);
  }
  void Set(const std::string& key, const std::string& value) { profiles.Set(kIni, kSection, key, value); }
  std::string Get(const std::string& key) const { return profiles.Get(kIni, kSection, key); }
  bool Has(const std::string& key) const { return profiles.Has(kIni, kSection, key); }
  std::vector<std::string> WrittenKeys() const {
    std::vector<std::string> keys;
    for (const auto& w : profiles.writes) keys.push_back(w.key);
    return keys;
  }
  FrmSetup& Open() {
    dialog = std::make_unique<FrmSetup>(fx.services);
    dialog->Show();
    return *dialog;
  }
  void Tab(FrmSetup& w, int shift = 0) { w.UserDialogKey(9, shift); }

  testing::FakeUi fx;
  testing::FakeProfileFiles profiles;
  std::unique_ptr<FrmSetup> dialog;
};

// One row per setting: how the dialog shows it and what OK writes back.
struct Row {
  const char* key;
  const char* oldKey;  // "" when there is none
  std::function<std::string(FrmSetup&)> shown;
  const char* stored;       // a value the control takes
  const char* display;      // how it shows that value
  const char* written;      // what OK writes for it
  const char* presetShown;  // with nothing usable stored
  const char* presetWritten;
};

std::string Check(const ui::CheckBox& c) { return std::to_string(c.Value()); }

std::vector<Row> Rows() {
  return {
      {"SpcPlay_8BitSound", "8BitSound", [](FrmSetup& w) { return Check(w.chkSP8Bit); }, "1", "1", "1", "0",
       "0"},
      {"SpcPlay_Sound Buffering", "Sound Buffering", [](FrmSetup& w) { return Check(w.chkSPSoundBuff); }, "1",
       "1", "1", "0", "0"},
      {"SpcPlay_Stereo Sound", "Stereo Sound", [](FrmSetup& w) { return Check(w.chkSPStereo); }, "1", "1",
       "1", "0", "0"},
      {"SpcPlay_Volume", "Volume", [](FrmSetup& w) { return w.cmboSPVolume.Text(); }, "80", "80%", "80",
       "60%", "60"},
      {"SpcPlay_Sound Quality", "Sound Quality", [](FrmSetup& w) { return w.cmboSpPlaybackRate.Text(); }, "3",
       "3. 44100 Hz", "3", "5. 32000 Hz", "5"},
      {"OpenSPC_Sound Quality", "", [](FrmSetup& w) { return w.cmboOSRate.Text(); }, "2", "2. 22727 Hz", "2",
       "1. 16129 Hz", "1"},
      {"OpenSPC_Update Rate", "", [](FrmSetup& w) { return w.cmboOSUpdate.Text(); }, "90", "90", "90", "100",
       "100"},
      {"WinSPC_HideWindow", "", [](FrmSetup& w) { return Check(w.chkWSHide); }, "1", "1", "1", "0", "0"},
      {"ZD-Spc_HideWindow", "", [](FrmSetup& w) { return Check(w.chkZdHide); }, "1", "1", "1", "0", "0"},
      {"Lirko_Hide Player", "Hide SPCPlay", [](FrmSetup& w) { return Check(w.chkHidePlayer); }, "1", "1", "1",
       "0", "0"},
      {"Lirko_On Exit Quit Player", "Quit SPCPlay", [](FrmSetup& w) { return Check(w.chkQuitSPCPlay); }, "1",
       "1", "1", "0", "0"},
      // Fading is on until a 0 is stored, and the box says so.
      {"Lirko_Fade Wave Device", "FadeWaveDevice", [](FrmSetup& w) { return Check(w.chkFadeOut); }, "0", "0",
       "0", "1", "1"},
      {"Lirko_RedirectStdInput", "UseRedirStd", [](FrmSetup& w) { return Check(w.chkUseStd); }, "1", "1", "1",
       "0", "0"},
      {"LirkoPlaylist_ResetOnChange", "ResetOnChange", [](FrmSetup& w) { return Check(w.chkResetOnChange); },
       "1", "1", "1", "0", "0"},
      {"LirkoPlaylist_Randomize Play", "RandomizePlay", [](FrmSetup& w) { return Check(w.chkRandomize); },
       "1", "1", "1", "0", "0"},
      {"LirkoPlaylist_Times From Tags", "", [](FrmSetup& w) { return Check(w.chkTimesFromTags); }, "0", "0",
       "0", "1", "1"},
      // Titles are on until a 0 is stored.
      {"Lirko_Song Titles", "", [](FrmSetup& w) { return Check(w.chkSongTitles); }, "0", "0", "0", "1", "1"},
  };
}

TEST_F(SetupTest, EveryKeyIsShownAndWrittenBackUnderItsCurrentName) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.key);
    // The current name.
    profiles = {};
    Set(row.key, row.stored);
    FrmSetup& w = Open();
    EXPECT_EQ(row.shown(w), row.display);
    w.slcbOK_Click();
    EXPECT_EQ(Get(row.key), row.written);

    // Nothing stored, and a word: the preset.
    for (const char* unusable : {"", "yes"}) {
      profiles = {};
      if (*unusable) Set(row.key, unusable);
      FrmSetup& p = Open();
      EXPECT_EQ(row.shown(p), row.presetShown) << "stored '" << unusable << "'";
      p.slcbOK_Click();
      // The update rate is written as it stands, not tested.
      const bool asTyped = std::string(row.key) == "OpenSPC_Update Rate";
      EXPECT_EQ(Get(row.key), asTyped && *unusable ? std::string("100") : std::string(row.presetWritten));
    }

    if (!*row.oldKey) continue;
    // Only the older name: read, and OK writes the current one beside it.
    profiles = {};
    Set(row.oldKey, row.stored);
    FrmSetup& o = Open();
    EXPECT_EQ(row.shown(o), row.display);
    o.slcbOK_Click();
    EXPECT_EQ(Get(row.key), row.written);
    EXPECT_EQ(Get(row.oldKey), row.stored) << "the older key stays";
    for (const auto& write : profiles.writes)
      EXPECT_NE(write.key, row.oldKey) << "older names are never written";

    // Both: the current name wins unless it is empty, even when it is a word.
    profiles = {};
    Set(row.oldKey, row.stored);
    Set(row.key, "junk");
    EXPECT_EQ(row.shown(Open()), row.presetShown);
    profiles = {};
    Set(row.oldKey, row.stored);
    Set(row.key, "");
    EXPECT_EQ(row.shown(Open()), row.display);
  }
}

TEST_F(SetupTest, OkWritesInTheTableOrderAndOnlyPathsThatExist) {
  fx.files.AddFile("C:\\SPC\\SPCPLAY.EXE");
  fx.files.AddFile("C:\\WINSPC\\WINSPC.EXE");
  Set("Player1", "C:\\OLD\\OPENSPC.EXE");
  Set("Player2", "C:\\OLD\\WINSPC.EXE");
  FrmSetup& w = Open();
  EXPECT_EQ(w.txtOSPath.Text(), "C:\\OLD\\OPENSPC.EXE") << "a stored path is shown whether or not it exists";
  w.txtSpPath.UserType("C:\\SPC\\SPCPLAY.EXE");
  w.txtOSPath.UserType("C:\\NOWHERE\\OPENSPC.EXE");
  w.txtWSPath.UserType("c:\\winspc\\winspc.exe");
  w.txtZDPath.UserType("");
  profiles.writes.clear();
  w.slcbOK_Click();
  const std::vector<std::string> order = {"SpcPlay_8BitSound",
                                          "SpcPlay_Sound Buffering",
                                          "SpcPlay_Stereo Sound",
                                          "SpcPlay_Volume",
                                          "SpcPlay_Sound Quality",
                                          "OpenSPC_Sound Quality",
                                          "OpenSPC_Update Rate",
                                          "WinSPC_HideWindow",
                                          "ZD-Spc_HideWindow",
                                          "Lirko_Hide Player",
                                          "Lirko_On Exit Quit Player",
                                          "Lirko_Fade Wave Device",
                                          "Lirko_RedirectStdInput",
                                          "LirkoPlaylist_ResetOnChange",
                                          "LirkoPlaylist_Randomize Play",
                                          "LirkoPlaylist_Times From Tags",
                                          "Lirko_Song Titles",
                                          "Player0",
                                          "Player2"};
  EXPECT_EQ(WrittenKeys(), order);
  EXPECT_EQ(Get("Player0"), "C:\\SPC\\SPCPLAY.EXE");
  EXPECT_EQ(Get("Player1"), "C:\\OLD\\OPENSPC.EXE") << "a missing file keeps the earlier path";
  EXPECT_EQ(Get("Player2"), "c:\\winspc\\winspc.exe");
  EXPECT_FALSE(Has("Player3"));
  EXPECT_FALSE(w.Loaded());
}

TEST_F(SetupTest, NumbersAControlCannotTakeLeaveItAtItsPresetAndNothingElse) {
  const struct {
    const char* key;
    const char* value;
  } stored[] = {
      {"SpcPlay_Volume", "200"},       {"SpcPlay_Volume", "0"},
      {"SpcPlay_Volume", "-10"},       {"SpcPlay_Volume", "106"},
      {"SpcPlay_Volume", "1e300"},     {"SpcPlay_Stereo Sound", "7"},
      {"SpcPlay_Stereo Sound", "-1"},  {"SpcPlay_Sound Quality", "6"},
      {"SpcPlay_Sound Quality", "-1"}, {"OpenSPC_Sound Quality", "4"},
      {"Lirko_Fade Wave Device", "3"}, {"LirkoPlaylist_Randomize Play", "99999"},
  };
  for (const auto& s : stored) {
    SCOPED_TRACE(std::string(s.key) + "=" + s.value);
    profiles = {};
    Set(s.key, s.value);
    // Neighbours that must still come through.
    Set("SpcPlay_8BitSound", "1");
    Set("OpenSPC_Update Rate", "85");
    Set("Player3", "C:\\ZD\\ZDSPC.EXE");
    FrmSetup& w = Open();
    EXPECT_EQ(w.cmboSPVolume.Text(), "60%");
    EXPECT_EQ(w.chkSPStereo.Value(), 0);
    EXPECT_EQ(w.cmboSpPlaybackRate.ListIndex(), 5);
    EXPECT_EQ(w.cmboOSRate.ListIndex(), 1);
    EXPECT_EQ(w.chkFadeOut.Value(), 1);
    EXPECT_EQ(w.chkRandomize.Value(), 0);
    EXPECT_EQ(w.chkSP8Bit.Value(), 1);
    EXPECT_EQ(w.cmboOSUpdate.Text(), "85");
    EXPECT_EQ(w.txtZDPath.Text(), "C:\\ZD\\ZDSPC.EXE");
    EXPECT_TRUE(fx.dialogs.shown.empty());
  }
  // A grayed box is a value a check box takes.
  profiles = {};
  Set("SpcPlay_Stereo Sound", "2");
  EXPECT_EQ(Open().chkSPStereo.Value(), 2);
}

TEST_F(SetupTest, VolumeRoundsToTheNearestTenHalvesToEven) {
  const struct {
    const char* stored;
    const char* shown;
  } cases[] = {{"60", "60%"},   {"65", "60%"},  {"55", "60%"},   {"64", "60%"},   {"66", "70%"},
               {"75", "80%"},   {"10", "10%"},  {"14", "10%"},   {"15", "20%"},   {"100", "100%"},
               {"105", "100%"}, {"6e1", "60%"}, {" 30 ", "30%"}, {"34.9", "30%"}, {"5", "60%"}};
  for (const auto& c : cases) {
    profiles = {};
    Set("SpcPlay_Volume", c.stored);
    FrmSetup& w = Open();
    EXPECT_EQ(w.cmboSPVolume.Text(), c.shown) << c.stored;
  }
  profiles = {};
  Set("SpcPlay_Volume", "65");
  Open().slcbOK_Click();
  EXPECT_EQ(Get("SpcPlay_Volume"), "60");
}

// A console player's page whose path names our own player is called so,
// as soon as the path does.
TEST_F(SetupTest, PagesOfOurOwnPlayerAreCalledSo) {
  fx.files.AddFile("C:\\LIRKO\\LIRKOSPC.EXE");
  Set("Player1", "C:\\LIRKO\\LIRKOSPC.EXE");
  FrmSetup& w = Open();
  EXPECT_EQ(w.cmboPlayer.Items(),
            (std::vector<std::string>{"SpcPlay options", "Lirko's own player", "WinSpc options",
                                      "ZD-Spc options", "Lirko options", "More Lirko options", "Hotkeys"}));
  EXPECT_EQ(w.lblGen2.Caption(), "SpcPlay Path:");
  EXPECT_EQ(w.lblGen3.Caption(), "Lirko's own player:");
  w.txtSpPath.UserType("c:\\lirko\\lirkospc.exe");
  w.txtOSPath.UserType("c:\\openspc\\openspc.exe");
  EXPECT_EQ(w.cmboPlayer.List(0), "Lirko's own player");
  EXPECT_EQ(w.cmboPlayer.List(1), "OpenSpc options");
  EXPECT_EQ(w.cmboPlayer.ListIndex(), 0);  // the page shown stays
  EXPECT_EQ(w.lblGen2.Caption(), "Lirko's own player:");
  EXPECT_EQ(w.lblGen3.Caption(), "OpenSpc Path:");
}

TEST_F(SetupTest, ListsHoldTheirEntriesAndPreselections) {
  FrmSetup& w = Open();
  EXPECT_EQ(w.cmboPlayer.Items(),
            (std::vector<std::string>{"SpcPlay options", "OpenSpc options", "WinSpc options",
                                      "ZD-Spc options", "Lirko options", "More Lirko options", "Hotkeys"}));
  EXPECT_EQ(w.cmboPlayer.ListIndex(), 0);
  EXPECT_EQ(w.cmboSpPlaybackRate.Items(),
            (std::vector<std::string>{"0. 8000 Hz", "1. 11025 Hz", "2. 22050 Hz", "3. 44100 Hz",
                                      "4. 16000 Hz", "5. 32000 Hz"}));
  ASSERT_EQ(w.cmboSPVolume.ListCount(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(w.cmboSPVolume.List(i), std::to_string(i * 10 + 10) + "%");
  EXPECT_EQ(w.cmboOSRate.Items(),
            (std::vector<std::string>{"0. 11906 Hz", "1. 16129 Hz", "2. 22727 Hz", "3. 45454 Hz"}));
  ASSERT_EQ(w.cmboOSUpdate.ListCount(), 41);
  EXPECT_EQ(w.cmboOSUpdate.List(0), "80");
  EXPECT_EQ(w.cmboOSUpdate.List(40), "120");
  EXPECT_EQ(w.cmboOSUpdate.GetStyle(), ui::ComboBox::Style::DropDownCombo);
  EXPECT_EQ(w.cmboPriority.ListCount(), 0);
  EXPECT_FALSE(w.pctHoldPriority.Visible());
  EXPECT_FALSE(w.chkResetOnChange.Enabled());
  // A second opening starts afresh: no doubled entries.
  w.slcbCancel_Click();
  w.Show();
  EXPECT_EQ(w.cmboSPVolume.ListCount(), 10);
  EXPECT_EQ(w.cmboPlayer.ListCount(), 7);
}

TEST_F(SetupTest, UpdateRateTypedAsLettersIsSavedAndShownAsTheDefaultNextTime) {
  FrmSetup& w = Open();
  w.cmboOSUpdate.UserType("fast");
  w.slcbOK_Click();
  EXPECT_EQ(Get("OpenSPC_Update Rate"), "fast");
  EXPECT_EQ(Open().cmboOSUpdate.Text(), "100");
}

TEST_F(SetupTest, CancelLeavesTheFileUntouched) {
  fx.files.AddFile("C:\\SPC\\SPCPLAY.EXE");
  FrmSetup& w = Open();
  w.chkSPStereo.UserClick();
  w.cmboSPVolume.UserSelect(9);
  w.txtSpPath.UserType("C:\\SPC\\SPCPLAY.EXE");
  w.slcbCancel.onClick();
  EXPECT_TRUE(profiles.writes.empty());
  EXPECT_FALSE(w.Loaded());
}

// Esc is Cancel; Enter in a box, or anywhere but on a button, closes nothing.
TEST_F(SetupTest, EscCancelsAndEnterInABoxClosesNothing) {
  fx.files.AddFile("C:\\SPC\\SPCPLAY.EXE");
  FrmSetup& w = Open();
  w.txtSpPath.UserType("C:\\SPC\\SPCPLAY.EXE");
  w.txtSpPath.SetFocus();
  EXPECT_FALSE(w.UserDialogKey(ui::kKeyEnter, 0));
  w.cmboSPVolume.SetFocus();
  EXPECT_FALSE(w.UserDialogKey(ui::kKeyEnter, 0));
  EXPECT_TRUE(w.Loaded());
  EXPECT_TRUE(w.UserDialogKey(ui::kKeyEscape, 0));
  EXPECT_FALSE(w.Loaded());
  EXPECT_TRUE(profiles.writes.empty());
  EXPECT_TRUE(fx.dialogs.shown.empty());
}

TEST_F(SetupTest, EachEntryBringsItsPageToTheFrontAndTabStaysOnIt) {
  FrmSetup& w = Open();
  for (int page = 0; page < kSetupPages; ++page) {
    w.cmboPlayer.UserSelect(page);
    EXPECT_EQ(w.Page(), page);
    const auto& order = w.Controls();
    auto at = [&](const ui::Control* c) { return std::find(order.begin(), order.end(), c) - order.begin(); };
    for (int other = 0; other < kSetupPages; ++other) {
      if (other == page) continue;
      EXPECT_GT(at(w.pctOptions[page]), at(w.pctOptions[other]))
          << "page " << page << " behind page " << other;
      EXPECT_FALSE(w.pctOptions[other]->Visible()) << other;
    }
    EXPECT_TRUE(w.pctOptions[page]->Visible());
  }

  // Tab walks the list, the page in front, Cancel and OK, and round again.
  w.cmboPlayer.UserSelect(0);
  w.cmboPlayer.SetFocus();
  std::vector<std::string> seen;
  for (int i = 0; i < 12; ++i) {
    Tab(w);
    seen.push_back(w.ActiveControl() ? w.ActiveControl()->Name() : "(none)");
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"txtSpPath", "cmdPickSpcPlay", "chkSP8Bit", "chkSPSoundBuff",
                                            "chkSPStereo", "cmboSPVolume", "cmboSpPlaybackRate", "slcbCancel",
                                            "slcbOK", "cmboPlayer", "txtSpPath", "cmdPickSpcPlay"}));
  w.cmboPlayer.UserSelect(4);
  w.cmboPlayer.SetFocus();
  seen.clear();
  for (int i = 0; i < 7; ++i) {
    Tab(w);
    seen.push_back(w.ActiveControl()->Name());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"chkHidePlayer", "chkQuitSPCPlay", "chkFadeOut", "chkUseStd",
                                            "chkRandomize", "slcbCancel", "slcbOK"}));
  Tab(w, 1);
  EXPECT_EQ(w.ActiveControl()->Name(), "slcbCancel");
}

TEST_F(SetupTest, PickersStartAtTheStoredPathAndFillTheBoxInLowerCase) {
  Set("Player0", "C:\\Stored\\SPCPLAY.EXE");
  Set("Player3", "C:\\Stored\\ZDSPC.EXE");
  FrmSetup& w = Open();
  w.txtSpPath.UserType("typed");
  fx.dialogs.AnswerOpen("C:\\Players\\SpcPlay.EXE");
  w.cmdPickSpcPlay.UserClick();
  ASSERT_EQ(fx.dialogs.openRequests.size(), 1u);
  const FileDialogRequest& r = fx.dialogs.openRequests[0];
  EXPECT_EQ(r.fileName, "C:\\Stored\\SPCPLAY.EXE") << "the stored path, not the box's";
  EXPECT_EQ(r.filter, "Executable files (*.exe, *.com, *.bat)|*.exe;*.com;*.bat|All Files (*.*)|*.*");
  EXPECT_EQ(r.flags, 0x1804u);
  EXPECT_EQ(w.txtSpPath.Text(), "c:\\players\\spcplay.exe");

  // Cancel puts the stored path back over whatever was typed.
  w.txtZDPath.UserType("typed");
  fx.dialogs.AnswerOpen(std::nullopt);
  w.cmdPickZDPath.UserClick();
  EXPECT_EQ(w.txtZDPath.Text(), "c:\\stored\\zdspc.exe");
  EXPECT_TRUE(fx.dialogs.shown.empty());

  // Each button fills its own page's box.
  fx.dialogs.AnswerOpen("C:\\O\\OPENSPC.EXE");
  w.cmdPickOpenspc.UserClick();
  fx.dialogs.AnswerOpen("C:\\W\\WINSPC.EXE");
  w.cmdPickWSPath.UserClick();
  EXPECT_EQ(w.txtOSPath.Text(), "c:\\o\\openspc.exe");
  EXPECT_EQ(w.txtWSPath.Text(), "c:\\w\\winspc.exe");
  EXPECT_EQ(w.txtSpPath.Text(), "c:\\players\\spcplay.exe");
}

TEST_F(SetupTest, PathChecksWarnWhenTheFileIsMissing) {
  fx.files.AddFile("C:\\SPC\\SPCPLAY.EXE");
  FrmSetup& w = Open();
  const auto leave = [&](ui::Control& from, ui::Control& to) {
    from.SetFocus();
    to.SetFocus();
  };
  const struct {
    const char* name;
    std::function<void()> act;
    bool warns;
  } cases[] = {
      {"SpcPlay box empty", [&] { leave(w.txtSpPath, w.cmdPickSpcPlay); }, true},
      {"SpcPlay box missing file",
       [&] {
         w.txtSpPath.UserType("C:\\SPC\\GONE.EXE");
         leave(w.txtSpPath, w.chkSP8Bit);
       },
       true},
      {"SpcPlay box existing file",
       [&] {
         w.txtSpPath.UserType("c:\\spc\\spcplay.exe");
         leave(w.txtSpPath, w.chkSP8Bit);
       },
       false},
      {"OpenSpc button checks the OpenSpc box",
       [&] {
         w.txtOSPath.UserType("C:\\NO\\OPENSPC.EXE");
         leave(w.cmdPickOpenspc, w.cmboPlayer);
       },
       true},
      {"OpenSpc box itself is not checked", [&] { leave(w.txtOSPath, w.cmboPlayer); }, false},
      {"OpenSpc button with an existing file",
       [&] {
         w.txtOSPath.UserType("C:\\SPC\\SPCPLAY.EXE");
         leave(w.cmdPickOpenspc, w.cmboPlayer);
       },
       false},
      {"WinSpc box is not checked",
       [&] {
         w.txtWSPath.UserType("C:\\NO\\WINSPC.EXE");
         leave(w.txtWSPath, w.cmdPickWSPath);
         leave(w.cmdPickWSPath, w.cmboPlayer);
       },
       false},
  };
  for (const auto& c : cases) {
    for (int page : {0, 1, 2}) {
      if (std::string(c.name).find(page == 0 ? "SpcPlay" : page == 1 ? "OpenSpc" : "WinSpc") == 0)
        w.cmboPlayer.UserSelect(page);
    }
    fx.dialogs.shown.clear();
    c.act();
    if (c.warns) {
      ASSERT_EQ(fx.dialogs.shown.size(), 1u) << c.name;
      EXPECT_EQ(fx.dialogs.shown[0].title, "Warning!");
      EXPECT_EQ(fx.dialogs.shown[0].flags, 0x30u);
      EXPECT_EQ(fx.dialogs.shown[0].text,
                "Warning!\r\n\r\nThe file you have specified as a player doesn't exist!\r\n\r\n"
                "Please check that the file is there, and that the path is correct.");
    } else {
      EXPECT_TRUE(fx.dialogs.shown.empty()) << c.name;
    }
  }
}

TEST_F(SetupTest, TheOpenDialogTakingTheFocusIsNoPathCheck) {
  FrmSetup& w = Open();
  w.cmboPlayer.UserSelect(1);
  w.cmdPickOpenspc.SetFocus();
  // The dialog takes the focus from the button; the pick names no file yet.
  fx.dialogs.onOpen = [&] { w.cmdPickOpenspc.UserFocus(false); };
  fx.dialogs.AnswerOpen("C:\\NOWHERE\\OPENSPC.EXE");
  w.cmdPickOpenspc.UserClick();
  EXPECT_TRUE(fx.dialogs.shown.empty());
  EXPECT_EQ(w.txtOSPath.Text(), "c:\\nowhere\\openspc.exe");
  // Leaving the button for another control afterwards still checks.
  w.cmdPickOpenspc.SetFocus();
  w.cmboPlayer.SetFocus();
  ASSERT_EQ(fx.dialogs.shown.size(), 1u);
  EXPECT_EQ(fx.dialogs.shown[0].title, "Warning!");
}

TEST_F(SetupTest, ReadingAndSavingShowTheHourglass) {
  FrmSetup& w = Open();
  EXPECT_EQ(fx.screen.pointers, (std::vector<MousePointer>{MousePointer::Hourglass, MousePointer::Default}));
  fx.screen.pointers.clear();
  w.slcbOK_Click();
  EXPECT_EQ(fx.screen.pointers, (std::vector<MousePointer>{MousePointer::Hourglass, MousePointer::Default}));
}

TEST_F(SetupTest, TheAssociationButtonRegistersTheProgram) {
  testing::FakeRegistry registry;
  fx.services.registry = &registry;
  fx.services.AppPath = "C:\\Program Files\\Lirko";
  fx.services.ExeName = "lirko";
  FrmSetup& w = Open();
  w.cmboPlayer.UserSelect(5);
  EXPECT_EQ(w.cmdAssociate.Caption(), "Associate Lirko with SPC files");
  w.cmdAssociate.UserClick();
  EXPECT_EQ(registry.notifications, 1);
  const auto spc = registry.keys.find({RegistryRoot::CurrentUser, "SOFTWARE\\CLASSES\\.SPC"});
  ASSERT_NE(spc, registry.keys.end());
  EXPECT_EQ(spc->second.at(""), "Lirko.SPCData");
  ASSERT_EQ(fx.dialogs.shown.size(), 1u);
  EXPECT_EQ(fx.dialogs.shown[0].text, "The file association has been made!");
}

TEST_F(SetupTest, ControlsSitOnTheirPages) {
  FrmSetup& w = Open();
  const struct {
    const ui::Control& c;
    const ui::Container& page;
    ui::Rect place;
  } cases[] = {
      {w.cmboPlayer, w, {480, 870, 1995, 330}},
      {w.pctOptions0, w, {1290, 1770, 3615, 2505}},
      {w.pctOptions4, w, {1320, 1800, 3585, 2505}},
      {w.pctOptions5, w, {1290, 1800, 3615, 2505}},
      {w.txtSpPath, w.pctOptions0, {210, 420, 3345, 315}},
      {w.cmdPickSpcPlay, w.pctOptions0, {3270, 450, 255, 255}},
      {w.pctHoldSPVolume, w.pctOptions0, {1875, 1290, 1665, 255}},
      {w.cmboSPVolume, w.pctHoldSPVolume, {-30, -30, 1725, 315}},
      {w.txtOSPath, w.pctOptions1, {210, 420, 3345, 315}},
      {w.pctHoldOSUpdate, w.pctOptions1, {165, 1905, 1665, 255}},
      {w.chkWSHide, w.pctOptions2, {210, 930, 2400, 255}},
      {w.chkZdHide, w.pctOptions3, {210, 930, 2400, 255}},
      {w.chkRandomize, w.pctOptions4, {870, 2190, 2500, 255}},
      {w.chkTimesFromTags, w.pctOptions5, {210, 270, 3285, 255}},
      {w.chkSongTitles, w.pctOptions5, {210, 570, 3285, 255}},
      {w.cmdAssociate, w.pctOptions5, {210, 2070, 3285, 315}},
      {w.slcbCancel, w, {3180, 4890, 1455, 525}},
      {w.slcbOK, w, {4710, 4890, 1455, 525}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(&c.c.Parent(), &c.page) << c.c.Name();
    EXPECT_EQ(c.c.Place(), c.place) << c.c.Name();
  }
  EXPECT_EQ(w.Width(), 6345);
  EXPECT_EQ(w.Height(), 5580);
  EXPECT_EQ(w.chkWSHide.Caption(), "&Hide WinSpc");
  EXPECT_EQ(w.chkQuitSPCPlay.Caption(), "Quit player on exit");
  EXPECT_EQ(w.chkSPStereo.ForeColour(), 0x00FFFFu);
  EXPECT_EQ(w.chkZdHide.ForeColour(), 0xFFFFFFu);
}

// Nothing on a page runs past its edges, where the page would cut it off
// (the lists' arrows were cut at page 0's right edge).
TEST_F(SetupTest, EveryControlLiesWithinItsPage) {
  FrmSetup& w = Open();
  for (const ui::PictureBox* page :
       {&w.pctOptions0, &w.pctOptions1, &w.pctOptions2, &w.pctOptions3, &w.pctOptions4, &w.pctOptions5}) {
    for (const ui::Control* c : page->Controls()) {
      if (c->Kind() == ui::ControlKind::Timer) continue;
      const ui::Rect r = c->Place();
      EXPECT_GE(r.left, 0) << c->Name();
      EXPECT_GE(r.top, 0) << c->Name();
      EXPECT_LE(r.left + r.width, page->Width()) << c->Name() << " on " << page->Name();
      EXPECT_LE(r.top + r.height, page->Height()) << c->Name() << " on " << page->Name();
    }
  }
}

}  // namespace
}  // namespace lirko
