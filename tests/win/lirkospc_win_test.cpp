// Our own player started by the real player controller, as player 0 and as
// player 1: the console title it is given, the configuration file the
// controller writes for it, its stops through the pipe, the keys that mute
// voices; and its export to a WAV file against the same export made natively.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

#include "core/helpers.h"
#include "emu/recording_match.h"
#include "emu/spc_song.h"
#include "fakes/fake_dialogs.h"
#include "fakes/fake_wave_volume.h"
#include "platform/win32/create_process.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_processes.h"
#include "platform/win32/win32_profile.h"
#include "platform/win32/win32_sounds.h"
#include "platform/win32/win32_top_windows.h"
#include "player/own_player_volume.h"
#include "player/spc_emu.h"
#include "player/volume_bar.h"
#include "player/wave_fader.h"
#include "real_input.h"
#include "songs/spc_songs.h"
#include "standin_harness.h"
#include "unix_path.h"

namespace lirko::win32 {
namespace {

using Ms = std::chrono::milliseconds;
constexpr Ms kStartBound{40000};
constexpr Ms kStopBound{10000};

using testing::BinaryFolder;
using testing::ReadText;
using testing::UnixPath;
using testing::WriteText;

std::string Environment(const char* name) {
  char value[1024] = {};
  const DWORD n = ::GetEnvironmentVariableA(name, value, sizeof value);
  return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

// A script that records the private sound server's sink for `seconds`,
// then writes its exit line to `done`.
void WriteRecorder(const std::string& script, int seconds, const std::string& server,
                   const std::string& recording, const std::string& done) {
  WriteText(script, "timeout -s INT " + std::to_string(seconds) + " parec --server=unix:" + server +
                        " --device=lirko.monitor --format=s16le --rate=32000 --channels=2 --raw >'" +
                        UnixPath(recording) + "'\necho \"exit $?\" >'" + UnixPath(done) + "'\n");
}

// Wine starts a Unix program as it is; it never signals its handle, so the
// script's last line tells its end.
::testing::AssertionResult StartUnixScript(const std::string& script) {
  std::string command = "Z:\\bin\\sh \"" + UnixPath(script) + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessRetrying(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return ::testing::AssertionFailure() << "cannot start " << script << ", error " << ::GetLastError();
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return ::testing::AssertionSuccess();
}

class LirkoSpcWin : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    char name[16] = {};
    std::snprintf(
        name, sizeof name, "ls%06lx",
        (::GetTickCount() ^ (::GetCurrentProcessId() << 12) ^ static_cast<DWORD>(++serial)) & 0xFFFFFFul);
    root_ = AddBackslash(temp) + name + "\\";
    ASSERT_TRUE(::CreateDirectoryA(root_.c_str(), nullptr)) << root_;
    folder_ = root_ + "player\\";
    ::CreateDirectoryA(folder_.c_str(), nullptr);
    const std::string from = BinaryFolder() + "\\lirkospc.exe";
    ASSERT_TRUE(::CopyFileA(from.c_str(), Exe().c_str(), FALSE)) << from;
    WriteText(folder_ + "lirkospc.log", "");  // the player logs only into a log that is there
    song_ = root_ + "Tune.spc";
    Id666Tag tag;
    tag.title = "Our player";
    const auto bytes = songs::TuneSpc(tag, true);
    WriteText(song_, std::string(bytes.begin(), bytes.end()));

    services_.files = &files_;
    services_.profiles = &profiles_;
    services_.dialogs = &dialogs_;
    services_.clock = &clock_;
    services_.processes = &processes_;
    services_.windows = &windows_;
    services_.sounds = &sounds_;
    services_.Filename = root_ + "settings.ini";
    services_.AppPath = BinaryFolder();
  }

  void TearDown() override {
    // End only what this test started, by its ids.
    const std::string log = Log();
    for (std::size_t at = log.find(" pid=<"); at != std::string::npos; at = log.find(" pid=<", at + 1)) {
      const DWORD pid = std::stoul(log.substr(at + 6));
      if (HANDLE h = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
        if (::WaitForSingleObject(h, 0) == WAIT_TIMEOUT) {
          ::TerminateProcess(h, 99);
          ::WaitForSingleObject(h, 5000);
        }
        ::CloseHandle(h);
      }
    }
    for (const char* f : {"lirkospc.exe", "lirkospc.log", "spcplay.cfg", "openspc.cfg"}) {
      ::DeleteFileA((folder_ + f).c_str());
    }
    ::RemoveDirectoryA(folder_.c_str());
    ::DeleteFileA(song_.c_str());
    ::DeleteFileA(services_.Filename.c_str());
    ::RemoveDirectoryA(root_.c_str());
  }

  std::string Exe() const { return folder_ + "lirkospc.exe"; }
  std::string Log() const { return ReadText(folder_ + "lirkospc.log"); }
  bool LogHas(const std::string& text) const { return Log().find(text) != std::string::npos; }
  void SetSetting(const std::string& key, const std::string& value) {
    ::WritePrivateProfileStringA("VAROzoriv", key.c_str(), value.c_str(), services_.Filename.c_str());
  }
  std::unique_ptr<SpcEmuW> Controller(int player, std::int32_t shm) {
    auto emu = std::make_unique<SpcEmuW>(services_);
    emu->PlayerNumber = static_cast<std::int16_t>(player);
    emu->PlayerPath(ShortPathName(files_, Exe()));
    emu->SPCFile(song_);
    emu->Shm = shm;
    return emu;
  }
  bool WaitFor(const std::function<bool()>& condition, Ms limit) {
    const auto start = std::chrono::steady_clock::now();
    while (!condition()) {
      if (std::chrono::steady_clock::now() - start > limit) return false;
      clock_.DoEvents();
      ::Sleep(5);
    }
    return true;
  }
  // Playing on the device, or silently when there is none: either way it
  // runs on.
  bool WaitForPlay() {
    return WaitFor([&] { return LogHas("playing pid=") || LogHas("silent pid="); }, kStartBound);
  }
  static bool ProcessGone(DWORD pid) {
    HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (h == nullptr) return true;
    const bool ended = ::WaitForSingleObject(h, 0) == WAIT_OBJECT_0;
    ::CloseHandle(h);
    return ended;
  }
  struct Watch {
    HANDLE h;
    explicit Watch(DWORD pid) : h(::OpenProcess(SYNCHRONIZE, FALSE, pid)) {}
    ~Watch() {
      if (h) ::CloseHandle(h);
    }
    bool Ends(Ms limit) const {
      return h != nullptr && ::WaitForSingleObject(h, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
    }
  };

  std::string root_;
  std::string folder_;
  std::string song_;
  Win32FileSystem files_;
  Win32ProfileFiles profiles_;
  testing::FakeDialogs dialogs_;
  Win32Clock clock_;
  Win32Processes processes_;
  Win32TopWindows windows_;
  Win32Sounds sounds_;
  Services services_;
};

// In either console player's place ours is stopped through its pipe, never
// by keys: a window of ours keeps the focus across the start and the stop,
// and what the user types meanwhile reaches it.
TEST_F(LirkoSpcWin, AsPlayerZeroAndOneTakesTitleAndConfigurationAndStopsByThePipeKeepingTheFocus) {
  SetSetting("SpcPlay_Sound Quality", "3");
  SetSetting("SpcPlay_Stereo Sound", "0");
  SetSetting("SpcPlay_8BitSound", "0");
  SetSetting("SpcPlay_Volume", "70");
  SetSetting("OpenSPC_Sound Quality", "2");
  HWND edit = ::CreateWindowExA(0, "EDIT", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 80, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  ::SetForegroundWindow(edit);
  ::SetFocus(edit);
  ASSERT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == edit; }, kStopBound));
  const struct {
    int player;
    std::int32_t shm;
    const char* config;
    const char* logged;
    const char* typed;
  } rows[] = {
      {0, 0, "spcplay.cfg", "rate=<44100> channels=<1> bits=<16> volume=<70>", "ab"},
      {1, 0, "openspc.cfg", "rate=<22727> channels=<2> bits=<16> volume=<100>", "cd"},
      {0, 1, "spcplay.cfg", "rate=<44100> channels=<1> bits=<16> volume=<70>", "ef"},
  };
  std::string typed;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.config);
    WriteText(folder_ + "lirkospc.log", "");
    auto emu = Controller(row.player, row.shm);
    emu->SpcEmu_Play();
    ASSERT_TRUE(emu->Playing());
    EXPECT_TRUE(emu->Piped());
    ASSERT_TRUE(WaitForPlay()) << Log();
    const std::string log = Log();
    EXPECT_NE(log.find("title=<" + emu->PlayerTitle() + ">"), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("config=<") + row.config + ">"), std::string::npos) << log;
    EXPECT_NE(log.find(row.logged), std::string::npos) << log;
    EXPECT_NE(log.find("stdin=<pipe>"), std::string::npos) << log;
    EXPECT_NE(log.find("level pid="), std::string::npos)
        << "the level comes before the first buffer: " << log;

    const Watch watch(emu->dwProcessID);
    ::Sleep(1000);  // not a wait for a condition: it must still be playing after a while
    EXPECT_FALSE(watch.Ends(Ms(0))) << "it plays until stopped";
    EXPECT_EQ(::GetForegroundWindow(), edit) << "the start took the focus";

    emu->SpcEmu_Stop();
    ASSERT_TRUE(watch.Ends(kStopBound)) << Log();
    EXPECT_FALSE(emu->Playing());
    EXPECT_TRUE(LogHas("by=<pipe>")) << Log();
    EXPECT_FALSE(LogHas("by=<key>")) << Log();
    EXPECT_EQ(::GetForegroundWindow(), edit) << "the stop took the focus";
    // Real keys still reach the box the user was typing in.
    testing::TypeText(row.typed);
    typed += row.typed;
    ASSERT_TRUE(WaitFor(
        [&] {
          char text[64] = {};
          ::GetWindowTextA(edit, text, sizeof text);
          return typed == text;
        },
        kStopBound));
    ::DeleteFileA((folder_ + row.config).c_str());
  }
  ::DestroyWindow(edit);
  EXPECT_TRUE(dialogs_.shown.empty());
}

