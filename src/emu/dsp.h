#pragma once
// The sound chip: eight voices of BRR samples from the shared 64 KiB RAM,
// envelopes, noise, pitch modulation and echo, one stereo sample every 32
// CPU clocks (32 kHz).
#include <array>
#include <cstdint>
#include <memory>

namespace lirko::emu {

inline constexpr int kDspRegisters = 128;
inline constexpr int kClocksPerSample = 32;

class Dsp {
 public:
  // ram must outlive the chip; echo and samples live in it.
  explicit Dsp(std::uint8_t* ram);
  ~Dsp();
  Dsp(const Dsp&) = delete;
  Dsp& operator=(const Dsp&) = delete;

  // Power-on state, then the 128 registers as a song file stores them
  // (key-on and key-off taken as they stand, as a saved state needs).
  void Reset();
  void LoadRegisters(const std::array<std::uint8_t, kDspRegisters>& registers);

  // The CPU's view through 0xF2/0xF3; addresses 0x80-0xFF read as their mirror
  // and ignore writes.
  std::uint8_t Read(std::uint8_t address) const;
  void Write(std::uint8_t address, std::uint8_t value);

  // Voices (bit 0 for voice 1) left out of the main and echo mix: each runs on
  // as before, its envelope, OUTX and pitch modulation included, so unmuting
  // brings it back in step. Kept over a reload.
  void SetMutedVoices(int mask);
  int MutedVoices() const;

  // Advances one output sample (32 CPU clocks) and gives it.
  void RunSample(std::int16_t& left, std::int16_t& right);

  // Advances the given number of clocks, which may end inside a sample, so a
  // register written between two calls lands at the clock it was written.
  // Each sample finished goes to the sink, up to its capacity.
  void RunClocks(int clocks);
  void SetSink(std::int16_t* out, int frames);  // frames * 2 interleaved samples
  int SinkCount() const { return sinkCount_; }
  // Where the chip is inside its sample: the next of its 32 clocks to run.
  int ClockInSample() const { return clock_; }
  // Whether the chip, run on from the start of a sample with no register
  // written, may write RAM in [address, address + size): only its echo does,
  // within the buffer's reach.
  bool MayWriteRam(std::uint16_t address, int size) const;

 private:
  struct State;
  std::uint8_t* ram_;
  std::unique_ptr<State> state_;  // registers, voices, envelopes, noise, echo
  // Out here so the render loop's checks of them are inline.
  int clock_ = 0;  // the next clock of the sample under way, 0-31
  std::int16_t* sink_ = nullptr;
  int sinkCapacity_ = 0;
  int sinkCount_ = 0;
};

}  // namespace lirko::emu
