// The sound chip: its arithmetic piece by piece, then timing and echo through
// the chip's own registers and RAM.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <random>
#include <span>
#include <vector>

#include "emu/dsp.h"
#include "emu/dsp_parts.h"

namespace lirko::emu {
namespace {

using dsp::Envelope;
using dsp::EnvelopeMode;

// --- BRR ---------------------------------------------------------------------

struct BrrCase {
  const char* what;
  int nibble, header, p1, p2, expected;
};

TEST(DspBrr, EachFilterShiftClampAndWrap) {
  const BrrCase cases[] = {
      {"filter 0, largest shift", 0x7, 0xC0, 0, 0, 14336},
      {"filter 0, negative", 0x8, 0xC0, 0, 0, -16384},
      {"filter 0, shift 0 rounds down", 0xF, 0x00, 0, 0, -1},
      {"filter 0, shift 0 positive", 0x7, 0x00, 0, 0, 3},
      {"shift 13 keeps only the sign (+)", 0x7, 0xD0, 0, 0, 0},
      {"shift 15 keeps only the sign (-)", 0x8, 0xF0, 0, 0, -2048},
      {"filter 0 ignores history", 0x1, 0x20, 9000, -9000, 2},
      {"filter 1: 15/16 of the last", 0x0, 0x04, 1600, 0, 1500},
      {"filter 1 rounds toward minus", 0x0, 0x04, -17, 0, -16},
      {"filter 2", 0x0, 0x08, 1000, 500, 1437},
      {"filter 3", 0x0, 0x0C, 1000, 500, 1389},
      {"filter 3 with a sample", 0x3, 0x8C, -1000, 200, -1576},
      {"beyond 15 bits wraps", 0x7, 0xC4, 16383, 0, -3073},
      {"clipped high, then wrapped", 0x7, 0xC8, 16383, -16384, -1},
      {"clipped low, then wrapped", 0x8, 0xC8, -16384, 16383, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dsp::DecodeBrrNibble(c.nibble, c.header, c.p1, c.p2), c.expected) << c.what;
  }
}

// --- Interpolation -------------------------------------------------------------

TEST(DspGauss, TableHasTheDumpedValues) {
  const auto& g = dsp::GaussTable();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(g[i], 0) << i;
  EXPECT_EQ(g[16], 1);
  EXPECT_EQ(g[27], 2);
  EXPECT_EQ(g[255], 370);
  EXPECT_EQ(g[256], 374);
  EXPECT_EQ(g[266], 414);
  EXPECT_EQ(g[496], 1299);
  EXPECT_EQ(g[511], 1305);
  for (int i = 1; i < 512; ++i) EXPECT_LE(g[i - 1], g[i]) << i;
  // Each phase's four weights sum to unity within rounding.
  for (int f = 0; f < 256; ++f) {
    int sum = g[255 - f] + g[511 - f] + g[256 + f] + g[f];
    EXPECT_GE(sum, 2046) << f;
    EXPECT_LE(sum, 2050) << f;
  }
}

TEST(DspGauss, TapRowsHoldEachFractionsWeightsInSampleOrder) {
  const auto& g = dsp::GaussTable();
  for (int f = 0; f < 256; ++f) {
    const auto& row = dsp::kGaussTaps[f];
    EXPECT_EQ(row[0], g[255 - f]) << f;
    EXPECT_EQ(row[1], g[511 - f]) << f;
    EXPECT_EQ(row[2], g[256 + f]) << f;
    EXPECT_EQ(row[3], g[f]) << f;
  }
}

TEST(DspGauss, InterpolationWeightsWrapAndClip) {
  const std::int16_t ramp[4] = {0, 1024, 2048, 3072};
  // At fraction 0 the second sample dominates: 1305*1024/1024 + 374*2048/1024,
  // the lowest bit dropped.
  EXPECT_EQ(dsp::Interpolate(ramp, 0), 2052);
  // Halfway: (g[127]*0 + g[383]*1024 + g[383]*2048 + g[127]*3072) >> 10 per term.
  const auto& g = dsp::GaussTable();
  int half = ((g[383] * 1024) >> 10) + ((g[384] * 2048) >> 10) + ((g[128] * 3072) >> 10);
  EXPECT_EQ(dsp::Interpolate(ramp, 128), half & ~1);
  // Loud input: the first three terms sum past 16 bits and wrap before the
  // last one is added; only that last sum clips.
  const std::int16_t loud[4] = {16383, 16383, 16383, 16383};
  EXPECT_EQ(dsp::Interpolate(loud, 0), -32756);
  const std::int16_t low[4] = {-16384, -16384, -16384, -16384};
  EXPECT_EQ(dsp::Interpolate(low, 255), -32768);
}

// --- Rate counter and envelopes ----------------------------------------------------

TEST(DspRates, PeriodsAndOffsets) {
  auto fires_in = [](int rate, unsigned from, unsigned count) {
    std::vector<unsigned> at;
    for (unsigned c = from; c < from + count; ++c) {
      if (dsp::RateFires(c, rate)) at.push_back(c);
    }
    return at;
  };
  EXPECT_TRUE(fires_in(0, 0, dsp::kCounterRange).empty());
  EXPECT_EQ(fires_in(31, 0, 10).size(), 10u);
  EXPECT_EQ(fires_in(1, 0, 2048), (std::vector<unsigned>{0}));
  // The times-three family is offset by 1040, the times-five one by 536.
  EXPECT_EQ(fires_in(2, 0, 1536), (std::vector<unsigned>{1536 - 1040}));
  EXPECT_EQ(fires_in(3, 0, 1280), (std::vector<unsigned>{1280 - 536}));
  EXPECT_EQ(fires_in(29, 0, 9), (std::vector<unsigned>{1, 4, 7}));  // period 3
  EXPECT_EQ(fires_in(27, 0, 10), (std::vector<unsigned>{4, 9}));    // period 5
  // The counter's whole range is a multiple of every period.
  for (int rate = 1; rate < 32; ++rate) {
    EXPECT_EQ(dsp::RateFires(0, rate), dsp::RateFires(dsp::kCounterRange, rate)) << rate;
  }
}

TEST(DspRates, FiringTableAgreesWithThePeriods) {
  for (unsigned c = 0; c < dsp::kCounterRange; ++c) {
    for (int rate = 0; rate < 32; ++rate) {
      const bool fires = (dsp::kFiringRates[c] >> rate) & 1;
      if (fires != dsp::RateFires(c, rate)) {
        FAIL() << "counter " << c << " rate " << rate;
      }
    }
  }
}

// Runs the envelope for n samples with the counter stepping down as the chip's
// does, and gives the level after each.
std::vector<int> Levels(Envelope& env, int adsr1, int adsr2, int gain, int n, unsigned counter = 0) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) {
    counter = counter == 0 ? dsp::kCounterRange - 1 : counter - 1;
    dsp::StepEnvelope(env, adsr1, adsr2, gain, counter);
    out.push_back(env.level);
  }
  return out;
}