// Left playing at exit ("Quit player on exit" off), ours is let go: the end
// of its pipe does not stop it, a key in its console still does.
TEST_F(LirkoSpcWin, LeftPlayingAtReleaseItPlaysOnUntilAKey) {
  auto emu = Controller(0, 0);
  emu->SpcEmu_Play();
  ASSERT_TRUE(WaitForPlay()) << Log();
  const DWORD pid = emu->dwProcessID;
  const Watch watch(pid);
  WindowId window = 0;
  ASSERT_TRUE(WaitFor([&] { return (window = emu->GetPlayerhWnd()) != 0; }, kStartBound));
  emu->TerminateOptions = 0;
  emu.reset();
  ASSERT_TRUE(WaitFor([&] { return LogHas("detached pid="); }, kStopBound)) << Log();
  ::Sleep(1000);  // not a wait for a condition: the pipe's end has come and gone
  EXPECT_FALSE(watch.Ends(Ms(0))) << Log();
  EXPECT_FALSE(LogHas("stopped")) << Log();
  // The user stops it in its console, as the controller's key stop does.
  auto again = Controller(0, 0);
  ::SetForegroundWindow(reinterpret_cast<HWND>(window));
  WaitFor([&] { return ::GetForegroundWindow() == reinterpret_cast<HWND>(window); }, kStopBound);
  testing::Tap(VK_SPACE);
  EXPECT_TRUE(watch.Ends(kStopBound)) << Log();
  EXPECT_TRUE(LogHas("by=<key>")) << Log();
}

