// The real lirko.exe's setup dialog, opened from the options menu: a player
// path typed and options ticked, OK, and the next song plays with them; the
// exit then stops the player, as "Quit player on exit" asks.
#include <gtest/gtest.h>

#include <cstdio>

#include "e2e/automation.h"
#include "e2e/desktop.h"
#include "player/spc_file.h"
#include "win/real_input.h"

namespace lirko::e2e {
namespace {

constexpr TwipsRect kOptions{420, 3600, 465, 330};
constexpr int kSetupWidth = 6345;
// Page 0 lies at 1290, 1770 in the dialog; its path box ends under "...".
constexpr TwipsRect kSpcPlayPath{1290 + 210, 1770 + 420, 3000, 315};
constexpr TwipsRect kStereo{1290 + 150, 1770 + 1920, 1620, 255};
constexpr TwipsRect kOk{4710, 4890, 1455, 525};
constexpr TwipsRect kPageList{480, 870, 1995, 330};
// Page 4 lies at 1320, 1800.
constexpr TwipsRect kQuitOnExit{1320 + 870, 1800 + 510, 2500, 255};

using lirko::testing::Tap;
using lirko::testing::TypeText;

std::string TextOf(HWND w) {
  char text[512] = {};
  ::SendMessageA(w, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

class SetupE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[16] = {};
    std::snprintf(name, sizeof name, "ls%06lx", ::GetTickCount() & 0xFFFFFFul);
    folder = MakeTempFolder(name);
    player = folder + "\\spcplay.exe";
    ASSERT_TRUE(::CopyFileA((BinaryFolder() + "\\spcplay.exe").c_str(), player.c_str(), FALSE));
    song = folder + "\\setup.spc";
    Id666Tag tag;
    tag.title = "Setup song";
    const std::vector<std::uint8_t> bytes = BuildSpcFile(tag);
    WriteFileText(song, std::string(bytes.begin(), bytes.end()));
    ::DeleteFileA(SettingsFile().c_str());
    WriteSetting(SettingsFile(), "VAROzoriv", "Ran Before", "1");
    WriteSetting(SettingsFile(), "VAROzoriv", "LastCheck", Today());
    WriteSetting(SettingsFile(), "VAROzoriv", "PlayerNumber", "0");
  }
  void TearDown() override {
    // The player is left playing at exit; it is ours to end.
    const std::string text = ReadFileText(folder + "\\spcplay.log");
    if (const auto at = text.find("pid=<"); at != std::string::npos) {
      if (HANDLE h = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, std::stoul(text.substr(at + 5)))) {
        ::TerminateProcess(h, 99);
        ::WaitForSingleObject(h, 5000);
        ::CloseHandle(h);
      }
    }
    ::DeleteFileA(SettingsFile().c_str());
  }
  std::string Key(const char* key) { return ReadSetting(SettingsFile(), "VAROzoriv", key); }

