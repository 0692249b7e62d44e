// The main window headless: its controls and menus, the load, the options
// and tray handlers, and the exit.
#include <gtest/gtest.h>

#include "controls/window_helpers.h"
#include "playlist/temp_folder.h"
#include "unit/main_window_fixture.h"

namespace lirko::testing {
namespace {

struct Placed {
  const char* name;
  ui::Rect place;
};

TEST_F(MainWindowTest, ControlsSitWhereTheTableSays) {
  FrmMain& w = Open();
  const Placed table[] = {
      {"slcbVolUp", {4290, 1590, 405, 195}},   {"pctBar", {4305, 3210, 375, 120}},
      {"slcbNext", {3990, 4020, 795, 765}},    {"slcbPlayList", {3540, 480, 465, 330}},
      {"slcbOptions", {420, 3600, 465, 330}},  {"slcbPlay", {3120, 4020, 795, 765}},
      {"slcbStop", {2265, 4020, 795, 765}},    {"slcbPrev", {1410, 4020, 795, 765}},
      {"slcbVolDown", {4290, 3360, 405, 195}}, {"imgTitle", {150, 180, 1275, 465}},
      {"lblAuthors", {390, 2520, 2085, 225}},  {"lblSong", {390, 1290, 2025, 225}},
      {"imgInactive", {150, 180, 1230, 465}},  {"lblTime", {390, 1905, 2025, 225}},
  };
  for (const Placed& p : table) {
    ui::Control* c = w.Find(p.name);
    ASSERT_NE(c, nullptr) << p.name;
    // The bar's top follows the volume; only its left and size are fixed.
    if (std::string(p.name) == "pctBar") {
      EXPECT_EQ(c->Left(), p.place.left);
      EXPECT_EQ(c->Width(), p.place.width);
      EXPECT_EQ(c->Height(), p.place.height);
      continue;
    }
    EXPECT_EQ(c->Place(), p.place) << p.name;
  }
  EXPECT_EQ(w.Width(), 5190);
  EXPECT_EQ(w.Height(), 5175);
  EXPECT_EQ(w.BackColour(), 0x000000u);
  EXPECT_EQ(w.WindowTitle(), "Lirko");
  EXPECT_TRUE(w.Caption().empty());  // no title bar, so no offset for the buttons
  EXPECT_EQ(w.pctBar.ToolTip(), "You can't drag this.");
  EXPECT_FALSE(w.pctBar.Border());
  EXPECT_FALSE(w.imgInactive.Visible());
  EXPECT_EQ(w.tmrAppWatcher.Interval(), 250u);
  EXPECT_EQ(w.tmrCountdown.Interval(), 1000u);
  EXPECT_EQ(w.tmrVolWatch.Interval(), 500u);
  EXPECT_FALSE(w.tmrAppWatcher.Enabled());
  EXPECT_FALSE(w.tmrCountdown.Enabled());
  EXPECT_TRUE(w.tmrVolWatch.Running());
}

TEST_F(MainWindowTest, ButtonsAndLinesHaveTheirLook) {
  FrmMain& w = Open();
  struct Look {
    CoolButton* button;
    const char* caption;
    const char* font;
    double size;
    ui::Colour over;
  };
  const Look looks[] = {
      {&w.slcbVolUp, "5", "Marlett", 9.75, 0xFFC0C0},     {&w.slcbVolDown, "6", "Marlett", 9.75, 0xFFC0C0},
      {&w.slcbPlayList, "6", "Marlett", 20.25, 0xFFC0C0}, {&w.slcbOptions, "6", "Marlett", 20.25, 0xFFC0C0},
      {&w.slcbNext, ":", "Webdings", 24, 0xFFF0F0},       {&w.slcbPlay, "4", "Webdings", 24, 0xFFF0F0},
      {&w.slcbStop, "<", "Webdings", 24, 0xFFF0F0},       {&w.slcbPrev, "9", "Webdings", 24, 0xFFF0F0},
  };
  for (const Look& l : looks) {
    SCOPED_TRACE(l.button->Name());
    EXPECT_EQ(l.button->Caption(), l.caption);
    EXPECT_EQ(l.button->TextFont().name, l.font);
    EXPECT_DOUBLE_EQ(l.button->TextFont().size, l.size);
    EXPECT_EQ(l.button->BackColour(), 5388560u);
    EXPECT_EQ(l.button->BevelHi(), 16761024u);
    EXPECT_EQ(l.button->BevelLo(), 8388608u);
    EXPECT_EQ(l.button->TextColourOver(), l.over);
  }
  for (ui::Label* l : {&w.lblAuthors, &w.lblSong, &w.lblTime}) {
    EXPECT_EQ(l->ForeColour(), ui::kWhite);
    EXPECT_TRUE(l->Transparent());
    EXPECT_EQ(l->GetFont(), ui::MakeFont("Arial", 8.25));
  }
  EXPECT_EQ(w.lblSong.Caption(), "(No song chosen)");
  EXPECT_EQ(w.lblTime.Caption(), "(Single file mode)");  // the single-file look at load
}

std::vector<std::string> Captions(const ui::MenuItem& menu) {
  std::vector<std::string> out;
  for (const auto& item : menu.Items()) out.push_back(item->Caption());
  return out;
}

TEST_F(MainWindowTest, MenusHoldTheirItemsInOrder) {
  FrmMain& w = Open();
  EXPECT_EQ(Captions(w.mnuOptions),
            (std::vector<std::string>{"Playlist mode", "-", "Player", "-", "&Setup...", "&About...",
                                      "&Updates...", "-", "Minimi&ze", "-", "E&xit"}));
  EXPECT_EQ(Captions(*w.mnuOptionsPlayerM),
            (std::vector<std::string>{"SpcPlay", "OpenSpc", "WinSpc", "ZD-Spc"}));
  EXPECT_EQ(Captions(w.mnuPopup), (std::vector<std::string>{"&Next Song", "&Play", "&Stop", "&Previous Song",
                                                            "-", "&Playlist...", "-", "E&xit"}));
}

TEST_F(MainWindowTest, FirstStartWelcomesOnceAndWritesItsKeys) {
  clock.calendar = {2026, 12, 22, 12, 0, 0, 2};
  SetSetting("Ran Before", "");
  FrmMain& w = Open();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].title, "Welcome!");
  EXPECT_EQ(dialogs.shown[0].flags, mb::kIconInformation);
  EXPECT_EQ(
      dialogs.shown[0].text,
      "Hi, welcome to Lirko!\r\n\r\nThis is the first time you've run this frontend. You'll need to set up "
      "your players to get it working.\r\n\r\nClick on the Options arrow to bring up a menu, and select "
      "Setup. Fill in all the information, and that's it!");
  EXPECT_TRUE(w.FirstRun);
  EXPECT_EQ(Setting("Ran Before"), "1");
  EXPECT_EQ(Setting("Current hWnd"), std::to_string(kMainHandle));
  EXPECT_EQ(Setting("LastCheck"), "12-22-2026");