TEST_F(LirkoSpcWin, RedirectedStartStopsByThePipeAndNeverBlocksOnItsText) {
  auto emu = Controller(0, 10);
  emu->SpcEmu_Play();
  ASSERT_TRUE(emu->Playing());
  ASSERT_TRUE(emu->Piped());
  ASSERT_TRUE(WaitForPlay()) << Log();
  EXPECT_TRUE(LogHas("stdin=<pipe>")) << Log();
  const Watch watch(emu->dwProcessID);
  // Nobody reads the output pipe: the player writes its text to the
  // console screen, so it must still be waiting for its stop.
  ::Sleep(500);
  EXPECT_FALSE(watch.Ends(Ms(0)));
  emu->SpcEmu_Stop();
  ASSERT_TRUE(watch.Ends(kStopBound)) << Log();
  EXPECT_TRUE(LogHas("by=<pipe>")) << Log();
}

// What reaches the sound device: pulseaudio's null sink "lirko" (tools/wine-env.sh) takes
// 32 kHz 16-bit stereo, so the player's samples for that format arrive as they
// are, save a float round trip in Wine's mixer: tolerance 1. The recording
// starts once the stream runs (the server drops a stretch at a stream's start,
// whatever the player queued), lasts at least 3 s, and at least nine tenths of it must
// be our render of the song, sample for sample: the rest allows a period or
// two that Wine's mixer thread misses on a loaded machine. A player that
// stutters, plays another song or another loudness, or converts what needs no
// conversion matches little or nothing.
TEST_F(LirkoSpcWin, WhatReachesTheDeviceIsTheChipsRender) {
  const std::string server = Environment("LIRKO_SOUND_SERVER");
  if (server.empty()) GTEST_SKIP() << "no private sound server (tools/wine-env.sh starts one)";
  SetSetting("SpcPlay_Sound Quality", "5");  // 32000 Hz
  SetSetting("SpcPlay_Stereo Sound", "1");
  SetSetting("SpcPlay_8BitSound", "0");
  SetSetting("SpcPlay_Volume", "100");
  const std::string recording = root_ + "rec.raw";
  const std::string done = root_ + "rec.done";
  const std::string script = root_ + "rec.sh";
  WriteRecorder(script, 6, server, recording, done);

  auto emu = Controller(0, 10);  // piped: stopped by a byte on the pipe
  const auto started = std::chrono::steady_clock::now();
  emu->SpcEmu_Play();
  ASSERT_TRUE(emu->Playing());
  ASSERT_TRUE(WaitFor([&] { return LogHas("playing pid=") || LogHas("silent pid="); }, kStartBound)) << Log();
  ASSERT_TRUE(LogHas("playing pid=")) << "the player found no sound device: " << Log();
  ::Sleep(500);  // not a wait for a condition: past the stream's start

  ASSERT_TRUE(StartUnixScript(script));
  ASSERT_TRUE(WaitFor([&] { return ReadText(done).find('\n') != std::string::npos; }, Ms(30000)))
      << "the recorder did not end; it wrote " << ReadText(recording).size() << " bytes";
  const auto recordedAt = std::chrono::steady_clock::now();

  // By the player's log and the process list, not a handle opened now: on a
  // loaded machine Wine's OpenProcess on the running 64-bit player has come
  // back empty.
  const DWORD pid = emu->dwProcessID;
  EXPECT_FALSE(LogHas("stopped")) << "it plays until stopped: " << Log();
  emu->SpcEmu_Stop();
  ASSERT_TRUE(WaitFor([&] { return LogHas("by=<pipe>"); }, kStopBound)) << Log();
  EXPECT_TRUE(WaitFor([&] { return ProcessGone(pid); }, kStopBound)) << "the player still runs: " << Log();

  const std::string raw = ReadText(recording);
  const std::string ended = ReadText(done);
  for (const auto& f : {recording, done, script}) ::DeleteFileA(f.c_str());
  // parec takes a moment to connect and loses what it held at the signal.
  ASSERT_GE(raw.size(), 3u * 32000 * 4) << "recorded too little; the recorder's " << ended;
  std::vector<std::int16_t> got(raw.size() / 2);
  for (std::size_t i = 0; i < got.size(); ++i) {
    got[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[2 * i]) |
                                       (static_cast<std::uint8_t>(raw[2 * i + 1]) << 8));
  }
  // Ours from the song's start to beyond the recording's end.
  const auto played = std::chrono::duration_cast<Ms>(recordedAt - started).count();
  const int frames = static_cast<int>((played + 10000) * 32);
  const std::string bytes = ReadText(song_);
  auto song = std::make_unique<lirko::emu::SpcSong>();
  ASSERT_EQ(song->Load(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())), "");
  std::vector<std::int16_t> ours(2 * static_cast<std::size_t>(frames));
  song->Render(ours.data(), frames);

  const lirko::emu::RecordingMatch m = lirko::emu::MatchRecording(ours, got, 1);
  const std::string figures =
      "recorded " + std::to_string(got.size() / 2) + " frames, sound from " + std::to_string(m.firstSound) +
      " (our frame " + std::to_string(m.ourFirst) + "), " + std::to_string(m.matched) + " of " +
      std::to_string(m.compared) + " ours within 1 (" + std::to_string(m.ofOne) + " off by 1), " +
      std::to_string(m.glitches) + " glitch(es) dropping " + std::to_string(m.lost) + " frames";
  std::printf("%s\n", figures.c_str());
  ASSERT_GE(m.firstSound, 0) << figures;
  EXPECT_GE(m.compared, 3 * 32000) << figures;
  EXPECT_GE(m.matched * 10, m.compared * 9) << figures;
  EXPECT_LE(m.glitches, 8) << figures;
}

