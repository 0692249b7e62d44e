#include "emu/dsp.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "emu/dsp_parts.h"

namespace lirko::emu {

using dsp::Clamp16;
using dsp::EnvelopeMode;

namespace {

// Global registers; a voice's own sit at voice * 0x10 + these.
enum : int {
  kVolL = 0x0,
  kVolR = 0x1,
  kPitchL = 0x2,
  kPitchH = 0x3,
  kSrcn = 0x4,
  kAdsr1 = 0x5,
  kAdsr2 = 0x6,
  kGain = 0x7,
  kEnvx = 0x8,
  kOutx = 0x9,
  kMvolL = 0x0C,
  kMvolR = 0x1C,
  kEvolL = 0x2C,
  kEvolR = 0x3C,
  kKon = 0x4C,
  kKoff = 0x5C,
  kFlg = 0x6C,
  kEndx = 0x7C,
  kEfb = 0x0D,
  kPmon = 0x2D,
  kNon = 0x3D,
  kEon = 0x4D,
  kDir = 0x5D,
  kEsa = 0x6D,
  kEdl = 0x7D,
  kFir = 0x0F,
};

constexpr int kBrrBuffer = 12;  // three groups of four decoded samples
constexpr int kBatchSamples = 256;  // at most, run voice by voice

struct Voice {
  // Decoded samples, twice over so four in a row never wrap.
  std::int16_t buffer[kBrrBuffer * 2] = {};
  int buffer_pos = 0;
  int interp_pos = 0;  // 4.12 position in the buffer
  int brr_addr = 0;    // the block being played
  int brr_offset = 1;  // the next pair of data bytes in it
  int kon_delay = 0;
  int envx_out = 0;
  dsp::Envelope env;
};

// A register's byte. Not a character type, so the compiler knows a store to a
// register leaves the chip's other state alone and keeps it in registers.
enum class RegByte : std::uint8_t {};

struct ChipState {
  RegByte regs[kDspRegisters] = {};
  Voice voices[8];

  // The echo history, twice over like the voice buffers.
  int echo_hist[16][2] = {};
  int echo_hist_pos = 0;
  int echo_offset = 0;
  int echo_length = 0;

  // Neither the key-on phase nor the rate counter is kept in a song file; these
  // starting values are the ones Game Music Emu assumes, so both play alike.
  int every_other_sample = 0;
  int kon = 0;
  int new_kon = 0;
  unsigned counter = 2031;
  int noise = 0x4000;

  // Values the chip latches at one step of a sample and uses at a later one.
  int t_koff = 0, t_pmon = 0, t_non = 0, t_eon = 0, t_dir = 0, t_esa = 0;
  int t_echo_enabled = 0;
  int t_srcn = 0, t_dir_addr = 0, t_brr_next_addr = 0, t_adsr1 = 0;
  int t_pitch = 0, t_output = 0, t_looped = 0;
  int t_brr_header = 0, t_brr_byte = 0;
  int t_echo_ptr = 0;
  int t_main_out[2] = {}, t_echo_out[2] = {}, t_echo_in[2] = {};
  int endx_buf = 0, envx_buf = 0, outx_buf = 0;
  std::int16_t out_l = 0, out_r = 0;
  // Voices the listener muted: they run on, but add nothing to the mix.
  int muted = 0;
  // Voices found parked in a whole sample since the last register write or
  // sample run clock by clock.
  int parked = 0;
  // Voices whose envelope step would change nothing, found in a whole sample
  // since the last register write, key-on or key-off: their steps are skipped
  // in whole samples. Nothing else moves a steady envelope: its own step keeps
  // it, and a soft reset or a sample's end silences it into the release's
  // resting point, which is steady too.
  int steady = 0;
  // A register written since the last whole sample: the latches a sample
  // takes may differ from the registers until one has run.
  bool written = true;
  // A register holds what no batch can run with, until the next write.
  bool batch_off = false;
};

// Where the echo may write RAM from the start of a sample on, with no
// register written: nowhere when its writes are off (Echo28 takes the enable
// afresh before the sample's writes), else within the buffer from the page
// latched or the one written since, to the length latched or the one the next
// wrap takes up.
class EchoReach {
 public:
  explicit EchoReach(const ChipState& s)
      : writes_((static_cast<int>(s.regs[kFlg]) & 0x20) == 0),
        pages_{s.t_esa, static_cast<int>(s.regs[kEsa])},
        length_(std::max({s.echo_length, (static_cast<int>(s.regs[kEdl]) & 0x0F) * 0x800, 4})) {}
  bool Writes() const { return writes_; }
  bool Covers(int address, int size) const {
    if (!writes_) return false;
    for (const int page : pages_) {
      const int offset = (address - page * 0x100) & 0xFFFF;  // from the buffer's start, wrapping
      if (offset < length_ || offset + size > 0x10000) return true;
    }
    return false;
  }