  window.reset();
  dialogs.shown.clear();
  Open();
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_FALSE(window->FirstRun);
}

// A first start stores "Quit player on exit" on, so Exit stops the music;
// a choice already stored, under either name, stays as it is.
TEST_F(MainWindowTest, FirstStartStoresQuitPlayerOnExitUnlessChosen) {
  const struct {
    const char* ranBefore;
    const char* current;  // nullptr: not stored
    const char* old;
    const char* after;  // the current key afterwards; nullptr: not there
    bool stopsAtExit;
  } cases[] = {
      {"", nullptr, nullptr, "1", true},       {"", "0", nullptr, "0", false},
      {"", nullptr, "0", nullptr, false},      {"", "1", nullptr, "1", true},
      {"1", nullptr, nullptr, nullptr, false},  // not a first start
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ranBefore) + "/" + (c.current ? c.current : "-") + "/" +
                 (c.old ? c.old : "-"));
    profile = {};
    SetSetting("Ran Before", c.ranBefore);
    SetSetting("LastCheck", DateText(clock.calendar));  // no Saturday question
    SetSetting("Player0", kPlayerPaths[0]);
    if (c.current) SetSetting("Lirko_On Exit Quit Player", c.current);
    if (c.old) SetSetting("Quit SPCPlay", c.old);
    dialogs.Answer(mb::kAnswerOk);
    FrmMain& w = Open();
    EXPECT_EQ(profile.Has(kIni, "VAROzoriv", "Lirko_On Exit Quit Player"), c.after != nullptr);
    if (c.after) {
      EXPECT_EQ(Setting("Lirko_On Exit Quit Player"), c.after);
    }
    // Exit with a song playing.
    dialogs.AnswerOpen(std::string(kSongs[0]));
    w.slcbPlay.onClick();
    ASSERT_TRUE(w.spcemu().Playing());
    const WindowId player = lastPlayerWindow;
    window.reset();
    EXPECT_EQ(!windows.Exists(player), c.stopsAtExit);
    if (windows.Exists(player)) windows.Remove(player);
    dialogs.shown.clear();
  }
}

