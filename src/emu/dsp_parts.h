#pragma once
// The sound chip's arithmetic, apart from its timing, so each piece can be
// checked on its own: BRR decoding, the interpolation table, the envelope
// step, the shared rate counter and the noise generator.
#include <array>
#include <cstdint>

namespace lirko::emu::dsp {

// A branch the predictor nearly always gets right rather than two conditional
// moves: the voice-by-voice sums then wait on one addition each, not three.
inline int Clamp16(int v) {
  if (__builtin_expect(static_cast<unsigned>(v + 32768) > 0xFFFFu, 0)) v = v < 0 ? -32768 : 32767;
  return v;
}

// The 512 weights of the four-point interpolation. The chip holds them in a
// ROM; they are rebuilt here from the windowed-sinc construction that
// reproduces the dumped values.
std::array<std::int16_t, 512> BuildGaussTable();
inline const std::array<std::int16_t, 512> kGaussTable = BuildGaussTable();
inline const std::array<std::int16_t, 512>& GaussTable() { return kGaussTable; }

// The same weights by fraction, each fraction's four side by side in the order
// the samples take them, so a voice's interpolation reads one row.
using GaussTaps = std::array<std::array<std::int16_t, 4>, 256>;
GaussTaps BuildGaussTaps();
inline const GaussTaps kGaussTaps = BuildGaussTaps();

// A BRR nibble (0-15 as stored) through the block header's shift (0-15).
inline int BrrShifted(int nibble, int shift) {
  const int s = ((nibble & 0xF) ^ 8) - 8;  // -8..7
  // Shifts 13-15 are out of range: the sample keeps only its sign.
  return shift <= 12 ? (s << shift) >> 1 : (s >> 3) & -2048;
}

// A shifted nibble through filter kFilter (0-3) with the two previous samples
// (15-bit values). Gives the new 15-bit sample.
template <int kFilter>
[[gnu::always_inline]] inline int BrrFiltered(int s, int p1, int p2) {
  if constexpr (kFilter == 1) {  // 15/16
    s += p1 + ((-p1) >> 4);
  } else if constexpr (kFilter == 2) {  // 61/32, -15/16
    s += 2 * p1 + ((-3 * p1) >> 5) - p2 + (p2 >> 4);
  } else if constexpr (kFilter == 3) {  // 115/64, -13/16
    s += 2 * p1 + ((-13 * p1) >> 6) - p2 + ((3 * p2) >> 4);
  }
  // Clipped to 16 bits, then kept in 15: the top bit wraps.
  s = Clamp16(s);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(s << 1)) >> 1;
}

// One BRR nibble through the block header's shift and filter with the two
// previous samples. Gives the new 15-bit sample.
inline int DecodeBrrNibble(int nibble, int header, int previous1, int previous2) {
  const int s = BrrShifted(nibble, header >> 4);
  switch ((header >> 2) & 3) {
    case 0:
      return BrrFiltered<0>(s, previous1, previous2);
    case 1:
      return BrrFiltered<1>(s, previous1, previous2);
    case 2:
      return BrrFiltered<2>(s, previous1, previous2);
    default:
      return BrrFiltered<3>(s, previous1, previous2);
  }
}

// The interpolated 16-bit sample (lowest bit clear) of four successive 15-bit
// samples, oldest first, at the fraction 0-255 between the middle two.
[[gnu::always_inline]] inline int Interpolate(const std::int16_t* four, int fraction) {
  const auto& g = kGaussTaps[fraction & 0xFF];
  int out = (g[0] * four[0]) >> 10;
  out += (g[1] * four[1]) >> 10;
  out += (g[2] * four[2]) >> 10;
  // The first three sums wrap at 16 bits; only the last one clips.
  out = static_cast<std::int16_t>(static_cast<std::uint16_t>(out));
  out += (g[3] * four[3]) >> 10;
  return Clamp16(out) & ~1;
}

// The counter shared by envelopes and noise: it steps once a sample through
// kCounterRange values; a rate (0-31) fires when its period divides the
// counter plus that rate's offset. Rate 0 never fires.
inline constexpr unsigned kCounterRange = 2048 * 5 * 3;

namespace detail {
// Each period is a power of two times 1, 3 or 5; the offset goes with the
// factor. Split so the test needs no division by a variable.
struct Rate {
  std::uint16_t mask;  // the power of two, less one
  std::uint8_t shift;
  std::uint8_t factor;  // 0 (never), 1, 3 or 5
};
constexpr Rate MakeRate(unsigned period) {
  if (period == 0) return {0, 0, 0};
  unsigned factor = period % 5 == 0 ? 5 : (period % 3 == 0 ? 3 : 1);
  unsigned power = period / factor;
  std::uint8_t shift = 0;
  while ((1u << shift) < power) ++shift;
  return {static_cast<std::uint16_t>(power - 1), shift, static_cast<std::uint8_t>(factor)};
}
inline constexpr unsigned kRatePeriods[32] = {0,   2048, 1536, 1280, 1024, 768, 640, 512, 384, 320, 256,
                                              192, 160,  128,  96,   80,   64,  48,  40,  32,  24,  20,
                                              16,  12,   10,   8,    6,    5,   4,   3,   2,   1};
// The counter's offsets for the times-three and times-five periods.
inline constexpr unsigned kOffset3 = 1040;
inline constexpr unsigned kOffset5 = 536;
inline constexpr std::array<Rate, 32> kRates = [] {
  std::array<Rate, 32> r{};
  for (int i = 0; i < 32; ++i) r[i] = MakeRate(kRatePeriods[i]);
  return r;
}();
}  // namespace detail