 private:
  bool writes_;
  int pages_[2];
  int length_;
};

// Four samples of a BRR block from its header and the two data bytes that
// hold them, after the voice's last two.
template <int kFilter>
[[gnu::always_inline]] inline void DecodeFourWith(Voice& voice, int nibbles, int shift) {
  int pos = voice.buffer_pos;
  voice.buffer_pos = pos + 4 >= kBrrBuffer ? 0 : pos + 4;
  int prev1 = voice.buffer[pos + kBrrBuffer - 1];
  int prev2 = voice.buffer[pos + kBrrBuffer - 2];
  for (int i = 0; i < 4; ++i, ++pos) {
    const int s = dsp::BrrFiltered<kFilter>(dsp::BrrShifted(nibbles >> (12 - 4 * i), shift), prev1, prev2);
    voice.buffer[pos] = static_cast<std::int16_t>(s);
    voice.buffer[pos + kBrrBuffer] = static_cast<std::int16_t>(s);
    prev2 = prev1;
    prev1 = s;
  }
}
[[gnu::always_inline]] inline void DecodeFour(Voice& voice, int header, int b0, int b1) {
  const int nibbles = (b0 << 8) | b1;  // first nibble on top
  // The filter is the block's, so it is chosen once for the four.
  switch ((header >> 2) & 3) {
    case 0:
      DecodeFourWith<0>(voice, nibbles, header >> 4);
      break;
    case 1:
      DecodeFourWith<1>(voice, nibbles, header >> 4);
      break;
    case 2:
      DecodeFourWith<2>(voice, nibbles, header >> 4);
      break;
    default:
      DecodeFourWith<3>(voice, nibbles, header >> 4);
      break;
  }
}

// The steps of one sample, each named after the clock within the sample's 32
// at which the chip takes it. Which register is read at which clock decides
// how a write made between samples lands, so the order is the chip's own.
class Steps {
 public:
  // The sums built up voice by voice are kept in the Steps while they run, so
  // in a whole sample they stay in registers rather than going through memory
  // at every voice; they go back into the chip when the steps end.
  Steps(ChipState& s, std::uint8_t* ram)
      : s_(s),
        ram_(ram),
        output_(s.t_output),
        main_out_{s.t_main_out[0], s.t_main_out[1]},
        echo_out_{s.t_echo_out[0], s.t_echo_out[1]} {}
  ~Steps() {
    if (detached_) return;
    s_.t_output = output_;
    for (int ch = 0; ch < 2; ++ch) {
      s_.t_main_out[ch] = main_out_[ch];
      s_.t_echo_out[ch] = echo_out_[ch];
    }
  }
  Steps(const Steps&) = delete;
  Steps& operator=(const Steps&) = delete;

 private:
  Steps(ChipState& s, std::uint8_t* ram, int output, const int* main_out, const int* echo_out)
      : s_(s),
        ram_(ram),
        output_(output),
        main_out_{main_out[0], main_out[1]},
        echo_out_{echo_out[0], echo_out[1]} {}

 public:
  // The whole sample, clock by clock, on a copy whose address never escapes:
  // the compiler then keeps the sums and flags in registers instead of
  // reloading them after every store into the chip's state.
  [[gnu::noinline]] void Sample() {
    Steps local(s_, ram_, output_, main_out_, echo_out_);
    // The key-ons taken this sample, for the parked voices' test: both change
    // only after the last V2.
    local.kon_due_ = s_.every_other_sample ? s_.kon : 0;
    local.All(std::make_integer_sequence<int, kClocksPerSample>{});
    s_.written = false;
    output_ = local.output_;
    for (int ch = 0; ch < 2; ++ch) {
      main_out_[ch] = local.main_out_[ch];
      echo_out_[ch] = local.echo_out_[ch];
    }
    local.detached_ = true;
  }

  // Runs n whole samples (2 to kBatchSamples) voice by voice: each voice's
  // steps for all n, then the mix and echo sample by sample, which take the
  // voices' outputs in the chip's order. That holds only where nothing passes
  // from voice to voice but the output, and nothing the voices read changes:
  // no key-on under way or to come, no pitch modulation, no noise, no soft
  // reset, every keyed-off voice already released, and no register written
  // since the last whole sample took its latches. Where the echo writes RAM,
  // the run stops short of the first sample in which a voice would read the
  // echo's reach. Gives the samples run, 0 where fewer than two would be.
  // take is called after each sample with the chip's output latched.
  template <typename Take>
  int Batch(int n, Take&& take) {
    if (!Batchable()) return 0;
    const EchoReach reach(s_);
    if (reach.Writes()) {
      for (int v = 0; v < 8 && n >= 2; ++v) {
        if (!((s_.parked >> v) & 1)) n = SamplesBeforeEcho(v, n, reach);
      }
      if (n < 2) return 0;
    }
    std::uint32_t firing[kBatchSamples + 1];
    for (int k = 0, c = static_cast<int>(s_.counter); k <= n; ++k) {
      firing[k] = dsp::kFiringRates[c];
      c = c == 0 ? dsp::kCounterRange - 1 : c - 1;
    }
    // Each voice runs on a copy that nothing else can point at, then goes
    // back: about 1% faster on eight voices than running on the chip's own.
    Voice voices[8];
    int steady = s_.steady;
    int looped = 0;  // every voice's loops, voice 0's last one apart
    int envx[8];
    std::int16_t outputs[8][kBatchSamples];
    BatchVoiceResult voice0{};
    for (int v = 0; v < 8; ++v) {
      voices[v] = s_.voices[v];
      envx[v] = 0;
      if ((s_.parked >> v) & 1) {
        std::fill_n(outputs[v], n, std::int16_t{0});
        continue;
      }
      BatchVoiceResult r{};
      BatchVoice(v, n, v == 0 ? firing + 1 : firing, voices[v], outputs[v], r);
      if (r.steady) {
        steady |= 1 << v;
      } else {
        steady &= ~(1 << v);
      }
      looped |= r.looped << v;
      if (v == 0) voice0 = r;
      envx[v] = voices[v].envx_out;
    }
    for (int v = 0; v < 8; ++v) s_.voices[v] = voices[v];
    s_.steady = steady;

    Steps local(s_, ram_, output_, main_out_, echo_out_);
    for (int k = 0; k < n; ++k) {
      local.Output(0, 1);  // V5 of voice 0: its last output, right
      for (int v = 1; v < 8; ++v) {
        local.output_ = outputs[v][k];
        local.Output(v, 0);
        local.Output(v, 1);
      }
      local.Echo22<true>(), local.Echo23<true>(), local.Echo24<true>(), local.Echo25<true>();
      local.Echo26<true>();
      local.Misc27(), local.Echo27();
      local.Misc28(), local.Echo28();
      local.Misc29(), local.Echo29();
      local.Misc30(), local.Echo30();
      local.output_ = outputs[0][k];
      local.Output(0, 0);  // V4 of voice 0, left
      take();
    }
    output_ = local.output_;
    for (int ch = 0; ch < 2; ++ch) {
      main_out_[ch] = local.main_out_[ch];
      echo_out_[ch] = local.echo_out_[ch];
    }
    local.detached_ = true;

    // What V5 to V9 leave in the chip: voice 0's are a sample behind. The
    // latches V2 to V4 leave are taken again before they are read.
    s_.regs[kEndx] = static_cast<RegByte>(Reg(kEndx) | s_.t_looped | looped);
    s_.t_looped = voice0.last_looped;
    for (int v = 1; v < 8; ++v) {
      s_.regs[v * 0x10 + kOutx] = static_cast<RegByte>((outputs[v][n - 1] >> 8) & 0xFF);
      s_.regs[v * 0x10 + kEnvx] = static_cast<RegByte>(envx[v]);
    }
    s_.regs[kOutx] = static_cast<RegByte>((voice0.prev_output >> 8) & 0xFF);
    s_.regs[kEnvx] = static_cast<RegByte>(voice0.prev_envx);
    return n;
  }

