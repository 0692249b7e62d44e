// Contract tests of the stand-in players: each started as the front end
// starts it, found by the front end's title rules, stopped by exactly its
// own stop method.
#include <gtest/gtest.h>

#include "player/spc_file.h"
#include "standin_harness.h"

namespace lirko::testing {
namespace {

constexpr std::string_view kSongTitle = "Terra's Theme";

struct SongFiles {
  Folder folder{"songs"};
  std::string spc = folder.Write("terra.spc", BuildSpcFile(SampleTag()));
  std::string zstate = folder.Write("battle.zst", BuildZsnesState());

  static Id666Tag SampleTag() {
    Id666Tag tag;
    tag.title = std::string(kSongTitle);
    tag.game = "Sample Game";
    tag.seconds = 150;
    return tag;
  }
};

std::string FolderWithoutBackslash(const Folder& folder) {
  const std::string& path = folder.Path();
  return path.substr(0, path.size() - 1);
}

bool IsConsolePlayer(const std::string& name) { return name == "spcplay" || name == "openspc"; }

// The console window the front end's DOS search finds: title begins with
// the player title, GWL_ID 0, of a console window class.
HWND WaitForConsoleWindow(const StandIn& player) {
  HWND found = nullptr;
  WaitFor([&] { return (found = FindPlayerWindow(player.Title(), 0, 0, true)) != nullptr; }, kStartBoundMs);
  return found;
}

// The key stop as the front end makes it: try after try until the player ends.
std::optional<DWORD> StopWithF14(const StandIn& player, const Launched& launched) {
  std::optional<DWORD> code;
  WaitFor(
      [&] {
        if (HWND window = FindPlayerWindow(player.Title(), 0, 0, true)) PressF14(window);
        return (code = launched.WaitForExit(250)).has_value();
      },
      kStopBoundMs);
  return code;
}

// Presses F14 until the player logs that it ignored a key.
std::optional<std::string> PressUntilIgnored(const StandIn& player, HWND window) {
  std::optional<std::string> ignored;
  WaitFor(
      [&] {
        PressF14(window);
        return (ignored = player.WaitForEvent("ignored", 250)).has_value();
      },
      kStopBoundMs);
  return ignored;
}

struct ConsoleCase {
  const char* player;
  const char* configFile;
  const char* configText;
  std::vector<std::pair<const char*, const char*>> expected;  // key, value logged
  WORD show;
};

class ConsolePlayerStart : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(ConsolePlayerStart, IsFoundReadsItsConfigurationAndStopsOnF14) {
  const ConsoleCase& c = GetParam();
  SongFiles songs;
  StandIn player(c.player);
  player.Home().Write(c.configFile, c.configText);
  LaunchOptions options;
  options.show = c.show;
  Launched launched = Launch(player, ShortPath(songs.spc), options);
  ASSERT_TRUE(launched.Started());

  const auto playing = player.WaitForEvent("playing", kStartBoundMs);
  ASSERT_TRUE(playing) << "never played";
  EXPECT_EQ(Field(*playing, "songtitle"), std::string(kSongTitle));
  const auto started = player.WaitForEvent("started", 0);
  ASSERT_TRUE(started);
  EXPECT_EQ(Field(*started, "cmdline"), launched.CommandLine());
  EXPECT_EQ(Field(*started, "cwd"), FolderWithoutBackslash(player.Home()));
  EXPECT_EQ(Field(*started, "env"), "empty");
  EXPECT_EQ(Field(*started, "title"), player.Title()) << "the launcher's console title was changed";
  EXPECT_EQ(Field(*started, "config"), c.configFile);
  for (const auto& [key, value] : c.expected) EXPECT_EQ(Field(*started, key), value) << key;

  HWND window = WaitForConsoleWindow(player);
  ASSERT_NE(window, nullptr) << "no console window titled " << player.Title();
  EXPECT_TRUE(IsConsoleWindowClass(window)) << WindowClass(window);
  EXPECT_EQ(GetWindowLongA(window, GWL_ID), 0);

