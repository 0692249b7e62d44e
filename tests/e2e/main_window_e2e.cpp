// The real lirko.exe with its main window, driven from outside as a user
// would: the first start, a playlist that counts down and wraps, the
// transport buttons, the player watcher, a second copy's hand-offs, files
// dropped from outside every Windows process, and Exit from the tray while an
// archive song plays. The WinSpc stand-in plays; its log tells what played.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>

#include "e2e/automation.h"
#include "e2e/desktop.h"
#include "e2e/winspc_fixture.h"
#include "player/spc_file.h"
#include "songs/spc_songs.h"
#include "win/real_input.h"

namespace lirko::e2e {
namespace {

// Places of the window's controls in twips, as the window lays them out.
constexpr TwipsRect kPlay{3120, 4020, 795, 765};
constexpr TwipsRect kStop{2265, 4020, 795, 765};
constexpr TwipsRect kNext{3990, 4020, 795, 765};
constexpr TwipsRect kPrev{1410, 4020, 795, 765};
// Somewhere on the window's background for drops: left of the transport row.
constexpr TwipsRect kBackground{300, 4400, 300, 300};

// Tray menu items by their place (separators do not count) and access keys.
constexpr int kTrayPlay = 2;
constexpr int kTrayPrevious = 4;

const char* const kWelcome =
    "Hi, welcome to Lirko!\r\n\r\nThis is the first time you've run this frontend. You'll need to set up "
    "your "
    "players to get it working.\r\n\r\nClick on the Options arrow to bring up a menu, and select Setup. Fill "
    "in "
    "all the information, and that's it!";
const char* const kPlayerClosed =
    "Your player has closed unexpectedly.\r\n\r\nDo you want to start it up again?";

std::string Key(const char* key) { return ReadSetting(SettingsFile(), "VAROzoriv", key); }
void SetKey(const char* key, const std::string& value) {
  WriteSetting(SettingsFile(), "VAROzoriv", key, value);
}

bool IsFolder(const std::string& path) {
  const DWORD a = ::GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string LongName(const std::string& path) {
  char buffer[MAX_PATH * 2] = {};
  const DWORD n = ::GetLongPathNameA(path.c_str(), buffer, sizeof buffer);
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : path;
}

// A ZIP archive of stored members, as any zip tool writes one.
void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out, central;
  auto u16 = [](std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
  };
  auto u32 = [&](std::string& s, unsigned long v) {
    u16(s, static_cast<unsigned>(v & 0xFFFF));
    u16(s, static_cast<unsigned>(v >> 16));
  };
  for (const auto& [name, data] : members) {
    const unsigned long crc =
        ::crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    const unsigned long offset = out.size();
    u32(out, 0x04034B50);
    u16(out, 10), u16(out, 0), u16(out, 0), u16(out, 0), u16(out, 0x21);
    u32(out, crc), u32(out, data.size()), u32(out, data.size());
    u16(out, static_cast<unsigned>(name.size())), u16(out, 0);
    out += name + data;
    u32(central, 0x02014B50);
    u16(central, 20), u16(central, 10), u16(central, 0), u16(central, 0), u16(central, 0), u16(central, 0x21);
    u32(central, crc), u32(central, data.size()), u32(central, data.size());
    u16(central, static_cast<unsigned>(name.size())), u16(central, 0), u16(central, 0), u16(central, 0),
        u16(central, 0);
    u32(central, 0), u32(central, offset);
    central += name;
  }
  const unsigned long centralAt = out.size();
  out += central;
  u32(out, 0x06054B50);
  u16(out, 0), u16(out, 0), u16(out, static_cast<unsigned>(members.size())),
      u16(out, static_cast<unsigned>(members.size()));
  u32(out, central.size()), u32(out, centralAt), u16(out, 0);
  WriteFileText(path, out);
}

struct Entry {
  std::string path;  // the folder, or empty for an archive entry
  std::string file;
  int dur;
  std::string zip;
};

class MainWindowE2E : public WinSpcE2E {
 protected:
  void SetUp() override { UseWinSpc("lm"); }

  std::string Song(const std::string& file, const std::string& title) {
    Id666Tag tag;
    tag.title = title;
    const auto bytes = BuildSpcFile(tag);
    const std::string path = folder + "\\" + file;
    WriteFileText(path, std::string(bytes.begin(), bytes.end()));
    return path;
  }

  // A playlist written by hand: times below 6 stay as they are.
  std::string Playlist(const std::string& file, const std::vector<Entry>& entries) {
    std::string text = "[Queue]\r\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto& e = entries[i];
      text += "Queue" + std::to_string(i) + "=Path=" + (e.path.empty() ? "" : e.path) +
              "\\;Filename=" + e.file + ";Dur=" + std::to_string(e.dur) + ";ZF=" + e.zip + "\r\n";
    }
    const std::string path = folder + "\\" + file;
    WriteFileText(path, text);
    return path;
  }

