#include "emu/smp.h"

#include <algorithm>

namespace lirko::emu {
namespace {

// Clocks of each opcode without a taken branch's extra two, row by row
// (high nibble), as the instruction timing tables document them.
constexpr std::array<std::uint8_t, 256> kClocks = {
    2, 8, 4, 5, 3, 4, 3, 6, 2, 6, 5, 4, 5, 4, 6,  8,  // 0x
    2, 8, 4, 5, 4, 5, 5, 6, 5, 5, 6, 5, 2, 2, 4,  6,  // 1x
    2, 8, 4, 5, 3, 4, 3, 6, 2, 6, 5, 4, 5, 4, 5,  4,  // 2x
    2, 8, 4, 5, 4, 5, 5, 6, 5, 5, 6, 5, 2, 2, 3,  8,  // 3x
    2, 8, 4, 5, 3, 4, 3, 6, 2, 6, 4, 4, 5, 4, 6,  6,  // 4x
    2, 8, 4, 5, 4, 5, 5, 6, 5, 5, 4, 5, 2, 2, 4,  3,  // 5x
    2, 8, 4, 5, 3, 4, 3, 6, 2, 6, 4, 4, 5, 4, 5,  5,  // 6x
    2, 8, 4, 5, 4, 5, 5, 6, 5, 5, 5, 5, 2, 2, 3,  6,  // 7x
    2, 8, 4, 5, 3, 4, 3, 6, 2, 6, 5, 4, 5, 2, 4,  5,  // 8x
    2, 8, 4, 5, 4, 5, 5, 6, 5, 5, 5, 5, 2, 2, 12, 5,  // 9x
    3, 8, 4, 5, 3, 4, 3, 6, 2, 6, 4, 4, 5, 2, 4,  4,  // Ax
    2, 8, 4, 5, 4, 5, 5, 6, 5, 5, 5, 5, 2, 2, 3,  4,  // Bx
    3, 8, 4, 5, 4, 5, 4, 7, 2, 5, 6, 4, 5, 2, 4,  9,  // Cx
    2, 8, 4, 5, 5, 6, 6, 7, 4, 5, 5, 5, 2, 2, 6,  3,  // Dx
    2, 8, 4, 5, 3, 4, 3, 6, 2, 4, 5, 3, 4, 3, 4,  3,  // Ex
    2, 8, 4, 5, 4, 5, 5, 6, 3, 4, 5, 4, 2, 2, 4,  3,  // Fx
};

// Hand-assembled: see IplRom() in the header. Start-up, then blocks of
// (address in ports 2/3, kick in port 0, nonzero port 1) byte by byte with
// the index echoed on port 0; a kick with port 1 zero jumps to the address.
constexpr std::array<std::uint8_t, kIplRomSize> kIpl = {
    0xCD, 0xEF,                          // FFC0 MOV X,#$EF
    0xBD,                                // FFC2 MOV SP,X
    0xE8, 0x00,                          // FFC3 MOV A,#0
    0xC6,                                // FFC5 MOV (X),A      clear $01-$EF
    0x1D,                                // FFC6 DEC X
    0xD0, 0xFC,                          // FFC7 BNE $FFC5
    0x8F, 0xAA, 0xF4,                    // FFC9 MOV $F4,#$AA
    0x8F, 0xBB, 0xF5,                    // FFCC MOV $F5,#$BB
    0x78, 0xCC, 0xF4,                    // FFCF CMP $F4,#$CC   wait for the first kick
    0xD0, 0xFB,                          // FFD2 BNE $FFCF
    0xBA, 0xF6,                          // FFD4 MOVW YA,$F6    block: destination
    0xDA, 0x00,                          // FFD6 MOVW $00,YA
    0xE4, 0xF4,                          // FFD8 MOV A,$F4
    0xF8, 0xF5,                          // FFDA MOV X,$F5
    0xC4, 0xF4,                          // FFDC MOV $F4,A      echo the kick
    0xF0, 0x17,                          // FFDE BEQ $FFF7      port 1 zero: run it
    0x8D, 0x00,                          // FFE0 MOV Y,#0
    0x7E, 0xF4,                          // FFE2 CMP Y,$F4      next index there?
    0xD0, 0x0D,                          // FFE4 BNE $FFF3
    0xE4, 0xF5,                          // FFE6 MOV A,$F5
    0xCB, 0xF4,                          // FFE8 MOV $F4,Y
    0xD7, 0x00,                          // FFEA MOV [$00]+Y,A
    0xFC,                                // FFEC INC Y
    0xD0, 0xF3,                          // FFED BNE $FFE2
    0xAB, 0x01,                          // FFEF INC $01        next page
    0x2F, 0xEF,                          // FFF1 BRA $FFE2
    0x10, 0xED,                          // FFF3 BPL $FFE2      still the old index: wait
    0x2F, 0xDD,                          // FFF5 BRA $FFD4      a kick: the next block
    0x1F, 0x00, 0x00,                    // FFF7 JMP [$0000+X]  X is 0 here
    0x00, 0x00, 0x00, 0x00, 0xC0, 0xFF,  // FFFE reset vector
};

constexpr int kTimerDividers[3] = {128, 128, 16};

// Whether the branch op (BRA or one of the eight conditional ones, whose
// bits 6-7 pick the flag and bit 5 the state wanted) jumps with these flags.
constexpr bool BranchTaken(std::uint8_t op, std::uint8_t psw) {
  if (op == 0x2F) return true;
  constexpr std::uint8_t kFlagOf[4] = {kFlagN, kFlagV, kFlagC, kFlagZ};
  return ((psw & kFlagOf[op >> 6]) != 0) == (((op >> 5) & 1) != 0);
}

// The two chips share reset and clock, and the timers tick at clocks 1 and 17
// of the sound chip's sample: with the timers' ticks at multiples of 16 CPU
// clocks, the chip's first sample starts 31 clocks after the CPU's clock 0.
constexpr int kChipLag = 31;

}  // namespace

// The registers and the clock are copied into a Core while instructions run.
// RAM is an array of bytes, and a store through a byte pointer may alias any
// object, so registers kept in the Smp itself would go back to memory after
// every write; a Core is a local whose address never escapes, so they stay in
// machine registers. Everything it does is inlined into the loop that runs it.
class Smp::Core {
 public:
  explicit Core(Smp& smp) : smp_(smp), ram_(smp.ram_), regs_(smp.regs_), clock_(smp.clock_) {}
  // Hands the registers and the clock back to the Smp.
  void Save() {
    smp_.regs_ = regs_;
    smp_.clock_ = clock_;
  }
  void Idle(int clocks) { clock_ += static_cast<std::uint64_t>(clocks); }