  EXPECT_EQ(StopWithF14(player, launched), 0u) << "F14 did not stop it";
  const auto stopped = player.WaitForEvent("stopped", 0);
  ASSERT_TRUE(stopped);
  EXPECT_EQ(Field(*stopped, "by"), "key");
  EXPECT_EQ(Field(*stopped, "key"), "0x7D");
}

INSTANTIATE_TEST_SUITE_P(
    StandIns, ConsolePlayerStart,
    ::testing::Values(
        // As the front end leaves the file: its own lines, others kept, one line without blanks.
        ConsoleCase{"spcplay",
                    "spcplay.cfg",
                    "; SpcPlay options\r\nSoundRate = 3\r\nStereo = 1\r\nForce8Bit = 0\r\n"
                    "Buffering = 4\r\nVolume=80\r\n",
                    {{"SoundRate", "3"}, {"Stereo", "1"}, {"Force8Bit", "0"}, {"Volume", "80"}},
                    SW_SHOWMINNOACTIVE},
        ConsoleCase{"spcplay",
                    "spcplay.cfg",
                    "SoundRate = 5\r\nStereo = 0\r\nForce8Bit = 1\r\nVolume = \r\n",
                    {{"SoundRate", "5"}, {"Stereo", "0"}, {"Force8Bit", "1"}, {"Volume", ""}},
                    SW_HIDE},
        ConsoleCase{"openspc",
                    "openspc.cfg",
                    "setfreq = 22727\r\nseturate = 100\r\nsetgui = 0\r\nsetdump = 0\r\n",
                    {{"setfreq", "22727"}, {"seturate", "100"}, {"setgui", "0"}, {"setdump", "0"}},
                    SW_SHOWMINNOACTIVE},
        ConsoleCase{"openspc",
                    "openspc.cfg",
                    "seturate = 120\r\nsetgui = 0\r\nsetdump = 0\r\n",
                    {{"seturate", "120"}, {"setgui", "0"}, {"setdump", "0"}},
                    SW_HIDE}),
    [](const ::testing::TestParamInfo<ConsoleCase>& info) {
      return std::string(info.param.player) + (info.param.show == SW_HIDE ? "Hidden" : "Minimised") +
             std::to_string(info.index);
    });

TEST(SpcPlayStandIn, RedirectedStartStopsOnBytesOnItsInput) {
  SongFiles songs;
  StandIn player("spcplay");
  // The redirected start: no title, hidden, the launcher's own environment.
  LaunchOptions options;
  options.withTitle = false;
  options.show = SW_HIDE;
  options.emptyEnvironment = false;
  options.pipes = true;
  Launched launched = Launch(player, ShortPath(songs.spc), options);
  ASSERT_TRUE(launched.Started());
  const auto started = player.WaitForEvent("playing", kStartBoundMs);
  ASSERT_TRUE(started);
  const auto startLine = player.WaitForEvent("started", 0);
  EXPECT_EQ(Field(*startLine, "stdin"), "pipe");
  EXPECT_NE(Field(*startLine, "env"), "empty") << "the launcher's environment was not seen";

  ASSERT_TRUE(launched.WriteInput(std::string(50, 'A')));
  EXPECT_EQ(launched.WaitForExit(kStopBoundMs), 0u) << "bytes on stdin did not stop it";
  const auto stopped = player.WaitForEvent("stopped", 0);
  ASSERT_TRUE(stopped);
  EXPECT_EQ(Field(*stopped, "by"), "pipe");
  EXPECT_EQ(Field(*stopped, "first"), "A");
}

TEST(SpcPlayStandIn, IgnoringKeysItStillStopsOnItsInput) {
  SongFiles songs;
  StandIn player("spcplay");
  player.Home().Write("spcplay.misbehave", "IgnoreKeys = 1\r\n");
  LaunchOptions options;
  options.pipes = true;
  Launched launched = Launch(player, ShortPath(songs.spc), options);
  ASSERT_TRUE(player.WaitForEvent("playing", kStartBoundMs));
  HWND window = WaitForConsoleWindow(player);
  ASSERT_NE(window, nullptr);

  const auto ignored = PressUntilIgnored(player, window);
  ASSERT_TRUE(ignored) << "F14 never reached it";
  EXPECT_EQ(Field(*ignored, "key"), "0x7D");
  EXPECT_TRUE(launched.Running());

  ASSERT_TRUE(launched.WriteInput("A"));
  EXPECT_EQ(launched.WaitForExit(kStopBoundMs), 0u);
  EXPECT_EQ(Field(*player.WaitForEvent("stopped", 0), "by"), "pipe");
}

TEST(OpenSpcStandIn, BytesOnARedirectedInputDoNotStopIt) {
  SongFiles songs;
  StandIn player("openspc");
  LaunchOptions options;
  options.pipes = true;
  Launched launched = Launch(player, ShortPath(songs.spc), options);
  ASSERT_TRUE(player.WaitForEvent("playing", kStartBoundMs));
  ASSERT_NE(WaitForConsoleWindow(player), nullptr);

  ASSERT_TRUE(launched.WriteInput(std::string(50, 'A')));
  EXPECT_FALSE(launched.WaitForExit(1500)) << "stopped by piped bytes";
  EXPECT_EQ(launched.UnreadInput(), 50u) << "it read its standard input";

  EXPECT_EQ(StopWithF14(player, launched), 0u);
  EXPECT_EQ(Field(*player.WaitForEvent("stopped", 0), "by"), "key");
}

struct WindowCase {
  const char* player;
  const char* titlePrefix;
  WORD show;
};

// The front end's searches: WinSpc begins, else ends, with "WinSPC"; ZD-Spc
// begins with " ZDSpc".
HWND FindWindowPlayer(const WindowCase& c, DWORD processId) {
  if (std::string_view(c.player) == "winspc") {
    HWND window = FindPlayerWindow("WinSPC", 0, processId, false);
    return window ? window : FindPlayerWindow("WinSPC", 2, processId, false);
  }
  return FindPlayerWindow(" ZDSpc", 0, processId, false);
}

HWND WaitForWindowPlayer(const WindowCase& c, DWORD processId) {
  HWND found = nullptr;
  WaitFor([&] { return (found = FindWindowPlayer(c, processId)) != nullptr; }, kStartBoundMs);
  return found;
}

class WindowPlayerStart : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowPlayerStart, IsFoundIgnoresKeysAndStopsOnWmClose) {
  const WindowCase& c = GetParam();
  SongFiles songs;
  StandIn player(c.player);
  LaunchOptions options;
  options.show = c.show;
  Launched launched = Launch(player, ShortPath(songs.spc), options);
  ASSERT_TRUE(launched.Started());

