#pragma once
// The sound CPU (SPC700) with its I/O page: control, the three timers, the
// four ports, the DSP window and the boot ROM at 0xFFC0.
#include <array>
#include <cstdint>
#include <vector>

#include "emu/dsp.h"

namespace lirko::emu {

inline constexpr int kRamSize = 0x10000;
inline constexpr int kIplRomSize = 64;
inline constexpr std::uint16_t kIplRomAddress = 0xFFC0;

// Processor status bits.
enum Flag : std::uint8_t {
  kFlagC = 0x01,
  kFlagZ = 0x02,
  kFlagI = 0x04,
  kFlagH = 0x08,
  kFlagB = 0x10,
  kFlagP = 0x20,
  kFlagV = 0x40,
  kFlagN = 0x80,
};

struct SmpRegisters {
  std::uint16_t pc = 0;
  std::uint8_t a = 0;
  std::uint8_t x = 0;
  std::uint8_t y = 0;
  std::uint8_t psw = 0;
  std::uint8_t sp = 0;
};

// Our own boot program: the documented start-up (stack at 0x01EF, page 0
// cleared, 0xAA/0xBB on ports 0 and 1) and the upload handshake.
const std::array<std::uint8_t, kIplRomSize>& IplRom();

class Smp {
 public:
  // ram (64 KiB) and dsp must outlive the CPU.
  Smp(std::uint8_t* ram, Dsp& dsp);

  // Power-on: boot ROM mapped, timers off, PC from the reset vector.
  void Reset();
  // A saved song: registers as given, the I/O page taken from ram's
  // 0xF0-0xFF bytes (control, DSP address, timer targets and counters).
  // inPorts are what the SPC700 reads at 0xF4-0xF7.
  void LoadState(const SmpRegisters& registers, const std::array<std::uint8_t, 4>& inPorts);

  // Runs whole instructions until at least `clocks` CPU clocks have passed;
  // gives the clocks run (a little more than asked when an instruction
  // straddles the end).
  int Run(int clocks);
  // One instruction; its clocks.
  int Step();
  // As Run, but only while the CPU is halted, spins in a branch or jump to
  // itself or in a loop waiting for a timer, where it neither writes anything
  // nor reads the chip or RAM beyond its code; it may stop sooner, at the spin
  // whose read would see a count.
  // Gives the clocks run, 0 when the CPU is not waiting.
  int RunWaiting(int clocks);

  SmpRegisters& Registers() { return regs_; }
  const SmpRegisters& Registers() const { return regs_; }
  bool Halted() const { return halted_; }
  std::uint64_t Clock() const { return clock_; }

  // The sound chip runs behind the CPU and catches up whenever the program
  // reads or writes it, so each write lands at the clock it was made.
  void SyncChip() { RunChipUntil(static_cast<std::int64_t>(clock_)); }
  // Runs the chip up to a clock the CPU has reached.
  void RunChipUntil(std::int64_t clock) {
    if (clock > chipClock_) {
      dsp_.RunClocks(static_cast<int>(clock - chipClock_));
      chipClock_ = clock;
    }
  }
  // The CPU clock the chip has reached.
  std::int64_t ChipClock() const { return chipClock_; }

  // What the CPU wrote to 0xF4-0xF7 (the main CPU's view).
  std::uint8_t OutPort(int i) const { return outPorts_[i & 3]; }
  void SetInPort(int i, std::uint8_t value) { inPorts_[i & 3] = value; }

  // An access to the I/O page (0xF0-0xFF) and the clock it was made at.
  struct IoAccess {
    std::uint64_t clock;
    std::uint16_t address;
    bool write;
  };
  // Records every I/O page access the program makes into log (null: none).
  void LogIo(std::vector<IoAccess>* log) { ioLog_ = log; }

  // Bus access as the program sees it (I/O page and boot ROM included),
  // without spending clocks; for tests and debugging.
  std::uint8_t Peek(std::uint16_t address);
  void Poke(std::uint16_t address, std::uint8_t value);

 private:
  struct Timer {
    int divider = 0;             // CPU clocks per stage-1 tick: 128 or 16
    std::uint64_t nextTick = 0;  // clock of the next stage-1 tick (a multiple of divider)
    int stage2 = 0;              // counts up to the target
    std::uint8_t target = 0;
    std::uint8_t counter = 0;  // 4 bits, cleared by reading
    bool enabled = false;
  };

  // Runs instructions with the registers and the clock held apart from the
  // object (see smp.cpp).
  class Core;

  std::uint8_t ReadIo(std::uint16_t address);
  void SyncTimerPhases();
  void WriteIo(std::uint16_t address, std::uint8_t value);
  void WriteControl(std::uint8_t value);
  // Brings one timer up to the current clock; each timer catches up only when
  // the program looks at it or changes it.
  void CatchUp(Timer& t);
  void CatchUpTimers() {
    for (Timer& t : timers_) CatchUp(t);
  }

  std::uint8_t* ram_;
  Dsp& dsp_;
  SmpRegisters regs_;
  std::uint64_t clock_ = 0;  // clocks spent, counted as each access is made
  std::int64_t chipClock_ = 0;
  std::array<Timer, 3> timers_{};
  std::array<std::uint8_t, 4> inPorts_{};
  std::array<std::uint8_t, 4> outPorts_{};
  std::uint8_t dspAddress_ = 0;
  std::uint8_t test_ = 0x0A;
  bool iplEnabled_ = true;
  bool halted_ = false;
  std::vector<IoAccess>* ioLog_ = nullptr;
};

}  // namespace lirko::emu