  void UsePlaylist(const std::string& playlist) {
    SetKey("PlayListEnabled", "1");
    SetKey("CurrentQueue", playlist);
  }

  // Starts the program; the box the start-up checks show when the players'
  // PIF files are missing is answered, any other box is left to the test.
  void Start(const std::string& arguments = "") {
    auto started = Process::Start(LirkoExe(), arguments);
    ASSERT_TRUE(started.has_value());
    lirko = std::move(*started);
  }

  // Waits for the main window, answering only the PIF notice on the way.
  HWND WaitReady() {
    HWND main = nullptr;
    std::vector<Box> other;
    const bool ready = PumpUntil(
        [&] {
          other.clear();
          for (auto& box : BoxesOf(lirko->Id())) {
            if (box.title == "Message!" && box.text.find("pif folder") != std::string::npos)
              Answer(box, IDOK);
            else
              other.push_back(box);
          }
          main = MainWindowOf(lirko->Id());
          return main != nullptr || !other.empty() || lirko->Ended();
        },
        seconds(60));
    EXPECT_TRUE(ready) << "neither the main window nor a box within 60 s";
    EXPECT_TRUE(other.empty()) << "a box: " << (other.empty() ? "" : other[0].title + ": " + other[0].text);
    EXPECT_FALSE(lirko->Ended()) << "lirko.exe ended with " << lirko->ExitCode();
    return main;
  }

  std::vector<LogLine> Playing() const { return Events(ReadLog(log), "playing"); }
  // Waits until `count` songs have started, and gives the seconds from now
  // at which each started; the screenshot is taken once `shotAt` have.
  std::vector<double> StartTimes(std::size_t count, std::size_t shotAt, const char* shot) {
    std::vector<double> startedAt;
    const auto t0 = std::chrono::steady_clock::now();
    std::size_t seen = 0;
    bool taken = false;
    EXPECT_TRUE(WaitUntil(
        [&] {
          const std::size_t n = Playing().size();
          for (; seen < n; ++seen)
            startedAt.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
          if (n == shotAt && !taken) taken = !Screenshot(shot).empty();
          return n >= count;
        },
        seconds(60), [&] { return "songs played: " + PlayingTitles() + "\n" + Seen(); }));
    return startedAt;
  }
  // What a failure should tell: the boxes open now and the player's log.
  // Where the program unpacks archive members.
  static std::string LirkoTempFolder() {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    return std::string(temp) + "Lirko";
  }
  std::string Seen() const {
    std::string seen;
    if (lirko) {
      for (const auto& box : BoxesOf(lirko->Id()))
        seen += "open box \"" + box.title + "\": " + box.text + "\n";
    }
    for (HWND w : PlayerWindows()) {
      char title[128] = {};
      ::GetWindowTextA(w, title, sizeof title);
      DWORD pid = 0;
      ::GetWindowThreadProcessId(w, &pid);
      seen += "player window \"" + std::string(title) + "\" of pid " + std::to_string(pid) +
              (::IsWindowVisible(w) ? " (visible)\n" : " (hidden)\n");
    }
    return seen + "log:\n" + ReadFileText(log);
  }
  // Every top-level window whose title begins with the player's name.
  static BOOL CALLBACK CollectPlayerWindow(HWND w, LPARAM param) {
    char title[16] = {};
    ::GetWindowTextA(w, title, sizeof title);
    if (std::string(title).rfind("WinSPC", 0) == 0) reinterpret_cast<std::vector<HWND>*>(param)->push_back(w);
    return TRUE;
  }
  static std::vector<HWND> PlayerWindows() {
    std::vector<HWND> found;
    ::EnumWindows(CollectPlayerWindow, reinterpret_cast<LPARAM>(&found));
    return found;
  }
  std::string PlayingTitles() const {
    std::string titles;
    for (const auto& l : Playing()) titles += l.Field("songtitle") + " ";
    return titles;
  }
  // Waits until the player has started `count` songs in all.
  ::testing::AssertionResult WaitPlays(std::size_t count, milliseconds limit = seconds(30)) {
    return WaitUntil([&] { return Playing().size() >= count; }, limit,
                     [&] { return "songs played: " + PlayingTitles() + "\n" + Seen(); });
  }
  std::string LastTitle() const {
    const auto p = Playing();
    return p.empty() ? std::string() : p.back().Field("songtitle");
  }
  // Whether the player that started last still runs.
  bool LastPlayerRuns() const {
    const auto p = Playing();
    if (p.empty()) return false;
    HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, std::stoul(p.back().Field("pid")));
    if (h == nullptr) return false;
    const bool runs = ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    ::CloseHandle(h);
    return runs;
  }