  // Logged once the window has been shown as the launcher asked.
  ASSERT_TRUE(player.WaitForEvent("window", kStartBoundMs));
  HWND window = FindWindowPlayer(c, 0);
  ASSERT_NE(window, nullptr) << "no window found by the front end's rules";
  EXPECT_EQ(WindowTitle(window), std::string(c.titlePrefix) + " - terra");
  EXPECT_EQ(FindWindowPlayer(c, launched.Id()), window) << "window of another process";
  EXPECT_EQ(IsWindowVisible(window) != FALSE, c.show != SW_HIDE);
  if (c.show == SW_SHOWMINNOACTIVE) {
    EXPECT_TRUE(IsIconic(window));
  }

  const auto started = player.WaitForEvent("started", 0);
  ASSERT_TRUE(started);
  EXPECT_EQ(Field(*started, "cmdline"), launched.CommandLine());
  EXPECT_EQ(Field(*started, "cwd"), FolderWithoutBackslash(player.Home()));
  EXPECT_EQ(Field(*started, "env"), "empty");
  EXPECT_EQ(Field(*player.WaitForEvent("playing", 0), "songtitle"), std::string(kSongTitle));

  const auto ignored = PressUntilIgnored(player, window);
  ASSERT_TRUE(ignored) << "F14 never reached its window";
  EXPECT_EQ(Field(*ignored, "key"), "0x7D");
  EXPECT_TRUE(launched.Running()) << "a key press stopped it";

  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(launched.WaitForExit(kStopBoundMs), 0u) << "WM_CLOSE did not end it";
  EXPECT_EQ(Field(*player.WaitForEvent("stopped", 0), "by"), "WM_CLOSE");
}

INSTANTIATE_TEST_SUITE_P(StandIns, WindowPlayerStart,
                         ::testing::Values(WindowCase{"winspc", "WinSPC", SW_SHOWMINNOACTIVE},
                                           WindowCase{"winspc", "WinSPC", SW_HIDE},
                                           WindowCase{"zdspc", " ZDSpc", SW_SHOWMINNOACTIVE},
                                           WindowCase{"zdspc", " ZDSpc", SW_HIDE}),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                           return std::string(info.param.player) +
                                  (info.param.show == SW_HIDE ? "Hidden" : "Minimised");
                         });