TEST(DspEnvelope, AdsrAttackDecaySustainRelease) {
  Envelope env;
  env.mode = EnvelopeMode::kAttack;
  // Attack rate 15 adds 0x400 each sample and turns to decay at the top.
  EXPECT_EQ(Levels(env, 0x8F, 0xE0, 0, 2), (std::vector<int>{0x400, 0x7FF}));
  EXPECT_EQ(env.mode, EnvelopeMode::kDecay);
  // Decay (rate 7: every other sample) is exponential; sustain level 7 is
  // reached at once and the mode turns to sustain (rate 0: no more change).
  env.level = 0x7FF;
  EXPECT_EQ(Levels(env, 0xFF, 0xE0, 0, 3, 1), (std::vector<int>{0x7F7, 0x7F7, 0x7F7}));
  EXPECT_EQ(env.mode, EnvelopeMode::kSustain);
  // Sustain at rate 31 keeps decaying exponentially.
  EXPECT_EQ(Levels(env, 0xFF, 0xFF, 0, 2), (std::vector<int>{0x7EF, 0x7E7}));
  // Release drops 8 a sample, whatever the rates say, and stops at 0.
  env.mode = EnvelopeMode::kRelease;
  env.level = 20;
  EXPECT_EQ(Levels(env, 0x80, 0x00, 0, 4), (std::vector<int>{12, 4, 0, 0}));
}

TEST(DspEnvelope, AttackAtRatePeriodThree) {
  Envelope env;
  env.mode = EnvelopeMode::kAttack;
  // Attack rate 14 is counter rate 29: +0x20 on every third sample.
  auto levels = Levels(env, 0x8E, 0, 0, 9, 0);
  EXPECT_EQ(levels, (std::vector<int>{0, 0x20, 0x20, 0x20, 0x40, 0x40, 0x40, 0x60, 0x60}));
}

TEST(DspEnvelope, EachGainMode) {
  struct Case {
    const char* what;
    int gain, start, hidden;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"direct", 0x40, 0x123, 0, {0x400, 0x400}},
      {"linear decrease to zero", 0x80 | 31, 0x50, 0, {0x30, 0x10, 0, 0}},
      {"exponential decrease", 0xA0 | 31, 0x500, 0, {0x4FB, 0x4F6, 0x4F1}},
      {"linear increase to the top", 0xC0 | 31, 0x7C0, 0, {0x7E0, 0x7FF, 0x7FF}},
      {"bent increase below 3/4", 0xE0 | 31, 0x500, 0x500, {0x520, 0x540}},
      {"bent increase above 3/4", 0xE0 | 31, 0x600, 0x600, {0x608, 0x610}},
      {"rate 0 never changes", 0xC0, 0x100, 0, {0x100, 0x100, 0x100}},
  };
  for (const auto& c : cases) {
    Envelope env;
    env.mode = EnvelopeMode::kAttack;
    env.level = c.start;
    env.hidden = c.hidden;
    EXPECT_EQ(Levels(env, 0x00, 0x00, c.gain, static_cast<int>(c.expected.size())), c.expected) << c.what;
  }
}

TEST(DspNoise, FifteenBitRegisterHasFullPeriod) {
  int n = 0x4000;
  EXPECT_EQ(dsp::NextNoise(n), 0x2000);
  EXPECT_EQ(dsp::NextNoise(0x0001), 0x4000);
  EXPECT_EQ(dsp::NextNoise(0x0003), 0x0001);
  int period = 0;
  do {
    n = dsp::NextNoise(n);
    ++period;
  } while (n != 0x4000 && period < 40000);
  EXPECT_EQ(period, 32767);
}

// --- The chip through its registers -------------------------------------------------

class DspChip : public ::testing::Test {
 protected:
  static constexpr int kDir = 0x1000;

  DspChip() : dsp_(ram_.data()) {
    regs_[0x5D] = kDir >> 8;
    regs_[0x6C] = 0x20;  // echo writes off, not muted, not reset
    regs_[0x0C] = regs_[0x1C] = 0x7F;
    regs_[0x6D] = 0xF0;
  }

  // A sample of equal blocks (value nibble, shift 12, filter 0); the last one
  // ends it, looping or not.
  void Sample(int srcn, int addr, int blocks, bool loop, int nibble = 4) {
    for (int b = 0; b < blocks; ++b) {
      std::uint8_t* p = &ram_[addr + b * 9];
      p[0] = 0xC0 | (b == blocks - 1 ? (loop ? 3 : 1) : 0);
      for (int i = 1; i < 9; ++i) p[i] = static_cast<std::uint8_t>((nibble << 4) | nibble);
    }
    const int entry = kDir + srcn * 4;
    ram_[entry] = ram_[entry + 2] = addr & 0xFF;
    ram_[entry + 1] = ram_[entry + 3] = static_cast<std::uint8_t>(addr >> 8);
  }
  void Voice(int v, int srcn, int gain, int pitch = 0x1000) {
    regs_[v * 0x10 + 0] = regs_[v * 0x10 + 1] = 0x7F;
    regs_[v * 0x10 + 2] = pitch & 0xFF;
    regs_[v * 0x10 + 3] = static_cast<std::uint8_t>(pitch >> 8);
    regs_[v * 0x10 + 4] = static_cast<std::uint8_t>(srcn);
    regs_[v * 0x10 + 7] = static_cast<std::uint8_t>(gain);
  }
  void Load() { dsp_.LoadRegisters(regs_); }
  // RAM and registers at random, but for the soft reset and the mute, with
  // voice 0 keyed on and the main volume at half, so something sounds.
  void RandomMachine(std::mt19937& random) {
    const auto byte = [&random] { return static_cast<std::uint8_t>(random()); };
    std::generate(ram_.begin(), ram_.end(), byte);
    std::generate(regs_.begin(), regs_.end(), byte);
    regs_[0x6C] &= 0x3F;
    regs_[0x0C] = regs_[0x1C] = 0x40;
    regs_[0x4C] |= 0x01;
  }
  std::vector<std::int16_t> Run(int n) {
    std::vector<std::int16_t> left;
    for (int i = 0; i < n; ++i) {
      std::int16_t l, r;
      dsp_.RunSample(l, r);
      left.push_back(l);
    }
    return left;
  }
  // Samples until ENVX of voice v first reads non-zero, at most limit.
  int SamplesUntilSound(int v, int limit = 100) {
    for (int i = 1; i <= limit; ++i) {
      Run(1);
      if (dsp_.Read(static_cast<std::uint8_t>(v * 0x10 + 8))) return i;
    }
    return -1;
  }