  std::string folder, player, song;
};

TEST_F(SetupE2E, APathAndAnOptionSetInTheDialogReachTheNextPlay) {
  auto lirko = Process::Start(LirkoExe(), "");
  ASSERT_TRUE(lirko.has_value());
  HWND main = WaitForMainWindowPastNotice(lirko->Id(), seconds(60));
  ASSERT_NE(main, nullptr) << "no main window";

  std::string why;
  ASSERT_TRUE(ClickButton(main, kOptions, &why)) << why;
  HWND menu = WaitForPopupMenu(lirko->Id(), seconds(10));
  ASSERT_NE(menu, nullptr) << "no options menu";
  ASSERT_TRUE(PickMenuByKey(menu, 'S'));
  HWND setup = WaitForWindow(lirko->Id(), main, kSetupWidth, seconds(20));
  ASSERT_NE(setup, nullptr) << "the setup dialog did not open";

  HWND path = ::WindowFromPoint(ScreenCentreOf(setup, kSpcPlayPath));
  ASSERT_NE(path, nullptr);
  // With no player named, the start named our own as player 0; the user
  // replaces it with another.
  EXPECT_EQ(TextOf(path), BinaryFolder() + "\\lirkospc.exe");
  ClickAt(setup, kSpcPlayPath);
  ::SendMessageA(path, EM_SETSEL, 0, -1);  // the whole path, so the typing replaces it
  TypeText(player);
  EXPECT_TRUE(WaitUntil([&] { return TextOf(path) == player; }, seconds(10), [&] { return TextOf(path); }));
  // Leaving the box checks the path: it exists, so no warning.
  ClickAt(setup, kStereo);
  HWND stereo = ::WindowFromPoint(ScreenCentreOf(setup, kStereo));
  EXPECT_TRUE(
      WaitUntil([&] { return ::SendMessageA(stereo, BM_GETCHECK, 0, 0) == BST_CHECKED; }, seconds(10),
                [&] { return "stereo box " + std::to_string(::SendMessageA(stereo, BM_GETCHECK, 0, 0)); }));
  Screenshot("setup-filled");
  // "Lirko options" from the page list by keys, then "Quit player on exit".
  ClickAt(setup, kPageList);
  for (int i = 0; i < 4; ++i) Tap(VK_DOWN);
  Tap(VK_RETURN);
  HWND quit = nullptr;
  EXPECT_TRUE(WaitUntil(
      [&] {
        quit = ::WindowFromPoint(ScreenCentreOf(setup, kQuitOnExit));
        return TextOf(quit) == "Quit player on exit";
      },
      seconds(10), [&] { return "under the quit box: '" + TextOf(quit) + "'"; }));
  ClickAt(setup, kQuitOnExit);
  EXPECT_TRUE(
      WaitUntil([&] { return ::SendMessageA(quit, BM_GETCHECK, 0, 0) == BST_CHECKED; }, seconds(10),
                [&] { return "quit box " + std::to_string(::SendMessageA(quit, BM_GETCHECK, 0, 0)); }));
  EXPECT_TRUE(BoxesOf(lirko->Id()).empty()) << "a box came up: " << BoxesOf(lirko->Id()).front().text;
  ASSERT_TRUE(ClickButton(setup, kOk, &why)) << why;
  ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(setup); }, seconds(10))) << "OK left the dialog open";
  EXPECT_EQ(Key("Player0"), player);
  EXPECT_EQ(Key("SpcPlay_Stereo Sound"), "1");
  EXPECT_EQ(Key("Lirko_On Exit Quit Player"), "1");

  // The next song, handed over by a second copy, plays in that player with that option.
  const auto second = RunAndWait(LirkoExe(), song, seconds(60));
  ASSERT_TRUE(second.has_value());
  const std::string log = folder + "\\spcplay.log";
  ASSERT_TRUE(WaitUntil([&] { return !Events(ReadLog(log), "playing").empty(); }, seconds(40),
                        [&] { return "log: " + ReadFileText(log); }));
  const auto started = Events(ReadLog(log), "started");
  ASSERT_FALSE(started.empty()) << ReadFileText(log);
  EXPECT_EQ(started.back().Field("Stereo"), "1") << ReadFileText(log);
  EXPECT_EQ(started.back().Field("Volume"), "60") << ReadFileText(log);
  const std::string config = ReadFileText(folder + "\\spcplay.cfg");
  EXPECT_NE(config.find("Stereo = 1"), std::string::npos) << config;
  EXPECT_NE(ReadFileText(log).find("setup.spc"), std::string::npos) << ReadFileText(log);

  // "Quit player on exit": the exit stops the player.
  EXPECT_TRUE(ExitFromTrayMenu(*lirko));
  EXPECT_TRUE(WaitUntil([&] { return !Events(ReadLog(log), "stopped").empty(); }, seconds(20),
                        [&] { return "log: " + ReadFileText(log); }));
}

}  // namespace
}  // namespace lirko::e2e