  // One clock of the sample. kWhole: the clock is part of a whole sample run
  // at once, with no register written inside it.
  template <bool kWhole>
  [[gnu::always_inline]] void Clock(int clock) {
    if constexpr (!kWhole) s_.parked = 0;  // its steps may change any voice
    switch (clock) {
      case 0:
        V5<kWhole>(0), V2<kWhole>(1);
        break;
      case 1:
        V6<kWhole>(0), V3<kWhole>(1);
        break;
      case 2:
        V7<kWhole>(0), V1<kWhole>(3), V4<kWhole>(1);
        break;
      case 3:
        V8<kWhole>(0), V5<kWhole>(1), V2<kWhole>(2);
        break;
      case 4:
        V9<kWhole>(0), V6<kWhole>(1), V3<kWhole>(2);
        break;
      case 5:
        V7<kWhole>(1), V1<kWhole>(4), V4<kWhole>(2);
        break;
      case 6:
        V8<kWhole>(1), V5<kWhole>(2), V2<kWhole>(3);
        break;
      case 7:
        V9<kWhole>(1), V6<kWhole>(2), V3<kWhole>(3);
        break;
      case 8:
        V7<kWhole>(2), V1<kWhole>(5), V4<kWhole>(3);
        break;
      case 9:
        V8<kWhole>(2), V5<kWhole>(3), V2<kWhole>(4);
        break;
      case 10:
        V9<kWhole>(2), V6<kWhole>(3), V3<kWhole>(4);
        break;
      case 11:
        V7<kWhole>(3), V1<kWhole>(6), V4<kWhole>(4);
        break;
      case 12:
        V8<kWhole>(3), V5<kWhole>(4), V2<kWhole>(5);
        break;
      case 13:
        V9<kWhole>(3), V6<kWhole>(4), V3<kWhole>(5);
        break;
      case 14:
        V7<kWhole>(4), V1<kWhole>(7), V4<kWhole>(5);
        break;
      case 15:
        V8<kWhole>(4), V5<kWhole>(5), V2<kWhole>(6);
        break;
      case 16:
        V9<kWhole>(4), V6<kWhole>(5), V3<kWhole>(6);
        break;
      case 17:
        V1<kWhole>(0), V7<kWhole>(5), V4<kWhole>(6);
        break;
      case 18:
        V8<kWhole>(5), V5<kWhole>(6), V2<kWhole>(7);
        break;
      case 19:
        V9<kWhole>(5), V6<kWhole>(6), V3<kWhole>(7);
        break;
      case 20:
        V1<kWhole>(1), V7<kWhole>(6), V4<kWhole>(7);
        break;
      case 21:
        V8<kWhole>(6), V5<kWhole>(7), V2<kWhole>(0);
        break;
      case 22:
        V3a<kWhole>(0), V9<kWhole>(6), V6<kWhole>(7), Echo22<kWhole>();
        break;
      case 23:
        V7<kWhole>(7), Echo23<kWhole>();
        break;
      case 24:
        V8<kWhole>(7), Echo24<kWhole>();
        break;
      case 25:
        V3b<kWhole>(0), V9<kWhole>(7), Echo25<kWhole>();
        break;
      case 26:
        Echo26<kWhole>();
        break;
      case 27:
        Misc27(), Echo27();
        break;
      case 28:
        Misc28(), Echo28();
        break;
      case 29:
        Misc29(), Echo29();
        break;
      case 30:
        Misc30(), V3c<kWhole>(0), Echo30();
        break;
      case 31:
        V4<kWhole>(0), V1<kWhole>(2);
        break;
      default:
        break;
    }
  }

 private:
  template <int... C>
  [[gnu::always_inline]] void All(std::integer_sequence<int, C...>) {
    (Clock<true>(C), ...);
  }