  void Click(const TwipsRect& button) {
    std::string why;
    ASSERT_TRUE(ClickButton(main, button, &why)) << why;
  }

  void TrayPick(const std::vector<int>& path) {
    ASSERT_TRUE(TrayClick(lirko->Id(), WM_RBUTTONDOWN)) << "no tray owner window";
    HWND menu = WaitForPopupMenu(lirko->Id(), seconds(10));
    ASSERT_NE(menu, nullptr) << "no tray menu";
    ASSERT_TRUE(PickMenuItem(menu, path));
  }
  void TrayKey(char key) {
    ASSERT_TRUE(TrayClick(lirko->Id(), WM_RBUTTONDOWN)) << "no tray owner window";
    HWND menu = WaitForPopupMenu(lirko->Id(), seconds(10));
    ASSERT_NE(menu, nullptr) << "no tray menu";
    ASSERT_TRUE(PickMenuByKey(menu, key));
  }
  // "E&xit" from the tray menu: the program ends.
  void ExitFromTray() {
    ASSERT_TRUE(ExitFromTrayMenu(*lirko)) << "lirko.exe still runs after Exit";
    EXPECT_EQ(lirko->ExitCode(), 0u);
  }

  HWND main = nullptr;
};

TEST_F(MainWindowE2E, FirstStartWelcomesOnceAndWritesItsKeys) {
  ::WritePrivateProfileStringA("VAROzoriv", "Ran Before", nullptr, SettingsFile().c_str());
  ::WritePrivateProfileStringA("VAROzoriv", "LastCheck", nullptr, SettingsFile().c_str());
  Start();
  auto welcome = WaitForBox(lirko->Id(), seconds(60));
  ASSERT_TRUE(welcome.has_value()) << "no welcome box";
  if (welcome->title == "Message!") {  // the PIF notice comes first on a fresh prefix
    Answer(*welcome, IDOK);
    welcome = WaitForBox(lirko->Id(), seconds(30), {welcome->window});
    ASSERT_TRUE(welcome.has_value()) << "no welcome box";
  }
  EXPECT_EQ(welcome->title, "Welcome!");
  EXPECT_EQ(welcome->text, kWelcome);
  EXPECT_EQ(welcome->buttons, std::vector<std::string>{"OK"});
  Screenshot("main-welcome");
  ASSERT_TRUE(Answer(*welcome, IDOK));
  // A Saturday asks about the notice board once that day, and no other day does.
  if (TodayIsSaturday()) {
    auto saturday = WaitForBox(lirko->Id(), seconds(30), {welcome->window});
    ASSERT_TRUE(saturday.has_value()) << "no notice-board question on a Saturday";
    EXPECT_EQ(saturday->title, "Question");
    EXPECT_EQ(saturday->text, "It's Saturday. Do you want to view the notice board for Lirko?");
    ASSERT_TRUE(Answer(*saturday, IDNO));
  }
  main = WaitReady();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(Key("Current hWnd"), std::to_string(reinterpret_cast<std::uintptr_t>(main)));
  EXPECT_EQ(Key("Ran Before"), "1");
  EXPECT_EQ(Key("LastCheck"), Today());
  Screenshot("main-first-start");
  ExitFromTray();

  Start();
  main = WaitReady();  // fails on any box
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(BoxesOf(lirko->Id()).empty());
  EXPECT_EQ(Key("Current hWnd"), std::to_string(reinterpret_cast<std::uintptr_t>(main)));
  ExitFromTray();
}

TEST_F(MainWindowE2E, PlaylistPlaysInOrderCountsDownAndWraps) {
  Song("one.spc", "One");
  Song("two.spc", "Two");
  Song("three.spc", "Three");
  UsePlaylist(Playlist(
      "three.lpl", {{folder, "one.spc", 1, ""}, {folder, "two.spc", 2, ""}, {folder, "three.spc", 1, ""}}));
  Start();
  main = WaitReady();
  ASSERT_NE(main, nullptr);
  // The load starts the first entry; each moves on N + 1 countdown ticks
  // after its start, the last back to the first.
  const std::vector<double> startedAt = StartTimes(5, 2, "main-playlist-second-entry");
  ASSERT_GE(startedAt.size(), 5u);
  EXPECT_EQ(PlayingTitles(), "One Two Three One Two ");
  const int ticks[] = {2, 3, 2, 2};
  for (int i = 0; i < 4; ++i) {
    const double interval = startedAt[i + 1] - startedAt[i];
    std::printf("[ measure  ] entry %d of %d s moved on after %.2f s\n", i % 3, ticks[i] - 1, interval);
    EXPECT_GE(interval, ticks[i] - 0.5) << "entry " << i;
    EXPECT_LE(interval, ticks[i] + 6.0) << "entry " << i;
  }
  // Each song was stopped before the next one started.
  EXPECT_GE(Events(ReadLog(log), "stopped").size(), 4u) << ReadFileText(log);
  ExitFromTray();
}