  // budget: the clocks the caller may still run after this instruction
  // before it stops (0 for exactly one instruction).
  [[gnu::always_inline]] int Execute(int budget);
  int Loop(int clocks);
  // RunWaiting's part: nothing unless at a loop to itself, at a timer
  // poll's MOV, or at its BEQ about to jump back (two fetches, two clocks more
  // for the jump).
  int Wait(int budget) {
    if (const int spin = EndlessLoopSpin()) return SkipEndlessLoop(spin, budget);
    if (AtTimerPoll(regs_.pc)) return SkipTimerPoll(budget);
    const auto loop = static_cast<std::uint16_t>(regs_.pc - 2);
    if (!AtTimerPoll(loop) || !Flag(kFlagZ)) return 0;
    constexpr int kBeq = 4;
    regs_.pc = loop;
    clock_ += kBeq;
    return kBeq + SkipTimerPoll(budget - kBeq);
  }

 private:
  // The I/O page and the ROM are rare: one test keeps plain RAM on the short
  // path. The I/O handlers look at the clock, so it goes back first.
  [[gnu::always_inline]] std::uint8_t Read(std::uint16_t address) {
    ++clock_;
    if (static_cast<std::uint16_t>(address - 0xF0) < 0x10) {
      smp_.clock_ = clock_;
      return smp_.ReadIo(address);
    }
    if (address >= kIplRomAddress && smp_.iplEnabled_) return kIpl[address - kIplRomAddress];
    return ram_[address];
  }
  [[gnu::always_inline]] void Write(std::uint16_t address, std::uint8_t value) {
    ++clock_;
    ram_[address] = value;  // the I/O page and the ROM's shadow keep the byte too
    if (static_cast<std::uint16_t>(address - 0xF0) < 0x10) {
      smp_.clock_ = clock_;
      smp_.WriteIo(address, value);
    }
  }
  [[gnu::always_inline]] std::uint8_t Fetch() { return Read(regs_.pc++); }
  [[gnu::always_inline]] std::uint16_t Fetch16() {
    const std::uint8_t lo = Fetch();
    return static_cast<std::uint16_t>(lo | (Fetch() << 8));
  }
  std::uint16_t Dp(std::uint8_t offset) const {
    return static_cast<std::uint16_t>(((regs_.psw & kFlagP) ? 0x100 : 0) | offset);
  }
  [[gnu::always_inline]] std::uint16_t ReadDpWord(std::uint8_t offset, bool idleBetween = false);
  [[gnu::always_inline]] void Push(std::uint8_t value);
  [[gnu::always_inline]] std::uint8_t Pop();
  [[gnu::always_inline]] void SetNz(std::uint8_t value);
  [[gnu::always_inline]] void SetFlag(std::uint8_t flag, bool on);
  bool Flag(std::uint8_t flag) const { return (regs_.psw & flag) != 0; }

  [[gnu::always_inline]] std::uint8_t Adc(std::uint8_t a, std::uint8_t b);
  [[gnu::always_inline]] std::uint8_t Sbc(std::uint8_t a, std::uint8_t b);
  [[gnu::always_inline]] void Compare(std::uint8_t a, std::uint8_t b);
  [[gnu::always_inline]] std::uint8_t Alu(int op, std::uint8_t a, std::uint8_t b);
  [[gnu::always_inline]] std::uint8_t Shift(int op, std::uint8_t value);
  [[gnu::always_inline]] int Branch(bool taken, int clocks);
  // The instruction kOp after its opcode was fetched at start.
  template <int kOp>
  [[gnu::always_inline]] int Body(std::uint64_t start, int budget);
  int SkipTimerPoll(int budget);
  bool AtTimerPoll(std::uint16_t loop) const;
  int SkipEndlessLoop(int spin, int budget);
  int EndlessLoopSpin() const;