  bool Batchable() const {
    // A soft reset, pitch modulation or noise lasts until a register is written.
    if ((Reg(kFlg) & 0x80) | (Reg(kPmon) & 0xFE) | Reg(kNon)) {
      s_.batch_off = true;
      return false;
    }
    if (s_.written | s_.kon | s_.new_kon) return false;
    const int koff = s_.t_koff | Reg(kKoff);
    for (int v = 0; v < 8; ++v) {
      const Voice& voice = s_.voices[v];
      if (voice.kon_delay || (((koff >> v) & 1) && voice.env.mode != EnvelopeMode::kRelease)) return false;
    }
    return true;
  }
  struct BatchVoiceResult {
    bool steady;
    int looped;       // whether it looped in any sample but the last
    int last_looped;  // whether it looped in the last
    std::int16_t prev_output;  // the output and ENVX of the sample before the last
    int prev_envx;
  };
  // One voice's V2 to V4 for n samples; firing holds the counter's rates as
  // its V3 sees them. A keyed-off voice is already released, so a key-off
  // taken again leaves it as it is.
  void BatchVoice(int v, int n, const std::uint32_t* firing, Voice& voice, std::int16_t* out,
                  BatchVoiceResult& r) const {
    const int entry = VoiceEntry(v);
    const int loop_addr = Ram(entry) | (Ram(entry + 1) << 8);
    const int pitch = BatchPitch(v);
    const int adsr1 = VReg(v, kAdsr1), adsr2 = VReg(v, kAdsr2), gain = VReg(v, kGain);
    bool steady = (s_.steady >> v) & 1;
    int header = Ram(voice.brr_addr);
    int looped_any = 0, looped = 0;
    int output = v == 0 ? output_ : 0;
    int envx = voice.envx_out;
    dsp::Envelope env = voice.env;
    int interp_pos = voice.interp_pos;
    for (int k = 0; k < n; ++k) {
      r.prev_output = static_cast<std::int16_t>(output);
      r.prev_envx = envx;
      looped_any |= looped;
      int sample = 0;
      if (env.level != 0) {
        sample = dsp::Interpolate(&voice.buffer[(interp_pos >> 12) + voice.buffer_pos], interp_pos >> 4);
      }
      output = ((sample * env.level) >> 11) & ~1;
      out[k] = static_cast<std::int16_t>(output);
      envx = env.level >> 4;
      if ((header & 3) == 1) {
        env.mode = EnvelopeMode::kRelease;
        env.level = 0;
      }
      if (!steady) steady = dsp::StepEnvelopeFiring(env, adsr1, adsr2, gain, firing[k]);
      looped = 0;
      if (interp_pos >= 0x4000) {
        const int addr = voice.brr_addr + voice.brr_offset;
        DecodeFour(voice, header, Ram(addr), Ram(addr + 1));
        voice.brr_offset += 2;
        if (voice.brr_offset >= 9) {
          voice.brr_addr = (voice.brr_addr + 9) & 0xFFFF;
          if (header & 1) {
            voice.brr_addr = loop_addr;
            looped = 1;
          }
          voice.brr_offset = 1;
          header = Ram(voice.brr_addr);
        }
      }
      interp_pos = (interp_pos & 0x3FFF) + pitch;
      if (__builtin_expect(interp_pos > 0x7FFF, 0)) interp_pos = 0x7FFF;
    }
    voice.env = env;
    voice.interp_pos = interp_pos;
    voice.envx_out = envx;
    r.steady = steady;
    // Voice 0's last loop reaches ENDX in the next sample's V5.
    if (v == 0) {
      r.looped = looped_any;
      r.last_looped = looped;
    } else {
      r.looped = looped_any | looped;
    }
  }
  // The loop address's directory entry, and the pitch, as a batch takes them.
  int VoiceEntry(int v) const { return ((Reg(kDir) * 0x100 + VReg(v, kSrcn) * 4) & 0xFFFF) + 2; }
  int BatchPitch(int v) const { return VReg(v, kPitchL) | ((VReg(v, kPitchH) & 0x3F) << 8); }
  // The samples, up to n, voice v runs before one in which it reads RAM the
  // echo may write: it walks its blocks as BatchVoice does, without decoding.
  int SamplesBeforeEcho(int v, int n, const EchoReach& reach) const {
    const Voice& voice = s_.voices[v];
    int addr = voice.brr_addr;
    if (reach.Covers(addr, 9)) return 0;
    const int entry = VoiceEntry(v);
    const int pitch = BatchPitch(v);
    int offset = voice.brr_offset;
    int pos = voice.interp_pos;
    int header = Ram(addr);
    for (int k = 0; k < n; ++k) {
      if (pos >= 0x4000) {
        offset += 2;
        if (offset >= 9) {
          addr = (addr + 9) & 0xFFFF;
          if (header & 1) {
            if (reach.Covers(entry, 2)) return k;
            addr = Ram(entry) | (Ram(entry + 1) << 8);
          }
          offset = 1;
          if (reach.Covers(addr, 9)) return k + 1;
          header = Ram(addr);
        }
      }
      pos = std::min((pos & 0x3FFF) + pitch, 0x7FFF);
    }
    return n;
  }

  std::uint8_t Reg(int r) const { return static_cast<std::uint8_t>(s_.regs[r]); }
  std::uint8_t VReg(int v, int r) const { return static_cast<std::uint8_t>(s_.regs[v * 0x10 + r]); }
  std::uint8_t Ram(int addr) const { return ram_[addr & 0xFFFF]; }