// Another player's list: UTF-8, a relative and an absolute path, the times
// of its #EXTINF lines.
TEST_F(MainWindowE2E, AnM3u8FromElsewherePlaysWithItsTimes) {
  Song("caf\xE9.spc", "Caf\xE9 Theme");
  Song("two.spc", "Two");
  const std::string list = folder + "\\other.m3u8";
  WriteFileText(list, "#EXTM3U\r\n#EXTINF:1,Caf\xC3\xA9\r\ncaf\xC3\xA9.spc\r\n#EXTINF:3,Two\r\n" + folder +
                          "/two.spc\r\n");
  UsePlaylist(list);
  Start();
  main = WaitReady();
  ASSERT_NE(main, nullptr);
  // The screenshot shows the label with the tag's title.
  const std::vector<double> startedAt = StartTimes(3, 1, "main-m3u8-tag-title");
  ASSERT_GE(startedAt.size(), 3u);
  EXPECT_EQ(PlayingTitles(), "Caf\xE9 Theme Two Caf\xE9 Theme ");
  // Each moves on its time plus one tick after its start.
  EXPECT_GE(startedAt[1] - startedAt[0], 1.5);
  EXPECT_GE(startedAt[2] - startedAt[1], 3.5);
  EXPECT_EQ(ReadFileText(list).substr(0, 7), "#EXTM3U") << "the list is left as it was";
  ExitFromTray();
}

// Wide, because this test program speaks the Western code page: the names
// are in UTF-8 here and go through the wide calls.
std::wstring WideOf(const std::string& utf8, UINT page = CP_UTF8) {
  std::wstring w(utf8.size() + 1, L'\0');
  const int n = ::MultiByteToWideChar(page, 0, utf8.c_str(), -1, w.data(), static_cast<int>(w.size()));
  w.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
  return w;
}

// A Japanese-named song a second copy hands over, as Explorer starts it
// (the wide command line): our own player plays it, and the main window
// shows the tag's Japanese title (screenshot main-japanese-title).
TEST_F(MainWindowE2E, AJapaneseNamedSongHandedOverPlaysInOurOwnPlayerWithItsTitle) {
  const std::string own = folder + "\\lirkospc.exe";
  ASSERT_TRUE(::CopyFileA((BinaryFolder() + "\\lirkospc.exe").c_str(), own.c_str(), FALSE));
  const std::string ownLog = folder + "\\lirkospc.log";
  WriteFileText(ownLog, "");  // it logs only into a log that is there
  SetKey("PlayerNumber", "0");
  SetKey("Player0", own);
  SetKey("PlayListEnabled", "0");
  Id666Tag tag;
  tag.title = "\xE5\xA4\xA2\xE3\x81\xAE\xE6\xAD\x8C";  // 夢の歌
  tag.game = "\xE3\x82\xAF\xE3\x83\xAD\xE3\x83\x8E";   // クロノ
  const auto bytes = songs::TuneSpc(tag, true);
  const std::wstring song = WideOf(folder, CP_ACP) + L"\\\x65E5\x672C\x306E\x66F2.spc";  // 日本の曲.spc
  {
    HANDLE h = ::CreateFileW(song.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD wrote = 0;
    ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
    ::CloseHandle(h);
  }
  Start();
  main = WaitReady();
  ASSERT_NE(main, nullptr);

  // As the association starts it: %1 not quoted.
  std::wstring commandLine = L"\"" + WideOf(LirkoExe(), CP_ACP) + L"\" " + song;
  STARTUPINFOW info{};
  info.cb = sizeof info;
  PROCESS_INFORMATION second{};
  ASSERT_TRUE(::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &info, &second));
  ::CloseHandle(second.hThread);
  const bool ended =
      PumpUntil([&] { return ::WaitForSingleObject(second.hProcess, 0) == WAIT_OBJECT_0; }, seconds(60));
  DWORD code = 1;
  ::GetExitCodeProcess(second.hProcess, &code);
  ::CloseHandle(second.hProcess);
  ASSERT_TRUE(ended) << "the second copy did not end";
  EXPECT_EQ(code, 0u);

  // Our player reads the song (it plays, or plays silently without a device).
  const auto opened = [&] {
    const auto lines = ReadLog(ownLog);
    return !Events(lines, "playing").empty() || !Events(lines, "silent").empty() ||
           !Events(lines, "failed").empty();
  };
  ASSERT_TRUE(
      WaitUntil(opened, seconds(60), [&] { return "our player's log:\n" + ReadFileText(ownLog) + Seen(); }));
  EXPECT_TRUE(Events(ReadLog(ownLog), "failed").empty()) << ReadFileText(ownLog);
  const auto started = Events(ReadLog(ownLog), "started");
  ASSERT_FALSE(started.empty());
  // The name it was given is this song's: its short name, or the full one.
  std::wstring given = WideOf(started.back().Field("cmdline"));
  given = given.substr(given.rfind(L' ') + 1);
  if (!given.empty() && given.front() == L'"') given = given.substr(1, given.size() - 2);
  wchar_t longName[1024] = {};
  ASSERT_GT(::GetLongPathNameW(given.c_str(), longName, 1024), 0u) << started.back().Field("cmdline");
  EXPECT_EQ(std::wstring(longName), song);
  EXPECT_FALSE(Screenshot("main-japanese-title").empty());
  ExitFromTray();
  for (const auto& line : Events(ReadLog(ownLog), "started")) {
    if (HANDLE h = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, std::stoul(line.Field("pid")))) {
      if (::WaitForSingleObject(h, 0) == WAIT_TIMEOUT) ::TerminateProcess(h, 99);
      ::CloseHandle(h);
    }
  }
}

