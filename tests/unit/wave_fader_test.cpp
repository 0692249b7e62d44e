// The fader's packed arithmetic on a virtual clock, its error boxes, and
// FadeWave around a real stop of a player.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/error.h"
#include "fakes/fake_ui.h"
#include "fakes/fake_wave_volume.h"
#include "player/wave_fader.h"
#include "player_fixture.h"

namespace lirko::testing {
namespace {

constexpr std::int32_t kRate = kDefaultVolReductionRate;

class WaveFaderTest : public ::testing::Test {
 protected:
  WaveFaderTest() {
    services.volume = &volume;
    services.dialogs = &dialogs;
    services.clock = &clock;
  }
  FakeWaveVolume volume;
  FakeDialogs dialogs;
  FakeClock clock;
  Services services;
};

// Each write is the one before less the rate, or, where that leaves the
// signed range, the one before negated.
void ExpectStepsOfTheRule(std::uint32_t start, const std::vector<std::uint32_t>& writes) {
  std::int64_t before = static_cast<std::int32_t>(start);
  for (std::size_t i = 0; i < writes.size(); ++i) {
    const std::int64_t now = static_cast<std::int32_t>(writes[i]);
    const std::int64_t less = before - kRate;
    const bool overflows = less < std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(now, overflows ? -before : less) << "write " << i;
    before = now;
  }
}

struct DownCase {
  const char* what;
  std::uint32_t start;
  std::size_t steps;
  std::uint32_t last;  // the last write, when there are steps
};

TEST_F(WaveFaderTest, FadeDownEndsBetweenTwoAndThreeRates) {
  const DownCase cases[] = {
      {"full volume flips once at the bottom", 0xFFFFFFFF, 125, 0x04000401},
      {"right channel below half starts positive", 0x7FFF7FFF, 61, 0x05FF05FF},
      {"right at half with left full flips at once", 0x8000FFFF, 62, 0x05FE8601},
      {"three quarters", 0xC000C000, 94, 0x05FF0600},
      {"just above the band takes one step", 0x06000601, 1, 0x04000401},
      {"the band's top takes none", 0x06000600, 0, 0},
      {"inside the band takes none", 0x05000500, 0, 0},
  };
  for (const DownCase& c : cases) {
    SCOPED_TRACE(c.what);
    volume = FakeWaveVolume{};
    volume.volumes[0] = c.start;
    clock = FakeClock{};
    WaveFader fader(services);
    fader.Interval(20);
    fader.FadeDownVolume();
    const auto writes = volume.WrittenValues();
    ASSERT_EQ(writes.size(), c.steps);
    ExpectStepsOfTheRule(c.start, writes);
    if (c.steps > 0) {
      EXPECT_EQ(writes.back(), c.last);
    }
    // Each step sleeps its interval and lets the window messages through.
    EXPECT_EQ(clock.sleeps, static_cast<int>(c.steps));
    EXPECT_EQ(clock.doEvents, static_cast<int>(c.steps));
    EXPECT_EQ(clock.NowMs(), 20 * c.steps);
    EXPECT_TRUE(dialogs.shown.empty());
  }
}

TEST_F(WaveFaderTest, TheLowestValueEndsTheFadeInsteadOfOverflowingAgain) {
  // 0x82000200 steps onto 0x80000000 exactly; its negation does not fit.
  for (const std::uint32_t start : {0x82000200u, 0x80000000u}) {
    SCOPED_TRACE(start);
    volume = FakeWaveVolume{};
    volume.volumes[0] = start;
    WaveFader fader(services);
    fader.FadeDownVolume();
    const auto writes = volume.WrittenValues();
    if (start == 0x82000200u) {
      EXPECT_EQ(writes, (std::vector<std::uint32_t>{0x80000000u}));
    } else {
      EXPECT_TRUE(writes.empty());
    }
    fader.RestoreVolume();
    EXPECT_EQ(volume.writes.back().packed, start);
  }
}

TEST_F(WaveFaderTest, RatesThatCannotReachTheBandOrOverflowItStillEnd) {
  struct Case {
    std::int32_t rate;
    std::size_t steps;
  };
  // A rate of nothing or less never reaches the band; one above a third of
  // the range makes the band every positive value.
  for (const Case c : {Case{0, 0}, Case{-kRate, 0}, Case{0x40000000, 2}}) {
    SCOPED_TRACE(c.rate);
    volume = FakeWaveVolume{};
    volume.volumes[0] = 0xFFFFFFFF;
    WaveFader fader(services);
    fader.VolReductionRate = c.rate;
    fader.FadeDownVolume();
    EXPECT_EQ(volume.writes.size(), c.steps);
    if (c.steps > 0) {
      EXPECT_GT(static_cast<std::int32_t>(volume.writes.back().packed), 0);
    }
  }
}

TEST_F(WaveFaderTest, ASilentDeviceIsNotSteppedThroughLoudValues) {
  // 0 less the rate would be 0xFDFFFE00: near full on both channels.
  volume.volumes[0] = 0;
  WaveFader fader(services);
  fader.FadeDownVolume();
  EXPECT_TRUE(volume.writes.empty());
  fader.RestoreVolume();
  EXPECT_EQ(volume.WrittenValues(), (std::vector<std::uint32_t>{0}));
}

TEST_F(WaveFaderTest, ReadErrorsShowTheirTextAndSkipTheFade) {
  struct Case {
    std::uint32_t code;
    const char* text;
  };
  const Case cases[] = {
      {5, "The device handle was invalid"},
      {6, "No device driver is present"},
      {7, "Not enough memory"},
      {8, "Function is unsupported by the current device"},
      {1, "Undefined error!\r\n\r\nReturn was:1"},
      {2, "Undefined error!\r\n\r\nReturn was:2"},
      {4, "Undefined error!\r\n\r\nReturn was:4"},
      {9, "Undefined error!\r\n\r\nReturn was:9"},
      {4294967295u, "Undefined error!\r\n\r\nReturn was:4294967295"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    volume = FakeWaveVolume{};
    volume.volumes[0] = 0xFFFFFFFF;
    volume.getResult = c.code;
    dialogs.shown.clear();
    WaveFader fader(services);
    fader.FadeDownVolume();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, c.text);
    EXPECT_EQ(dialogs.shown[0].title, "error!");
    EXPECT_EQ(dialogs.shown[0].flags, mb::kIconError);
    EXPECT_TRUE(volume.writes.empty());
    EXPECT_EQ(WaveErrorText(c.code), c.text);
  }
  EXPECT_EQ(WaveErrorText(0), "No error!");
}

TEST_F(WaveFaderTest, RestorePutsBackOnlyAVolumeTheFadeRead) {
  volume.volumes[0] = 0xC000C000;
  WaveFader faded(services);
  faded.FadeDownVolume();
  faded.RestoreVolume();
  EXPECT_EQ(volume.volumes[0], 0xC000C000u);

  // Without a read there is nothing to put back: writing the unread 0
  // would make the next song silent.
  const std::size_t writes = volume.writes.size();
  WaveFader fresh(services);
  fresh.RestoreVolume();
  fresh.FadeUpVolume();
  EXPECT_EQ(volume.writes.size(), writes);
  EXPECT_EQ(volume.volumes[0], 0xC000C000u);

  volume.getResult = kVolumeNoDriver;
  dialogs.Answer(mb::kAnswerOk);
  WaveFader failed(services);
  failed.FadeDownVolume();
  failed.RestoreVolume();
  failed.FadeUpVolume();
  EXPECT_EQ(volume.writes.size(), writes);
  EXPECT_EQ(volume.volumes[0], 0xC000C000u);
}

TEST_F(WaveFaderTest, TheDeviceIdChoosesTheDevice) {
  volume.volumes[0] = 0x11111111;
  volume.volumes[3] = 0x07000700;
  WaveFader fader(services);
  fader.DeviceID(3);
  fader.FadeDownVolume();
  ASSERT_EQ(volume.writes.size(), 1u);
  EXPECT_EQ(volume.writes[0].device, 3u);
  fader.RestoreVolume();
  EXPECT_EQ(volume.volumes[3], 0x07000700u);
  EXPECT_EQ(volume.volumes[0], 0x11111111u);
}

TEST_F(WaveFaderTest, AnErrorInAStepIsReportedAndTheFadeGoesOn) {
  volume.volumes[0] = 0xFFFFFFFF;
  volume.onWrite = [this](const FakeWaveVolume::Write&) {
    if (volume.writes.size() == 3) throw Error(57, "Device I/O error");
  };
  WaveFader fader(services);
  fader.FadeDownVolume();
  EXPECT_EQ(volume.writes.size(), 125u);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].title, "Error!");
  EXPECT_NE(dialogs.shown[0].text.find("Device I/O error"), std::string::npos);
}