  // Voice steps.
  // In a whole sample no source number changes, and V2 works out its own
  // directory address: only the last V1 is run, to leave what it latches.
  template <bool kWhole>
  [[gnu::always_inline]] void V1(int v) {
    if constexpr (kWhole) {
      if (v != 2) return;
      s_.t_srcn = VReg(1, kSrcn);  // as V1 at clock 20 latches it
    }
    // The directory entry of the voice whose number was latched last time.
    s_.t_dir_addr = (s_.t_dir * 0x100 + s_.t_srcn * 4) & 0xFFFF;
    s_.t_srcn = VReg(v, kSrcn);
  }
  // The directory address V2 takes: the one V1 of the next voice worked out
  // from the number latched at this voice's V1, with the page latched at
  // clock 28 of the sample before. Voice 1's and voice 2's number come from
  // the clocks 31 and 20 before this sample.
  template <bool kWhole>
  int DirAddr(int v) const {
    if (!kWhole || v == 1) return s_.t_dir_addr;
    return (s_.t_dir * 0x100 + (v == 2 ? s_.t_srcn : VReg(v, kSrcn)) * 4) & 0xFFFF;
  }
  // A parked voice is keyed off and silent, at pitch 0 with nothing left to
  // decode, and no key-on comes for it this sample (V2 checks that part): its
  // steps from V2 to V4 would change nothing but the output latch and its
  // ENVX value, and what else they latch is taken again by the next voice
  // before it is used. Only in a whole sample, where no register changes
  // between V2 and V4; never voice 0, whose key-on is taken between its V2
  // and V3. From V5 to V9 it then only clears its OUTX and ENVX: ENDX is
  // written back as read, and the values passed from step to step are set
  // again by the next voice first.
  bool Parked(int v) const {
    static_assert(static_cast<int>(EnvelopeMode::kRelease) == 0);
    const Voice& voice = s_.voices[v];
    // A playing voice fails at its level, the rest at one test of all.
    if (voice.env.level != 0) return false;
    const unsigned busy = static_cast<unsigned>(voice.kon_delay) | static_cast<unsigned>(voice.env.mode) |
                          (static_cast<unsigned>(voice.interp_pos) >> 14) | VReg(v, kPitchL) |
                          (VReg(v, kPitchH) & 0x3F);
    return v != 0 && busy == 0;
  }