// Ten songs opened together from Explorer: one copy per song, started a few
// milliseconds apart; all are queued, in the order they were started.
TEST_F(MainWindowE2E, TenSongsOpenedTogetherAllPlayInOrder) {
  std::vector<std::string> songs;
  std::string expected;
  for (int i = 0; i < 10; ++i) {
    songs.push_back(Song("song" + std::to_string(i) + ".spc", "T" + std::to_string(i)));
    expected += "T" + std::to_string(i) + " ";
  }
  SetKey("PlayListEnabled", "0");
  SetKey("DefDuration", "1");
  Start();
  main = WaitReady();
  ASSERT_NE(main, nullptr);
  std::vector<Process> copies;
  for (const std::string& song : songs) {
    auto copy = Process::Start(LirkoExe(), song);
    ASSERT_TRUE(copy.has_value());
    copies.push_back(std::move(*copy));
    PumpUntil([] { return false; }, milliseconds(3));
  }
  for (Process& copy : copies) {
    ASSERT_TRUE(copy.WaitEnded(seconds(60))) << "a copy did not end";
    EXPECT_EQ(copy.ExitCode(), 0u);
  }
  ASSERT_TRUE(WaitPlays(10, seconds(90)));
  EXPECT_EQ(PlayingTitles().substr(0, expected.size()), expected);
  EXPECT_EQ(Key("MessagePlay"), "") << "no copy took the settings' road";
  ExitFromTray();
}

TEST_F(MainWindowE2E, NextPreviousStopAndPlayFromTheButtonsAndTheTray) {
  Song("one.spc", "One");
  Song("two.spc", "Two");
  Song("three.spc", "Three");
  UsePlaylist(Playlist(
      "long.lpl", {{folder, "one.spc", 60, ""}, {folder, "two.spc", 60, ""}, {folder, "three.spc", 60, ""}}));
  Start();
  main = WaitReady();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitPlays(1));
  Click(kNext);
  ASSERT_TRUE(WaitPlays(2));
  EXPECT_EQ(LastTitle(), "Two");
  Click(kPrev);
  ASSERT_TRUE(WaitPlays(3));
  EXPECT_EQ(LastTitle(), "One");
  Click(kPrev);  // before the first: the last
  ASSERT_TRUE(WaitPlays(4));
  EXPECT_EQ(LastTitle(), "Three");
  Click(kNext);  // after the last: the first
  ASSERT_TRUE(WaitPlays(5));
  EXPECT_EQ(LastTitle(), "One");
  Screenshot("main-after-next-previous");

  Click(kStop);
  ASSERT_TRUE(WaitUntil([&] { return !LastPlayerRuns(); }, seconds(10), [&] { return Seen(); }));
  EXPECT_EQ(Events(ReadLog(log), "stopped").back().Field("by"), "WM_CLOSE");
  Click(kPlay);  // the current entry again
  ASSERT_TRUE(WaitPlays(6));
  EXPECT_EQ(LastTitle(), "One");

  // The tray menu's commands do the same.
  TrayKey('n');
  ASSERT_TRUE(WaitPlays(7));
  EXPECT_EQ(LastTitle(), "Two");
  TrayPick({kTrayPrevious});
  ASSERT_TRUE(WaitPlays(8));
  EXPECT_EQ(LastTitle(), "One");
  TrayKey('s');
  ASSERT_TRUE(WaitUntil([&] { return !LastPlayerRuns(); }, seconds(10), [&] { return Seen(); }));
  TrayPick({kTrayPlay});
  ASSERT_TRUE(WaitPlays(9));
  EXPECT_EQ(LastTitle(), "One");
  EXPECT_EQ(PlayingTitles(), "One Two One Three One One Two One One ");
  ExitFromTray();
}