inline bool RateFires(unsigned counter, int rate) {
  const detail::Rate r = detail::kRates[rate & 31];
  switch (r.factor) {
    case 1:
      return (counter & r.mask) == 0;
    case 3: {
      const unsigned c = counter + detail::kOffset3;
      return (c & r.mask) == 0 && (c >> r.shift) % 3 == 0;
    }
    case 5: {
      const unsigned c = counter + detail::kOffset5;
      return (c & r.mask) == 0 && (c >> r.shift) % 5 == 0;
    }
    default:
      return false;
  }
}

// Which rates fire at each counter value (below kCounterRange), bit n for
// rate n: the chip looks a sample's rates up at once instead of testing each
// period. The counter steps by one a sample, so the lookups walk the table.
std::array<std::uint32_t, kCounterRange> BuildFiringRates();
inline const std::array<std::uint32_t, kCounterRange> kFiringRates = BuildFiringRates();

// The noise shift register's next state (15 bits).
inline int NextNoise(int noise) {
  int feedback = (noise ^ (noise >> 1)) & 1;
  return (feedback << 14) | (noise >> 1);
}

enum class EnvelopeMode : std::uint8_t { kRelease, kAttack, kDecay, kSustain };

struct Envelope {
  int level = 0;   // 0-0x7FF
  int hidden = 0;  // the value before clipping; bent GAIN looks at it
  EnvelopeMode mode = EnvelopeMode::kRelease;
};

// One sample's envelope step. adsr1 is the value latched earlier in the
// sample; adsr2 and gain are the registers as they stand now; firing is the
// counter's entry of kFiringRates. Gives whether the step, taken again with the
// same registers, leaves the envelope as it is whatever the counter: a rate
// that never fires, or one whose next level is the level it has.
[[gnu::always_inline]] inline bool StepEnvelopeFiring(Envelope& env, int adsr1, int adsr2, int gain,
                                                      std::uint32_t firing) {
  int level = env.level;
  if (env.mode == EnvelopeMode::kRelease) {
    level -= 8;
    env.level = level < 0 ? 0 : level;
    return level < 0;
  }
  const int before = env.level;
  const int hidden_before = env.hidden;
  const EnvelopeMode mode_before = env.mode;
  int rate;
  int sustain_source;  // whose top three bits the sustain level comes from
  if (adsr1 & 0x80) {
    sustain_source = adsr2;
    if (env.mode == EnvelopeMode::kAttack) {
      rate = (adsr1 & 0x0F) * 2 + 1;
      level += rate < 31 ? 0x20 : 0x400;
    } else {
      level -= 1;
      level -= level >> 8;
      rate = env.mode == EnvelopeMode::kDecay ? ((adsr1 >> 4) & 7) * 2 + 16 : adsr2 & 0x1F;
    }
  } else {
    sustain_source = gain;
    if ((gain & 0x80) == 0) {
      level = (gain & 0x7F) * 0x10;
      rate = 31;
    } else {
      rate = gain & 0x1F;
      switch ((gain >> 5) & 3) {
        case 0:  // linear decrease
          level -= 0x20;
          break;
        case 1:  // exponential decrease
          level -= 1;
          level -= level >> 8;
          break;
        case 2:  // linear increase
          level += 0x20;
          break;
        default:  // bent increase: slower above three quarters
          level += static_cast<unsigned>(env.hidden) >= 0x600 ? 0x08 : 0x20;
          break;
      }
    }
  }
  if (env.mode == EnvelopeMode::kDecay && (level >> 8) == (sustain_source >> 5)) {
    env.mode = EnvelopeMode::kSustain;
  }
  env.hidden = level;
  // A linear decrease below zero lands here too.
  if (static_cast<unsigned>(level) > 0x7FF) {
    level = level < 0 ? 0 : 0x7FF;
    if (env.mode == EnvelopeMode::kAttack) env.mode = EnvelopeMode::kDecay;
  }
  if ((firing >> rate) & 1) env.level = level;
  return env.level == before && env.hidden == hidden_before && env.mode == mode_before &&
         (rate == 0 || level == before);
}

inline void StepEnvelope(Envelope& env, int adsr1, int adsr2, int gain, unsigned counter) {
  StepEnvelopeFiring(env, adsr1, adsr2, gain, kFiringRates[counter % kCounterRange]);
}

}  // namespace lirko::emu::dsp
