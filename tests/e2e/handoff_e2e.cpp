// A second lirko.exe hands its command line to the copy that runs. A window
// of ours stands in for the running copy: it holds the running copy's
// instance claim, carries the program's title and records what is posted.
#include <gtest/gtest.h>

#include <vector>

#include "core/startup.h"
#include "e2e/automation.h"
#include "e2e/run_to_main_window.h"
#include "platform/win32/handle.h"
#include "platform/win32/win32_instances.h"

namespace lirko::e2e {
namespace {

struct Received {
  WPARAM wParam;
  LPARAM lParam;
};

UINT g_handoff = 0;
std::vector<Received>* g_received = nullptr;
// Set: the stand-in answers as a running copy that queues handed songs.
std::vector<std::string>* g_songs = nullptr;

LRESULT CALLBACK StandInProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COPYDATA && g_songs != nullptr) {
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (copy->dwData != kSongCopyData || copy->cbData < 8) return 0;
    g_songs->emplace_back(static_cast<const char*>(copy->lpData), copy->cbData);
    return kSongAccepted;
  }
  if (msg == g_handoff && g_received != nullptr) {
    g_received->push_back({wParam, lParam});
    return 0;
  }
  return ::DefWindowProcA(hwnd, msg, wParam, lParam);
}

class HandOffE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    g_handoff = ::RegisterWindowMessageA("Lirko string");
    g_received = &received;
    WNDCLASSA wc{};
    wc.lpfnWndProc = StandInProc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "LirkoRunningStandIn";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    ::RegisterClassA(&wc);
    window = ::CreateWindowA("LirkoRunningStandIn", "Lirko", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr,
                             nullptr, wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    ::ShowWindow(window, SW_SHOWNORMAL);
    claim.Reset(::CreateMutexA(nullptr, FALSE, win32::kInstanceMutexName));

    folder = MakeTempFolder("lirko-e2e-handoff");
    song = folder + "\\Sample Song.spc";
    playlist = folder + "\\Party.lpl";
    noExtension = folder + "\\track";
    WriteFileText(song, "SNES-SPC700 Sound File Data v0.30");
    WriteFileText(playlist, "[Queue]\r\n");
    WriteFileText(noExtension, "x");
    ::DeleteFileA(SettingsFile().c_str());
    WriteSetting(SettingsFile(), "VAROzoriv", "Current hWnd",
                 std::to_string(reinterpret_cast<std::uintptr_t>(window)));
  }

  void TearDown() override {
    g_received = nullptr;
    g_songs = nullptr;
    ::DestroyWindow(window);
  }

  std::string Key(const char* key) { return ReadSetting(SettingsFile(), "VAROzoriv", key); }

  // Runs the second copy and gives its post time to arrive.
  void RunSecondCopy(const std::string& commandLine, std::size_t expectPosts) {
    received.clear();
    auto finished = RunAndWait(LirkoExe(), commandLine);
    ASSERT_TRUE(finished.has_value()) << "lirko.exe did not end";
    EXPECT_EQ(finished->exitCode, 0u);
    boxes = finished->boxes;
    PumpUntil([&] { return received.size() >= expectPosts; }, std::chrono::seconds(expectPosts ? 10 : 1));
  }

  HWND window = nullptr;
  win32::Handle claim;
  std::vector<Received> received;
  std::vector<MessageBoxSeen> boxes;
  std::string folder, song, playlist, noExtension;
};

TEST_F(HandOffE2E, SongIsWrittenThenPostedWithCodeZero) {
  RunSecondCopy(song, 1);
  EXPECT_EQ(Key("MessagePlay"), song);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].wParam, 0u);
  EXPECT_EQ(received[0].lParam, 0);
}

TEST_F(HandOffE2E, ACopyThatQueuesSongsIsHandedTheSongByMessage) {
  std::vector<std::string> songs;
  g_songs = &songs;
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  const std::uint64_t before = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  RunSecondCopy(song, 0);
  ASSERT_EQ(songs.size(), 1u);
  EXPECT_EQ(songs[0].substr(8), song);
  std::uint64_t started = 0;
  for (int i = 0; i < 8; ++i)
    started |= static_cast<std::uint64_t>(static_cast<unsigned char>(songs[0][i])) << (8 * i);
  // Its start time, in the system's 100 ns ticks: after ours, within a minute.
  EXPECT_GE(started + 20'000'000, before);
  EXPECT_LE(started, before + 600'000'000);
  EXPECT_TRUE(received.empty()) << "nothing posted";
  EXPECT_EQ(Key("MessagePlay"), "");
}

TEST_F(HandOffE2E, FileWithoutExtensionCountsAsSong) {
  RunSecondCopy(noExtension, 1);
  EXPECT_EQ(Key("MessagePlay"), noExtension);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].wParam, 0u);
}

TEST_F(HandOffE2E, PlaylistIsWrittenTwiceThenPostedWithCodeOne) {
  RunSecondCopy(playlist, 1);
  EXPECT_EQ(Key("CurrentQueue"), playlist);
  EXPECT_EQ(Key("RecentQueueFile"), playlist);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].wParam, 1u);
}

TEST_F(HandOffE2E, AssertPostsCodeThreeAndBringsTheRunningCopyForward) {
  HWND other = ::CreateWindowA("STATIC", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 300, 100, 100,
                               nullptr, nullptr, nullptr, nullptr);
  ::SetForegroundWindow(other);
  RunSecondCopy("/assert", 1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].wParam, 3u);
  EXPECT_EQ(::GetForegroundWindow(), window);
  PumpUntil([] { return false; }, std::chrono::milliseconds(300));
  SaveScreenshot("handoff-assert");
  ::DestroyWindow(other);
}

TEST_F(HandOffE2E, MissingPathWritesAndPostsNothing) {
  RunSecondCopy(folder + "\\gone.spc", 0);
  EXPECT_TRUE(received.empty());
  EXPECT_TRUE(boxes.empty()) << "a second copy shows nothing";
  EXPECT_EQ(Key("MessagePlay"), "");
  EXPECT_EQ(Key("CurrentQueue"), "");
}

TEST_F(HandOffE2E, NothingPostedWhenTheStoredWindowIsNotANumber) {
  WriteSetting(SettingsFile(), "VAROzoriv", "Current hWnd", "none");
  RunSecondCopy(song, 0);
  RunSecondCopy("/assert", 0);
  EXPECT_TRUE(received.empty());
}

TEST_F(HandOffE2E, FirstCopyStoresAPlaylistGivenAtStart) {
  claim.Reset();  // no copy runs now
  // The first copy opens its main window with the playlist; closing it ends the copy.
  const auto run = RunToMainWindowAndClose(playlist);
  ASSERT_TRUE(run.has_value()) << "lirko.exe did not end";
  EXPECT_TRUE(run->mainWindowSeen);
  EXPECT_EQ(Key("CurrentQueue"), playlist);
  EXPECT_EQ(Key("RecentQueueFile"), playlist);
  EXPECT_TRUE(received.empty());
}

}  // namespace
}  // namespace lirko::e2e
