// Our own player through its piped standard input: the commands both sides
// share, the controller's start, stop and release of it, and the volume
// port that routes the fader and the bar to its level.
#include <gtest/gtest.h>

#include "fakes/fake_wave_volume.h"
#include "player/own_player_link.h"
#include "player/own_player_volume.h"
#include "player_fixture.h"

namespace lirko::testing {
namespace {

using Kind = ControlEvent::Kind;

std::string Describe(const std::vector<ControlEvent>& events) {
  std::string out;
  for (const auto& e : events) {
    if (!out.empty()) out += ",";
    if (e.kind == Kind::kLevel)
      out += "level " + std::to_string(e.level & 0xFFFF) + "/" + std::to_string(e.level >> 16);
    if (e.kind == Kind::kDetach) out += "detach";
    if (e.kind == Kind::kStop) out += "stop";
  }
  return out;
}

TEST(OwnPlayerLink, ControlReaderTakesCommandsAndStopsOnAnythingElse) {
  const struct {
    const char* what;
    std::vector<std::string> pieces;
    std::string events;
  } cases[] = {
      {"a level", {"level 100 200\n"}, "level 100/200"},
      {"full and silent", {"level 65535 65535\nlevel 0 0\n"}, "level 65535/65535,level 0/0"},
      {"byte by byte", {"l", "e", "v", "el 7", " 8", "\n"}, "level 7/8"},
      {"detach then a level", {"detach\nlevel 1 2\n"}, "detach,level 1/2"},
      {"detach in two", {"det", "ach\n"}, "detach"},
      {"the console players' stop", {std::string(50, 'A')}, "stop"},
      {"a stop after a level", {"level 5 5\nAAAA"}, "level 5/5,stop"},
      {"a key's byte", {"\r"}, "stop"},
      {"too loud", {"level 65536 1\n"}, "stop"},
      {"one number", {"level 5\n"}, "stop"},
      {"a word", {"level x y\n"}, "stop"},
      {"two blanks", {"level 1  2\n"}, "stop"},
      {"a third number", {"level 1 2 3\n"}, "stop"},
      {"never ended", {"level " + std::string(40, '1')}, "stop"},
      {"almost a command", {"levex"}, "stop"},
      {"nothing after a stop", {"A", "level 1 1\n"}, "stop"},
      {"a command begun waits", {"lev"}, ""},
  };
  for (const auto& c : cases) {
    ControlReader reader;
    std::vector<ControlEvent> all;
    for (const std::string& piece : c.pieces) {
      for (const auto& e : reader.Feed(piece)) all.push_back(e);
    }
    EXPECT_EQ(Describe(all), c.events) << c.what;
    EXPECT_EQ(reader.Stopped(), c.events.find("stop") != std::string::npos) << c.what;
  }
}

TEST(OwnPlayerLink, LevelCommandsReadBackAsWritten) {
  for (const std::uint32_t packed : {0u, 0xFFFFFFFFu, 0x0000FFFFu, 0xFFFF0000u, 0x12345678u, 0x80008000u}) {
    ControlReader reader;
    const auto events = reader.Feed(LevelCommand(packed));
    ASSERT_EQ(events.size(), 1u) << packed;
    EXPECT_EQ(events[0].kind, Kind::kLevel);
    EXPECT_EQ(events[0].level, packed);
  }
  EXPECT_EQ(LevelCommand(0x40002000), "level 8192 16384\n");
}

TEST(OwnPlayerLink, ApplyLevelScalesEachChannel) {
  const struct {
    std::uint32_t level;
    std::vector<std::int16_t> out;
  } cases[] = {
      {0xFFFFFFFF, {32767, -32768, 1000, -1000}},
      {0x00000000, {0, 0, 0, 0}},
      {0x8000FFFF, {32767, -16384, 1000, -500}},  // right at half
      {0xFFFF0000, {0, -32768, 0, -1000}},        // left silent
  };
  for (const auto& c : cases) {
    std::vector<std::int16_t> samples = {32767, -32768, 1000, -1000};
    ApplyLevel(samples.data(), 2, c.level);
    EXPECT_EQ(samples, c.out) << std::hex << c.level;
  }
}

TEST(OwnPlayerLink, OwnPlayerIsKnownByItsFileName) {
  const struct {
    const char* path;
    bool own;
  } cases[] = {
      {"C:\\LIRKO\\lirkospc.exe", true},
      {"C:\\LIRKO\\LIRKOSPC.EXE", true},
      {"lirkospc.exe", true},
      {"C:/x/LirkoSpc.Exe", true},
      {"C:\\SPC\\SPCPLAY.EXE", false},
      {"C:\\lirkospc.exe\\x.exe", false},
      {"C:\\LIRKO\\lirkospc.exe.bak", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsOwnPlayerPath(c.path), c.own) << c.path;
}

class OwnPlayer : public PlayerFixture {
 protected:
  std::unique_ptr<SpcEmuW> Own(std::int16_t slot, std::int32_t shm) {
    auto emu = Controller(slot, shm);
    emu->PlayerPath(kOwnPlayerPath);
    return emu;
  }
  std::vector<std::string> Written() const {
    std::vector<std::string> out;
    for (const auto& w : processes.writes) out.push_back(w.bytes);
    return out;
  }
};

// Whatever the redirect setting, ours gets a pipe: the stop goes through it
// and never raises its window or presses keys, so our window keeps the focus.
TEST_F(OwnPlayer, StartsPipedAndStopsThroughTheNeverByKeys) {
  const struct {
    std::int16_t slot;
    std::int32_t shm;
    std::uint16_t show;
  } cases[] = {
      {kSpcPlay, 0, sw::kShowMinNoActive},  {kSpcPlay, 1, sw::kHide},
      {kSpcPlay, 10, sw::kShowMinNoActive}, {kSpcPlay, 11, sw::kHide},
      {kOpenSpc, 0, sw::kShowMinNoActive},  {kOpenSpc, 10, sw::kShowMinNoActive},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.slot) + "/" + std::to_string(c.shm));
    processes.writes.clear();
    processes.starts.clear();
    std::size_t writesAtStart = 99;
    processes.onStart = [&](const ProcessStart& start, const ProcessIds& ids) {
      writesAtStart = processes.writes.size();
      MakePlayerWindow(start, ids.processId);
    };
    auto emu = Own(c.slot, c.shm);
    emu->SpcEmu_Play();
    ASSERT_EQ(processes.starts.size(), 1u);
    EXPECT_TRUE(dialogs.shown.empty());  // no question about OpenSpc's redirect
    EXPECT_TRUE(emu->Piped());
    EXPECT_NE(processes.starts[0].stdInput, 0u);
    EXPECT_EQ(processes.starts[0].showWindow, c.show);
    EXPECT_EQ(processes.starts[0].title, "LIRKOSPC");
    // The level is in the pipe before it starts.
    EXPECT_EQ(writesAtStart, 1u);
    windows.foreground = 0;
    windows.setActive.clear();
    emu->SpcEmu_Stop();
    EXPECT_EQ(Written(), (std::vector<std::string>{"level 65535 65535\n", std::string(50, 'A')}));
    EXPECT_EQ(windows.keyPresses, 0);
    EXPECT_EQ(windows.foreground, 0u);  // never brought to the front
    EXPECT_TRUE(windows.setActive.empty());
    EXPECT_EQ(windows.active, ownWindow);
    EXPECT_FALSE(emu->Playing());
    EXPECT_EQ(processes.OpenHandles(), 0u);
  }
}

TEST_F(OwnPlayer, TheLevelReachesItWhilePlayingAndTheNextStart) {
  auto emu = Own(kSpcPlay, 1);
  emu->SetOwnLevel(0x80008000);  // nothing runs: kept only
  EXPECT_TRUE(processes.writes.empty());
  emu->SpcEmu_Play();
  emu->SetOwnLevel(0x20001000);
  emu->SpcEmu_Stop();
  emu->SpcEmu_Play();
  EXPECT_EQ(Written(), (std::vector<std::string>{"level 32768 32768\n", "level 4096 8192\n",
                                                 std::string(50, 'A'), "level 4096 8192\n"}));
  EXPECT_EQ(emu->OwnLevel(), 0x20001000u);
  // A console player of the same slot is told nothing but its stop.
  processes.writes.clear();
  auto other = Controller(kSpcPlay, 10);
  other->SetOwnLevel(0);
  other->SpcEmu_Play();
  other->SpcEmu_Stop();
  EXPECT_EQ(Written(), (std::vector<std::string>{std::string(50, 'A')}));
}

// "Quit player on exit" off leaves ours playing: told the pipe's end is no
// stop, its console shown; on, it is stopped through the pipe.
TEST_F(OwnPlayer, ReleaseLeavesItPlayingOnlyWhenAsked) {
  for (const int terminate : {0, 1}) {
    SCOPED_TRACE(terminate);
    processes.writes.clear();
    auto emu = Own(kSpcPlay, 1);
    emu->SpcEmu_Play();
    const WindowId window = lastPlayerWindow;
    emu->TerminateOptions = terminate;
    emu.reset();
    const std::string last = terminate == 0 ? "detach\n" : std::string(50, 'A');
    EXPECT_EQ(Written(), (std::vector<std::string>{"level 65535 65535\n", last}));
    EXPECT_EQ(windows.Exists(window), terminate == 0);
    if (terminate == 0) {
      EXPECT_TRUE(windows.Get(window).visible);
    }
    EXPECT_EQ(windows.keyPresses, 0);
    EXPECT_EQ(processes.OpenHandles(), 0u);  // nothing of it held
    if (windows.Exists(window)) windows.Remove(window);  // the user stops it
  }
}

TEST_F(OwnPlayer, TheVolumePortActsOnItsLevelAndOnTheDeviceOtherwise) {
  FakeWaveVolume device;
  device.reaches = false;  // as under Wine
  device.volumes[0] = 0xFFFFFFFF;
  std::unique_ptr<SpcEmuW> emu;
  OwnPlayerVolume port(device, [&] { return emu.get(); });
  std::uint32_t packed = 0;
  EXPECT_FALSE(port.ReachesPlayers());  // no controller yet
  emu = Own(kSpcPlay, 0);
  EXPECT_TRUE(port.ReachesPlayers());
  EXPECT_EQ(port.SetVolume(0, 0x30003000), kVolumeOk);
  EXPECT_EQ(port.GetVolume(0, packed), kVolumeOk);
  EXPECT_EQ(packed, 0x30003000u);
  EXPECT_EQ(emu->OwnLevel(), 0x30003000u);
  EXPECT_TRUE(device.writes.empty());
  EXPECT_EQ(device.reads, 0);
  // Another player: the device, as before.
  emu->PlayerPath(kPlayerPaths[kSpcPlay]);
  EXPECT_FALSE(port.ReachesPlayers());
  device.reaches = true;
  EXPECT_TRUE(port.ReachesPlayers());
  EXPECT_EQ(port.SetVolume(0, 0x10001000), kVolumeOk);
  EXPECT_EQ(device.volumes[0], 0x10001000u);
  EXPECT_EQ(port.GetVolume(0, packed), kVolumeOk);
  EXPECT_EQ(packed, 0x10001000u);
  // Ours in a Windows player's slot is not ours to drive by pipe.
  emu->PlayerPath(kOwnPlayerPath);
  emu->PlayerNumber = kWinSpc;
  device.reaches = false;
  EXPECT_FALSE(port.ReachesPlayers());
}

}  // namespace
}  // namespace lirko::testing