  Smp& smp_;
  std::uint8_t* const ram_;
  SmpRegisters regs_;
  std::uint64_t clock_;
};

const std::array<std::uint8_t, kIplRomSize>& IplRom() { return kIpl; }

Smp::Smp(std::uint8_t* ram, Dsp& dsp) : ram_(ram), dsp_(dsp) {
  for (int i = 0; i < 3; ++i) timers_[i].divider = kTimerDividers[i];
}

void Smp::Reset() {
  regs_ = {};
  for (auto& t : timers_) {
    t.stage2 = 0;
    t.target = 0;
    t.counter = 0;
    t.enabled = false;
  }
  inPorts_ = {};
  outPorts_ = {};
  dspAddress_ = 0;
  test_ = 0x0A;
  iplEnabled_ = true;
  halted_ = false;
  SyncTimerPhases();
  chipClock_ = static_cast<std::int64_t>(clock_) + kChipLag;
  regs_.pc = static_cast<std::uint16_t>(kIpl[62] | (kIpl[63] << 8));
}

void Smp::LoadState(const SmpRegisters& registers, const std::array<std::uint8_t, 4>& inPorts) {
  regs_ = registers;
  halted_ = false;
  SyncTimerPhases();
  chipClock_ = static_cast<std::int64_t>(clock_) + kChipLag;
  inPorts_ = inPorts;
  for (int i = 0; i < 4; ++i) outPorts_[i] = ram_[0xF4 + i];
  test_ = 0x0A;
  dspAddress_ = ram_[0xF2];
  const std::uint8_t control = ram_[0xF1];
  iplEnabled_ = (control & 0x80) != 0;
  for (int i = 0; i < 3; ++i) {
    Timer& t = timers_[i];
    t.enabled = (control >> i) & 1;
    t.target = ram_[0xFA + i];
    t.counter = ram_[0xFD + i] & 0x0F;
    t.stage2 = 0;
  }
}

void Smp::SyncTimerPhases() {
  for (Timer& t : timers_) {
    const auto div = static_cast<std::uint64_t>(t.divider);
    t.nextTick = (clock_ / div + 1) * div;
  }
}

// All the ticks since the last catch-up at once: a timer polled now and then
// may have hundreds behind it.
void Smp::CatchUp(Timer& t) {
  if (clock_ < t.nextTick) return;
  const auto div = static_cast<std::uint64_t>(t.divider);
  const std::uint64_t ticks = (clock_ - t.nextTick) / div + 1;
  t.nextTick += ticks * div;
  if (!t.enabled) return;
  // Up to the target, through a wrap when it was lowered below the count;
  // target 0 means 256.
  const auto first = static_cast<std::uint64_t>(((t.target - t.stage2 - 1) & 0xFF) + 1);
  if (ticks < first) {
    t.stage2 = static_cast<int>((t.stage2 + ticks) & 0xFF);
    return;
  }
  const std::uint64_t period = t.target == 0 ? 256 : t.target;
  const std::uint64_t after = ticks - first;
  t.counter = static_cast<std::uint8_t>((t.counter + 1 + after / period) & 0x0F);
  t.stage2 = static_cast<int>(after % period);
}

std::uint8_t Smp::ReadIo(std::uint16_t address) {
  if (ioLog_ != nullptr) ioLog_->push_back({clock_, address, false});
  switch (address) {
    case 0xF0:
    case 0xF1:
    case 0xFA:
    case 0xFB:
    case 0xFC:
      return 0;  // write-only
    case 0xF2:
      return dspAddress_;
    case 0xF3:
      SyncChip();
      return dsp_.Read(dspAddress_);
    case 0xF4:
    case 0xF5:
    case 0xF6:
    case 0xF7:
      return inPorts_[address - 0xF4];
    case 0xFD:
    case 0xFE:
    case 0xFF: {
      Timer& t = timers_[address - 0xFD];
      CatchUp(t);
      const std::uint8_t value = t.counter;
      t.counter = 0;
      return value;
    }
    default:  // 0xF8, 0xF9: plain RAM
      return ram_[address];
  }
}

void Smp::WriteControl(std::uint8_t value) {
  CatchUpTimers();
  for (int i = 0; i < 3; ++i) {
    const bool on = (value >> i) & 1;
    Timer& t = timers_[i];
    if (on && !t.enabled) {
      t.stage2 = 0;
      t.counter = 0;
    }
    t.enabled = on;
  }
  if (value & 0x10) inPorts_[0] = inPorts_[1] = 0;
  if (value & 0x20) inPorts_[2] = inPorts_[3] = 0;
  iplEnabled_ = (value & 0x80) != 0;
}

void Smp::WriteIo(std::uint16_t address, std::uint8_t value) {
  if (ioLog_ != nullptr) ioLog_->push_back({clock_, address, true});
  switch (address) {
    case 0xF0:
      test_ = value;
      break;
    case 0xF1:
      WriteControl(value);
      break;
    case 0xF2:
      dspAddress_ = value;
      break;
    case 0xF3:
      SyncChip();
      dsp_.Write(dspAddress_, value);
      break;
    case 0xF4:
    case 0xF5:
    case 0xF6:
    case 0xF7:
      outPorts_[address - 0xF4] = value;
      break;
    case 0xFA:
    case 0xFB:
    case 0xFC:
      CatchUp(timers_[address - 0xFA]);
      timers_[address - 0xFA].target = value;
      break;
    default:  // 0xF8, 0xF9 RAM; counters ignore writes
      break;
  }
}

std::uint8_t Smp::Peek(std::uint16_t address) {
  if (address >= 0xF0 && address <= 0xFF) return ReadIo(address);
  if (address >= kIplRomAddress && iplEnabled_) return kIpl[address - kIplRomAddress];
  return ram_[address];
}

void Smp::Poke(std::uint16_t address, std::uint8_t value) {
  ram_[address] = value;  // the I/O page and the ROM's shadow keep the byte too
  if (address >= 0xF0 && address <= 0xFF) WriteIo(address, value);
}

inline std::uint16_t Smp::Core::ReadDpWord(std::uint8_t offset, bool idleBetween) {
  const std::uint8_t lo = Read(Dp(offset));
  if (idleBetween) Idle(1);
  return static_cast<std::uint16_t>(lo | (Read(Dp(static_cast<std::uint8_t>(offset + 1))) << 8));
}

inline void Smp::Core::Push(std::uint8_t value) {
  Write(static_cast<std::uint16_t>(0x100 | regs_.sp), value);
  --regs_.sp;
}

inline std::uint8_t Smp::Core::Pop() {
  ++regs_.sp;
  return Read(static_cast<std::uint16_t>(0x100 | regs_.sp));
}

inline void Smp::Core::SetFlag(std::uint8_t flag, bool on) {
  regs_.psw = static_cast<std::uint8_t>(on ? (regs_.psw | flag) : (regs_.psw & ~flag));
}

inline void Smp::Core::SetNz(std::uint8_t value) {
  SetFlag(kFlagN, value & 0x80);
  SetFlag(kFlagZ, value == 0);
}

inline std::uint8_t Smp::Core::Adc(std::uint8_t a, std::uint8_t b) {
  const int sum = a + b + (Flag(kFlagC) ? 1 : 0);
  const auto result = static_cast<std::uint8_t>(sum);
  SetFlag(kFlagC, sum > 0xFF);
  SetFlag(kFlagH, ((a ^ b ^ sum) & 0x10) != 0);
  SetFlag(kFlagV, (~(a ^ b) & (a ^ sum) & 0x80) != 0);
  SetNz(result);
  return result;
}

inline std::uint8_t Smp::Core::Sbc(std::uint8_t a, std::uint8_t b) {
  return Adc(a, static_cast<std::uint8_t>(~b));
}

inline void Smp::Core::Compare(std::uint8_t a, std::uint8_t b) {
  const int diff = a - b;
  SetFlag(kFlagC, diff >= 0);
  SetNz(static_cast<std::uint8_t>(diff));
}

// op: 0 OR, 1 AND, 2 EOR, 3 CMP, 4 ADC, 5 SBC.
inline std::uint8_t Smp::Core::Alu(int op, std::uint8_t a, std::uint8_t b) {
  std::uint8_t r = a;
  switch (op) {
    case 0:
      r = a | b;
      break;
    case 1:
      r = a & b;
      break;
    case 2:
      r = a ^ b;
      break;
    case 3:
      Compare(a, b);
      return a;
    case 4:
      return Adc(a, b);
    default:
      return Sbc(a, b);
  }
  SetNz(r);
  return r;
}

// op: 0 ASL, 1 ROL, 2 LSR, 3 ROR.
inline std::uint8_t Smp::Core::Shift(int op, std::uint8_t value) {
  const int carryIn = Flag(kFlagC) ? 1 : 0;
  int r = 0;
  switch (op) {
    case 0:
      SetFlag(kFlagC, value & 0x80);
      r = value << 1;
      break;
    case 1:
      SetFlag(kFlagC, value & 0x80);
      r = (value << 1) | carryIn;
      break;
    case 2:
      SetFlag(kFlagC, value & 1);
      r = value >> 1;
      break;
    default:
      SetFlag(kFlagC, value & 1);
      r = (value >> 1) | (carryIn << 7);
      break;
  }
  const auto result = static_cast<std::uint8_t>(r);
  SetNz(result);
  return result;
}

inline int Smp::Core::Branch(bool taken, int clocks) {
  const auto offset = static_cast<std::int8_t>(Fetch());
  if (!taken) return clocks;
  regs_.pc = static_cast<std::uint16_t>(regs_.pc + offset);
  return clocks + 2;
}

int Smp::Run(int clocks) {
  Core core(*this);
  int ran = core.Loop(clocks);
  if (ran < clocks) {
    // Halted: two clocks at a time, as a halted step spends them.
    const int steps = (clocks - ran + 1) / 2;
    core.Idle(2 * steps);
    ran += 2 * steps;
  }
  core.Save();
  return ran;
}

int Smp::RunWaiting(int clocks) {
  if (halted_) return Run(clocks);
  Core core(*this);
  const int ran = core.Wait(clocks);
  core.Save();
  return ran;
}

int Smp::Step() {
  if (halted_) {
    clock_ += 2;
    return 2;
  }
  Core core(*this);
  const int clocks = core.Execute(0);
  core.Save();
  return clocks;
}

// One body per opcode: with the opcode a constant, the decoding of its group
// (row, column, operation) folds away.
// clang-format off
#define LIRKO_ROW(h)                                                                             \
  LIRKO_OP(0x##h##0) LIRKO_OP(0x##h##1) LIRKO_OP(0x##h##2) LIRKO_OP(0x##h##3) LIRKO_OP(0x##h##4) \
  LIRKO_OP(0x##h##5) LIRKO_OP(0x##h##6) LIRKO_OP(0x##h##7) LIRKO_OP(0x##h##8) LIRKO_OP(0x##h##9) \
  LIRKO_OP(0x##h##A) LIRKO_OP(0x##h##B) LIRKO_OP(0x##h##C) LIRKO_OP(0x##h##D) LIRKO_OP(0x##h##E) \
  LIRKO_OP(0x##h##F)
#define LIRKO_ALL_OPS                                                                          \
  LIRKO_ROW(0) LIRKO_ROW(1) LIRKO_ROW(2) LIRKO_ROW(3) LIRKO_ROW(4) LIRKO_ROW(5) LIRKO_ROW(6)    \
  LIRKO_ROW(7) LIRKO_ROW(8) LIRKO_ROW(9) LIRKO_ROW(A) LIRKO_ROW(B) LIRKO_ROW(C) LIRKO_ROW(D)    \
  LIRKO_ROW(E) LIRKO_ROW(F)
// clang-format on

inline int Smp::Core::Execute(int budget) {
  const std::uint64_t start = clock_;
  switch (Fetch()) {
#define LIRKO_OP(n) \
  case n:           \
    return Body<n>(start, budget);
    LIRKO_ALL_OPS
#undef LIRKO_OP
  }
  __builtin_unreachable();
}

// Instructions until at least `clocks` have passed or the CPU halts. Each
// opcode's body ends in a jump of its own to the next one's, so the
// predictor learns what follows each instruction, not what follows any.
int Smp::Core::Loop(int clocks) {
#define LIRKO_OP(n) &&op_##n,
  static const void* const kBodies[256] = {LIRKO_ALL_OPS};
#undef LIRKO_OP
  int ran = 0;
  std::uint64_t start = 0;
#define LIRKO_NEXT()                              \
  do {                                            \
    if (ran >= clocks || smp_.halted_) goto done; \
    start = clock_;                               \
    goto* kBodies[Fetch()];                       \
  } while (false)
  LIRKO_NEXT();
#define LIRKO_OP(n)                             \
  op_##n : ran += Body<n>(start, clocks - ran); \
  LIRKO_NEXT();
  LIRKO_ALL_OPS
#undef LIRKO_OP
#undef LIRKO_NEXT
done:
  return ran;
}
#undef LIRKO_ALL_OPS
#undef LIRKO_ROW

template <int kOp>
[[gnu::always_inline]] inline int Smp::Core::Body(std::uint64_t start, int budget) {
  bool backToPoll = false;
  bool backToSelf = false;  // a branch taken or a jump: to itself?
  constexpr std::uint8_t op = kOp;
  int clocks = kClocks[op];
  const int hi = op >> 4;
  const int lo = op & 0x0F;
  auto& r = regs_;

  // Address helpers: each fetches its operands as the instruction does.
  auto dpAddr = [&] { return Dp(Fetch()); };
  // An indexed or indirect mode spends its internal clock where the timing
  // tables put it, before the access it leads to.
  auto dpX = [&] {
    const std::uint16_t a = Dp(static_cast<std::uint8_t>(Fetch() + r.x));
    Idle(1);
    return a;
  };
  auto dpY = [&] {
    const std::uint16_t a = Dp(static_cast<std::uint8_t>(Fetch() + r.y));
    Idle(1);
    return a;
  };
  auto abs = [&] { return Fetch16(); };
  auto absX = [&] {
    const auto a = static_cast<std::uint16_t>(Fetch16() + r.x);
    Idle(1);
    return a;
  };
  auto absY = [&] {
    const auto a = static_cast<std::uint16_t>(Fetch16() + r.y);
    Idle(1);
    return a;
  };
  auto indX = [&] {
    Idle(1);
    return Dp(r.x);
  };
  auto indDpX = [&] {
    const auto d = static_cast<std::uint8_t>(Fetch() + r.x);
    Idle(1);
    return ReadDpWord(d);
  };
  auto indDpY = [&] {
    const auto a = static_cast<std::uint16_t>(ReadDpWord(Fetch()) + r.y);
    Idle(1);
    return a;
  };
  // The 13-bit address and bit number of the bit instructions.
  auto bitAddr = [&](int& bit) {
    const std::uint16_t w = Fetch16();
    bit = w >> 13;
    return static_cast<std::uint16_t>(w & 0x1FFF);
  };

  switch (op) {
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x07:
    case 0x08:
    case 0x09:
    case 0x14:
    case 0x15:
    case 0x16:
    case 0x17:
    case 0x18:
    case 0x19:
    case 0x24:
    case 0x25:
    case 0x26:
    case 0x27:
    case 0x28:
    case 0x29:
    case 0x34:
    case 0x35:
    case 0x36:
    case 0x37:
    case 0x38:
    case 0x39:
    case 0x44:
    case 0x45:
    case 0x46:
    case 0x47:
    case 0x48:
    case 0x49:
    case 0x54:
    case 0x55:
    case 0x56:
    case 0x57:
    case 0x58:
    case 0x59:
    case 0x64:
    case 0x65:
    case 0x66:
    case 0x67:
    case 0x68:
    case 0x69:
    case 0x74:
    case 0x75:
    case 0x76:
    case 0x77:
    case 0x78:
    case 0x79:
    case 0x84:
    case 0x85:
    case 0x86:
    case 0x87:
    case 0x88:
    case 0x89:
    case 0x94:
    case 0x95:
    case 0x96:
    case 0x97:
    case 0x98:
    case 0x99:
    case 0xA4:
    case 0xA5:
    case 0xA6:
    case 0xA7:
    case 0xA8:
    case 0xA9:
    case 0xB4:
    case 0xB5:
    case 0xB6:
    case 0xB7:
    case 0xB8:
    case 0xB9: {  // OR, AND, EOR, CMP, ADC, SBC in rows 0-B, columns 4-9
      const int aluOp = hi >> 1;
      const bool odd = hi & 1;
      const bool writes = aluOp != 3;
      switch (lo) {
        case 4:
          r.a = Alu(aluOp, r.a, Read(odd ? dpX() : dpAddr()));
          break;
        case 5:
          r.a = Alu(aluOp, r.a, Read(odd ? absX() : abs()));
          break;
        case 6:
          r.a = Alu(aluOp, r.a, Read(odd ? absY() : indX()));
          break;
        case 7:
          r.a = Alu(aluOp, r.a, Read(odd ? indDpY() : indDpX()));
          break;
        case 8:
          if (!odd) {
            r.a = Alu(aluOp, r.a, Fetch());
          } else {  // d,#i: the immediate comes first
            const std::uint8_t imm = Fetch();
            const std::uint16_t d = dpAddr();
            const std::uint8_t v = Alu(aluOp, Read(d), imm);
            if (writes) Write(d, v);
          }
          break;
        default:
          if (!odd) {  // dd,ds: source first
            const std::uint8_t src = Read(dpAddr());
            const std::uint16_t d = dpAddr();
            const std::uint8_t v = Alu(aluOp, Read(d), src);
            if (writes) Write(d, v);
          } else {  // (X),(Y)
            Idle(1);
            const std::uint8_t src = Read(Dp(r.y));
            const std::uint16_t d = Dp(r.x);
            const std::uint8_t v = Alu(aluOp, Read(d), src);
            if (writes) Write(d, v);
          }
          break;
      }
      if (aluOp == 3 && lo < 8) {
        // CMP leaves A as it was: Alu returned it unchanged.
      }
      break;
    }
    case 0x01:
    case 0x11:
    case 0x21:
    case 0x31:
    case 0x41:
    case 0x51:
    case 0x61:
    case 0x71:
    case 0x81:
    case 0x91:
    case 0xA1:
    case 0xB1:
    case 0xC1:
    case 0xD1:
    case 0xE1:
    case 0xF1: {  // TCALL n
      const std::uint16_t vector = static_cast<std::uint16_t>(0xFFDE - 2 * hi);
      Idle(1);
      Push(static_cast<std::uint8_t>(r.pc >> 8));
      Push(static_cast<std::uint8_t>(r.pc));
      Idle(1);
      const std::uint8_t pcl = Read(vector);
      r.pc = static_cast<std::uint16_t>(pcl | (Read(static_cast<std::uint16_t>(vector + 1)) << 8));
      break;
    }
    case 0x02:
    case 0x12:
    case 0x22:
    case 0x32:
    case 0x42:
    case 0x52:
    case 0x62:
    case 0x72:
    case 0x82:
    case 0x92:
    case 0xA2:
    case 0xB2:
    case 0xC2:
    case 0xD2:
    case 0xE2:
    case 0xF2: {  // SET1 / CLR1 d.bit
      const std::uint16_t d = dpAddr();
      const auto mask = static_cast<std::uint8_t>(1 << (hi >> 1));
      const std::uint8_t v = Read(d);
      Write(d, static_cast<std::uint8_t>((hi & 1) ? (v & ~mask) : (v | mask)));
      break;
    }
    case 0x03:
    case 0x13:
    case 0x23:
    case 0x33:
    case 0x43:
    case 0x53:
    case 0x63:
    case 0x73:
    case 0x83:
    case 0x93:
    case 0xA3:
    case 0xB3:
    case 0xC3:
    case 0xD3:
    case 0xE3:
    case 0xF3: {  // BBS / BBC d.bit, rel
      const std::uint8_t v = Read(dpAddr());
      const bool set = (v >> (hi >> 1)) & 1;
      clocks = Branch((hi & 1) ? !set : set, clocks);
      break;
    }
    case 0x10:
    case 0x30:
    case 0x50:
    case 0x70:
    case 0x90:
    case 0xB0:
    case 0xD0:
    case 0xF0: {  // conditional branches
      clocks = Branch(BranchTaken(op, r.psw), clocks);
      backToPoll = op == 0xF0 && clocks == 4 && budget > 4;
      backToSelf = clocks == 4 && budget > 4;
      break;
    }
    case 0x00:  // NOP
      break;
    case 0x20:
      SetFlag(kFlagP, false);
      break;
    case 0x40:
      SetFlag(kFlagP, true);
      break;
    case 0x60:
      SetFlag(kFlagC, false);
      break;
    case 0x80:
      SetFlag(kFlagC, true);
      break;
    case 0xA0:
      SetFlag(kFlagI, true);
      break;
    case 0xC0:
      SetFlag(kFlagI, false);
      break;
    case 0xE0:
      SetFlag(kFlagV, false);
      SetFlag(kFlagH, false);
      break;

    // Bit operations on m.b.
    case 0x0A:
    case 0x2A:
    case 0x4A:
    case 0x6A:
    case 0x8A:
    case 0xAA: {
      int bit = 0;
      const std::uint16_t a = bitAddr(bit);
      bool m = (Read(a) >> bit) & 1;
      if (op == 0x2A || op == 0x6A) m = !m;
      const bool c = Flag(kFlagC);
      bool out = m;
      if (op == 0x0A || op == 0x2A) out = c || m;
      if (op == 0x4A || op == 0x6A) out = c && m;
      if (op == 0x8A) out = c != m;
      SetFlag(kFlagC, out);
      break;
    }
    case 0xCA: {  // MOV1 m.b,C
      int bit = 0;
      const std::uint16_t a = bitAddr(bit);
      const std::uint8_t v = Read(a);
      const auto mask = static_cast<std::uint8_t>(1 << bit);
      Idle(1);
      Write(a, static_cast<std::uint8_t>(Flag(kFlagC) ? (v | mask) : (v & ~mask)));
      break;
    }
    case 0xEA: {  // NOT1 m.b
      int bit = 0;
      const std::uint16_t a = bitAddr(bit);
      const std::uint8_t v = Read(a);
      Write(a, static_cast<std::uint8_t>(v ^ (1 << bit)));
      break;
    }

    // Shifts, INC and DEC on memory and registers.
    case 0x0B:
    case 0x2B:
    case 0x4B:
    case 0x6B: {
      const std::uint16_t d = dpAddr();
      Write(d, Shift(hi >> 1, Read(d)));
      break;
    }
    case 0x1B:
    case 0x3B:
    case 0x5B:
    case 0x7B: {
      const std::uint16_t d = dpX();
      Write(d, Shift(hi >> 1, Read(d)));
      break;
    }
    case 0x0C:
    case 0x2C:
    case 0x4C:
    case 0x6C: {
      const std::uint16_t a = abs();
      Write(a, Shift(hi >> 1, Read(a)));
      break;
    }
    case 0x1C:
    case 0x3C:
    case 0x5C:
    case 0x7C:
      r.a = Shift(hi >> 1, r.a);
      break;
    case 0x8B:
    case 0xAB:
    case 0x9B:
    case 0xBB:
    case 0x8C:
    case 0xAC: {
      const std::uint16_t a = (lo == 0xC) ? abs() : ((hi & 1) ? dpX() : dpAddr());
      const int delta = (op == 0xAB || op == 0xBB || op == 0xAC) ? 1 : -1;
      const auto v = static_cast<std::uint8_t>(Read(a) + delta);
      SetNz(v);
      Write(a, v);
      break;
    }
    case 0x9C:
      SetNz(--r.a);
      break;
    case 0xBC:
      SetNz(++r.a);
      break;
    case 0x1D:
      SetNz(--r.x);
      break;
    case 0x3D:
      SetNz(++r.x);
      break;
    case 0xDC:
      SetNz(--r.y);
      break;
    case 0xFC:
      SetNz(++r.y);
      break;

    // Stack.
    case 0x0D:
      Idle(1);
      Push(r.psw);
      break;
    case 0x2D:
      Idle(1);
      Push(r.a);
      break;
    case 0x4D:
      Idle(1);
      Push(r.x);
      break;
    case 0x6D:
      Idle(1);
      Push(r.y);
      break;
    case 0x8E:
      Idle(2);
      r.psw = Pop();
      break;
    case 0xAE:
      Idle(2);
      r.a = Pop();
      break;
    case 0xCE:
      Idle(2);
      r.x = Pop();
      break;
    case 0xEE:
      Idle(2);
      r.y = Pop();
      break;

    // Test-and-set/clear, compares of X and Y.
    case 0x0E:
    case 0x4E: {
      const std::uint16_t a = abs();
      const std::uint8_t v = Read(a);
      SetNz(static_cast<std::uint8_t>(r.a - v));
      Read(a);  // read twice, then written
      Write(a, static_cast<std::uint8_t>(op == 0x0E ? (v | r.a) : (v & ~r.a)));
      break;
    }
    case 0x1E:
      Compare(r.x, Read(abs()));
      break;
    case 0x3E:
      Compare(r.x, Read(dpAddr()));
      break;
    case 0xC8:
      Compare(r.x, Fetch());
      break;
    case 0x5E:
      Compare(r.y, Read(abs()));
      break;
    case 0x7E:
      Compare(r.y, Read(dpAddr()));
      break;
    case 0xAD:
      Compare(r.y, Fetch());
      break;

    // Loops.
    case 0x2E: {  // CBNE d,rel
      const std::uint8_t v = Read(dpAddr());
      clocks = Branch(v != r.a, clocks);
      break;
    }
    case 0xDE: {  // CBNE d+X,rel
      const std::uint8_t v = Read(dpX());
      clocks = Branch(v != r.a, clocks);
      break;
    }
    case 0x6E: {  // DBNZ d,rel
      const std::uint16_t d = dpAddr();
      const auto v = static_cast<std::uint8_t>(Read(d) - 1);
      Write(d, v);
      clocks = Branch(v != 0, clocks);
      break;
    }
    case 0xFE:  // DBNZ Y,rel
      --r.y;
      clocks = Branch(r.y != 0, clocks);
      break;

    // Jumps and calls.
    case 0x2F:
      Branch(true, 0);
      backToSelf = budget > clocks;
      break;
    case 0x1F: {  // JMP [!a+X]
      const auto a = static_cast<std::uint16_t>(Fetch16() + r.x);
      Idle(1);
      const std::uint8_t pcl = Read(a);
      r.pc = static_cast<std::uint16_t>(pcl | (Read(static_cast<std::uint16_t>(a + 1)) << 8));
      break;
    }
    case 0x5F:
      r.pc = Fetch16();
      backToSelf = budget > clocks;
      break;
    case 0x3F: {  // CALL !a
      const std::uint16_t target = Fetch16();
      Idle(1);
      Push(static_cast<std::uint8_t>(r.pc >> 8));
      Push(static_cast<std::uint8_t>(r.pc));
      r.pc = target;
      break;
    }
    case 0x4F: {  // PCALL u
      const std::uint8_t u = Fetch();
      Idle(1);
      Push(static_cast<std::uint8_t>(r.pc >> 8));
      Push(static_cast<std::uint8_t>(r.pc));
      r.pc = static_cast<std::uint16_t>(0xFF00 | u);
      break;
    }
    case 0x0F: {  // BRK
      Idle(1);
      Push(static_cast<std::uint8_t>(r.pc >> 8));
      Push(static_cast<std::uint8_t>(r.pc));
      Push(r.psw);
      SetFlag(kFlagB, true);
      SetFlag(kFlagI, false);
      Idle(1);
      const std::uint8_t pcl = Read(0xFFDE);
      r.pc = static_cast<std::uint16_t>(pcl | (Read(0xFFDF) << 8));
      break;
    }
    case 0x6F: {  // RET
      const std::uint8_t pcl = Pop();
      r.pc = static_cast<std::uint16_t>(pcl | (Pop() << 8));
      break;
    }
    case 0x7F: {  // RETI
      r.psw = Pop();
      const std::uint8_t pcl = Pop();
      r.pc = static_cast<std::uint16_t>(pcl | (Pop() << 8));
      break;
    }

    // Word operations on a direct-page pair (the high byte wraps in the page).
    case 0x1A:
    case 0x3A: {  // DECW, INCW: the low byte is written before the high is read
      const std::uint8_t d = Fetch();
      const std::uint16_t lo16 = Dp(d);
      const std::uint16_t hi16 = Dp(static_cast<std::uint8_t>(d + 1));
      const int delta = op == 0x3A ? 1 : -1;
      const int low = Read(lo16) + delta;
      Write(lo16, static_cast<std::uint8_t>(low));
      // The carry or borrow of the low byte goes on into the high.
      const int carry = low > 0xFF ? 1 : (low < 0 ? -1 : 0);
      const auto high = static_cast<std::uint8_t>(Read(hi16) + carry);
      const auto w = static_cast<std::uint16_t>((high << 8) | (low & 0xFF));
      Write(hi16, static_cast<std::uint8_t>(w >> 8));
      SetFlag(kFlagN, w & 0x8000);
      SetFlag(kFlagZ, w == 0);
      break;
    }
    case 0x5A:
    case 0x7A:
    case 0x9A: {  // CMPW, ADDW, SUBW YA,d; the last two idle between the bytes
      const std::uint16_t w = ReadDpWord(Fetch(), op != 0x5A);
      const int ya = (r.y << 8) | r.a;
      if (op == 0x5A) {
        const int diff = ya - w;
        SetFlag(kFlagC, diff >= 0);
        SetFlag(kFlagN, diff & 0x8000);
        SetFlag(kFlagZ, (diff & 0xFFFF) == 0);
        break;
      }
      const int operand = op == 0x7A ? w : (~w & 0xFFFF);
      const int carryIn = op == 0x7A ? 0 : 1;
      const int sum = ya + operand + carryIn;
      SetFlag(kFlagC, sum > 0xFFFF);
      SetFlag(kFlagH, ((ya ^ operand ^ sum) & 0x1000) != 0);
      SetFlag(kFlagV, (~(ya ^ operand) & (ya ^ sum) & 0x8000) != 0);
      SetFlag(kFlagN, sum & 0x8000);
      SetFlag(kFlagZ, (sum & 0xFFFF) == 0);
      r.a = static_cast<std::uint8_t>(sum);
      r.y = static_cast<std::uint8_t>(sum >> 8);
      break;
    }
    case 0xBA: {  // MOVW YA,d
      const std::uint16_t w = ReadDpWord(Fetch(), true);
      r.a = static_cast<std::uint8_t>(w);
      r.y = static_cast<std::uint8_t>(w >> 8);
      SetFlag(kFlagN, w & 0x8000);
      SetFlag(kFlagZ, w == 0);
      break;
    }
    case 0xDA: {  // MOVW d,YA: only the low byte is read first
      const std::uint8_t d = Fetch();
      Read(Dp(d));
      Write(Dp(d), r.a);
      Write(Dp(static_cast<std::uint8_t>(d + 1)), r.y);
      break;
    }

    // Multiply, divide, decimal adjust, nibble swap.
    case 0xCF: {  // MUL YA: flags from Y alone
      const int p = r.y * r.a;
      r.a = static_cast<std::uint8_t>(p);
      r.y = static_cast<std::uint8_t>(p >> 8);
      SetNz(r.y);
      break;
    }
    case 0x9E: {  // DIV YA,X, including the documented overflow results
      const unsigned ya = (static_cast<unsigned>(r.y) << 8) | r.a;
      const unsigned x = r.x;
      SetFlag(kFlagH, (x & 0x0F) <= (r.y & 0x0F));
      SetFlag(kFlagV, r.y >= x);
      if (r.y < (x << 1)) {
        r.a = static_cast<std::uint8_t>(ya / x);
        r.y = static_cast<std::uint8_t>(ya % x);
      } else {
        const unsigned rest = ya - (x << 9);
        r.a = static_cast<std::uint8_t>(255 - rest / (256 - x));
        r.y = static_cast<std::uint8_t>(x + rest % (256 - x));
      }
      SetNz(r.a);
      break;
    }
    case 0xDF: {  // DAA
      if (Flag(kFlagC) || r.a > 0x99) {
        r.a = static_cast<std::uint8_t>(r.a + 0x60);
        SetFlag(kFlagC, true);
      }
      if (Flag(kFlagH) || (r.a & 0x0F) > 9) r.a = static_cast<std::uint8_t>(r.a + 6);
      SetNz(r.a);
      break;
    }
    case 0xBE: {  // DAS
      if (!Flag(kFlagC) || r.a > 0x99) {
        r.a = static_cast<std::uint8_t>(r.a - 0x60);
        SetFlag(kFlagC, false);
      }
      if (!Flag(kFlagH) || (r.a & 0x0F) > 9) r.a = static_cast<std::uint8_t>(r.a - 6);
      SetNz(r.a);
      break;
    }
    case 0x9F:
      r.a = static_cast<std::uint8_t>((r.a >> 4) | (r.a << 4));
      SetNz(r.a);
      break;
    case 0xED:
      SetFlag(kFlagC, !Flag(kFlagC));
      break;

    // Stores: a dummy read of the target comes first, as on the chip.
    case 0xC4:
    case 0xD4:
    case 0xC5:
    case 0xD5:
    case 0xC6:
    case 0xD6:
    case 0xC7:
    case 0xD7: {
      std::uint16_t a = 0;
      switch (op) {
        case 0xC4:
          a = dpAddr();
          break;
        case 0xD4:
          a = dpX();
          break;
        case 0xC5:
          a = abs();
          break;
        case 0xD5:
          a = absX();
          break;
        case 0xC6:
          a = indX();
          break;
        case 0xD6:
          a = absY();
          break;
        case 0xC7:
          a = indDpX();
          break;
        default:
          a = indDpY();
          break;
      }
      Read(a);
      Write(a, r.a);
      break;
    }
    case 0xD8:
    case 0xD9:
    case 0xC9: {
      const std::uint16_t a = op == 0xD8 ? dpAddr() : (op == 0xD9 ? dpY() : abs());
      Read(a);
      Write(a, r.x);
      break;
    }
    case 0xCB:
    case 0xDB:
    case 0xCC: {
      const std::uint16_t a = op == 0xCB ? dpAddr() : (op == 0xDB ? dpX() : abs());
      Read(a);
      Write(a, r.y);
      break;
    }
    case 0x8F: {  // MOV d,#i
      const std::uint8_t imm = Fetch();
      const std::uint16_t d = dpAddr();
      Read(d);
      Write(d, imm);
      break;
    }
    case 0xFA: {  // MOV dd,ds: the target is not read
      const std::uint8_t v = Read(dpAddr());
      Write(dpAddr(), v);
      break;
    }
    case 0xAF:  // MOV (X)+,A: two internal clocks, no read
      Idle(2);
      Write(Dp(r.x), r.a);
      ++r.x;
      break;

    // Loads set N and Z.
    case 0xE4:
      SetNz(r.a = Read(dpAddr()));
      break;
    case 0xF4:
      SetNz(r.a = Read(dpX()));
      break;
    case 0xE5:
      SetNz(r.a = Read(abs()));
      break;
    case 0xF5:
      SetNz(r.a = Read(absX()));
      break;
    case 0xE6:
      SetNz(r.a = Read(indX()));
      break;
    case 0xF6:
      SetNz(r.a = Read(absY()));
      break;
    case 0xE7:
      SetNz(r.a = Read(indDpX()));
      break;
    case 0xF7:
      SetNz(r.a = Read(indDpY()));
      break;
    case 0xE8:
      SetNz(r.a = Fetch());
      break;
    case 0xBF:  // MOV A,(X)+
      Idle(1);
      SetNz(r.a = Read(Dp(r.x)));
      ++r.x;
      break;
    case 0xF8:
      SetNz(r.x = Read(dpAddr()));
      break;
    case 0xF9:
      SetNz(r.x = Read(dpY()));
      break;
    case 0xE9:
      SetNz(r.x = Read(abs()));
      break;
    case 0xCD:
      SetNz(r.x = Fetch());
      break;
    case 0xEB:
      SetNz(r.y = Read(dpAddr()));
      break;
    case 0xFB:
      SetNz(r.y = Read(dpX()));
      break;
    case 0xEC:
      SetNz(r.y = Read(abs()));
      break;
    case 0x8D:
      SetNz(r.y = Fetch());
      break;
    case 0x7D:
      SetNz(r.a = r.x);
      break;
    case 0xDD:
      SetNz(r.a = r.y);
      break;
    case 0x5D:
      SetNz(r.x = r.a);
      break;
    case 0xFD:
      SetNz(r.y = r.a);
      break;
    case 0x9D:
      SetNz(r.x = r.sp);
      break;
    case 0xBD:  // MOV SP,X leaves the flags
      r.sp = r.x;
      break;

    case 0xEF:  // SLEEP
    case 0xFF:  // STOP
      smp_.halted_ = true;
      break;
  }
  // The internal clocks that come after the instruction's last access.
  const std::uint64_t spent = clock_ - start;
  if (spent < static_cast<std::uint64_t>(clocks)) clock_ = start + static_cast<std::uint64_t>(clocks);
  if (backToPoll) {
    clocks += SkipTimerPoll(budget - clocks);
  } else if (backToSelf) {
    if (const int spin = EndlessLoopSpin()) clocks += SkipEndlessLoop(spin, budget - clocks);
  }
  return clocks;
}

// A program waiting for a timer spins on "MOV A/X/Y,$FD-$FF; BEQ back" while
// the counter reads zero; that is most of what a song's CPU does. Just after
// such a BEQ jumped back, the spins that are sure to read zero are skipped:
// each leaves the same state (the register 0, Z set, N clear) and only reads,
// and the timer's ticks are caught up lazily at its next access as they would
// be anyway. Skipped spins go up to where the caller would stop, which may be
// after the MOV of the last one. Gives the clocks skipped.
// "MOV A/X/Y,$FD-$FF; BEQ back" at loop, its four bytes in plain RAM and the
// counter on page 0.
bool Smp::Core::AtTimerPoll(std::uint16_t loop) const {
  if (loop < 0x100 || loop > kIplRomAddress - 4 || Flag(kFlagP)) return false;
  const std::uint8_t op = ram_[loop];
  return (op == 0xE4 || op == 0xF8 || op == 0xEB) && ram_[loop + 1] >= 0xFD && ram_[loop + 2] == 0xF0 &&
         ram_[loop + 3] == 0xFC;
}

// A branch to itself that is taken (BRA $ or a conditional one whose flag
// stays as it is) or a JMP to itself spins for good: that is how many
// programs end. Each spin reads its own bytes and nothing else, so all of
// them up to where the caller would stop go at once. The bytes lie in plain
// RAM. Gives the clocks of one spin, 0 when the CPU is not at such a loop.
int Smp::Core::EndlessLoopSpin() const {
  const std::uint16_t pc = regs_.pc;
  if (pc < 0x100 || pc > kIplRomAddress - 2) return 0;
  const std::uint8_t op = ram_[pc];
  if (op == 0x5F) {
    return pc <= kIplRomAddress - 3 && ram_[pc + 1] == (pc & 0xFF) && ram_[pc + 2] == (pc >> 8) ? 3 : 0;
  }
  const bool branch = op == 0x2F || (op & 0x1F) == 0x10;
  return branch && ram_[pc + 1] == 0xFE && BranchTaken(op, regs_.psw) ? 4 : 0;
}

int Smp::Core::SkipEndlessLoop(int spin, int budget) {
  if (budget <= 0) return 0;
  const int skipped = ((budget - 1) / spin + 1) * spin;
  clock_ += static_cast<std::uint64_t>(skipped);
  return skipped;
}

int Smp::Core::SkipTimerPoll(int budget) {
  constexpr int kSpin = 7;  // MOV reg,dp 3 (the counter read at its third), BEQ taken 4
  constexpr int kMov = 3;
  const std::uint16_t loop = regs_.pc;
  if (budget <= 0 || !AtTimerPoll(loop)) return 0;
  const std::uint8_t op = ram_[loop];
  Timer& t = smp_.timers_[ram_[loop + 1] - 0xFD];
  smp_.clock_ = clock_;
  smp_.CatchUp(t);
  if (t.counter != 0) return 0;
  // Whole spins that end before the budget, then the MOV of one more, and its
  // BEQ when the budget reaches past the MOV: that many reads.
  const int whole = (budget - 1) / kSpin;
  const int rest = budget - whole * kSpin;  // 1 to 7
  int zeroReads = whole + 1;
  if (t.enabled) {
    // The tick that brings stage 2 to the target counts; a read at or after
    // its clock sees it.
    const auto ticks = static_cast<std::uint64_t>(((t.target - t.stage2 - 1) & 0xFF) + 1);
    const std::uint64_t counts = t.nextTick + (ticks - 1) * static_cast<std::uint64_t>(t.divider);
    const std::uint64_t firstRead = clock_ + kMov;
    const std::uint64_t before = counts <= firstRead ? 0 : (counts - firstRead - 1) / kSpin + 1;
    zeroReads = static_cast<int>(std::min<std::uint64_t>(before, static_cast<std::uint64_t>(zeroReads)));
  }
  int skipped = 0;
  if (zeroReads == whole + 1) {
    skipped = whole * kSpin + (rest <= kMov ? kMov : kSpin);
    if (rest <= kMov) regs_.pc = static_cast<std::uint16_t>(loop + 2);
  } else {
    skipped = zeroReads * kSpin;  // the next read sees the count: run it
  }
  if (skipped == 0) return 0;
  clock_ += static_cast<std::uint64_t>(skipped);
  std::uint8_t& reg = op == 0xE4 ? regs_.a : (op == 0xF8 ? regs_.x : regs_.y);
  reg = 0;
  SetNz(0);
  return skipped;
}

}  // namespace lirko::emu