TEST_F(MainWindowTest, LoadRunsItsStepsInOrder) {
  // Handle, playlist (which starts its first entry), welcome, Saturday, date,
  // then the hook: each step sees what the ones before it left.
  ThreeSongPlaylist();
  SetSetting("Ran Before", "0");
  clock.calendar = {2026, 12, 26, 9, 0, 0, 6};
  SetSetting("LastCheck", "12-19-2026");
  std::vector<std::string> steps;
  processes.onStart = [&](const ProcessStart&, const ProcessIds&) { steps.push_back("player"); };
  struct Recording : FakeDialogs {
    std::vector<std::string>* steps;
    int MessageBox(const std::string& text, unsigned flags, const std::string& title) override {
      steps->push_back(title);
      return FakeDialogs::MessageBox(text, flags, title);
    }
  } boxes;
  boxes.steps = &steps;
  boxes.Answer(mb::kAnswerOk);
  boxes.Answer(mb::kAnswerNo);
  services.dialogs = &boxes;
  Open();
  std::vector<std::string> writes;
  for (const auto& w : profile.writes)
    if (w.section == "VAROzoriv") writes.push_back(w.key);
  EXPECT_EQ(steps, (std::vector<std::string>{"player", "Welcome!", "Question"}));
  EXPECT_EQ(writes, (std::vector<std::string>{"Current hWnd", "Ran Before", "Lirko_On Exit Quit Player",
                                              "LastCheck"}));
  EXPECT_EQ(LastSong(), kSongs[0]);
  EXPECT_EQ(hooks.hooked.count(kMainHandle), 1u);
  EXPECT_TRUE(window->mnuOptionsPlayer[0]->Checked());
  EXPECT_EQ(window->spcemu().PlayerNumber, 0);
}

TEST_F(MainWindowTest, TheSilentPlayerCheckShowsNoBox) {
  SetSetting("Player0", "C:\\GONE\\SPCPLAY.EXE");
  SetSetting("PlayerNumber", "0");
  Open();
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_FALSE(window->QuietPlayerCheck);
}

TEST_F(MainWindowTest, SaturdayAsksOnceADay) {
  clock.calendar = {2026, 12, 26, 9, 0, 0, 6};
  SetSetting("LastCheck", "12-19-2026");
  int boards = 0;
  MainWindowLinks links;
  links.noticeBoard = [&] { ++boards; };
  dialogs.Answer(mb::kAnswerYes);
  Open(links);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "It's Saturday. Do you want to view the notice board for Lirko?");
  EXPECT_EQ(dialogs.shown[0].flags, mb::kIconQuestion | mb::kYesNo);
  EXPECT_EQ(dialogs.shown[0].title, "Question");
  EXPECT_EQ(boards, 1);
  EXPECT_EQ(Setting("LastCheck"), "12-26-2026");

  window.reset();
  Open(links);
  EXPECT_EQ(dialogs.shown.size(), 1u);  // not again the same day
}