  std::vector<std::uint8_t> ram_ = std::vector<std::uint8_t>(0x10000, 0);
  std::array<std::uint8_t, kDspRegisters> regs_{};
  Dsp dsp_;
};

TEST_F(DspChip, RegistersMirrorAboveTheTopAndEndxClearsOnAnyWrite) {
  Load();
  dsp_.Write(0x2C, 0x55);
  EXPECT_EQ(dsp_.Read(0x2C), 0x55);
  EXPECT_EQ(dsp_.Read(0xAC), 0x55);
  dsp_.Write(0xAC, 0x11);  // ignored
  EXPECT_EQ(dsp_.Read(0x2C), 0x55);
  regs_[0x7C] = 0xFF;
  Load();
  EXPECT_EQ(dsp_.Read(0x7C), 0xFF);
  dsp_.Write(0x7C, 0x42);
  EXPECT_EQ(dsp_.Read(0x7C), 0x00);
}

TEST_F(DspChip, RunningInPiecesGivesTheSameSamplesAsWholeSamples) {
  Sample(0, 0x2000, 3, true, 5);
  Voice(0, 0, 0x7F, 0x0C37);
  Voice(1, 0, 0x7F, 0x1F00);
  regs_[0x4C] = 0x03;
  Load();
  const auto whole = Run(200);
  Load();
  std::vector<std::int16_t> pieces(2 * 200);
  dsp_.SetSink(pieces.data(), 200);
  // Pieces that end anywhere inside a sample, some longer than a sample.
  const int lengths[] = {1, 5, 26, 31, 32, 33, 64, 7, 90};
  for (int i = 0; dsp_.SinkCount() < 200; ++i) dsp_.RunClocks(lengths[i % std::size(lengths)]);
  dsp_.SetSink(nullptr, 0);
  for (int i = 0; i < 200; ++i)
    ASSERT_EQ(pieces[2 * i], whole[static_cast<std::size_t>(i)]) << "sample " << i;
  EXPECT_NE(*std::max_element(whole.begin(), whole.end()), 0) << "the voices sound";
}

// Whole samples against the same samples run one clock at a time, with the
// given writes made before the samples named: the output and every register
// the CPU can read must agree after each sample.
struct Event {
  int sample;
  std::uint8_t reg, value;
};
class DspWholeSamples : public DspChip {
 protected:
  void ExpectAsClockByClock(std::span<const Event> events, int samples) {
    std::vector<std::uint8_t> ramByClock = ram_;
    Dsp byClock(ramByClock.data());
    Load();
    byClock.LoadRegisters(regs_);
    std::vector<std::int16_t> clocked(2 * static_cast<std::size_t>(samples));
    byClock.SetSink(clocked.data(), samples);
    std::size_t next = 0;
    bool sounded = false;
    for (int i = 0; i < samples; ++i) {
      for (; next < events.size() && events[next].sample == i; ++next) {
        dsp_.Write(events[next].reg, events[next].value);
        byClock.Write(events[next].reg, events[next].value);
      }
      std::int16_t l, r;
      dsp_.RunSample(l, r);
      for (int c = 0; c < kClocksPerSample; ++c) byClock.RunClocks(1);
      ASSERT_EQ(byClock.SinkCount(), i + 1);
      ASSERT_EQ(l, clocked[2 * i]) << "sample " << i;
      ASSERT_EQ(r, clocked[2 * i + 1]) << "sample " << i;
      for (int reg = 0; reg < kDspRegisters; ++reg) {
        const auto at = static_cast<std::uint8_t>(reg);
        ASSERT_EQ(dsp_.Read(at), byClock.Read(at)) << "register " << reg << " after sample " << i;
      }
      sounded = sounded || l != 0;
    }
    EXPECT_TRUE(sounded);
    EXPECT_TRUE(ram_ == ramByClock) << "the echo buffer";
  }
};

// Voices resting keyed off and silent at pitch 0 wake up.
TEST_F(DspWholeSamples, RestingVoicesWake) {
  Sample(0, 0x2000, 3, true, 5);
  Sample(1, 0x2100, 2, false, 3);
  for (int v = 0; v < 8; ++v) Voice(v, v & 1, 0x7F, 0);
  regs_[0x2D] = 0x50;  // voices 4 and 6 modulated by 3 and 5
  regs_[0x4C] = 0x01;
  const Event events[] = {
      {3, 0x4C, 0x08},
      {4, 0x33, 0x10},
      {20, 0x22, 0x40},
      {21, 0x4C, 0x04},  // key-on at pitch 0, then
                         // pitch
      {30, 0x5C, 0x08},
      {31, 0x5C, 0x00},
      {40, 0x33, 0x00},
      {41, 0x32, 0x00},  // key-off, pitch back to 0
      {60, 0x42, 0x01},
      {60, 0x4C, 0x10},
      {61, 0x4C, 0x20},
      {62, 0x52, 0x80},  // one at a time, each
                         // sample
      {63, 0x53, 0x01},
      {64, 0x4C, 0x60},
      {90, 0x72, 0x03},
      {91, 0x4C, 0x80},
      {120, 0x6C, 0xA0},
      {121, 0x6C, 0x20},
      {122, 0x4C, 0xFE},
      {150, 0x5C, 0xFF},  // reset, all keyed
  };
  ExpectAsClockByClock(events, 400);
}

// A voice released and left parked for many samples wakes on a pitch write
// alone, with no key-on: its counter runs through its sample again, and ENDX
// shows it passing the loop point.
TEST_F(DspWholeSamples, AParkedVoiceWakesOnAPitchWriteAlone) {
  Sample(0, 0x2000, 3, true, 5);
  Voice(0, 0, 0x7F, 0x0C00);
  Voice(2, 0, 0x7F, 0x1000);
  regs_[0x4C] = 0x05;
  const Event events[] = {
      {20, 0x5C, 0x04},  {20, 0x23, 0x00},  // released, pitch 0: parked once silent
      {350, 0x5C, 0x00}, {360, 0x7C, 0x00}, {400, 0x23, 0x10}, {500, 0x23, 0x00}, {560, 0x22, 0x80},
  };
  ExpectAsClockByClock(events, 700);
}