  template <bool kWhole>
  [[gnu::always_inline]] void V2(int v) {
    if constexpr (kWhole) {
      // A voice found parked stays so until a register is written or a
      // key-on comes: its own steps, which alone change it, are skipped.
      const int bit = 1 << v;
      if (kon_due_ & bit) {
        s_.parked &= ~bit;
      } else if (!(s_.parked & bit) && Parked(v)) {
        s_.parked |= bit;
      }
      parked_[v] = s_.parked & bit;
      if (parked_[v]) return;
    }
    // Start address on key-on, loop address otherwise.
    const int entry = DirAddr<kWhole>(v) + (s_.voices[v].kon_delay ? 0 : 2);
    if (kWhole && v != 0) {
      next_entry_ = entry;
    } else {
      s_.t_brr_next_addr = Ram(entry) | (Ram(entry + 1) << 8);
    }
    Adsr1<kWhole>() = VReg(v, kAdsr1);
    Pitch<kWhole>() = VReg(v, kPitchL);
  }
  // The address V2 latched. In a whole sample only a key-on or a block's end
  // uses it, and nothing writes RAM before this voice's V4 but for voice 0,
  // whose V4 comes after the echo writes: the others read it when used.
  template <bool kWhole>
  int NextAddr(int v) const {
    if (kWhole && v != 0) return Ram(next_entry_) | (Ram(next_entry_ + 1) << 8);
    return s_.t_brr_next_addr;
  }
  // The latches a voice's steps hand on to its later steps. Each is taken
  // again by the next voice, or at the next sample's clocks 0 and 1, before
  // it is read, so a whole sample keeps them in the Steps alone.
  template <bool kWhole>
  static int& Latch(int& own, int& chip) {
    if constexpr (kWhole) return own;
    return chip;
  }
  template <bool kWhole>
  int& Pitch() {
    return Latch<kWhole>(pitch_, s_.t_pitch);
  }
  template <bool kWhole>
  int& Adsr1() {
    return Latch<kWhole>(adsr1_, s_.t_adsr1);
  }
  template <bool kWhole>
  int& BrrHeader() {
    return Latch<kWhole>(brr_header_, s_.t_brr_header);
  }
  template <bool kWhole>
  int& BrrByte() {
    return Latch<kWhole>(brr_byte_, s_.t_brr_byte);
  }
  template <bool kWhole>
  [[gnu::always_inline]] void V3a(int v) {
    Pitch<kWhole>() += (VReg(v, kPitchH) & 0x3F) << 8;
  }
  template <bool kWhole>
  [[gnu::always_inline]] void V3b(int v) {
    const Voice& voice = s_.voices[v];
    BrrByte<kWhole>() = Ram(voice.brr_addr + voice.brr_offset);
    BrrHeader<kWhole>() = Ram(voice.brr_addr);
  }
  template <bool kWhole>
  [[gnu::always_inline]] void V3c(int v) {
    Voice& voice = s_.voices[v];
    const int bit = 1 << v;
    // Pitch modulation by the previous voice's output.
    int& pitch = Pitch<kWhole>();
    if (s_.t_pmon & bit) pitch += ((output_ >> 5) * pitch) >> 10;

    if (voice.kon_delay) {
      if (voice.kon_delay == 5) {
        voice.brr_addr = NextAddr<kWhole>(v);
        voice.brr_offset = 1;
        voice.buffer_pos = 0;
        BrrHeader<kWhole>() = 0;  // read from the old block; not acted on
      }
      voice.env.level = 0;
      voice.env.hidden = 0;
      // Decoding waits one sample, then fills three groups of four.
      --voice.kon_delay;
      voice.interp_pos = (voice.kon_delay & 3) ? 0x4000 : 0;
      pitch = 0;
    }

    // A silent envelope gives silence whatever the sample: the sum is skipped.
    int output = 0;
    if (voice.env.level != 0) {
      if (s_.t_non & bit) {
        output = static_cast<std::int16_t>(static_cast<std::uint16_t>(s_.noise << 1));
      } else {
        output = dsp::Interpolate(&voice.buffer[(voice.interp_pos >> 12) + voice.buffer_pos],
                                  voice.interp_pos >> 4);
      }
    }

    output_ = ((output * voice.env.level) >> 11) & ~1;
    voice.envx_out = voice.env.level >> 4;

    // A soft reset, or a block that ends without a loop, silences at once.
    if ((Reg(kFlg) & 0x80) || (BrrHeader<kWhole>() & 3) == 1) {
      voice.env.mode = EnvelopeMode::kRelease;
      voice.env.level = 0;
    }
    if (s_.every_other_sample && ((s_.t_koff | s_.kon) & bit)) {
      if (s_.t_koff & bit) voice.env.mode = EnvelopeMode::kRelease;
      if (s_.kon & bit) {
        voice.kon_delay = 5;
        voice.env.mode = EnvelopeMode::kAttack;
      }
      s_.steady &= ~bit;
    }
    if (!voice.kon_delay && !(kWhole && (s_.steady & bit))) {
      const bool steady = dsp::StepEnvelopeFiring(voice.env, Adsr1<kWhole>(), VReg(v, kAdsr2), VReg(v, kGain),
                                                  dsp::kFiringRates[s_.counter]);
      if (kWhole && steady) s_.steady |= bit;
    }
  }
  template <bool kWhole>
  [[gnu::always_inline]] void V3(int v) {
    if (kWhole && parked_[v]) {
      output_ = 0;
      s_.voices[v].envx_out = 0;
      return;
    }
    V3a<kWhole>(v), V3b<kWhole>(v), V3c<kWhole>(v);
  }
  template <bool kWhole>
  [[gnu::always_inline]] void V4(int v) {
    Voice& voice = s_.voices[v];
    s_.t_looped = 0;
    if (kWhole && parked_[v]) return;
    if (voice.interp_pos >= 0x4000) {
      DecodeFour(voice, BrrHeader<kWhole>(), BrrByte<kWhole>(), Ram(voice.brr_addr + voice.brr_offset + 1));
      voice.brr_offset += 2;
      if (voice.brr_offset >= 9) {
        voice.brr_addr = (voice.brr_addr + 9) & 0xFFFF;
        if (BrrHeader<kWhole>() & 1) {
          voice.brr_addr = NextAddr<kWhole>(v);
          s_.t_looped = 1 << v;
        }
        voice.brr_offset = 1;
      }
    }
    voice.interp_pos = (voice.interp_pos & 0x3FFF) + Pitch<kWhole>();
    // Pitch modulation can ask for more than the buffer holds.
    if (__builtin_expect(voice.interp_pos > 0x7FFF, 0)) voice.interp_pos = 0x7FFF;
    Output(v, 0);
  }
  // In a whole sample V5 to V7 store ENDX, OUTX and ENVX themselves: the
  // latches V8 and V9 would store from are each taken again, at clocks 0 to 2
  // of the next sample, before they are read, and nothing else reads the
  // registers inside a sample. V8 and V9 then store only a parked voice's
  // zeros.
  template <bool kWhole>
  [[gnu::always_inline]] void V5(int v) {
    if (kWhole && parked_[v]) return;
    Output(v, 1);
    int endx = Reg(kEndx) | s_.t_looped;
    if (s_.voices[v].kon_delay == 5) endx &= ~(1 << v);
    if constexpr (kWhole) {
      s_.regs[kEndx] = static_cast<RegByte>(endx);
    } else {
      s_.endx_buf = endx;
    }
  }
  template <bool kWhole>
  [[gnu::always_inline]] void V6(int v) {
    if (kWhole && parked_[v]) return;
    const int outx = (output_ >> 8) & 0xFF;
    if constexpr (kWhole) {
      s_.regs[v * 0x10 + kOutx] = static_cast<RegByte>(outx);
    } else {
      s_.outx_buf = outx;
    }
  }
  template <bool kWhole>
  [[gnu::always_inline]] void V7(int v) {
    if (kWhole && parked_[v]) return;
    if constexpr (kWhole) {
      s_.regs[v * 0x10 + kEnvx] = static_cast<RegByte>(s_.voices[v].envx_out);
    } else {
      s_.regs[kEndx] = static_cast<RegByte>(s_.endx_buf);
      s_.envx_buf = s_.voices[v].envx_out;
    }
  }
  template <bool kWhole>
  [[gnu::always_inline]] void V8(int v) {
    if (!kWhole) {
      s_.regs[v * 0x10 + kOutx] = static_cast<RegByte>(s_.outx_buf);
    } else if (parked_[v]) {
      s_.regs[v * 0x10 + kOutx] = RegByte{};
    }
  }
  template <bool kWhole>
  [[gnu::always_inline]] void V9(int v) {
    if (!kWhole) {
      s_.regs[v * 0x10 + kEnvx] = static_cast<RegByte>(s_.envx_buf);
    } else if (parked_[v]) {
      s_.regs[v * 0x10 + kEnvx] = RegByte{};
    }
  }

  [[gnu::always_inline]] void Output(int v, int ch) {
    // A silent voice adds nothing, and the sums are already in range.
    if (output_ == 0 || (s_.muted >> v) & 1) return;
    const int amp = (output_ * static_cast<std::int8_t>(VReg(v, kVolL + ch))) >> 7;
    main_out_[ch] = Clamp16(main_out_[ch] + amp);
    if (s_.t_eon & (1 << v)) echo_out_[ch] = Clamp16(echo_out_[ch] + amp);
  }