TEST_F(MainWindowE2E, WatcherAsksWhenThePlayerEndsByItself) {
  Song("one.spc", "One");
  Song("two.spc", "Two");
  UsePlaylist(Playlist("watch.lpl", {{folder, "one.spc", 60, ""}, {folder, "two.spc", 60, ""}}));
  const std::string misbehave = folder + "\\winspc.misbehave";
  WriteFileText(misbehave, "ExitAfterSeconds = 2\r\n");
  Start();
  main = WaitReady();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitPlays(1));

  auto question = WaitForBox(lirko->Id(), seconds(15));
  ASSERT_TRUE(question.has_value()) << "no question after the player ended; log:\n" << ReadFileText(log);
  EXPECT_EQ(question->title, "Question");
  EXPECT_EQ(question->text, kPlayerClosed);
  EXPECT_EQ(question->buttons, (std::vector<std::string>{"&Yes", "&No"}));
  EXPECT_EQ(Events(ReadLog(log), "stopped").back().Field("by"), "self");
  // While it is open, no second question is stacked on it.
  PumpUntil([] { return false; }, milliseconds(1000));
  EXPECT_EQ(BoxesOf(lirko->Id()).size(), 1u);
  Screenshot("main-watcher-question");
  ASSERT_TRUE(Answer(*question, IDNO));
  // No: nothing starts again, and the question is not asked again.
  PumpUntil([] { return false; }, milliseconds(1500));
  EXPECT_EQ(Playing().size(), 1u);
  EXPECT_TRUE(BoxesOf(lirko->Id()).empty());

  Click(kPlay);
  ASSERT_TRUE(WaitPlays(2));
  question = WaitForBox(lirko->Id(), seconds(15));
  ASSERT_TRUE(question.has_value()) << "no question the second time";
  ::DeleteFileA(misbehave.c_str());  // the restarted player plays on
  ASSERT_TRUE(Answer(*question, IDYES));
  // Yes: the same entry again.
  ASSERT_TRUE(WaitPlays(3));
  EXPECT_EQ(PlayingTitles(), "One One One ");
  PumpUntil([] { return false; }, milliseconds(1000));
  EXPECT_TRUE(LastPlayerRuns()) << Seen();
  EXPECT_TRUE(BoxesOf(lirko->Id()).empty());
  ExitFromTray();
}

TEST_F(MainWindowE2E, SecondCopyHandsOverASongAPlaylistAndAssert) {
  const std::string song = Song("Handed Song.spc", "Handed");
  Song("one.spc", "One");
  Song("two.spc", "Two");
  const std::string playlist =
      Playlist("handed.lpl", {{folder, "one.spc", 60, ""}, {folder, "two.spc", 60, ""}});
  SetKey("PlayListEnabled", "0");
  Start();
  main = WaitReady();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(Playing().empty());

  auto second = RunAndWait(LirkoExe(), song, seconds(60));
  ASSERT_TRUE(second.has_value()) << "the second copy did not end";
  EXPECT_EQ(second->exitCode, 0u);
  EXPECT_TRUE(second->boxes.empty());
  ASSERT_TRUE(WaitPlays(1));
  EXPECT_EQ(LongName(Playing()[0].Field("song")), LongName(song));
  EXPECT_EQ(Key("PlayListEnabled"), "0");

  second = RunAndWait(LirkoExe(), playlist, seconds(60));
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->exitCode, 0u);
  // Playlist mode goes on and the first entry plays (the mode switch and
  // the load may each start it).
  ASSERT_TRUE(WaitPlays(2));
  ASSERT_TRUE(WaitUntil([] { return Key("PlayListEnabled") == "1"; }, seconds(30),
                        [&] { return "PlayListEnabled=" + Key("PlayListEnabled") + "\n" + Seen(); }));
  ASSERT_TRUE(WaitQuiet(log, seconds(3), seconds(30))) << ReadFileText(log);
  const auto afterPlaylist = Playing();
  for (std::size_t i = 1; i < afterPlaylist.size(); ++i)
    EXPECT_EQ(afterPlaylist[i].Field("songtitle"), "One");
  EXPECT_EQ(Key("CurrentQueue"), playlist);
  EXPECT_TRUE(LastPlayerRuns()) << Seen();

  // "/assert": the tray icon is taken away and put back; the shell's tray
  // shows it in a new icon window.
  const HWND iconBefore = TrayIconWindow();
  ASSERT_NE(iconBefore, nullptr) << "no icon in the tray";
  second = RunAndWait(LirkoExe(), "/assert", seconds(60));
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->exitCode, 0u);
  EXPECT_TRUE(WaitUntil([&] { return TrayIconWindow() != nullptr && TrayIconWindow() != iconBefore; },
                        seconds(10), [] { return std::string("the tray icon was not put back"); }));
  EXPECT_FALSE(lirko->Ended());
  EXPECT_EQ(Playing().size(), afterPlaylist.size()) << "nothing else started";
  EXPECT_TRUE(LastPlayerRuns()) << Seen();
  ExitFromTray();
}