TEST_F(MainWindowTest, OnlyASaturdayAsksAboutTheNoticeBoard) {
  // A week whose every day last checked the day before.
  for (int day = 20; day <= 26; ++day) {
    SCOPED_TRACE("December " + std::to_string(day));
    clock.calendar = {2026, 12, day, 9, 0, 0, day - 20};
    SetSetting("LastCheck", "12-" + std::to_string(day - 1) + "-2026");
    const bool saturday = day == 26;
    dialogs.shown.clear();
    if (saturday) dialogs.Answer(mb::kAnswerNo);
    window.reset();
    Open();
    ASSERT_EQ(dialogs.shown.size(), saturday ? 1u : 0u);
    if (saturday) {
      EXPECT_EQ(dialogs.shown[0].text, "It's Saturday. Do you want to view the notice board for Lirko?");
    }
    EXPECT_EQ(Setting("LastCheck"), "12-" + std::to_string(day) + "-2026");
  }
}

TEST_F(MainWindowTest, NoIsAnsweredWithoutTheBoardAndOtherDaysDoNotAsk) {
  clock.calendar = {2027, 1, 2, 9, 0, 0, 6};
  SetSetting("LastCheck", "12-26-2026");
  int boards = 0;
  MainWindowLinks links;
  links.noticeBoard = [&] { ++boards; };
  dialogs.Answer(mb::kAnswerNo);
  Open(links);
  EXPECT_EQ(boards, 0);
  EXPECT_EQ(Setting("LastCheck"), "01-02-2027");
  window.reset();
  clock.calendar = {2027, 1, 3, 9, 0, 0, 0};
  Open(links);
  EXPECT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(Setting("LastCheck"), "01-03-2027");
}

TEST_F(MainWindowTest, OurOwnPlayerInAConsolePlayersPlaceIsCreditedAsItself) {
  const char* ours = "C:\\Lirko\\LirkoSpc.exe";
  fs.AddFile(ours);
  SetSetting("Player1", ours);
  FrmMain& w = Open();
  w.mnuOptionsPlayer[1]->UserChoose();
  EXPECT_EQ(w.lblAuthors.Caption(), "Lirko's own player");
  w.mnuOptionsPlayer[0]->UserChoose();
  EXPECT_EQ(w.lblAuthors.Caption(), w.PlayerCredits[0]);
}

TEST_F(MainWindowTest, ChoosingAPlayerWhileStopped) {
  SetSetting("Player2", kPlayerPaths[2]);
  FrmMain& w = Open();
  w.mnuOptionsPlayer[2]->UserChoose();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(w.mnuOptionsPlayer[i]->Checked(), i == 2) << i;
  EXPECT_EQ(Setting("PlayerNumber"), "2");
  EXPECT_EQ(w.lblAuthors.Caption(), w.PlayerCredits[2]);
  EXPECT_EQ(w.spcemu().PlayerPath(), kPlayerPaths[2]);
  EXPECT_EQ(w.spcemu().PlayerNumber, 2);
  // A player whose program is missing leaves the controller without a path.
  w.mnuOptionsPlayer[3]->UserChoose();
  EXPECT_EQ(w.spcemu().PlayerPath(), "");
}

TEST_F(MainWindowTest, ChoosingAPlayerWhilePlayingIsRefused) {
  FrmMain& w = Open();
  dialogs.AnswerOpen(kSongs[0]);
  w.slcbPlay.onClick();
  ASSERT_TRUE(w.spcemu().Playing());
  w.mnuOptionsPlayer[1]->UserChoose();
  EXPECT_EQ(dialogs.shown.back().text, "Sorry, you can't change player while playing. Stop playing first.");
  EXPECT_TRUE(w.mnuOptionsPlayer[0]->Checked());
  EXPECT_FALSE(w.mnuOptionsPlayer[1]->Checked());
  EXPECT_EQ(Setting("PlayerNumber"), "");
}