// Envelopes that stop changing (a direct gain, a sustain that never falls,
// the top of a bent increase, a release at silence while the voice plays on)
// change again as soon as a register, a key-off or a key-on says so, and one
// that falls slowly keeps falling between its steps. The voices are quiet
// enough that the mix never clips, so each one's level shows in the output.
TEST_F(DspWholeSamples, SteadyEnvelopesMoveAgainOnEveryChange) {
  Sample(0, 0x2000, 3, true, 5);
  Sample(1, 0x2100, 2, false, 3);
  const struct {
    int srcn;
    std::uint8_t adsr1, adsr2, gain;
  } voices[] = {
      {0, 0x00, 0x00, 0x40},  // direct gain
      {0, 0x8F, 0xE0, 0x00},  // sustain rate 0
      {0, 0x8F, 0xEA, 0x00},  // sustain falling every 256 samples
      {0, 0x00, 0x00, 0x50},  // direct gain, then a decrease
      {0, 0x8F, 0xE0, 0x00},  // sustain rate 0, then keyed off
      {1, 0x8F, 0xE0, 0x00},  // a sample that ends: silent, playing on
      {0, 0x00, 0x00, 0xFF},  // bent increase to the top
  };
  for (int v = 0; v < 7; ++v) {
    Voice(v, voices[v].srcn, voices[v].gain, 0x0C00 + v * 0x100);
    regs_[v * 0x10 + 0] = regs_[v * 0x10 + 1] = 0x10;
    regs_[v * 0x10 + 5] = voices[v].adsr1;
    regs_[v * 0x10 + 6] = voices[v].adsr2;
  }
  regs_[0x4C] = 0x7F;
  const Event events[] = {
      {300, 0x37, 0x9C},                     // voice 3: linear decrease
      {400, 0x16, 0xFC},                     // voice 1: sustain rate 28
      {500, 0x5C, 0x10}, {502, 0x5C, 0x00},  // voice 4 keyed off
      {700, 0x4C, 0x20},                     // voice 5 again
      {800, 0x07, 0x20},                     // voice 0: another direct gain
      {900, 0x67, 0x40},                     // voice 6: direct gain below the top
  };
  ExpectAsClockByClock(events, 1200);
}

// Voice 0 takes its loop address at clock 21 and jumps to it at clock 31 of
// the same sample, with the echo written in between: an echo buffer of one
// frame (delay 0) over the voice's directory entry writes the address anew
// each sample once the writes are on, and each jump must go where the entry
// pointed before that sample's write.
TEST_F(DspWholeSamples, VoiceZerosLoopAddressIsTheOneBeforeTheEchoWrite) {
  std::mt19937 random(21);
  std::generate(ram_.begin(), ram_.end(), [&random] { return static_cast<std::uint8_t>(random()); });
  Sample(0, 0x2000, 1, true, 5);
  Voice(0, 0, 0x7F, 0x1800);
  regs_[0x4C] = 0x01;
  regs_[0x4D] = 0x01;                         // voice 0 into the echo
  regs_[0x6D] = kDir >> 8;                    // over the directory
  regs_[0x7D] = 0x00;                         // one frame
  const Event events[] = {{20, 0x6C, 0x00}};  // echo writes on, once the voice has started
  ExpectAsClockByClock(events, 400);
}

// Machines of noise (RandomMachine), and writes at random to any register,
// some samples apart. Whatever a whole sample skips or keeps to itself must leave
// what a clock-by-clock run leaves. The seeds are fixed, so each run is alike.
TEST_F(DspWholeSamples, RandomMachinesAgreeWithClockByClock) {
  for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    RandomMachine(random);
    const auto byte = [&random] { return static_cast<std::uint8_t>(random()); };
    std::vector<Event> events;
    for (int sample = 1; sample < 900; sample += 1 + static_cast<int>(random() % 40)) {
      // KON, KOFF and the envelope registers more often than the rest.
      static constexpr std::uint8_t kOften[] = {0x4C, 0x5C, 0x05, 0x06, 0x07, 0x15, 0x26, 0x37};
      const auto reg =
          random() % 2
              ? static_cast<std::uint8_t>(kOften[random() % 8] + (random() % 8) * 0x10 * (random() % 2))
              : static_cast<std::uint8_t>(random() % 0x80);
      // No soft reset or mute: the output must keep showing each voice.
      const auto value = static_cast<std::uint8_t>(reg == 0x6C ? byte() & 0x3F : byte());
      events.push_back({sample, reg, value});
    }
    ExpectAsClockByClock(events, 1000);
    if (HasFatalFailure()) return;
  }
}

// An echo unheard (writes off, both echo volumes zero) keeps its history, so
// it sounds right once a volume or the writes come back.
TEST_F(DspWholeSamples, UnheardEchoComesBack) {
  Sample(0, 0x2000, 3, true, 5);
  Voice(0, 0, 0x7F, 0x0C00);
  regs_[0x4C] = 0x01;
  regs_[0x4D] = 0x01;  // voice 0 into the echo
  regs_[0x7D] = 0x01;  // 16 ms
  regs_[0x0D] = 0x40;  // feedback
  for (int tap = 0; tap < 8; ++tap) regs_[0x0F + tap * 0x10] = static_cast<std::uint8_t>(0x10 + tap * 9);
  const Event events[] = {
      {40, 0x6C, 0x00},  {300, 0x6C, 0x20}, {301, 0x2C, 0x30}, {500, 0x2C, 0x00},  // writes on, off; volume
      {600, 0x3C, 0xD0}, {700, 0x3C, 0x00}, {701, 0x6C, 0x00}, {900, 0x6C, 0x20}, {901, 0x2C, 0x7F},
  };
  ExpectAsClockByClock(events, 1100);
}