// A message box of a windowed player: its text, then OK.
std::optional<std::string> AnswerMessageBox(const char* titlePrefix, DWORD processId) {
  HWND box = nullptr;
  WaitFor(
      [&] {
        box = FindPlayerWindow(titlePrefix, 0, processId, false);
        return box && WindowClass(box) == "#32770";
      },
      kStartBoundMs);
  if (!box || WindowClass(box) != "#32770") return std::nullopt;
  char text[1024] = {};
  GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  return std::string(text);
}

TEST(StandInPlayers, BadSongsEndWithAMessageAndAnErrorCode) {
  SongFiles songs;
  const auto good = BuildSpcFile(SongFiles::SampleTag());
  struct Song {
    const char* name;
    std::string path;
    const char* messageHas;
  } badSongs[] = {
      {"missing", songs.folder.Path() + "nothere.spc", "does not exist"},
      {"text", songs.folder.Write("notes.spc", "not a song at all"), "not an SPC file"},
      {"cut short",
       songs.folder.Write("short.spc", std::vector<std::uint8_t>(good.begin(), good.begin() + 4096)),
       "cut short"},
  };
  const WindowCase players[] = {
      {"spcplay", "SPCPLAY", 0}, {"openspc", "OPENSPC", 0}, {"winspc", "WinSPC", 0}, {"zdspc", " ZDSpc", 0}};
  for (const auto& p : players) {
    for (const auto& song : badSongs) {
      SCOPED_TRACE(std::string(p.player) + ", " + song.name);
      StandIn player(p.player);
      // A missing song has no short form; the command line then names it whole.
      const std::string shortSong = ShortPath(song.path);
      Launched launched = Launch(player, shortSong.empty() ? song.path : shortSong, LaunchOptions{});
      ASSERT_TRUE(launched.Started());
      if (!IsConsolePlayer(p.player)) {
        const auto message = AnswerMessageBox(p.titlePrefix, launched.Id());
        ASSERT_TRUE(message) << "no message box";
        EXPECT_NE(message->find(song.messageHas), std::string::npos) << *message;
      }
      EXPECT_EQ(launched.WaitForExit(kStartBoundMs), 1u);
      const auto failed = player.WaitForEvent("failed", 0);
      ASSERT_TRUE(failed);
      EXPECT_NE(Field(*failed, "reason")->find(song.messageHas), std::string::npos) << *failed;
      EXPECT_FALSE(player.WaitForEvent("playing", 0));
    }
  }
}