TEST_F(MainWindowE2E, FilesDroppedFromOutsidePlayAndOthersAreRefused) {
  const std::string first = Song("Dropped One.spc", "Dropped One");
  const std::string second = Song("drop2.sp1", "Dropped Two");
  const std::string third = Song("drop3.spc", "Dropped Three");
  const std::string state = folder + "\\saved.zst";
  const auto stateBytes = BuildZsnesState();
  WriteFileText(state, std::string(stateBytes.begin(), stateBytes.end()));
  Song("one.spc", "One");
  UsePlaylist(Playlist("drop.lpl", {{folder, "one.spc", 60, ""}}));
  Start();
  main = WaitReady();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitPlays(1));
  const POINT at = ScreenCentreOf(main, kBackground);

  std::string transcript;
  ASSERT_TRUE(DropFromOutside(at, {first}, &transcript)) << transcript;
  ASSERT_TRUE(WaitPlays(2));
  EXPECT_EQ(LongName(Playing()[1].Field("song")), LongName(first));
  EXPECT_EQ(Key("PlayListEnabled"), "0") << "a drop leaves playlist mode";

  ASSERT_TRUE(DropFromOutside(at, {state}, &transcript)) << transcript;
  auto refused = WaitForBox(lirko->Id(), seconds(10));
  ASSERT_TRUE(refused.has_value()) << "no box for a ZSNES state";
  EXPECT_EQ(refused->title, "Can't play");
  EXPECT_EQ(refused->text, "Sorry, this file's not a valid SPC File!");
  ASSERT_TRUE(Answer(*refused, IDOK));
  EXPECT_EQ(Playing().size(), 2u);
  EXPECT_TRUE(LastPlayerRuns()) << Seen();

  // Dropped together they become the queue, in the drop's order; Next moves on.
  ASSERT_TRUE(DropFromOutside(at, {first, second, third}, &transcript)) << transcript;
  ASSERT_TRUE(WaitPlays(3));
  Click(kNext);
  ASSERT_TRUE(WaitPlays(4));
  Click(kNext);
  ASSERT_TRUE(WaitPlays(5));
  EXPECT_EQ(PlayingTitles(), "One Dropped One Dropped One Dropped Two Dropped Three ");
  EXPECT_TRUE(LastPlayerRuns()) << Seen();
  Screenshot("main-after-drops");
  ExitFromTray();
}

TEST_F(MainWindowE2E, ExitFromTheTrayWithAnArchiveSongPlaying) {
  const auto bytes = BuildSpcFile([] {
    Id666Tag tag;
    tag.title = "Zipped";
    return tag;
  }());
  const std::string zip = folder + "\\pack.zip";
  WriteZip(zip, {{"zipped.spc", std::string(bytes.begin(), bytes.end())}});
  UsePlaylist(Playlist("zip.lpl", {{"", "zipped.spc", 60, zip}}));
  const std::string tempFolder = LirkoTempFolder();
  Start();
  main = WaitReady();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitPlays(1));
  EXPECT_EQ(LastTitle(), "Zipped");
  EXPECT_TRUE(IsFolder(tempFolder));
  EXPECT_EQ(LongName(Playing()[0].Field("song")), LongName(tempFolder + "\\zipped.spc"));

  ExitFromTray();
  EXPECT_FALSE(IsFolder(tempFolder)) << "the temporary folder is removed";
  // The release rule: a Windows player plays on, its window shown.
  EXPECT_TRUE(LastPlayerRuns()) << Seen();
  const auto events = ReadLog(log);
  EXPECT_EQ(events.back().event == "stopped", false) << ReadFileText(log);
  HWND playerWindow = ::FindWindowA(nullptr, "WinSPC - Zipped");
  ASSERT_NE(playerWindow, nullptr);
  EXPECT_TRUE(::IsWindowVisible(playerWindow));
  Screenshot("main-after-exit");
}