  // Global steps. Each step is inlined by force: called from a batch too, the
  // compiler would otherwise keep some out of line in the whole sample.
  [[gnu::always_inline]] void Misc27() { s_.t_pmon = Reg(kPmon) & 0xFE; }  // voice 0 has no predecessor
  [[gnu::always_inline]] void Misc28() {
    s_.t_non = Reg(kNon);
    s_.t_eon = Reg(kEon);
    s_.t_dir = Reg(kDir);
  }
  [[gnu::always_inline]] void Misc29() {
    s_.every_other_sample ^= 1;
    // Key-on bits are cleared two samples after they were taken.
    if (s_.every_other_sample) s_.new_kon &= ~s_.kon;
  }
  [[gnu::always_inline]] void Misc30() {
    if (s_.every_other_sample) {
      s_.kon = s_.new_kon;
      s_.t_koff = Reg(kKoff);
    }
    s_.counter = s_.counter == 0 ? dsp::kCounterRange - 1 : s_.counter - 1;
    if ((dsp::kFiringRates[s_.counter] >> (Reg(kFlg) & 0x1F)) & 1) s_.noise = dsp::NextNoise(s_.noise);
  }

  // Echo steps.
  [[gnu::always_inline]] int Fir(int tap, int ch) const {
    return (s_.echo_hist[s_.echo_hist_pos + tap + 1][ch] *
            static_cast<std::int8_t>(Reg(kFir + tap * 0x10))) >>
           6;
  }
  // In a whole sample with echo writes off and both echo volumes zero, the
  // FIR's sum reaches neither the output nor RAM, and the next sample sums
  // afresh: only the history has to be kept up.
  [[gnu::always_inline]] bool EchoUnheard() const { return (Reg(kFlg) & 0x20) && Reg(kEvolL) == 0 && Reg(kEvolR) == 0; }
  [[gnu::always_inline]] void EchoRead(int ch) {
    const int addr = s_.t_echo_ptr + ch * 2;
    const int value = static_cast<std::int16_t>(Ram(addr) | (Ram(addr + 1) << 8));
    s_.echo_hist[s_.echo_hist_pos][ch] = value >> 1;
    s_.echo_hist[s_.echo_hist_pos + 8][ch] = value >> 1;
  }
  [[gnu::always_inline]] void EchoWrite(int ch) {
    if (!(s_.t_echo_enabled & 0x20)) {
      const int addr = s_.t_echo_ptr + ch * 2;
      ram_[addr & 0xFFFF] = static_cast<std::uint8_t>(echo_out_[ch]);
      ram_[(addr + 1) & 0xFFFF] = static_cast<std::uint8_t>(echo_out_[ch] >> 8);
    }
    echo_out_[ch] = 0;
  }
  [[gnu::always_inline]] int MixOut(int ch) const {
    auto scaled = [](int sample, int volume) {
      return static_cast<int>(static_cast<std::int16_t>(
          static_cast<std::uint16_t>((sample * static_cast<std::int8_t>(volume)) >> 7)));
    };
    return Clamp16(scaled(main_out_[ch], Reg(kMvolL + ch * 0x10)) +
                   scaled(s_.t_echo_in[ch], Reg(kEvolL + ch * 0x10)));
  }
  template <bool kWhole>
  [[gnu::always_inline]] void Echo22() {
    s_.echo_hist_pos = (s_.echo_hist_pos + 1) & 7;
    s_.t_echo_ptr = (s_.t_esa * 0x100 + s_.echo_offset) & 0xFFFF;
    EchoRead(0);
    if constexpr (kWhole) {
      echo_unheard_ = EchoUnheard();
      if (echo_unheard_) return;
    }
    s_.t_echo_in[0] = Fir(0, 0);
    s_.t_echo_in[1] = Fir(0, 1);
  }
  template <bool kWhole>
  [[gnu::always_inline]] void Echo23() {
    if (!(kWhole && echo_unheard_)) {
      s_.t_echo_in[0] += Fir(1, 0) + Fir(2, 0);
      s_.t_echo_in[1] += Fir(1, 1) + Fir(2, 1);
    }
    EchoRead(1);
  }
  template <bool kWhole>
  [[gnu::always_inline]] void Echo24() {
    if (kWhole && echo_unheard_) return;
    for (int ch = 0; ch < 2; ++ch) s_.t_echo_in[ch] += Fir(3, ch) + Fir(4, ch) + Fir(5, ch);
  }
  template <bool kWhole>
  [[gnu::always_inline]] void Echo25() {
    if (kWhole && echo_unheard_) return;
    for (int ch = 0; ch < 2; ++ch) {
      // The sum wraps at 16 bits before the last tap, which clips.
      int sum = static_cast<std::int16_t>(static_cast<std::uint16_t>(s_.t_echo_in[ch] + Fir(6, ch)));
      sum += static_cast<std::int16_t>(static_cast<std::uint16_t>(Fir(7, ch)));
      s_.t_echo_in[ch] = Clamp16(sum) & ~1;
    }
  }
  template <bool kWhole>
  [[gnu::always_inline]] void Echo26() {
    // The echo's part of the mix is scaled by its zero volume when unheard.
    main_out_[0] = MixOut(0);
    if (kWhole && echo_unheard_) return;
    for (int ch = 0; ch < 2; ++ch) {
      const int feedback = static_cast<std::int16_t>(
          static_cast<std::uint16_t>((s_.t_echo_in[ch] * static_cast<std::int8_t>(Reg(kEfb))) >> 7));
      echo_out_[ch] = Clamp16(echo_out_[ch] + feedback) & ~1;
    }
  }
  [[gnu::always_inline]] void Echo27() {
    int l = main_out_[0];
    int r = MixOut(1);
    main_out_[0] = main_out_[1] = 0;
    if (Reg(kFlg) & 0x40) l = r = 0;  // muted
    s_.out_l = static_cast<std::int16_t>(l);
    s_.out_r = static_cast<std::int16_t>(r);
  }
  [[gnu::always_inline]] void Echo28() { s_.t_echo_enabled = Reg(kFlg); }
  [[gnu::always_inline]] void Echo29() {
    s_.t_esa = Reg(kEsa);
    // The delay is taken up only when the buffer wraps.
    if (!s_.echo_offset) s_.echo_length = (Reg(kEdl) & 0x0F) * 0x800;
    s_.echo_offset += 4;
    if (s_.echo_offset >= s_.echo_length) s_.echo_offset = 0;
    EchoWrite(0);
    s_.t_echo_enabled = Reg(kFlg);
  }
  [[gnu::always_inline]] void Echo30() { EchoWrite(1); }