TEST_F(WaveFaderTest, NothingHappensWhereTheVolumeCannotReachThePlayers) {
  volume.reaches = false;
  volume.volumes[0] = 0xFFFFFFFF;
  volume.getResult = kVolumeUnsupported;
  WaveFader fader(services);
  fader.FadeDownVolume();
  fader.RestoreVolume();
  fader.FadeUpVolume();
  EXPECT_EQ(volume.reads, 0);
  EXPECT_TRUE(volume.writes.empty());
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(WaveFaderTest, FadeUpClimbsBackAndEndsOnTheSavedVolume) {
  // Saved values reached only by passing them (or over the top) must still end.
  for (const std::uint32_t saved : {0xFFFFFFFFu, 0xC000C000u, 0x7FFFFFFFu, 0x7FFF7FFFu, 0x40004000u}) {
    SCOPED_TRACE(saved);
    volume = FakeWaveVolume{};
    volume.volumes[0] = saved;
    clock = FakeClock{};
    WaveFader fader(services);
    fader.Interval(20);
    fader.FadeDownVolume();
    const std::size_t down = volume.writes.size();
    const int doEventsDown = clock.doEvents;
    fader.FadeUpVolume();
    ASSERT_GT(volume.writes.size(), down);
    EXPECT_LT(volume.writes.size() - down, 200u);
    EXPECT_EQ(volume.writes.back().packed, saved);
    // Climbing, each step adds the rate or negates at the top.
    for (std::size_t i = down + 1; i + 1 < volume.writes.size(); ++i) {
      const std::int64_t before = static_cast<std::int32_t>(volume.writes[i - 1].packed);
      const std::int64_t now = static_cast<std::int32_t>(volume.writes[i].packed);
      const std::int64_t more = before + kRate;
      EXPECT_EQ(now, more > std::numeric_limits<std::int32_t>::max() ? -before : more) << i;
    }
    EXPECT_EQ(clock.doEvents, doEventsDown);  // the climb only sleeps
  }
}

// FadeWave around a player that really stops.
class FadeWaveTest : public PlayerFixture {
 protected:
  FadeWaveTest() { volume.volumes[0] = 0xFFFFFFFF; }
  Services& Wired() {
    services.volume = &volume;
    services.screen = &screen;
    services.ui = &toolkit;
    return services;
  }
  FakeWaveVolume volume;
  FakeScreen screen;
  ui::Toolkit toolkit;
  ui::Form window{Wired(), "frmMain", 5190, 5175};
};

TEST_F(FadeWaveTest, FadesWithTheWindowDisabledStopsWaitsAndRestores) {
  auto emu = Controller(kWinSpc, 1);
  emu->SpcEmu_Play();
  const WindowId player = lastPlayerWindow;
  ASSERT_TRUE(emu->Playing());
  int enabledWrites = 0;
  std::size_t writesAtStop = 0;
  std::uint64_t stoppedAt = 0;
  volume.onWrite = [&](const FakeWaveVolume::Write&) { enabledWrites += window.Enabled() ? 1 : 0; };
  windows.onPostClose = [&](WindowId w) {
    writesAtStop = volume.writes.size();
    stoppedAt = clock.NowMs();
    EXPECT_TRUE(window.Enabled());
    windows.Remove(w);
  };
  FadeWave(services, *emu, window);

  EXPECT_FALSE(emu->Playing());
  EXPECT_FALSE(windows.Exists(player));
  ASSERT_EQ(writesAtStop, 125u);  // the whole fade came before the stop
  EXPECT_EQ(enabledWrites, 1);    // only the restore, after the fade
  EXPECT_EQ(volume.writes.size(), 126u);
  EXPECT_EQ(volume.volumes[0], 0xFFFFFFFFu);
  EXPECT_GE(clock.NowMs() - stoppedAt, 400u);
  EXPECT_TRUE(window.Enabled());
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(FadeWaveTest, TheSwitchTurnsFadeAndStopOffOnlyForANumericZero) {
  struct Case {
    const char* value;  // nullptr: no key
    bool fades;
  };
  for (const Case c :
       {Case{nullptr, true}, Case{"", true}, Case{"no", true}, Case{"1", true}, Case{"-3", true},
        Case{"0.5", true}, Case{"0", false}, Case{" 0 ", false}, Case{"0.0", false}}) {
    SCOPED_TRACE(c.value ? c.value : "(missing)");
    if (c.value) SetSetting("Lirko_Fade Wave Device", c.value);
    auto emu = Controller(kWinSpc, 1);
    emu->SpcEmu_Play();
    volume.writes.clear();
    FadeWave(services, *emu, window);
    EXPECT_EQ(emu->Playing(), !c.fades);
    EXPECT_EQ(volume.writes.empty(), !c.fades);
    if (emu->Playing()) emu->SpcEmu_Stop();
  }
}

TEST_F(FadeWaveTest, NothingWhenNothingPlays) {
  auto emu = Controller(kWinSpc, 1);
  FadeWave(services, *emu, window);
  EXPECT_EQ(volume.reads, 0);
  EXPECT_EQ(clock.NowMs(), 0u);
}

TEST_F(FadeWaveTest, AReadErrorIsToldAndThePlayerStillStops) {
  auto emu = Controller(kWinSpc, 1);
  emu->SpcEmu_Play();
  volume.getResult = kVolumeNoDriver;
  FadeWave(services, *emu, window);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "No device driver is present");
  EXPECT_FALSE(emu->Playing());
  EXPECT_TRUE(window.Enabled());
}

TEST_F(FadeWaveTest, WithoutAReachableVolumeTheSongStillEndsAndNoBoxIsShown) {
  volume.reaches = false;
  volume.getResult = kVolumeUnsupported;
  for (int song = 0; song < 3; ++song) {
    auto emu = Controller(kWinSpc, 1);
    emu->SpcEmu_Play();
    FadeWave(services, *emu, window);
    EXPECT_FALSE(emu->Playing());
  }
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_TRUE(volume.writes.empty());
  EXPECT_TRUE(window.Enabled());
}

}  // namespace
}  // namespace lirko::testing