TEST(StandInPlayers, ZsnesStatesPlayEverywhereButInWinSpc) {
  SongFiles songs;
  const std::string stateAsSpc = songs.folder.Write("state.spc", BuildZsnesState());
  const std::string spcAsState = songs.folder.Write("song.zs3", BuildSpcFile(SongFiles::SampleTag()));
  struct Case {
    const char* player;
    std::string song;
    const char* event;
  } cases[] = {
      {"spcplay", songs.zstate, "playing"}, {"openspc", songs.zstate, "playing"},
      {"zdspc", songs.zstate, "playing"},   {"winspc", songs.zstate, "refused"},
      {"winspc", stateAsSpc, "refused"},    {"winspc", spcAsState, "refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.player) + ", " + c.song);
    StandIn player(c.player);
    Launched launched = Launch(player, ShortPath(c.song), LaunchOptions{});
    EXPECT_TRUE(player.WaitForEvent(c.event, kStartBoundMs));
    EXPECT_FALSE(player.WaitForEvent(std::string_view(c.event) == "playing" ? "refused" : "playing", 0));
    if (std::string_view(c.player) == "winspc") {
      // The refusal is told in its window, which stays until closed.
      HWND window = WaitForWindowPlayer(WindowCase{"winspc", "WinSPC", 0}, launched.Id());
      ASSERT_NE(window, nullptr);
      EXPECT_TRUE(launched.Running());
      PostMessageA(window, WM_CLOSE, 0, 0);
      EXPECT_EQ(launched.WaitForExit(kStopBoundMs), 0u);
    }
  }
}

TEST(StandInPlayers, TakeAQuotedLongSongPath) {
  Folder songs("song folder");
  const std::string song = songs.Write("Terra Theme.spc", BuildSpcFile(SongFiles::SampleTag()));
  for (const char* name : {"spcplay", "winspc"}) {
    SCOPED_TRACE(name);
    StandIn player(name);
    Launched launched = Launch(player, "\"" + song + "\"", LaunchOptions{});
    const auto playing = player.WaitForEvent("playing", kStartBoundMs);
    ASSERT_TRUE(playing);
    EXPECT_EQ(Field(*playing, "song"), song);
    EXPECT_EQ(Field(*playing, "songtitle"), std::string(kSongTitle));
  }
}

TEST(StandInPlayers, EndByThemselvesWhenToldTo) {
  SongFiles songs;
  for (const char* name : {"spcplay", "openspc", "winspc", "zdspc"}) {
    SCOPED_TRACE(name);
    StandIn player(name);
    player.Home().Write(std::string(name) + ".misbehave", "ExitAfterSeconds = 1\r\n");
    Launched launched = Launch(player, ShortPath(songs.spc), LaunchOptions{});
    ASSERT_TRUE(player.WaitForEvent("playing", kStartBoundMs));
    EXPECT_EQ(launched.WaitForExit(kStopBoundMs), 0u);
    const auto stopped = player.WaitForEvent("stopped", 0);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(Field(*stopped, "by"), "self");
  }
}

TEST(StandInPlayers, SlowPlayerMakesItsWindowLate) {
  SongFiles songs;
  constexpr DWORD kDelayMs = 1500;
  for (const WindowCase& c : {WindowCase{"winspc", "WinSPC", 0}, WindowCase{"zdspc", " ZDSpc", 0}}) {
    SCOPED_TRACE(c.player);
    StandIn player(c.player);
    player.Home().Write(std::string(c.player) + ".misbehave", "WindowDelayMs = 1500\r\n");
    Launched launched = Launch(player, ShortPath(songs.spc), LaunchOptions{});
    ASSERT_TRUE(player.WaitForEvent("playing", kStartBoundMs));
    const DWORD playingAt = GetTickCount();
    ASSERT_NE(WaitForWindowPlayer(c, launched.Id()), nullptr);
    // The log line comes just before the delay, so the window cannot be sooner.
    EXPECT_GE(GetTickCount() - playingAt, kDelayMs - 300);
  }
}

}  // namespace
}  // namespace lirko::testing