  ChipState& s_;
  std::uint8_t* ram_;
  bool parked_[8] = {};        // by V2, for V3 to V9 of the same whole sample
  bool echo_unheard_ = false;  // by Echo22, for the FIR steps after it
  int kon_due_ = 0;            // in a whole sample, the key-ons its V3 steps take
  int next_entry_ = 0;         // in a whole sample, the directory entry NextAddr reads
  int pitch_ = 0, adsr1_ = 0, brr_header_ = 0, brr_byte_ = 0;  // a whole sample's latches
  bool detached_ = false;  // a whole sample's copy: the original hands back
  int output_;
  int main_out_[2];
  int echo_out_[2];
};

}  // namespace

struct Dsp::State {
  ChipState chip;
};

Dsp::Dsp(std::uint8_t* ram) : ram_(ram), state_(std::make_unique<State>()) { Reset(); }

Dsp::~Dsp() = default;

void Dsp::Reset() {
  std::array<std::uint8_t, kDspRegisters> regs{};
  regs[kFlg] = 0xE0;  // reset, muted, echo writes off
  LoadRegisters(regs);
}

void Dsp::LoadRegisters(const std::array<std::uint8_t, kDspRegisters>& registers) {
  ChipState& s = state_->chip;
  const int muted = s.muted;  // the listener's choice, not the song's
  s = ChipState{};
  s.muted = muted;
  clock_ = 0;
  sinkCount_ = 0;
  std::memcpy(s.regs, registers.data(), kDspRegisters);
  s.new_kon = registers[kKon];
  s.t_dir = registers[kDir];
  s.t_esa = registers[kEsa];
}

void Dsp::SetMutedVoices(int mask) { state_->chip.muted = mask & 0xFF; }

int Dsp::MutedVoices() const { return state_->chip.muted; }

std::uint8_t Dsp::Read(std::uint8_t address) const {
  return static_cast<std::uint8_t>(state_->chip.regs[address & 0x7F]);
}

void Dsp::Write(std::uint8_t address, std::uint8_t value) {
  if (address & 0x80) return;
  ChipState& s = state_->chip;
  s.regs[address] = static_cast<RegByte>(value);
  s.parked = s.steady = 0;
  s.written = true;
  s.batch_off = false;
  switch (address & 0x0F) {
    case kEnvx:
      s.envx_buf = value;
      break;
    case kOutx:
      s.outx_buf = value;
      break;
    case 0x0C:
      if (address == kKon) s.new_kon = value;
      if (address == kEndx) {  // any write clears all bits
        s.endx_buf = 0;
        s.regs[kEndx] = RegByte{};
      }
      break;
    default:
      break;
  }
}

void Dsp::RunSample(std::int16_t& left, std::int16_t& right) {
  ChipState& s = state_->chip;
  if (clock_ == 0) {
    Steps(s, ram_).Sample();
  } else {
    Steps steps(s, ram_);
    for (int i = 0; i < kClocksPerSample; ++i) {
      steps.Clock<false>(clock_);
      clock_ = (clock_ + 1) & (kClocksPerSample - 1);
    }
  }
  left = s.out_l;
  right = s.out_r;
}

bool Dsp::MayWriteRam(std::uint16_t address, int size) const {
  return EchoReach(state_->chip).Covers(address, size);
}

void Dsp::SetSink(std::int16_t* out, int frames) {
  sink_ = out;
  sinkCapacity_ = out ? frames : 0;
  sinkCount_ = 0;
}

void Dsp::RunClocks(int clocks) {
  ChipState& s = state_->chip;
  Steps steps(s, ram_);
  // The output is taken once the sample's last clock has run; it was mixed at
  // clock 27 and stays until the next sample's.
  auto take = [this, &s] {
    if (sinkCount_ < sinkCapacity_) {
      sink_[2 * sinkCount_] = s.out_l;
      sink_[2 * sinkCount_ + 1] = s.out_r;
      ++sinkCount_;
    }
  };
  while (clocks > 0) {
    if (clock_ == 0 && clocks >= 2 * kClocksPerSample && !s.batch_off) {
      const int ran = steps.Batch(std::min(clocks / kClocksPerSample, kBatchSamples), take);
      if (ran) {
        clocks -= ran * kClocksPerSample;
        continue;
      }
    }
    if (clock_ == 0 && clocks >= kClocksPerSample) {
      steps.Sample();
      clocks -= kClocksPerSample;
      take();
      continue;
    }
    steps.Clock<false>(clock_);
    --clocks;
    if (clock_ == kClocksPerSample - 1) {
      clock_ = 0;
      take();
    } else {
      ++clock_;
    }
  }
}

}  // namespace lirko::emu