// Long runs of clocks against the same samples run one at a time, with the
// given writes made before the samples named: the output at every sample, and
// every register and all RAM wherever the runs meet, must agree. Every third
// run stops a few clocks short of its sample's end, so the next starts inside
// a sample.
class DspLongRuns : public DspChip {
 protected:
  // A sample of random blocks with the filters and shifts at random too, a
  // BRR sample as an encoder leaves it; it ends, or loops to loop_block. Its
  // entry goes into the directory at dir.
  void RandomSample(int srcn, int addr, int blocks, int loop_block, unsigned seed, int dir = kDir) {
    std::mt19937 random(seed);
    for (int b = 0; b < blocks; ++b) {
      std::uint8_t* p = &ram_[static_cast<std::size_t>(addr + b * 9)];
      const int shift = static_cast<int>(random() % 12);
      const int filter = static_cast<int>(random() % 4);
      const int end = b == blocks - 1 ? (loop_block >= 0 ? 3 : 1) : 0;
      p[0] = static_cast<std::uint8_t>((shift << 4) | (filter << 2) | end);
      for (int i = 1; i < 9; ++i) p[i] = static_cast<std::uint8_t>(random());
    }
    const int entry = dir + srcn * 4;
    const int loop = addr + std::max(loop_block, 0) * 9;
    ram_[entry] = addr & 0xFF;
    ram_[entry + 1] = static_cast<std::uint8_t>(addr >> 8);
    ram_[entry + 2] = loop & 0xFF;
    ram_[entry + 3] = static_cast<std::uint8_t>(loop >> 8);
  }
  // Eight voices keyed on, each with its own envelope, pitch and panning, on
  // four samples: two looping, one that ends, one of a single block looped.
  void EightVoices() {
    RandomSample(0, 0x2000, 40, 12, 1);
    RandomSample(1, 0x2400, 30, -1, 2);
    RandomSample(2, 0x2800, 60, 0, 3);
    RandomSample(3, 0x3000, 1, 0, 4);
    // A second directory, the same but for another one-block sample.
    std::copy_n(&ram_[kDir], 0x100, &ram_[kDir + 0x100]);
    RandomSample(3, 0x3100, 1, 0, 5, kDir + 0x100);
    struct VoiceSetup {
      int srcn, pitch, adsr1, adsr2, gain;
      std::uint8_t left, right;
    };
    const VoiceSetup voices[] = {
        {3, 0x3FFF, 0xFA, 0x6C, 0x00, 0x50, 0x20},  // attack, decay, a falling sustain; loops often
        {2, 0x0C37, 0x00, 0x00, 0x60, 0x30, 0x30},  // direct gain
        {1, 0x1F00, 0x00, 0x00, 0xD8, 0x80, 0x40},  // linear increase, one-shot
        {2, 0x3FFF, 0x00, 0x00, 0xF4, 0x20, 0xE0},  // bent increase at the highest pitch
        {3, 0x0321, 0x00, 0x00, 0xAC, 0x7F, 0x7F},  // exponential decrease
        {0, 0x2222, 0x8F, 0xE0, 0x00, 0x40, 0xC0},  // sustain at rate 0
        {2, 0x0777, 0x00, 0x00, 0x98, 0x10, 0x60},  // linear decrease
        {0, 0x0000, 0x8F, 0xE0, 0x00, 0x60, 0x60},  // pitch 0: parks once released
    };
    for (int v = 0; v < 8; ++v) {
      const VoiceSetup& c = voices[v];
      Voice(v, c.srcn, c.gain, c.pitch);
      regs_[v * 0x10 + 0] = c.left;
      regs_[v * 0x10 + 1] = c.right;
      regs_[v * 0x10 + 5] = static_cast<std::uint8_t>(c.adsr1);
      regs_[v * 0x10 + 6] = static_cast<std::uint8_t>(c.adsr2);
    }
    regs_[0x4C] = 0xFF;
  }
  // The echo, heard and written, from the page given for 2 KiB per unit of
  // delay, with voices 0, 2, 5 and 7 in it.
  void Echo(std::uint8_t page, std::uint8_t delay) {
    regs_[0x6C] = 0x00;
    regs_[0x6D] = page;
    regs_[0x7D] = delay;
    regs_[0x0D] = 0x50;  // feedback
    regs_[0x2C] = 0x40;
    regs_[0x3C] = 0xC0;
    regs_[0x4D] = 0xA5;
    for (int tap = 0; tap < 8; ++tap) regs_[0x0F + tap * 0x10] = static_cast<std::uint8_t>(0x7F - tap * 0x17);
  }

  void ExpectAsSampleBySample(std::span<const Event> events, int samples, int muted = 0) {
    std::vector<std::uint8_t> ramByOne = ram_;
    Dsp byOne(ramByOne.data());
    Load();
    byOne.LoadRegisters(regs_);
    dsp_.SetMutedVoices(muted);
    byOne.SetMutedVoices(muted);
    std::vector<std::int16_t> runs(2 * static_cast<std::size_t>(samples));
    std::vector<std::int16_t> one(2 * static_cast<std::size_t>(samples));
    dsp_.SetSink(runs.data(), samples);
    const auto same = [&](int at) {
      for (int reg = 0; reg < kDspRegisters; ++reg) {
        const auto r = static_cast<std::uint8_t>(reg);
        ASSERT_EQ(dsp_.Read(r), byOne.Read(r)) << "register " << reg << " before sample " << at;
      }
      ASSERT_TRUE(ram_ == ramByOne) << "RAM before sample " << at;
    };
    std::size_t next = 0;
    int lag = 0;  // clocks the long runs are behind
    for (int done = 0, run = 0; done < samples; ++run) {
      if (next < events.size() && events[next].sample == done) {
        dsp_.RunClocks(lag);
        lag = 0;
        same(done);
        if (HasFatalFailure()) return;
        for (; next < events.size() && events[next].sample == done; ++next) {
          dsp_.Write(events[next].reg, events[next].value);
          byOne.Write(events[next].reg, events[next].value);
        }
      }
      const int end = next < events.size() ? std::min(events[next].sample, samples) : samples;
      for (int i = done; i < end; ++i) byOne.RunSample(one[2 * i], one[2 * i + 1]);
      const int short_by = run % 3 == 2 ? 5 : 0;
      dsp_.RunClocks(lag + (end - done) * kClocksPerSample - short_by);
      lag = short_by;
      done = end;
      if (lag == 0) {
        same(done);
        if (HasFatalFailure()) return;
      }
    }
    dsp_.RunClocks(lag);
    dsp_.SetSink(nullptr, 0);
    same(samples);
    if (HasFatalFailure()) return;
    for (int i = 0; i < samples; ++i) {
      ASSERT_EQ(runs[2 * i], one[2 * i]) << "left, sample " << i;
      ASSERT_EQ(runs[2 * i + 1], one[2 * i + 1]) << "right, sample " << i;
    }
    EXPECT_NE(*std::max_element(one.begin(), one.end()), 0) << "the voices sound";
  }
};

struct LongRunCase {
  const char* what;
  std::uint8_t echo_page, echo_delay;  // page 0: no echo
  std::uint8_t pmon, non;
};