// The bar and the fade on our own player where the device volume reaches no
// player (Wine): the loudness recorded from the null sink is full, then falls
// while the bar goes down to half and stays there, then falls to nearly
// nothing in the fade.
TEST_F(LirkoSpcWin, TheBarAndTheFadeLowerWhatReachesTheDevice) {
  const std::string server = Environment("LIRKO_SOUND_SERVER");
  if (server.empty()) GTEST_SKIP() << "no private sound server (tools/wine-env.sh starts one)";
  SetSetting("SpcPlay_Sound Quality", "5");  // 32000 Hz, the sink's own rate
  SetSetting("SpcPlay_Stereo Sound", "1");
  SetSetting("SpcPlay_8BitSound", "0");
  SetSetting("SpcPlay_Volume", "100");
  const std::string recording = root_ + "rec.raw";
  const std::string done = root_ + "rec.done";
  const std::string script = root_ + "rec.sh";
  WriteRecorder(script, 8, server, recording, done);
  testing::FakeWaveVolume device;
  device.reaches = false;  // as Wine's own is
  std::unique_ptr<SpcEmuW> emu = Controller(0, 0);
  OwnPlayerVolume port(device, [&] { return emu.get(); });
  Services routed = services_;
  routed.volume = &port;

  const auto steady = songs::Find("brr_filter0").spc;
  ASSERT_FALSE(steady.empty());
  WriteText(song_, std::string(steady.begin(), steady.end()));
  emu->SpcEmu_Play();
  ASSERT_TRUE(WaitForPlay()) << Log();
  ASSERT_TRUE(LogHas("playing pid=")) << "the player found no sound device: " << Log();
  ::Sleep(500);  // not a wait for a condition: past the stream's start
  ASSERT_TRUE(StartUnixScript(script));
  // The phases are as long as a user takes; only their order is checked.
  ::Sleep(2000);                                                  // full
  for (std::int32_t top = kBarTopFull; top <= 2520; top += 30) {  // the held "down" button
    port.SetVolume(0, *VolumeForBarTop(top));
    ::Sleep(50);
  }
  ::Sleep(1500);  // at half
  WaveFader fader(routed);
  fader.Interval(20);
  fader.FadeDownVolume();
  ASSERT_TRUE(WaitFor([&] { return ReadText(done).find('\n') != std::string::npos; }, Ms(30000)));
  emu->SpcEmu_Stop();
  EXPECT_TRUE(device.writes.empty());
  EXPECT_EQ(device.reads, 0);

  const std::string raw = ReadText(recording);
  for (const auto& f : {recording, done, script}) ::DeleteFileA(f.c_str());
  ASSERT_GE(raw.size(), 5u * 32000 * 4);
  std::vector<std::int16_t> got(raw.size() / 2);
  for (std::size_t i = 0; i < got.size(); ++i) {
    got[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[2 * i]) |
                                       (static_cast<std::uint8_t>(raw[2 * i + 1]) << 8));
  }
  // Loudness per 200 ms block from the first sound on, over the first
  // blocks' (the song holds one looped sample at full sustain: its
  // loudness barely changes from note to note).
  std::size_t first = 0;
  while (first < got.size() && got[first] == 0) ++first;
  const std::size_t block = 2 * 6400;
  std::vector<double> rms;
  for (std::size_t at = first; at + block <= got.size(); at += block) {
    double sum = 0;
    for (std::size_t i = at; i < at + block; ++i) sum += static_cast<double>(got[i]) * got[i];
    rms.push_back(std::sqrt(sum / block));
  }
  ASSERT_GE(rms.size(), 20u);
  std::vector<double> start(rms.begin() + 1, rms.begin() + 6);
  std::sort(start.begin(), start.end());
  ASSERT_GT(start[2], 500.0) << "no sound";
  std::vector<double> levels;
  for (const double r : rms) levels.push_back(r / start[2]);
  std::string figures;
  for (const double l : levels) figures += std::to_string(static_cast<int>(l * 100 + 0.5)) + " ";
  std::printf("level per 200 ms block, %%: %s\n", figures.c_str());
  ASSERT_GE(levels.size(), 20u) << figures;
  EXPECT_GE(levels[1], 0.9) << figures;
  // Never louder again than a block before, give or take a misaligned note.
  for (std::size_t i = 1; i < levels.size(); ++i)
    EXPECT_LE(levels[i], levels[i - 1] + 0.15) << i << ": " << figures;
  // A stretch at half, then nearly silent at the end.
  int half = 0;
  for (const double l : levels) half += l > 0.4 && l < 0.62 ? 1 : 0;
  EXPECT_GE(half, 4) << figures;
  EXPECT_LT(levels.back(), 0.08) << figures;
}