TEST_F(MainWindowTest, OptionsButtonPopsItsMenuUnderItsLeftEdge) {
  screen.metrics[metric::kCxFixedFrame] = 3;
  screen.metrics[metric::kCyFixedFrame] = 3;
  FrmMain& w = Open();
  toolkit.popups.clear();
  w.slcbOptions_Click();
  ASSERT_EQ(toolkit.popups.size(), 1u);
  EXPECT_EQ(toolkit.popups[0].menu, &w.mnuOptions);
  EXPECT_EQ(toolkit.popups[0].align, ui::PopupAlign::Centre);
  const ui::TwipsScale s = w.Scale();
  EXPECT_EQ(toolkit.popups[0].at.x, s.ToPixelsX(w.Left() + 45 + 420));
  EXPECT_EQ(toolkit.popups[0].at.y, s.ToPixelsY(w.Top() + 45 + 3600 + 330 + 30));
}

TEST_F(MainWindowTest, PlaylistButtonOutsidePlaylistMode) {
  int viewers = 0;
  MainWindowLinks links;
  links.playlistViewer = [&] { ++viewers; };
  FrmMain& w = Open(links);
  w.slcbPlayList_Click();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "You're not in Playlist mode, so this window isn't available.");
  EXPECT_EQ(dialogs.shown[0].title, "No can do!");
  EXPECT_EQ(dialogs.shown[0].flags, mb::kIconInformation);
  EXPECT_EQ(viewers, 0);
  w.UsePlayList = true;
  w.slcbPlayList_Click();
  EXPECT_EQ(viewers, 1);
}

TEST_F(MainWindowTest, SetupAndAboutRunWithTheHoverTimersOff) {
  bool timersDuringSetup = true;
  MainWindowLinks links;
  FrmMain* w = nullptr;
  links.setupDialog = [&] { timersDuringSetup = w->slcbPlay.TimerOn(); };
  w = &Open(links);
  ASSERT_TRUE(w->slcbPlay.TimerOn());
  w->mnuOptionsSetup->UserChoose();
  EXPECT_FALSE(timersDuringSetup);
  EXPECT_TRUE(w->slcbPlay.TimerOn());
  w->mnuOptionsAbout->UserChoose();  // no about box yet: nothing but the timers
  EXPECT_TRUE(w->slcbPlay.TimerOn());
}

// Our own player in a console player's place is called so in the player
// menu, also once the setup has put it there or taken it away.
TEST_F(MainWindowTest, ThePlayerMenuNamesOurOwnPlayer) {
  const auto captions = [](FrmMain& w) {
    std::vector<std::string> out;
    for (auto* item : w.mnuOptionsPlayer) out.push_back(item->Caption());
    return out;
  };
  SetSetting("Player1", kOwnPlayerPath);
  SetSetting("Player2", kOwnPlayerPath);  // a Windows player's place: no console player's contract
  MainWindowLinks links;
  links.setupDialog = [&] {
    SetSetting("Player0", kOwnPlayerPath);
    SetSetting("Player1", kPlayerPaths[1]);
  };
  FrmMain& w = Open(links);
  EXPECT_EQ(captions(w), (std::vector<std::string>{"SpcPlay", "Lirko's own player", "WinSpc", "ZD-Spc"}));
  w.mnuOptionsSetup->UserChoose();
  EXPECT_EQ(captions(w), (std::vector<std::string>{"Lirko's own player", "OpenSpc", "WinSpc", "ZD-Spc"}));
  w.mnuOptionsPlayer[0]->UserChoose();
  EXPECT_EQ(w.lblAuthors.Caption(), "Lirko's own player");
}