// Songs that run long without a write, as most do between their notes: keys
// off and on again, ENDX cleared, volumes, envelopes and the echo's page and
// delay written in between. Where the echo lies over what a voice reads, or a
// voice takes another's output or the noise, the long runs must still give
// the same samples as runs of one.
TEST_F(DspLongRuns, AgreeWithSampleBySample) {
  const LongRunCase cases[] = {
      {"no echo", 0, 0, 0, 0},
      {"echo apart from the samples", 0x80, 3, 0, 0},
      {"echo over the one-block sample", 0x30, 1, 0, 0},
      {"echo over the first directory entries", kDir >> 8, 0, 0, 0},
      {"echo over the whole directory", kDir >> 8, 1, 0, 0},
      {"echo over part of a long sample", 0x29, 0, 0, 0},
      {"pitch modulation and noise", 0, 0, 0x0C, 0x10},
  };
  const Event events[] = {
      {300, 0x5C, 0x81},  // voices 0 and 7 off
      // Writes that change nothing, as voice 0's release runs.
      {310, 0x60, 0x10},  {320, 0x60, 0x10}, {331, 0x60, 0x10}, {341, 0x60, 0x10}, {352, 0x60, 0x10},
      {450, 0x5C, 0x00},  {451, 0x4C, 0x01},
      // ENDX cleared at every phase of voice 0's loop of four samples, each
      // time for fewer samples than the loop takes.
      {700, 0x7C, 0x00},  {703, 0x7C, 0x00}, {706, 0x7C, 0x00}, {709, 0x7C, 0x00}, {712, 0x7C, 0x00},
      {715, 0x7C, 0x00},  {718, 0x7C, 0x00}, {721, 0x7C, 0x00}, {724, 0x7C, 0x00}, {727, 0x7C, 0x00},
      {730, 0x7C, 0x00},  {733, 0x7C, 0x00}, {800, 0x30, 0x90},
      {900, 0x56, 0x40},  {1000, 0x6D, 0x90}, {1001, 0x7D, 0x02}, {1200, 0x2D, 0x00},
      {1201, 0x3D, 0x00}, {1300, 0x5C, 0x00}, {1301, 0x4C, 0x01},
      // The other directory at every phase of voice 0's loop.
      {1400, 0x5D, (kDir >> 8) + 1}, {1403, 0x5D, kDir >> 8}, {1406, 0x5D, (kDir >> 8) + 1},
      {1409, 0x5D, kDir >> 8}, {1500, 0x5C, 0xFF},
  };
  for (const LongRunCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::fill(ram_.begin(), ram_.end(), 0);
    regs_ = {};
    regs_[0x5D] = kDir >> 8;
    regs_[0x6C] = 0x20;
    regs_[0x0C] = regs_[0x1C] = 0x7F;
    regs_[0x6D] = 0xF0;
    EightVoices();
    if (c.echo_page) Echo(c.echo_page, c.echo_delay);
    regs_[0x2D] = c.pmon;
    regs_[0x3D] = c.non;
    ExpectAsSampleBySample(events, 1700, 0x24);
    if (HasFatalFailure()) return;
  }
}

// A voice looping through a directory entry the echo writes at every sample
// takes the address written just before its loop, not one from the start of
// the run: voice 1 loops every four samples on a block of its own, until the
// echo, fed by voice 0, turns its loop address into noise. RAM is noise too,
// so wherever the voice goes it sounds.
TEST_F(DspLongRuns, AVoiceLoopsToTheAddressTheEchoWroteLast) {
  std::mt19937 random(7);
  std::generate(ram_.begin(), ram_.end(), [&random] { return static_cast<std::uint8_t>(random()); });
  RandomSample(0, 0x3000, 1, 0, 4);
  RandomSample(1, 0x2000, 40, 12, 1);
  Voice(1, 0, 0x7F, 0x3FFF);
  Voice(0, 1, 0x7F, 0x1000);
  regs_[0x4C] = 0x03;
  regs_[0x4D] = 0x01;       // voice 0 into the echo
  regs_[0x6D] = kDir >> 8;  // four bytes over source 0's entry
  regs_[0x7D] = 0x00;
  const Event events[] = {{100, 0x6C, 0x00}};  // echo writes on
  ExpectAsSampleBySample(events, 1200);
}

// Machines of noise, as for whole samples, but with long stretches without a
// write; half of them with pitch modulation and noise off, as most songs.
TEST_F(DspLongRuns, RandomMachinesAgreeWithSampleBySample) {
  for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    RandomMachine(random);
    const auto byte = [&random] { return static_cast<std::uint8_t>(random()); };
    if (seed % 2 == 0) regs_[0x2D] = regs_[0x3D] = 0;
    std::vector<Event> events;
    for (int sample = 1; sample < 2800; sample += 1 + static_cast<int>(random() % 400)) {
      auto reg = static_cast<std::uint8_t>(random() % 0x80);
      if (seed % 2 == 0 && (reg == 0x2D || reg == 0x3D)) reg = 0x4C;
      events.push_back({sample, reg, static_cast<std::uint8_t>(reg == 0x6C ? byte() & 0x3F : byte())});
    }
    ExpectAsSampleBySample(events, 3000);
    if (HasFatalFailure()) return;
  }
}

// The RAM the chip may write from a sample's start on: the echo buffer's reach
// from the page latched or written since, as long as the longer of the length
// latched and the one written since, wrapping at the top of RAM.
TEST_F(DspChip, MayWriteRamOnlyInTheEchoBuffersReach) {
  struct ReachCase {
    const char* what;
    std::uint8_t flg, esa, edl;
    std::uint16_t address;
    int size;
    bool may;
  };
  const ReachCase cases[] = {
      {"echo writes off", 0x20, 0x40, 1, 0x4000, 4, false},
      {"buffer start", 0x00, 0x40, 1, 0x4000, 1, true},
      {"buffer's last byte", 0x00, 0x40, 1, 0x47FF, 1, true},
      {"just past it", 0x00, 0x40, 1, 0x4800, 4, false},
      {"ends just before it", 0x00, 0x40, 1, 0x3FFE, 2, false},
      {"runs into it", 0x00, 0x40, 1, 0x3FFE, 3, true},
      {"no delay: four bytes", 0x00, 0x40, 0, 0x4003, 1, true},
      {"no delay: past them", 0x00, 0x40, 0, 0x4004, 4, false},
      {"wraps at the top", 0x00, 0xFC, 1, 0x03FF, 1, true},
      {"past the wrap", 0x00, 0xFC, 1, 0x0400, 4, false},
  };
  for (const auto& c : cases) {
    regs_[0x6C] = c.flg;
    regs_[0x6D] = c.esa;
    regs_[0x7D] = c.edl;
    Load();
    EXPECT_EQ(dsp_.MayWriteRam(c.address, c.size), c.may) << c.what;
  }
  // A page or length written is taken up later: both reaches count meanwhile.
  regs_[0x6C] = 0x00;
  regs_[0x6D] = 0x40;
  regs_[0x7D] = 2;
  Load();
  Run(3);  // the length is latched at the buffer's start
  dsp_.Write(0x6D, 0x80);
  dsp_.Write(0x7D, 1);
  EXPECT_TRUE(dsp_.MayWriteRam(0x4C00, 1)) << "the old page at the old length";
  EXPECT_TRUE(dsp_.MayWriteRam(0x8C00, 1)) << "the new page at the old length";
  EXPECT_FALSE(dsp_.MayWriteRam(0x9000, 4));
}