// The digit keys 1 to 8 (main keys or keypad) mute and unmute a voice and do
// not stop the player; MutedVoices in its configuration mutes at start, and
// the controller's own write of that file keeps the key.
TEST_F(LirkoSpcWin, DigitKeysMuteVoicesAndTheConfigurationMutesAtStart) {
  SetSetting("SpcPlay_Sound Quality", "5");
  WriteText(folder_ + "spcplay.cfg", "MutedVoices = 3 7\r\n");
  auto emu = Controller(0, 0);
  emu->SpcEmu_Play();
  ASSERT_TRUE(emu->Playing());
  ASSERT_TRUE(WaitForPlay()) << Log();
  EXPECT_TRUE(LogHas("muted=<3 7>")) << Log();
  const std::string cfg = ReadText(folder_ + "spcplay.cfg");
  EXPECT_NE(cfg.find("MutedVoices = 3 7"), std::string::npos) << cfg;
  EXPECT_NE(cfg.find("SoundRate = 5"), std::string::npos) << cfg;
  WindowId window = 0;
  ASSERT_TRUE(WaitFor([&] { return (window = emu->GetPlayerhWnd()) != 0; }, kStartBound));
  const std::string pid = std::to_string(emu->dwProcessID);
  const struct {
    WORD key;
    const char* logged;
  } presses[] = {
      {'2', "voice=<2> muted=<yes>"},
      {VK_NUMPAD2, "voice=<2> muted=<no>"},
      {'3', "voice=<3> muted=<no>"},
      {'8', "voice=<8> muted=<yes>"},
  };
  int seen = 0;
  for (const auto& p : presses) {
    SCOPED_TRACE(p.logged);
    windows_.SetForeground(window);
    testing::Tap(p.key);
    // Each press adds one line; the n-th voice line must be this one.
    const std::string line = "voice pid=<" + pid + "> " + p.logged;
    ASSERT_TRUE(WaitFor(
        [&] {
          const std::string log = Log();
          std::size_t at = 0;
          int n = 0;
          std::size_t found = std::string::npos;
          while ((at = log.find("voice pid=", at)) != std::string::npos) {
            if (++n == seen + 1) found = at;
            ++at;
          }
          return found != std::string::npos && log.compare(found, line.size(), line) == 0;
        },
        kStartBound))
        << Log();
    ++seen;
  }
  const Watch watch(emu->dwProcessID);
  EXPECT_FALSE(watch.Ends(Ms(0))) << "digits do not stop it";
  emu->SpcEmu_Stop();
  ASSERT_TRUE(watch.Ends(kStopBound)) << Log();
  EXPECT_TRUE(LogHas("by=<pipe>")) << Log();
}