// Songs in an archive's folders play from a playlist, each from its own
// folder (a namesake elsewhere in the archive neither plays nor overwrites
// it); a file that is no song is passed over with the missing file's box
// before any player starts, so the watcher never asks about it.
TEST_F(MainWindowE2E, ArchiveFoldersPlayAndABadSongIsPassedOverBeforeAnyPlayer) {
  const auto song = [](const char* title) {
    Id666Tag tag;
    tag.title = title;
    const auto bytes = BuildSpcFile(tag);
    return std::string(bytes.begin(), bytes.end());
  };
  const std::string zip = folder + "\\folders.zip";
  WriteZip(zip, {{"more/track01.spc", song("From More")}, {"less/track01.spc", song("From Less")}});
  WriteFileText(folder + "\\notes.spc", "Just some notes, renamed.\r\n");
  Song("two.spc", "Two");
  UsePlaylist(Playlist("folders.lpl", {{"", "more\\track01.spc", 60, zip},
                                       {folder, "notes.spc", 60, ""},
                                       {folder, "two.spc", 60, ""},
                                       {"", "less\\track01.spc", 60, zip}}));
  const std::string tempFolder = LirkoTempFolder();
  Start();
  main = WaitReady();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitPlays(1));
  EXPECT_EQ(LastTitle(), "From More");
  EXPECT_EQ(LongName(Playing()[0].Field("song")), LongName(tempFolder + "\\more\\track01.spc"));

  Click(kNext);
  auto box = WaitForBox(lirko->Id(), seconds(20));
  ASSERT_TRUE(box.has_value()) << Seen();
  EXPECT_EQ(box->title, "Whoa!");
  EXPECT_NE(box->text.find("notes.spc is not a playable song: not an SPC file"), std::string::npos)
      << box->text;
  Screenshot("main-bad-song");
  EXPECT_EQ(Playing().size(), 1u) << "a player was started for the bad song";
  ASSERT_TRUE(Answer(*box, IDOK));
  ASSERT_TRUE(WaitPlays(2));
  EXPECT_EQ(LastTitle(), "Two");
  Click(kNext);
  ASSERT_TRUE(WaitPlays(3));
  EXPECT_EQ(LastTitle(), "From Less");
  EXPECT_EQ(LongName(Playing()[2].Field("song")), LongName(tempFolder + "\\less\\track01.spc"));
  PumpUntil([] { return false; }, milliseconds(1000));
  EXPECT_TRUE(BoxesOf(lirko->Id()).empty()) << Seen();
  EXPECT_TRUE(LastPlayerRuns()) << Seen();
  ExitFromTray();
}

// An archive handed to the running copy brings up its picker in front; the
// song picked there plays.
TEST_F(MainWindowE2E, AnArchiveHandedOverShowsThePickerAndThePickPlays) {
  Id666Tag tag;
  tag.title = "Picked";
  const auto bytes = BuildSpcFile(tag);
  const std::string zip = folder + "\\handed.zip";
  WriteZip(zip, {{"set/picked.spc", std::string(bytes.begin(), bytes.end())}, {"readme.txt", "notes"}});
  SetKey("PlayListEnabled", "0");
  Start();
  main = WaitReady();
  ASSERT_NE(main, nullptr);
  auto second = RunAndWait(LirkoExe(), zip, seconds(60));
  ASSERT_TRUE(second.has_value()) << "the second copy did not end";
  EXPECT_EQ(second->exitCode, 0u);
  HWND picker = nullptr;
  HWND list = nullptr;
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (HWND w : TopLevelWindowsOf(lirko->Id())) {
          HWND found = w != main && ::IsWindowVisible(w) ? FindListBox(w) : nullptr;
          if (found != nullptr) {
            picker = w;
            list = found;
          }
        }
        return list != nullptr;
      },
      seconds(20)))
      << "no picker came up\n"
      << Seen();
  // Shown first, activated after: the window manager's answer comes later.
  EXPECT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == picker; }, seconds(10)))
      << "the picker is not in front";
  const auto lines = ListBoxLines(list);
  ASSERT_EQ(lines, std::vector<std::string>{"set\\Picked.spc"});
  Screenshot("main-handed-archive-picker");
  RECT r{};
  ::GetWindowRect(list, &r);
  const POINT line{r.left + 40, r.top + 8};
  ::SetCursorPos(line.x, line.y);
  PumpUntil([] { return false; }, milliseconds(300));
  for (int i = 0; i < 2; ++i) {
    testing::Mouse(MOUSEEVENTF_LEFTDOWN);
    testing::Mouse(MOUSEEVENTF_LEFTUP);
  }
  ASSERT_TRUE(WaitPlays(1));
  EXPECT_EQ(LastTitle(), "Picked");
  EXPECT_FALSE(::IsWindow(picker));
  EXPECT_TRUE(BoxesOf(lirko->Id()).empty()) << Seen();
  ExitFromTray();
}

}  // namespace
}  // namespace lirko::e2e