TEST_F(DspChip, AWriteLandsAtTheClockItIsMade) {
  // Voice 0's left volume is read at the sample's last clock: a write one clock
  // before it changes the next sample, a write one clock after it the one after.
  Sample(0, 0x2000, 1, true);
  Voice(0, 0, 0x7F);
  regs_[0x4C] = 0x01;
  for (const int clock : {kClocksPerSample - 1, kClocksPerSample}) {
    Load();
    Run(40);
    ASSERT_NE(Run(1)[0], 0) << "the voice sounds";
    dsp_.RunClocks(clock);
    dsp_.Write(0x00, 0x00);
    dsp_.RunClocks((kClocksPerSample - clock % kClocksPerSample) % kClocksPerSample);
    const auto after = Run(2);
    if (clock < kClocksPerSample) {
      EXPECT_EQ(after[0], 0) << "written at clock " << clock;
    } else {
      EXPECT_NE(after[0], 0) << "written at the next sample's first clock";
      EXPECT_EQ(after[1], 0);
    }
  }
}

TEST_F(DspChip, KeyOnTakesEffectOnEverySecondSampleAfterTheDelay) {
  Sample(0, 0x2000, 1, true);
  Voice(0, 0, 0x7F);
  Voice(1, 0, 0x7F);
  // Key-on written at each of six successive sample boundaries: voice 0 and
  // voice 1 (one clock later in the sample) sound after the key-on delay, and
  // two writes a sample apart start together.
  std::vector<int> start0, start1;
  for (int at = 0; at < 6; ++at) {
    Load();
    Run(at);
    dsp_.Write(0x4C, 0x01);
    start0.push_back(at + SamplesUntilSound(0));
    Load();
    Run(at);
    dsp_.Write(0x4C, 0x02);
    start1.push_back(at + SamplesUntilSound(1));
  }
  // Successive writes start 0 or 2 samples apart, alternately.
  for (int at = 1; at < 6; ++at) {
    const int step = start0[at] - start0[at - 1];
    EXPECT_TRUE(step == 0 || step == 2) << at << ": " << step;
    if (at > 1) {
      EXPECT_EQ(step + start0[at - 1] - start0[at - 2], 2) << at;
    }
    EXPECT_EQ(start1[at] - start0[at], start1[0] - start0[0]) << at;
  }
  for (int at = 0; at < 6; ++at) {
    EXPECT_GE(start0[at] - at, 6) << "five samples of delay, then the envelope";
    EXPECT_LE(start0[at] - at, 10);
  }
}

TEST_F(DspChip, KeyOnHoldsSilenceForFiveSamplesAndClearsEndx) {
  Sample(0, 0x2000, 1, true);
  Voice(0, 0, 0x7F);
  regs_[0x7C] = 0x01;
  regs_[0x4C] = 0x01;
  Load();
  int silent = SamplesUntilSound(0) - 1;
  EXPECT_GE(silent, 5);
  EXPECT_EQ(dsp_.Read(0x7C) & 1, 0) << "ENDX cleared by the key-on";
  // OUTX follows once the envelope has risen.
  Run(4);
  EXPECT_NE(dsp_.Read(0x09), 0);
}

TEST_F(DspChip, LoopSetsEndxAndKeepsPlaying) {
  Sample(0, 0x2000, 2, true);
  Voice(0, 0, 0x7F);
  regs_[0x4C] = 0x01;
  Load();
  SamplesUntilSound(0);
  dsp_.Write(0x7C, 0);
  // Two blocks of 16 samples at pitch 0x1000: the end flag is met within 32
  // samples.
  int seen = -1;
  for (int i = 0; i < 40 && seen < 0; ++i) {
    Run(1);
    if (dsp_.Read(0x7C) & 1) seen = i;
  }
  ASSERT_GE(seen, 0);
  EXPECT_EQ(dsp_.Read(0x08), 0x7F) << "a looping voice stays on";
  dsp_.Write(0x7C, 0);
  EXPECT_EQ(dsp_.Read(0x7C), 0);
  Run(40);
  EXPECT_EQ(dsp_.Read(0x7C) & 1, 1) << "set again at the next pass";
}

TEST_F(DspChip, EndWithoutLoopSilencesTheVoice) {
  Sample(0, 0x2000, 2, false);
  Voice(0, 0, 0x7F);
  regs_[0x4C] = 0x01;
  Load();
  SamplesUntilSound(0);
  Run(40);
  EXPECT_EQ(dsp_.Read(0x08), 0) << "ENVX";
  EXPECT_EQ(dsp_.Read(0x7C) & 1, 1) << "ENDX";
  auto out = Run(16);
  for (auto s : out) EXPECT_EQ(s, 0);
}

TEST_F(DspChip, KeyOffReleasesEightPerSample) {
  Sample(0, 0x2000, 1, true);
  Voice(0, 0, 0x7F);
  regs_[0x4C] = 0x01;
  Load();
  SamplesUntilSound(0);
  Run(4);
  ASSERT_EQ(dsp_.Read(0x08), 0x7F);
  dsp_.Write(0x5C, 0x01);
  int samples = 0;
  while (dsp_.Read(0x08) && samples < 1000) {
    Run(1);
    ++samples;
  }
  // 0x7F0 down by 8 is 254 samples, plus up to two before the key-off is
  // taken and the register catches up.
  EXPECT_GE(samples, 253);
  EXPECT_LE(samples, 258);
}

TEST_F(DspChip, ResetAndMuteFlags) {
  Sample(0, 0x2000, 1, true);
  Voice(0, 0, 0x7F);
  regs_[0x4C] = 0x01;
  regs_[0x6C] = 0x60;  // muted
  Load();
  SamplesUntilSound(0);
  for (auto s : Run(32)) EXPECT_EQ(s, 0);
  EXPECT_NE(dsp_.Read(0x09), 0) << "the voice still runs";
  dsp_.Write(0x6C, 0x20);
  bool sound = false;
  for (auto s : Run(8)) sound |= s != 0;
  EXPECT_TRUE(sound);
  dsp_.Write(0x6C, 0xA0);  // soft reset: every voice off at once
  Run(4);
  EXPECT_EQ(dsp_.Read(0x08), 0);
}

TEST_F(DspChip, NoiseReplacesTheSampleAndFollowsItsClock) {
  Sample(0, 0x2000, 1, true, 0);  // silent sample
  Voice(0, 0, 0x7F);
  regs_[0x4C] = 0x01;
  regs_[0x3D] = 0x01;
  regs_[0x6C] = 0x20 | 31;  // every sample
  Load();
  SamplesUntilSound(0);
  Run(4);
  auto fast = Run(64);
  int changes = 0;
  for (std::size_t i = 1; i < fast.size(); ++i) changes += fast[i] != fast[i - 1];
  EXPECT_GE(changes, 50);
  dsp_.Write(0x6C, 0x20 | 0);  // rate 0: the register stands still
  Run(2);
  auto frozen = Run(64);
  for (auto s : frozen) EXPECT_EQ(s, frozen[0]);
  EXPECT_NE(frozen[0], 0);
}