// lirkospc --wav: the file it writes under Wine is byte for byte the one the
// same export writes natively (spc_render --wav, built for this machine), at
// the format of its configuration file; and what it cannot read or write
// ends with a code, leaving the files there as they were.
TEST_F(LirkoSpcWin, WavExportIsTheNativeExportAndFailsCleanly) {
  Id666Tag tag;
  tag.title = "Exported";
  tag.seconds = 2;
  tag.fadeMs = 500;
  const auto song = songs::TuneSpc(tag, true);
  WriteText(song_, std::string(song.begin(), song.end()));
  WriteText(folder_ + "spcplay.cfg",
            "SoundRate=3\r\nStereo=1\r\nForce8Bit=0\r\nVolume=80\r\nMutedVoices=2\r\n");
  auto run = [&](const std::string& args) -> DWORD {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::string cmd = "\"" + Exe() + "\" " + args;
    if (!::CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr,
                          folder_.c_str(), &si, &pi)) {
      return 1000 + ::GetLastError();
    }
    const DWORD waited = ::WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = 999;
    if (waited == WAIT_OBJECT_0) ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return code;
  };
  const std::string out = root_ + "out put.wav";
  ASSERT_EQ(run("--wav \"" + out + "\" \"" + song_ + "\""), 0u);
  const std::string wav = ReadText(out);
  ASSERT_EQ(wav.size(), 44u + 44100u * 5 / 2 * 4) << "2 s and the 0.5 s fade at 44100 Hz stereo";
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_FALSE(::GetFileAttributesA((out + ".part").c_str()) != INVALID_FILE_ATTRIBUTES)
      << "no part file left";

  const std::string native = root_ + "native.wav";
  const std::string done = root_ + "native.done";
  const std::string script = root_ + "native.sh";
  const std::string tool = UnixPath(BinaryFolder() + "\\spc_render");
  ASSERT_FALSE(tool.empty());
  WriteText(script, "'" + tool + "' --wav '" + UnixPath(native) + "' '" + UnixPath(song_) +
                        "' 44100 2 16 80 2\necho \"exit $?\" >'" + UnixPath(done) + "'\n");
  ASSERT_TRUE(StartUnixScript(script));
  ASSERT_TRUE(WaitFor([&] { return ReadText(done).find('\n') != std::string::npos; }, Ms(30000)));
  EXPECT_EQ(ReadText(done), "exit 0\n");
  const std::string nativeWav = ReadText(native);
  ASSERT_EQ(nativeWav.size(), wav.size());
  EXPECT_TRUE(nativeWav == wav) << "the export under Wine differs from the native one";

  // Errors: the code, and the files named left as they were.
  const std::string keep = root_ + "keep.wav";
  WriteText(keep, "a file of the user's");
  const std::string folder = root_ + "a folder.wav";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  const struct {
    std::string args;
    DWORD code;
  } failures[] = {
      {"--wav \"" + keep + "\" \"" + root_ + "missing.spc\"", 1},
      {"--wav \"" + keep + "\" \"" + folder_ + "lirkospc.log\"", 1},  // no song
      {"--wav \"" + keep + "\"", 2},
      {"--wav \"" + song_ + "\" \"" + song_ + "\"", 2},  // would overwrite the song
      {"--wav \"" + root_ + "no such folder\\x.wav\" \"" + song_ + "\"", 3},
      {"--wav \"" + folder + "\" \"" + song_ + "\"", 3},
  };
  for (const auto& f : failures) {
    EXPECT_EQ(run(f.args), f.code) << f.args;
  }
  EXPECT_EQ(ReadText(keep), "a file of the user's");
  EXPECT_EQ(ReadText(song_), std::string(song.begin(), song.end()));
  EXPECT_NE(::GetFileAttributesA(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_EQ(::GetFileAttributesA((folder + ".part").c_str()), INVALID_FILE_ATTRIBUTES);
  for (const auto& f : {out, native, done, script, keep}) ::DeleteFileA(f.c_str());
  ::RemoveDirectoryA(folder.c_str());
}

TEST_F(LirkoSpcWin, DamagedSongEndsWithCodeOneAndAReason) {
  WriteText(song_, "SNES-SPC700 Sound File Data but nothing more");
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::string cmd = ShortPathName(files_, Exe()) + " " + ShortPathName(files_, song_);
  ASSERT_TRUE(::CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr,
                               folder_.c_str(), &si, &pi));
  ASSERT_EQ(::WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
  DWORD code = 0;
  ::GetExitCodeProcess(pi.hProcess, &code);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  EXPECT_EQ(code, 1u);
  EXPECT_TRUE(LogHas("failed pid=")) << Log();
  EXPECT_TRUE(LogHas("cut short")) << Log();
}

}  // namespace
}  // namespace lirko::win32