TEST_F(MainWindowTest, TrayIconMenuMinimizeAndRestore) {
  FrmMain& w = Open();
  ASSERT_FALSE(tray.calls.empty());
  EXPECT_EQ(tray.calls[0].command, tray::kAdd);
  EXPECT_EQ(tray.calls[0].record.tip, "Lirko");
  ASSERT_TRUE(tray.calls[0].record.icon);
  EXPECT_EQ(tray.calls[0].record.icon->kind, ui::Picture::Kind::Icon);

  toolkit.popups.clear();
  screen.cursor = {700, 500};
  tray.Send(0x201);  // left button: nothing
  EXPECT_TRUE(toolkit.popups.empty());
  tray.Send(0x204);  // right button
  ASSERT_EQ(toolkit.popups.size(), 1u);
  EXPECT_EQ(toolkit.popups[0].menu, &w.mnuPopup);
  EXPECT_EQ(toolkit.popups[0].at, (ui::Point{700, 500}));

  w.mnuOptionsMinimize->UserChoose();
  EXPECT_FALSE(w.Visible());
  EXPECT_EQ(w.State(), ui::WindowState::Minimized);
  tray.Send(0x203);  // double click
  EXPECT_TRUE(w.Visible());
  EXPECT_EQ(w.State(), ui::WindowState::Normal);
}

TEST_F(MainWindowTest, ExitRemovesTheTemporaryFolderAndEveryWindow) {
  const std::string temp = TempFolder(fs);
  fs.AddFolder(temp);
  fs.AddFile(temp + "\\A.SPC");
  FrmMain& w = Open();
  dialogs.AnswerOpen(kSongs[0]);
  w.slcbPlay.onClick();
  ASSERT_TRUE(w.spcemu().Playing());
  const std::size_t startsBefore = processes.starts.size();
  w.mnuPopupExit->UserChoose();
  EXPECT_FALSE(fs.FolderExists(temp));
  EXPECT_TRUE(toolkit.LoadedForms().empty());
  EXPECT_FALSE(w.HasController());
  EXPECT_EQ(tray.calls.back().command, tray::kDelete);
  EXPECT_EQ(clock.ActiveTimers(), 0u);
  EXPECT_EQ(processes.starts.size(), startsBefore);
  // The release rule leaves the normally started player playing.
  EXPECT_TRUE(windows.Exists(lastPlayerWindow));
}

TEST_F(MainWindowTest, QuitPlayerOnExitDecidesWhetherThePlayerStops) {
  const struct {
    const char* key;
    const char* value;
    bool stops;
  } cases[] = {
      {"Lirko_On Exit Quit Player", "1", true},
      {"Lirko_On Exit Quit Player", "0", false},
      {"Lirko_On Exit Quit Player", "", false},
      {"Quit SPCPlay", "1", true},  // the older name, as the setup dialog reads it
      {"Lirko_On Exit Quit Player", "no", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    profile.Set(kIni, "VAROzoriv", "Lirko_On Exit Quit Player", "");
    profile.Set(kIni, "VAROzoriv", "Quit SPCPlay", "");
    profile.Set(kIni, "VAROzoriv", c.key, c.value);
    FrmMain& w = Open();
    dialogs.AnswerOpen(kSongs[0]);
    w.slcbPlay.onClick();
    ASSERT_TRUE(w.spcemu().Playing());
    const WindowId player = lastPlayerWindow;
    ASSERT_TRUE(windows.Exists(player));
    w.mnuPopupExit->UserChoose();
    EXPECT_FALSE(w.HasController());
    EXPECT_EQ(windows.Exists(player), !c.stops);
    window.reset();
    if (windows.Exists(player)) windows.Remove(player);
  }
}

TEST_F(MainWindowTest, ExitGoesOnWhenTheTemporaryFolderCannotGo) {
  const std::string temp = TempFolder(fs);
  fs.AddFolder(temp);
  fs.AddFile(temp + "\\HELD.SPC");
  fs.Find(temp + "\\HELD.SPC")->locked = true;
  FrmMain& w = Open();
  w.ExitProgram();
  EXPECT_TRUE(toolkit.LoadedForms().empty());
}

TEST_F(MainWindowTest, ExitGoesOnWhenWindowsNamesNoTemporaryFolder) {
  fs.tempDir = "";
  FrmMain& w = Open();
  EXPECT_NO_THROW(w.ExitProgram());
  EXPECT_TRUE(toolkit.LoadedForms().empty());
  EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace
}  // namespace lirko::testing