TEST_F(DspChip, PitchModulationFollowsThePreviousVoice) {
  // Voice 1 plays a ramp-free square; modulated by a loud voice 0 its output
  // differs, by a silent one it does not; voice 0's own bit does nothing.
  for (int b = 0; b < 4; ++b) {
    std::uint8_t* p = &ram_[0x2000 + b * 9];
    p[0] = 0xB0 | (b == 3 ? 3 : 0);
    for (int i = 1; i < 9; ++i) p[i] = (b & 1) ? 0x99 : 0x77;
  }
  ram_[kDir + 0] = ram_[kDir + 2] = 0x00;
  ram_[kDir + 1] = ram_[kDir + 3] = 0x20;
  Sample(1, 0x3000, 1, true);
  auto render = [&](int pmon, int v0_gain) {
    Voice(0, 1, v0_gain);
    Voice(1, 0, 0x7F, 0x0800);
    regs_[0x00] = regs_[0x01] = 0;  // voice 0 inaudible itself
    regs_[0x4C] = 0x03;
    regs_[0x2D] = static_cast<std::uint8_t>(pmon);
    Load();
    return Run(400);
  };
  const auto plain = render(0x00, 0x7F);
  EXPECT_EQ(render(0x02, 0x00), plain) << "silent modulator";
  EXPECT_EQ(render(0x01, 0x7F), plain) << "voice 0 has no modulator";
  EXPECT_NE(render(0x02, 0x7F), plain);
}

TEST_F(DspChip, EchoFirTapsOldestFirstWithFeedbackAndWriteEnable) {
  // A silent song; the echo buffer (EDL 1: 2 KiB at 0x8000) holds one impulse.
  const int esa = 0x8000;
  auto impulse = [&] {
    std::fill(ram_.begin() + esa, ram_.begin() + esa + 0x800, 0);
    ram_[esa + 4 * 10] = 0x00;  // left sample of frame 10 = 0x2000
    ram_[esa + 4 * 10 + 1] = 0x20;
  };
  regs_[0x6D] = esa >> 8;
  regs_[0x7D] = 1;
  regs_[0x2C] = 0x40;  // half
  regs_[0x0C] = 0;
  for (int tap = 0; tap < 8; tap += 7) {
    impulse();
    for (int t = 0; t < 8; ++t) regs_[0x0F + 0x10 * t] = t == tap ? 0x40 : 0;
    Load();
    auto out = Run(24);
    // Read at frame 10, seen by tap 7 at once and by tap 0 seven samples on:
    // 0x2000 / 2 (history) * 0x40 / 64, then * 0x40 / 128.
    const int at = 10 + (7 - tap);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(out[i], i == at ? 0x800 : 0) << "tap " << tap << " at " << i;
  }
  // Feedback: with writes on, the impulse comes back one buffer later scaled
  // by EFB (0x40: half) and the tap (0x7F).
  impulse();
  for (int t = 0; t < 8; ++t) regs_[0x0F + 0x10 * t] = t == 7 ? 0x7F : 0;
  regs_[0x0D] = 0x40;
  regs_[0x6C] = 0x00;
  Load();
  auto out = Run(512 + 24);
  const int first = out[10];
  const int again = out[512 + 10];
  EXPECT_NE(first, 0);
  EXPECT_NE(again, 0);
  EXPECT_LT(again, first);
  // What was written: frame 10 holds the impulse fed back twice,
  // 0x2000 -> 4064 -> 2016 (history halves, tap 0x7F/64, EFB 0x40/128).
  const int written = static_cast<std::int16_t>(ram_[esa + 40] | (ram_[esa + 41] << 8));
  EXPECT_EQ(first, 4064);
  EXPECT_EQ(written, 2016);
  // Writes off: the buffer stays as it was.
  impulse();
  regs_[0x6C] = 0x20;
  Load();
  Run(600);
  EXPECT_EQ(ram_[esa + 41], 0x20);
  EXPECT_EQ(ram_[esa + 45], 0x00);
}

TEST_F(DspChip, EchoBufferSizeFollowsEdlAndVoicesReachItThroughEon) {
  Sample(0, 0x2000, 1, true);
  Voice(0, 0, 0x7F);
  regs_[0x4C] = 0x01;
  regs_[0x4D] = 0x01;
  regs_[0x6C] = 0x00;
  regs_[0x6D] = 0x40;
  regs_[0x7D] = 2;  // 4 KiB
  std::fill(ram_.begin() + 0x4000, ram_.begin() + 0x6000, 0xEE);
  Load();
  Run(32000 / 4);
  bool inside = false;
  for (int a = 0x4000; a < 0x5000; ++a) inside |= ram_[a] != 0xEE;
  EXPECT_TRUE(inside);
  for (int a = 0x5000; a < 0x6000; ++a) ASSERT_EQ(ram_[a], 0xEE) << std::hex << a;
  // The same without EON writes silence (zeros) instead.
  std::fill(ram_.begin() + 0x4000, ram_.begin() + 0x6000, 0xEE);
  regs_[0x4D] = 0;
  Load();
  Run(2048);
  for (int a = 0x4000; a < 0x5000; ++a) ASSERT_EQ(ram_[a], 0) << std::hex << a;
}

}  // namespace
}  // namespace lirko::emu

namespace lirko::emu {
namespace {

// Random RAM and registers, rewritten as the chip runs, must never read or
// write outside the RAM, hang, or trip the sanitizers.
TEST(DspRobustness, RandomRamAndRegisters) {
  std::uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(state >> 24);
  };
  for (int round = 0; round < 20; ++round) {
    // One byte past the end to catch a stray write there.
    std::vector<std::uint8_t> ram(0x10001);
    for (auto& b : ram) b = next();
    ram[0x10000] = 0xA5;
    std::array<std::uint8_t, kDspRegisters> regs{};
    for (auto& r : regs) r = next();
    Dsp dsp(ram.data());
    dsp.LoadRegisters(regs);
    for (int i = 0; i < 4000; ++i) {
      std::int16_t l, r;
      dsp.RunSample(l, r);
      if (next() < 16) dsp.Write(next(), next());
    }
    EXPECT_EQ(ram[0x10000], 0xA5) << round;
  }
}

}  // namespace
}  // namespace lirko::emu
