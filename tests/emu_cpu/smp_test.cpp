// The sound CPU: instructions one at a time against what the instruction set
// documentation gives for results, flags and clocks; then the timers, the
// I/O page and the boot ROM.
#include "emu/smp.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace lirko::emu {
namespace {

constexpr std::uint16_t kOrigin = 0x0200;

struct Machine {
  std::array<std::uint8_t, kRamSize> ram{};
  Dsp dsp{ram.data()};
  Smp smp{ram.data(), dsp};

  // Boot ROM unmapped, timers off, the registers as given.
  void Start(const SmpRegisters& regs) {
    ram[0xF1] = 0;
    smp.LoadState(regs, {});
  }
};

struct Reg {
  std::uint8_t a = 0, x = 0, y = 0, psw = 0, sp = 0xEF;
};

struct Case {
  const char* name;
  std::vector<std::uint8_t> code;
  Reg in;
  std::vector<std::pair<std::uint16_t, std::uint8_t>> memIn;
  Reg out;
  std::vector<std::pair<std::uint16_t, std::uint8_t>> memOut;
  int clocks;
  int pcAdvance = -1;      // -1: the code's length; otherwise where PC ends up
  std::uint16_t pcAt = 0;  // used when pcAdvance is -2: an absolute PC
};

constexpr std::uint8_t N = kFlagN, V = kFlagV, P = kFlagP, B = kFlagB, H = kFlagH, I = kFlagI, Z = kFlagZ,
                       C = kFlagC;

std::string Hex(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X", v);
  return buf;
}

class InstructionTest : public testing::TestWithParam<Case> {};

TEST_P(InstructionTest, GivesDocumentedResultFlagsAndClocks) {
  const Case& c = GetParam();
  Machine m;
  for (std::size_t i = 0; i < c.code.size(); ++i) m.ram[kOrigin + i] = c.code[i];
  for (const auto& [addr, value] : c.memIn) m.ram[addr] = value;
  m.Start({kOrigin, c.in.a, c.in.x, c.in.y, c.in.psw, c.in.sp});
  const int clocks = m.smp.Step();
  const SmpRegisters& r = m.smp.Registers();
  EXPECT_EQ(Hex(r.a), Hex(c.out.a)) << "A";
  EXPECT_EQ(Hex(r.x), Hex(c.out.x)) << "X";
  EXPECT_EQ(Hex(r.y), Hex(c.out.y)) << "Y";
  EXPECT_EQ(Hex(r.psw), Hex(c.out.psw)) << "PSW (NVPBHIZC)";
  EXPECT_EQ(Hex(r.sp), Hex(c.out.sp)) << "SP";
  for (const auto& [addr, value] : c.memOut) {
    EXPECT_EQ(Hex(m.ram[addr]), Hex(value)) << "memory at " << std::hex << addr;
  }
  EXPECT_EQ(clocks, c.clocks);
  EXPECT_EQ(m.smp.Clock(), static_cast<std::uint64_t>(c.clocks)) << "clocks spent on the bus clock";
  const std::uint16_t wantPc = c.pcAdvance == -2   ? c.pcAt
                               : c.pcAdvance == -1 ? static_cast<std::uint16_t>(kOrigin + c.code.size())
                                                   : static_cast<std::uint16_t>(kOrigin + c.pcAdvance);
  EXPECT_EQ(r.pc, wantPc) << "PC";
}

Reg R(std::uint8_t a, std::uint8_t x, std::uint8_t y, std::uint8_t psw, std::uint8_t sp = 0xEF) {
  return {a, x, y, psw, sp};
}

const Case kCases[] = {
    // Arithmetic: carry, half carry, overflow, zero.
    {"AdcImmOverflow", {0x88, 0x50}, R(0x50, 0, 0, 0), {}, R(0xA0, 0, 0, N | V), {}, 2},
    {"AdcImmCarryHalfZero", {0x88, 0x01}, R(0xFF, 0, 0, 0), {}, R(0x00, 0, 0, H | Z | C), {}, 2},
    {"AdcImmCarryIn", {0x88, 0x0F}, R(0x00, 0, 0, C), {}, R(0x10, 0, 0, H), {}, 2},
    {"SbcImmNoBorrow", {0xA8, 0x01}, R(0x05, 0, 0, C), {}, R(0x04, 0, 0, H | C), {}, 2},
    {"SbcImmBorrow", {0xA8, 0x01}, R(0x00, 0, 0, C), {}, R(0xFF, 0, 0, N), {}, 2},
    {"SbcImmOverflow", {0xA8, 0x01}, R(0x80, 0, 0, C), {}, R(0x7F, 0, 0, V | C), {}, 2},
    {"CmpImmEqual", {0x68, 0x42}, R(0x42, 0, 0, 0), {}, R(0x42, 0, 0, Z | C), {}, 2},
    {"CmpImmBelow", {0x68, 0x43}, R(0x42, 0, 0, C), {}, R(0x42, 0, 0, N), {}, 2},
    {"CmpXAbs", {0x1E, 0x34, 0x12}, R(0, 0x10, 0, 0), {{0x1234, 0x10}}, R(0, 0x10, 0, Z | C), {}, 4},
    {"CmpYDp", {0x7E, 0x40}, R(0, 0, 0x20, 0), {{0x0040, 0x30}}, R(0, 0, 0x20, N), {}, 3},
    // Addressing: direct page wraps in its page; P selects page 1.
    {"OrDpXWrapsInPage",
     {0x14, 0xF0},
     R(0x01, 0x20, 0, 0),
     {{0x0010, 0x80}, {0x0110, 0x02}},
     R(0x81, 0x20, 0, N),
     {},
     4},
    {"OrDpXPage1",
     {0x14, 0xF0},
     R(0x01, 0x20, 0, P),
     {{0x0010, 0x80}, {0x0110, 0x02}},
     R(0x03, 0x20, 0, P),
     {},
     4},
    {"AndAbsX", {0x35, 0xFF, 0x12}, R(0xF0, 0x01, 0, 0), {{0x1300, 0x3C}}, R(0x30, 0x01, 0, 0), {}, 5},
    {"EorIndX", {0x46}, R(0xFF, 0x50, 0, 0), {{0x0050, 0x0F}}, R(0xF0, 0x50, 0, N), {}, 3},
    {"AdcAbsY", {0x96, 0x00, 0x30}, R(0x01, 0, 0x05, 0), {{0x3005, 0x01}}, R(0x02, 0, 0x05, 0), {}, 5},
    {"OrIndDpX",
     {0x07, 0x10},
     R(0x00, 0x02, 0, 0),
     {{0x0012, 0x34}, {0x0013, 0x12}, {0x1234, 0x55}},
     R(0x55, 0x02, 0, 0),
     {},
     6},
    {"OrIndDpYPointerWraps",
     {0x17, 0xFF},
     R(0x00, 0, 0x01, P),
     {{0x01FF, 0xFF}, {0x0100, 0x20}, {0x2100, 0x77}},
     R(0x77, 0, 0x01, P),
     {},
     6},
    {"CmpDpImmNoWrite",
     {0x78, 0x05, 0x30},
     R(0, 0, 0, 0),
     {{0x0030, 0x05}},
     R(0, 0, 0, Z | C),
     {{0x0030, 0x05}},
     5},
    {"AdcDpImm",
     {0x98, 0x01, 0x30},
     R(0, 0, 0, 0),
     {{0x0030, 0x7F}},
     R(0, 0, 0, N | V | H),
     {{0x0030, 0x80}},
     5},
    {"SbcDpDp",
     {0xA9, 0x31, 0x30},
     R(0, 0, 0, C),
     {{0x0030, 0x10}, {0x0031, 0x01}},
     R(0, 0, 0, C),
     {{0x0030, 0x0F}},
     6},
    {"AndXY",
     {0x39},
     R(0, 0x30, 0x31, 0),
     {{0x0030, 0xF3}, {0x0031, 0x3F}},
     R(0, 0x30, 0x31, 0),
     {{0x0030, 0x33}},
     5},
    {"CmpXYNoWrite",
     {0x79},
     R(0, 0x30, 0x31, 0),
     {{0x0030, 0x01}, {0x0031, 0x02}},
     R(0, 0x30, 0x31, N),
     {{0x0030, 0x01}},
     5},
    // Shifts and rotates.
    {"AslA", {0x1C}, R(0x81, 0, 0, 0), {}, R(0x02, 0, 0, C), {}, 2},
    {"RolACarryIn", {0x3C}, R(0x40, 0, 0, C), {}, R(0x81, 0, 0, N), {}, 2},
    {"LsrDp", {0x4B, 0x20}, R(0, 0, 0, 0), {{0x0020, 0x01}}, R(0, 0, 0, Z | C), {{0x0020, 0x00}}, 4},
    {"RorAbs", {0x6C, 0x00, 0x12}, R(0, 0, 0, C), {{0x1200, 0x02}}, R(0, 0, 0, N), {{0x1200, 0x81}}, 5},
    {"AslDpX", {0x1B, 0x20}, R(0, 0x01, 0, 0), {{0x0021, 0x40}}, R(0, 0x01, 0, N), {{0x0021, 0x80}}, 5},
    // Increments keep the carry.
    {"IncDpWraps", {0xAB, 0x20}, R(0, 0, 0, C), {{0x0020, 0xFF}}, R(0, 0, 0, Z | C), {{0x0020, 0x00}}, 4},
    {"DecAbs", {0x8C, 0x00, 0x12}, R(0, 0, 0, 0), {{0x1200, 0x00}}, R(0, 0, 0, N), {{0x1200, 0xFF}}, 5},
    {"DecX", {0x1D}, R(0, 0x01, 0, N), {}, R(0, 0x00, 0, Z), {}, 2},
    {"IncY", {0xFC}, R(0, 0, 0x7F, 0), {}, R(0, 0, 0x80, N), {}, 2},
    // Words: the high byte wraps inside the direct page.
    {"IncwCarriesToHigh",
     {0x3A, 0x20},
     R(0, 0, 0, 0),
     {{0x0020, 0xFF}, {0x0021, 0x7F}},
     R(0, 0, 0, N),
     {{0x0020, 0x00}, {0x0021, 0x80}},
     6},
    {"DecwWrapsInPage",
     {0x1A, 0xFF},
     R(0, 0, 0, P),
     {{0x01FF, 0x01}, {0x0100, 0x00}, {0x0200, 0x1A}},
     R(0, 0, 0, P | Z),
     {{0x01FF, 0x00}, {0x0100, 0x00}, {0x0200, 0x1A}},
     6},
    {"AddwHalfAndCarry",
     {0x7A, 0x20},
     R(0x00, 0, 0xF8, 0),
     {{0x0020, 0x00}, {0x0021, 0x08}},
     R(0x00, 0, 0x00, H | Z | C),
     {},
     5},
    {"AddwIgnoresCarryIn",
     {0x7A, 0x20},
     R(0x01, 0, 0x00, C),
     {{0x0020, 0x01}, {0x0021, 0x00}},
     R(0x02, 0, 0x00, 0),
     {},
     5},
    {"SubwBorrow",
     {0x9A, 0x20},
     R(0x00, 0, 0x00, 0),
     {{0x0020, 0x01}, {0x0021, 0x00}},
     R(0xFF, 0, 0xFF, N),
     {},
     5},
    {"SubwOverflow",
     {0x9A, 0x20},
     R(0x00, 0, 0x80, 0),
     {{0x0020, 0x01}, {0x0021, 0x00}},
     R(0xFF, 0, 0x7F, V | C),
     {},
     5},
    {"CmpwEqual",
     {0x5A, 0x20},
     R(0x34, 0, 0x12, 0),
     {{0x0020, 0x34}, {0x0021, 0x12}},
     R(0x34, 0, 0x12, Z | C),
     {},
     4},
    {"MovwLoad", {0xBA, 0x20}, R(0, 0, 0, 0), {{0x0020, 0x00}, {0x0021, 0x80}}, R(0x00, 0, 0x80, N), {}, 5},
    {"MovwStore",
     {0xDA, 0x20},
     R(0x34, 0, 0x12, Z),
     {},
     R(0x34, 0, 0x12, Z),
     {{0x0020, 0x34}, {0x0021, 0x12}},
     5},
    // Multiply and divide, including the documented results of a too-large
    // quotient.
    {"MulFlagsFromY", {0xCF}, R(0x80, 0, 0x02, 0), {}, R(0x00, 0, 0x01, 0), {}, 9},
    {"MulZero", {0xCF}, R(0x00, 0, 0x35, 0), {}, R(0x00, 0, 0x00, Z), {}, 9},
    {"DivPlain", {0x9E}, R(0x10, 0x07, 0x00, 0), {}, R(0x02, 0x07, 0x02, 0), {}, 12},
    {"DivHalfFlag", {0x9E}, R(0x00, 0x10, 0x01, 0), {}, R(0x10, 0x10, 0x00, H), {}, 12},
    {"DivOverflowFlagOnly", {0x9E}, R(0x00, 0x02, 0x03, 0), {}, R(0x80, 0x02, 0x00, N | V | H), {}, 12},
    {"DivBeyondRange", {0x9E}, R(0x00, 0x01, 0x02, 0), {}, R(0xFF, 0x01, 0x01, N | V | H), {}, 12},
    {"DivByZero", {0x9E}, R(0x34, 0x00, 0x12, 0), {}, R(0xED, 0x00, 0x34, N | V | H), {}, 12},
    // Decimal adjust.
    {"DaaBoth", {0xDF}, R(0x9A, 0, 0, 0), {}, R(0x00, 0, 0, Z | C), {}, 3},
    {"DaaHalf", {0xDF}, R(0x10, 0, 0, H), {}, R(0x16, 0, 0, H), {}, 3},
    {"DasNoCarry", {0xBE}, R(0x00, 0, 0, 0), {}, R(0x9A, 0, 0, N), {}, 3},
    {"DasClean", {0xBE}, R(0x42, 0, 0, H | C), {}, R(0x42, 0, 0, H | C), {}, 3},
    {"Xcn", {0x9F}, R(0x12, 0, 0, 0), {}, R(0x21, 0, 0, 0), {}, 5},
    // Flags.
    {"ClrvClearsHalfToo", {0xE0}, R(0, 0, 0, V | H | C), {}, R(0, 0, 0, C), {}, 2},
    {"Notc", {0xED}, R(0, 0, 0, 0), {}, R(0, 0, 0, C), {}, 3},
    {"Ei", {0xA0}, R(0, 0, 0, 0), {}, R(0, 0, 0, I), {}, 3},
    {"Setp", {0x40}, R(0, 0, 0, 0), {}, R(0, 0, 0, P), {}, 2},
    // Moves: loads set N and Z, stores and MOV SP,X do not.
    {"MovAImm", {0xE8, 0x00}, R(0x55, 0, 0, N), {}, R(0x00, 0, 0, Z), {}, 2},
    {"MovXSp", {0x9D}, R(0, 0, 0, 0), {}, R(0, 0xEF, 0, N), {}, 2},
    {"MovSpXNoFlags", {0xBD}, R(0, 0x00, 0, 0), {}, R(0, 0x00, 0, 0, 0x00), {}, 2},
    {"MovIndXInc", {0xAF}, R(0x99, 0x40, 0, 0), {}, R(0x99, 0x41, 0, 0), {{0x0040, 0x99}}, 4},
    {"MovAIndXInc", {0xBF}, R(0, 0x40, 0, 0), {{0x0040, 0x80}}, R(0x80, 0x41, 0, N), {}, 4},
    {"MovDpDp", {0xFA, 0x30, 0x31}, R(0, 0, 0, 0), {{0x0030, 0x5A}}, R(0, 0, 0, 0), {{0x0031, 0x5A}}, 5},
    {"MovDpImm", {0x8F, 0x5A, 0x31}, R(0, 0, 0, 0), {}, R(0, 0, 0, 0), {{0x0031, 0x5A}}, 5},
    {"MovIndDpYStore",
     {0xD7, 0x10},
     R(0x66, 0, 0x10, 0),
     {{0x0010, 0x00}, {0x0011, 0x30}},
     R(0x66, 0, 0x10, 0),
     {{0x3010, 0x66}},
     7},
    {"MovAbsXStore", {0xD5, 0x00, 0x30}, R(0x66, 0x01, 0, 0), {}, R(0x66, 0x01, 0, 0), {{0x3001, 0x66}}, 6},
    {"MovDpYX", {0xD9, 0x10}, R(0, 0x44, 0x01, 0), {}, R(0, 0x44, 0x01, 0), {{0x0011, 0x44}}, 5},
    {"MovYDpX", {0xFB, 0x10}, R(0, 0x01, 0, 0), {{0x0011, 0x80}}, R(0, 0x01, 0x80, N), {}, 4},
    // Bits.
    {"Set1", {0xE2, 0x20}, R(0, 0, 0, 0), {{0x0020, 0x00}}, R(0, 0, 0, 0), {{0x0020, 0x80}}, 4},
    {"Clr1", {0x12, 0x20}, R(0, 0, 0, 0), {{0x0020, 0xFF}}, R(0, 0, 0, 0), {{0x0020, 0xFE}}, 4},
    {"Tset1", {0x0E, 0x00, 0x12}, R(0x0F, 0, 0, 0), {{0x1200, 0x0F}}, R(0x0F, 0, 0, Z), {{0x1200, 0x0F}}, 6},
    {"Tclr1", {0x4E, 0x00, 0x12}, R(0x0F, 0, 0, 0), {{0x1200, 0xFF}}, R(0x0F, 0, 0, 0), {{0x1200, 0xF0}}, 6},
    {"Or1Not", {0x2A, 0x00, 0xF2}, R(0, 0, 0, 0), {{0x1200, 0x7F}}, R(0, 0, 0, C), {}, 5},
    {"And1", {0x4A, 0x00, 0x32}, R(0, 0, 0, C), {{0x1200, 0x02}}, R(0, 0, 0, C), {}, 4},
    {"And1Clears", {0x4A, 0x00, 0x32}, R(0, 0, 0, C), {{0x1200, 0x08}}, R(0, 0, 0, 0), {}, 4},
    {"Eor1", {0x8A, 0x00, 0x12}, R(0, 0, 0, C), {{0x1200, 0x01}}, R(0, 0, 0, 0), {}, 5},
    {"Mov1ToCarry", {0xAA, 0x00, 0xF2}, R(0, 0, 0, 0), {{0x1200, 0x80}}, R(0, 0, 0, C), {}, 4},
    {"Mov1FromCarry",
     {0xCA, 0x00, 0x52},
     R(0, 0, 0, C),
     {{0x1200, 0x00}},
     R(0, 0, 0, C),
     {{0x1200, 0x04}},
     6},
    {"Not1", {0xEA, 0x00, 0x12}, R(0, 0, 0, 0), {{0x1200, 0x01}}, R(0, 0, 0, 0), {{0x1200, 0x00}}, 5},
    // Branches: two more clocks when taken.
    {"BneTaken", {0xD0, 0x10}, R(0, 0, 0, 0), {}, R(0, 0, 0, 0), {}, 4, 0x12},
    {"BneNotTaken", {0xD0, 0x10}, R(0, 0, 0, Z), {}, R(0, 0, 0, Z), {}, 2},
    {"BmiBackwards", {0x30, 0xFE}, R(0, 0, 0, N), {}, R(0, 0, 0, N), {}, 4, 0x00},
    {"BvsNotTaken", {0x70, 0x10}, R(0, 0, 0, 0), {}, R(0, 0, 0, 0), {}, 2},
    {"BcsTaken", {0xB0, 0x02}, R(0, 0, 0, C), {}, R(0, 0, 0, C), {}, 4, 0x04},
    {"Bra", {0x2F, 0x7F}, R(0, 0, 0, 0), {}, R(0, 0, 0, 0), {}, 4, 0x81},
    {"BbsTaken", {0x63, 0x20, 0x05}, R(0, 0, 0, 0), {{0x0020, 0x08}}, R(0, 0, 0, 0), {}, 7, 0x08},
    {"BbcNotTaken", {0x73, 0x20, 0x05}, R(0, 0, 0, 0), {{0x0020, 0x08}}, R(0, 0, 0, 0), {}, 5},
    {"CbneNotTaken", {0x2E, 0x20, 0x05}, R(0x11, 0, 0, 0), {{0x0020, 0x11}}, R(0x11, 0, 0, 0), {}, 5},
    {"CbneDpXTaken",
     {0xDE, 0x20, 0x05},
     R(0x11, 0x01, 0, 0),
     {{0x0021, 0x12}},
     R(0x11, 0x01, 0, 0),
     {},
     8,
     0x08},
    {"DbnzDp", {0x6E, 0x20, 0x05}, R(0, 0, 0, 0), {{0x0020, 0x02}}, R(0, 0, 0, 0), {{0x0020, 0x01}}, 7, 0x08},
    {"DbnzYEnds", {0xFE, 0x05}, R(0, 0, 0x01, 0), {}, R(0, 0, 0x00, 0), {}, 4},
    // Calls, returns and the stack.
    {"CallPushesReturn",
     {0x3F, 0x00, 0x30},
     R(0, 0, 0, 0),
     {},
     R(0, 0, 0, 0, 0xED),
     {{0x01EF, 0x02}, {0x01EE, 0x03}},
     8,
     -2,
     0x3000},
    {"Pcall",
     {0x4F, 0x40},
     R(0, 0, 0, 0),
     {},
     R(0, 0, 0, 0, 0xED),
     {{0x01EF, 0x02}, {0x01EE, 0x02}},
     6,
     -2,
     0xFF40},
    {"Tcall1",
     {0x11},
     R(0, 0, 0, 0),
     {{0xFFDC, 0x78}, {0xFFDD, 0x56}},
     R(0, 0, 0, 0, 0xED),
     {{0x01EF, 0x02}, {0x01EE, 0x01}},
     8,
     -2,
     0x5678},
    {"Brk",
     {0x0F},
     R(0, 0, 0, I | C),
     {{0xFFDE, 0x00}, {0xFFDF, 0x40}},
     R(0, 0, 0, B | C, 0xEC),
     {{0x01EF, 0x02}, {0x01EE, 0x01}, {0x01ED, I | C}},
     8,
     -2,
     0x4000},
    {"Ret",
     {0x6F},
     R(0, 0, 0, 0, 0xED),
     {{0x01EE, 0x34}, {0x01EF, 0x12}},
     R(0, 0, 0, 0, 0xEF),
     {},
     5,
     -2,
     0x1234},
    {"Reti",
     {0x7F},
     R(0, 0, 0, 0, 0xEC),
     {{0x01ED, N | C}, {0x01EE, 0x34}, {0x01EF, 0x12}},
     R(0, 0, 0, N | C, 0xEF),
     {},
     6,
     -2,
     0x1234},
    {"JmpIndexed",
     {0x1F, 0x00, 0x30},
     R(0, 0x02, 0, 0),
     {{0x3002, 0xCD}, {0x3003, 0xAB}},
     R(0, 0x02, 0, 0),
     {},
     6,
     -2,
     0xABCD},
    {"PushPsw", {0x0D}, R(0, 0, 0, N | Z), {}, R(0, 0, 0, N | Z, 0xEE), {{0x01EF, N | Z}}, 4},
    {"PopANoFlags", {0xAE}, R(0, 0, 0, 0, 0xEE), {{0x01EF, 0x00}}, R(0x00, 0, 0, 0, 0xEF), {}, 4},
    {"PopPsw", {0x8E}, R(0, 0, 0, 0, 0xEE), {{0x01EF, 0xFF}}, R(0, 0, 0, 0xFF, 0xEF), {}, 4},
    {"StackWrapsInPage1", {0x2D}, R(0x42, 0, 0, 0, 0x00), {}, R(0x42, 0, 0, 0, 0xFF), {{0x0100, 0x42}}, 4},
};

INSTANTIATE_TEST_SUITE_P(Smp, InstructionTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

TEST(SmpTest, EveryOpcodeRunsAndSpendsAtLeastTwoClocks) {
  for (int op = 0; op < 256; ++op) {
    Machine m;
    m.ram[kOrigin] = static_cast<std::uint8_t>(op);
    m.Start({kOrigin, 0, 0, 0, 0, 0xEF});
    const int clocks = m.smp.Step();
    EXPECT_GE(clocks, 2) << "opcode " << Hex(static_cast<unsigned>(op));
    EXPECT_LE(clocks, 12) << "opcode " << Hex(static_cast<unsigned>(op));
  }
}

TEST(SmpTest, SleepAndStopHaltTheCpuButNotTheClock) {
  for (std::uint8_t op : {std::uint8_t{0xEF}, std::uint8_t{0xFF}}) {
    Machine m;
    m.ram[kOrigin] = op;
    m.Start({kOrigin, 0, 0, 0, 0, 0xEF});
    m.smp.Step();
    EXPECT_TRUE(m.smp.Halted());
    const std::uint64_t before = m.smp.Clock();
    m.smp.Run(100);
    EXPECT_GE(m.smp.Clock(), before + 100);
    EXPECT_EQ(m.smp.Registers().pc, kOrigin + 1);
  }
}

// Each instruction's bus cycles in the order the cycle-by-cycle timing tables
// give them, one letter a clock: o opcode, p program byte, i internal, r read,
// w write, s stack. The operands point into the I/O page's plain RAM (0xF8,
// 0xF9), so every data access there is seen with the clock it is made at.
struct CycleCase {
  const char* what;
  std::vector<std::uint8_t> code;
  Reg in;
  std::vector<std::pair<std::uint16_t, std::uint8_t>> memIn;
  const char* cycles;
};

const CycleCase kCycleCases[] = {
    {"OR A,d", {0x04, 0xF8}, R(0, 0, 0, 0), {}, "opr"},
    {"OR A,d+X", {0x14, 0xF0}, R(0, 8, 0, 0), {}, "opir"},
    {"OR A,!a", {0x05, 0xF8, 0x00}, R(0, 0, 0, 0), {}, "oppr"},
    {"OR A,!a+X", {0x15, 0xF0, 0x00}, R(0, 8, 0, 0), {}, "oppir"},
    {"OR A,!a+Y", {0x16, 0xF0, 0x00}, R(0, 0, 8, 0), {}, "oppir"},
    {"OR A,(X)", {0x06}, R(0, 0xF8, 0, 0), {}, "oir"},
    {"OR A,[d+X]", {0x07, 0xF0}, R(0, 8, 0, 0), {{0xF8, 0xF8}, {0xF9, 0x00}}, "opirrr"},
    {"OR A,[d]+Y", {0x17, 0xF8}, R(0, 0, 8, 0), {{0xF8, 0xF0}, {0xF9, 0x00}}, "oprrir"},
    {"OR d,#i", {0x18, 0x55, 0xF8}, R(0, 0, 0, 0), {}, "opprw"},
    {"CMP d,#i", {0x78, 0x55, 0xF8}, R(0, 0, 0, 0), {}, "oppri"},
    {"OR dd,ds", {0x09, 0xF9, 0xF8}, R(0, 0, 0, 0), {}, "oprprw"},
    {"CMP dd,ds", {0x69, 0xF9, 0xF8}, R(0, 0, 0, 0), {}, "oprpri"},
    {"OR (X),(Y)", {0x19}, R(0, 0xF8, 0xF9, 0), {}, "oirrw"},
    {"CMP (X),(Y)", {0x79}, R(0, 0xF8, 0xF9, 0), {}, "oirri"},
    {"MOV A,(X)+", {0xBF}, R(0, 0xF8, 0, 0), {}, "oiri"},
    {"MOV X,d+Y", {0xF9, 0xF0}, R(0, 0, 8, 0), {}, "opir"},
    {"MOV Y,d+X", {0xFB, 0xF0}, R(0, 8, 0, 0), {}, "opir"},
    // Stores read their target first, but for MOV (X)+,A and MOV dd,ds.
    {"MOV d,A", {0xC4, 0xF8}, R(0, 0, 0, 0), {}, "oprw"},
    {"MOV d+X,A", {0xD4, 0xF0}, R(0, 8, 0, 0), {}, "opirw"},
    {"MOV !a,A", {0xC5, 0xF8, 0x00}, R(0, 0, 0, 0), {}, "opprw"},
    {"MOV !a+X,A", {0xD5, 0xF0, 0x00}, R(0, 8, 0, 0), {}, "oppirw"},
    {"MOV !a+Y,A", {0xD6, 0xF0, 0x00}, R(0, 0, 8, 0), {}, "oppirw"},
    {"MOV (X),A", {0xC6}, R(0, 0xF8, 0, 0), {}, "oirw"},
    {"MOV [d+X],A", {0xC7, 0xF0}, R(0, 8, 0, 0), {{0xF8, 0xF8}, {0xF9, 0x00}}, "opirrrw"},
    {"MOV [d]+Y,A", {0xD7, 0xF8}, R(0, 0, 8, 0), {{0xF8, 0xF0}, {0xF9, 0x00}}, "oprrirw"},
    {"MOV (X)+,A", {0xAF}, R(0, 0xF8, 0, 0), {}, "oiiw"},
    {"MOV d,X", {0xD8, 0xF8}, R(0, 0, 0, 0), {}, "oprw"},
    {"MOV d+Y,X", {0xD9, 0xF0}, R(0, 0, 8, 0), {}, "opirw"},
    {"MOV !a,X", {0xC9, 0xF8, 0x00}, R(0, 0, 0, 0), {}, "opprw"},
    {"MOV d,Y", {0xCB, 0xF8}, R(0, 0, 0, 0), {}, "oprw"},
    {"MOV d+X,Y", {0xDB, 0xF0}, R(0, 8, 0, 0), {}, "opirw"},
    {"MOV !a,Y", {0xCC, 0xF8, 0x00}, R(0, 0, 0, 0), {}, "opprw"},
    {"MOV d,#i", {0x8F, 0x55, 0xF8}, R(0, 0, 0, 0), {}, "opprw"},
    {"MOV dd,ds", {0xFA, 0xF9, 0xF8}, R(0, 0, 0, 0), {}, "oprpw"},
    // Read-modify-write.
    {"ASL d", {0x0B, 0xF8}, R(0, 0, 0, 0), {}, "oprw"},
    {"ASL d+X", {0x1B, 0xF0}, R(0, 8, 0, 0), {}, "opirw"},
    {"ASL !a", {0x0C, 0xF8, 0x00}, R(0, 0, 0, 0), {}, "opprw"},
    {"INC d", {0xAB, 0xF8}, R(0, 0, 0, 0), {}, "oprw"},
    {"INC d+X", {0xBB, 0xF0}, R(0, 8, 0, 0), {}, "opirw"},
    {"INC !a", {0xAC, 0xF8, 0x00}, R(0, 0, 0, 0), {}, "opprw"},
    {"SET1 d.0", {0x02, 0xF8}, R(0, 0, 0, 0), {}, "oprw"},
    {"TSET1 !a", {0x0E, 0xF8, 0x00}, R(0, 0, 0, 0), {}, "opprrw"},
    {"TCLR1 !a", {0x4E, 0xF8, 0x00}, R(0, 0, 0, 0), {}, "opprrw"},
    // Bit operations on m.b.
    {"OR1 C,m.b", {0x0A, 0xF8, 0x00}, R(0, 0, 0, 0), {}, "oppri"},
    {"AND1 C,m.b", {0x4A, 0xF8, 0x00}, R(0, 0, 0, 0), {}, "oppr"},
    {"EOR1 C,m.b", {0x8A, 0xF8, 0x00}, R(0, 0, 0, 0), {}, "oppri"},
    {"MOV1 C,m.b", {0xAA, 0xF8, 0x00}, R(0, 0, 0, 0), {}, "oppr"},
    {"MOV1 m.b,C", {0xCA, 0xF8, 0x00}, R(0, 0, 0, 0), {}, "oppriw"},
    {"NOT1 m.b", {0xEA, 0xF8, 0x00}, R(0, 0, 0, 0), {}, "opprw"},
    // Words: INCW and DECW write the low byte before they read the high.
    {"INCW d", {0x3A, 0xF8}, R(0, 0, 0, 0), {}, "oprwrw"},
    {"DECW d", {0x1A, 0xF8}, R(0, 0, 0, 0), {}, "oprwrw"},
    {"CMPW YA,d", {0x5A, 0xF8}, R(0, 0, 0, 0), {}, "oprr"},
    {"ADDW YA,d", {0x7A, 0xF8}, R(0, 0, 0, 0), {}, "oprir"},
    {"SUBW YA,d", {0x9A, 0xF8}, R(0, 0, 0, 0), {}, "oprir"},
    {"MOVW YA,d", {0xBA, 0xF8}, R(0, 0, 0, 0), {}, "oprir"},
    {"MOVW d,YA", {0xDA, 0xF8}, R(0, 0, 0, 0), {}, "oprww"},
    // Tests and branches on memory, taken and not.
    {"BBS d.0 not taken", {0x03, 0xF8, 0x10}, R(0, 0, 0, 0), {{0xF8, 0x00}}, "oprpi"},
    {"BBS d.0 taken", {0x03, 0xF8, 0x10}, R(0, 0, 0, 0), {{0xF8, 0x01}}, "oprpiii"},
    {"CBNE d taken", {0x2E, 0xF8, 0x10}, R(1, 0, 0, 0), {{0xF8, 0x00}}, "oprpiii"},
    {"CBNE d+X not taken", {0xDE, 0xF0, 0x10}, R(0, 8, 0, 0), {{0xF8, 0x00}}, "opirpi"},
    {"DBNZ d taken", {0x6E, 0xF8, 0x10}, R(0, 0, 0, 0), {{0xF8, 0x02}}, "oprwpii"},
    {"DBNZ d not taken", {0x6E, 0xF8, 0x10}, R(0, 0, 0, 0), {{0xF8, 0x01}}, "oprwp"},
    {"JMP [!a+X]", {0x1F, 0xF0, 0x00}, R(0, 8, 0, 0), {{0xF8, 0x00}, {0xF9, 0x03}}, "oppirr"},
    {"PUSH A", {0x2D}, R(0, 0, 0, 0, 0xEF), {}, "oisi"},
    {"MUL YA", {0xCF}, R(0, 0, 0, 0), {}, "oiiiiiiii"},
};

void PrintTo(const CycleCase& c, std::ostream* os) { *os << c.what; }

class CycleTest : public testing::TestWithParam<CycleCase> {};

TEST_P(CycleTest, EachAccessComesAtItsDocumentedClock) {
  const CycleCase& c = GetParam();
  Machine m;
  for (std::size_t i = 0; i < c.code.size(); ++i) m.ram[kOrigin + i] = c.code[i];
  for (const auto& [addr, value] : c.memIn) m.ram[addr] = value;
  m.Start({kOrigin, c.in.a, c.in.x, c.in.y, c.in.psw, c.in.sp});
  std::vector<Smp::IoAccess> log;
  m.smp.LogIo(&log);
  const int clocks = m.smp.Step();
  m.smp.LogIo(nullptr);
  std::string want;
  std::string got;
  const std::string cycles = c.cycles;
  for (std::size_t i = 0; i < cycles.size(); ++i) {
    if (cycles[i] == 'r' || cycles[i] == 'w') want += std::to_string(i + 1) + cycles[i] + " ";
  }
  for (const Smp::IoAccess& a : log) got += std::to_string(a.clock) + (a.write ? "w " : "r ");
  EXPECT_EQ(got, want) << "clock and kind of each access to the I/O page";
  EXPECT_EQ(clocks, static_cast<int>(cycles.size()));
}

INSTANTIATE_TEST_SUITE_P(Smp, CycleTest, testing::ValuesIn(kCycleCases),
                         [](const testing::TestParamInfo<CycleCase>& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p != 0; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name + "_" + std::to_string(info.index);
                         });

// Timers: 0 and 1 tick every 128 clocks, timer 2 every 16.
struct TimerMachine : Machine {
  void Enable(int timer, std::uint8_t target) {
    smp.Poke(static_cast<std::uint16_t>(0xFA + timer), target);
    smp.Poke(0xF1, static_cast<std::uint8_t>(1 << timer));
  }
  void Idle(int clocks) {
    // A NOP sled of two clocks each: even counts end exactly.
    for (int i = 0x0400; i < 0xFF00; ++i) ram[i] = 0x00;
    smp.Registers().pc = 0x0400;
    smp.Run(clocks);
  }
};

TEST(SmpTimerTest, CountsAtEachTimersRate) {
  struct TimerCase {
    int timer;
    std::uint8_t target;
    int clocks;
    std::uint8_t counter;
  };
  const TimerCase cases[] = {
      {0, 1, 126, 0},       {0, 1, 128, 1}, {0, 2, 510, 1},     {1, 4, 1024, 2},
      {2, 1, 16, 1},        {2, 3, 160, 3}, {2, 1, 16 * 17, 1},  // the 4-bit counter wraps
      {0, 0, 128 * 256, 1},                                      // target 0 means 256
      {0, 0, 128 * 255, 0},
  };
  for (const auto& c : cases) {
    TimerMachine m;
    m.Start({0x0400, 0, 0, 0, 0, 0xEF});
    m.Enable(c.timer, c.target);
    m.Idle(c.clocks);
    const auto ran = m.smp.Clock();
    ASSERT_EQ(ran, static_cast<std::uint64_t>(c.clocks));
    EXPECT_EQ(m.smp.Peek(static_cast<std::uint16_t>(0xFD + c.timer)), c.counter)
        << "timer " << c.timer << " target " << int(c.target) << " after " << ran << " clocks";
    EXPECT_EQ(m.smp.Peek(static_cast<std::uint16_t>(0xFD + c.timer)), 0) << "reading clears the counter";
  }
}

// The two chips share reset and clock, and the timers tick at clocks 1 and 17
// of the sound chip's 32-clock sample: where a tick is first seen, the chip's
// next clock is one of those.
TEST(SmpTimerTest, TicksAtTheChipsClocksOneAndSeventeen) {
  for (const int timer : {0, 1, 2}) {
    TimerMachine m;
    for (int i = 0x0400; i < 0x1000; ++i) m.ram[i] = 0x00;  // NOPs, two clocks each
    m.Start({0x0400, 0, 0, 0, 0, 0xEF});
    m.Enable(timer, 1);
    std::vector<int> phases;
    while (m.smp.Clock() < 4096) {
      m.smp.Step();
      m.smp.SyncChip();
      const std::uint8_t count = m.smp.Peek(static_cast<std::uint16_t>(0xFD + timer));
      if (count != 0 && m.smp.Clock() > 64) phases.push_back(m.dsp.ClockInSample());
    }
    ASSERT_FALSE(phases.empty()) << "timer " << timer;
    for (const int phase : phases)
      EXPECT_TRUE(phase == 1 || phase == 17) << "timer " << timer << ": " << phase;
  }
}

TEST(SmpTimerTest, DisabledTimerStandsAndReEnablingRestartsIt) {
  TimerMachine m;
  m.Start({0x0400, 0, 0, 0, 0, 0xEF});
  m.Enable(2, 1);
  m.Idle(16 * 5);
  m.smp.Poke(0xF1, 0x00);
  m.Idle(16 * 5);
  EXPECT_EQ(m.smp.Peek(0xFF), 5) << "counts kept, no more while off";
  m.Enable(2, 4);
  m.Idle(16 * 3);
  EXPECT_EQ(m.smp.Peek(0xFF), 0) << "switching on clears the stage and counter";
  m.Idle(16 * 2);
  EXPECT_EQ(m.smp.Peek(0xFF), 1);
}

// Stage 2 counts up to the target; a target lowered below the count makes it
// wrap through 255 first. Each step runs without an I/O access, so the timer
// catches up all its ticks at the read.
TEST(SmpTimerTest, ATargetLoweredBelowTheCountWrapsFirst) {
  struct Step {
    int ticks;
    int counter;  // read (and so cleared) after the ticks
  };
  TimerMachine m;
  m.Start({0x0400, 0, 0, 0, 0, 0xEF});
  m.Enable(2, 10);
  m.Idle(16 * 7);
  m.smp.Poke(0xFC, 3);  // stage 2 is at 7
  const Step steps[] = {
      {251, 0},         // 8 to 255, then 0, 1, 2
      {1, 1},           // 3
      {3 * 5, 5},       // every third tick from here
      {3 * 20 + 2, 4},  // 20 counts, the counter has four bits
      {1, 1},           // the two ticks left over and this one
  };
  for (const Step& s : steps) {
    const std::uint64_t before = m.smp.Clock();
    m.Idle(16 * s.ticks);
    ASSERT_EQ(m.smp.Clock() - before, static_cast<std::uint64_t>(16 * s.ticks));
    EXPECT_EQ(m.smp.Peek(0xFF), s.counter) << "after " << s.ticks << " ticks more";
  }
}

TEST(SmpTimerTest, StoreToCounterReadsAndClearsItFirst) {
  // MOV $FD,A reads its target before writing, which clears the counter;
  // MOV $FD,$20 (0xFA) does not read its target.
  struct StoreCase {
    std::vector<std::uint8_t> code;
    std::uint8_t left;
  };
  const StoreCase cases[] = {{{0xFA, 0x20, 0xFD}, 3}, {{0xC4, 0xFD}, 0}, {{0x8F, 0x00, 0xFD}, 0}};
  for (const auto& c : cases) {
    TimerMachine m;
    m.Start({0x0400, 0, 0, 0, 0, 0xEF});
    m.Enable(0, 1);
    m.Idle(128 * 3);
    for (std::size_t i = 0; i < c.code.size(); ++i) m.ram[0x0600 + i] = c.code[i];
    m.smp.Registers().pc = 0x0600;
    m.smp.Step();
    EXPECT_EQ(m.smp.Peek(0xFD), c.left) << "opcode " << Hex(c.code[0]);
  }
}

// A loop polling a timer counter, run in pieces by Run, or by RunWaiting with
// Run for what it leaves, must end exactly where the same pieces taken one
// instruction at a time end: registers, flags, the clock, RAM and the timer's
// count, whatever the timer, target and register.
TEST(SmpTimerTest, PollingLoopRunsAsInstructionByInstruction) {
  struct PollCase {
    const char* what;
    std::uint8_t load;  // MOV A/X/Y,dp
    int timer;
    std::uint8_t target;
    std::uint8_t psw;
    bool enabled;
    int piece;  // clocks per Run
  };
  const PollCase cases[] = {
      {"A, timer 0", 0xE4, 0, 1, 0, true, 32},        {"X, timer 1", 0xF8, 1, 3, 0, true, 32},
      {"Y, timer 2", 0xEB, 2, 5, 0, true, 32},        {"target 256", 0xE4, 2, 0, 0, true, 32},
      {"long pieces", 0xE4, 2, 2, 0, true, 1000},     {"short pieces", 0xEB, 2, 1, 0, true, 5},
      {"uneven pieces", 0xE4, 0, 2, 0, true, 33},     {"timer off", 0xE4, 1, 1, 0, false, 100},
      {"page 1: plain RAM", 0xE4, 0, 1, P, true, 32}, {"N set on entry", 0xF8, 2, 3, N, true, 64},
  };
  for (const auto& c : cases) {
    std::array<TimerMachine, 3> m;  // [0] by Run, [1] by Step, [2] by RunWaiting and Run
    for (TimerMachine& t : m) {
      // poll: MOV r,$FD+n; BEQ poll; then count the ticks in $10 and go again.
      const std::uint8_t counter = static_cast<std::uint8_t>(0xFD + c.timer);
      const std::uint8_t code[] = {c.load, counter, 0xF0, 0xFC, 0xAB, 0x10, 0x2F, 0xF8};
      for (std::size_t i = 0; i < sizeof code; ++i) t.ram[0x0400 + i] = code[i];
      t.ram[0x01FD + c.timer] = 0x00;  // what page 1 holds in the plain-RAM case
      t.Start({0x0400, 0x55, 0x66, 0x77, c.psw, 0xEF});
      if (c.enabled) t.Enable(c.timer, c.target);
    }
    for (int piece = 0; piece < 200; ++piece) {
      const int a = m[0].smp.Run(c.piece);
      int b = 0;
      while (b < c.piece) b += m[1].smp.Step();
      ASSERT_EQ(a, b) << c.what << ", piece " << piece;
      int w = m[2].smp.RunWaiting(c.piece);
      if (w < c.piece) w += m[2].smp.Run(c.piece - w);
      ASSERT_EQ(w, b) << c.what << ", piece " << piece << " waiting";
      ASSERT_EQ(m[2].smp.Clock(), m[1].smp.Clock()) << c.what << ", piece " << piece << " waiting";
    }
    EXPECT_EQ(m[2].smp.Registers().pc, m[1].smp.Registers().pc) << c.what;
    EXPECT_EQ(m[2].smp.Registers().a, m[1].smp.Registers().a) << c.what;
    EXPECT_EQ(m[2].ram[0x10], m[1].ram[0x10]) << c.what;
    const SmpRegisters& r0 = m[0].smp.Registers();
    const SmpRegisters& r1 = m[1].smp.Registers();
    EXPECT_EQ(m[0].smp.Clock(), m[1].smp.Clock()) << c.what;
    EXPECT_EQ(r0.pc, r1.pc) << c.what;
    EXPECT_EQ(Hex(r0.a) + Hex(r0.x) + Hex(r0.y) + Hex(r0.psw),
              Hex(r1.a) + Hex(r1.x) + Hex(r1.y) + Hex(r1.psw))
        << c.what;
    EXPECT_EQ(m[0].ram[0x10], m[1].ram[0x10]) << c.what;
    EXPECT_EQ(m[0].smp.Peek(static_cast<std::uint16_t>(0xFD + c.timer)),
              m[1].smp.Peek(static_cast<std::uint16_t>(0xFD + c.timer)))
        << c.what;
    if (c.enabled && !(c.psw & P)) {
      EXPECT_GT(m[0].ram[0x10], 0) << c.what << ": the loop saw ticks";
    }
  }
}

// A branch to itself that is taken, or a JMP to itself, spins for good; run
// in pieces by Run, or by RunWaiting with Run for what it leaves, it must end
// where the same pieces taken one instruction at a time end. A branch not
// taken, or a JMP elsewhere, goes on to a PUSH, which leaves the flags, and
// RunWaiting must not skip it.
TEST(SmpLoopTest, BranchOrJumpToItselfRunsAsInstructionByInstruction) {
  struct LoopCase {
    const char* what;
    std::uint8_t op;  // a branch with offset 0xFE, or JMP to itself when it spins
    std::uint8_t psw;
    std::uint16_t at;
    bool spins;
    bool skipped;  // by RunWaiting
    int piece;
  };
  const LoopCase cases[] = {
      {"BRA", 0x2F, 0, 0x0400, true, true, 32},
      {"BRA, uneven pieces", 0x2F, N | Z | C, 0x0400, true, true, 33},
      {"BRA, short pieces", 0x2F, 0, 0x0400, true, true, 3},
      {"BRA, long pieces", 0x2F, 0, 0x0400, true, true, 5000},
      {"BPL, N clear", 0x10, Z | V | C, 0x0400, true, true, 32},
      {"BPL, N set", 0x10, N, 0x0400, false, false, 32},
      {"BMI, N set", 0x30, N, 0x0400, true, true, 32},
      {"BVC, V set", 0x50, V, 0x0400, false, false, 32},
      {"BVS, V set", 0x70, V, 0x0400, true, true, 32},
      {"BCC, C clear", 0x90, N | V | Z, 0x0400, true, true, 32},
      {"BCS, C clear", 0xB0, 0, 0x0400, false, false, 32},
      {"BNE, Z clear", 0xD0, 0, 0x0400, true, true, 32},
      {"BNE, Z set", 0xD0, Z, 0x0400, false, false, 32},
      {"BEQ, Z set", 0xF0, Z, 0x0400, true, true, 32},
      {"BEQ, Z clear", 0xF0, 0, 0x0400, false, false, 32},
      // Code on page 0 may sit in the I/O page, so it runs as it comes.
      {"BRA on page 0", 0x2F, 0, 0x0080, true, false, 32},
      {"BRA below the boot ROM", 0x2F, 0, kIplRomAddress - 2, true, true, 32},
      {"JMP", 0x5F, 0, 0x0400, true, true, 32},
      {"JMP, uneven pieces", 0x5F, 0, 0x0400, true, true, 31},
      {"JMP, short pieces", 0x5F, 0, 0x0400, true, true, 2},
      {"JMP to the next instruction", 0x5F, 0, 0x0400, false, false, 32},
      {"JMP below the boot ROM", 0x5F, 0, kIplRomAddress - 3, true, true, 32},
      {"JMP reaching 0xFFC0", 0x5F, 0, kIplRomAddress - 2, true, false, 32},
  };
  for (const auto& c : cases) {
    std::array<TimerMachine, 3> m;  // [0] by Run, [1] by Step, [2] by RunWaiting and Run
    for (TimerMachine& t : m) {
      // loop: B.. loop (or JMP); PUSH A; BRA loop
      std::vector<std::uint8_t> code = {c.op, 0xFE, 0x2D, 0x2F, 0xFB};
      if (c.op == 0x5F) {
        const auto to = static_cast<std::uint16_t>(c.spins ? c.at : c.at + 3);
        code = {c.op, static_cast<std::uint8_t>(to), static_cast<std::uint8_t>(to >> 8), 0x2D, 0x2F, 0xFA};
      }
      for (std::size_t i = 0; i < code.size(); ++i) t.ram[(c.at + i) & 0xFFFF] = code[i];
      t.Start({c.at, 0x55, 0x66, 0x77, c.psw, 0xEF});
    }
    int waited = 0;
    int total = 0;
    for (int piece = 0; piece < 100; ++piece) {
      const int a = m[0].smp.Run(c.piece);
      int b = 0;
      while (b < c.piece) b += m[1].smp.Step();
      total += b;
      ASSERT_EQ(a, b) << c.what << ", piece " << piece;
      int w = m[2].smp.RunWaiting(c.piece);
      waited += w;
      if (w < c.piece) w += m[2].smp.Run(c.piece - w);
      ASSERT_EQ(w, b) << c.what << ", piece " << piece << " waiting";
      ASSERT_EQ(m[2].smp.Clock(), m[1].smp.Clock()) << c.what << ", piece " << piece << " waiting";
    }
    for (int i : {0, 2}) {
      const SmpRegisters& r = m[i].smp.Registers();
      const SmpRegisters& want = m[1].smp.Registers();
      EXPECT_EQ(m[i].smp.Clock(), m[1].smp.Clock()) << c.what << ", machine " << i;
      EXPECT_EQ(Hex(r.pc >> 8) + Hex(r.pc & 0xFF) + Hex(r.psw),
                Hex(want.pc >> 8) + Hex(want.pc & 0xFF) + Hex(want.psw))
          << c.what << ", machine " << i;
      EXPECT_EQ(Hex(r.sp), Hex(want.sp)) << c.what << ", machine " << i;
    }
    EXPECT_EQ(m[1].smp.Registers().sp == 0xEF, c.spins) << c.what << ": the code after the loop ran";
    EXPECT_EQ(waited, c.skipped ? total : 0) << c.what << ": clocks RunWaiting took";
  }
}

TEST(SmpIoTest, PortsDspWindowAndReadOnlyRegisters) {
  Machine m;
  m.Start({kOrigin, 0, 0, 0, 0, 0xEF});
  m.smp.SetInPort(2, 0x5A);
  EXPECT_EQ(m.smp.Peek(0xF6), 0x5A);
  m.smp.Poke(0xF6, 0x11);
  EXPECT_EQ(m.smp.OutPort(2), 0x11);
  EXPECT_EQ(m.smp.Peek(0xF6), 0x5A) << "writes go out, reads come in";
  m.smp.Poke(0xF1, 0x20);
  EXPECT_EQ(m.smp.Peek(0xF6), 0x00) << "control bit 5 clears ports 2 and 3";
  m.smp.Poke(0xF2, 0x0C);
  m.smp.Poke(0xF3, 0x7F);
  EXPECT_EQ(m.smp.Peek(0xF2), 0x0C);
  EXPECT_EQ(m.smp.Peek(0xF3), 0x7F);
  m.smp.Poke(0xF2, 0x8C);
  EXPECT_EQ(m.smp.Peek(0xF3), 0x7F) << "0x80-0xFF mirror the registers";
  m.smp.Poke(0xF3, 0x00);
  m.smp.Poke(0xF2, 0x0C);
  EXPECT_EQ(m.smp.Peek(0xF3), 0x7F) << "and ignore writes";
  m.smp.Poke(0xFA, 0x33);
  EXPECT_EQ(m.smp.Peek(0xFA), 0x00) << "timer targets are write-only";
  m.smp.Poke(0xF8, 0x99);
  EXPECT_EQ(m.smp.Peek(0xF8), 0x99) << "0xF8 and 0xF9 hold what is written";
}

TEST(SmpIoTest, BootRomShadowsRamUntilControlUnmapsIt) {
  Machine m;
  m.ram[0xFFC0] = 0x12;
  m.ram[0xF1] = 0x80;
  m.smp.LoadState({kOrigin, 0, 0, 0, 0, 0xEF}, {});
  EXPECT_EQ(m.smp.Peek(0xFFC0), IplRom()[0]);
  m.smp.Poke(0xFFC0, 0x34);
  EXPECT_EQ(m.smp.Peek(0xFFC0), IplRom()[0]) << "writes reach the RAM underneath";
  m.smp.Poke(0xF1, 0x00);
  EXPECT_EQ(m.smp.Peek(0xFFC0), 0x34);
}

// The main CPU's side of the boot handshake, one port write at a time.
class MainCpu {
 public:
  explicit MainCpu(Machine& m) : m_(m) {}
  bool WaitFor(int port, std::uint8_t value) {
    for (int i = 0; i < 100000; ++i) {
      if (m_.smp.OutPort(port) == value) return true;
      m_.smp.Step();
    }
    return false;
  }
  void Write(int port, std::uint8_t value) { m_.smp.SetInPort(port, value); }

 private:
  Machine& m_;
};

TEST(SmpIplTest, BootsClearsPageZeroAndTakesAnUploadedProgram) {
  Machine m;
  for (int i = 0; i < 0xF0; ++i) m.ram[i] = 0xEE;
  m.smp.Reset();
  EXPECT_EQ(m.smp.Registers().pc, 0xFFC0);
  MainCpu cpu(m);
  ASSERT_TRUE(cpu.WaitFor(0, 0xAA)) << "no 0xAA on port 0";
  ASSERT_TRUE(cpu.WaitFor(1, 0xBB)) << "no 0xBB on port 1";
  EXPECT_EQ(m.smp.Registers().sp, 0xEF);
  for (int i = 1; i < 0xF0; ++i) ASSERT_EQ(m.ram[i], 0) << "page 0 byte " << i;

  // Upload: MOV A,#$5A ; MOV $F7,A ; BRA to itself, at 0x0300.
  const std::uint8_t program[] = {0xE8, 0x5A, 0xC4, 0xF7, 0x2F, 0xFE};
  cpu.Write(2, 0x00);
  cpu.Write(3, 0x03);
  cpu.Write(1, 0x01);
  cpu.Write(0, 0xCC);
  ASSERT_TRUE(cpu.WaitFor(0, 0xCC)) << "kick not echoed";
  for (std::uint8_t i = 0; i < sizeof program; ++i) {
    cpu.Write(1, program[i]);
    cpu.Write(0, i);
    ASSERT_TRUE(cpu.WaitFor(0, i)) << "byte " << int(i) << " not echoed";
  }
  // Jump: port 1 zero, the kick two past the last index.
  cpu.Write(2, 0x00);
  cpu.Write(3, 0x03);
  cpu.Write(1, 0x00);
  cpu.Write(0, static_cast<std::uint8_t>(sizeof program + 1));
  ASSERT_TRUE(cpu.WaitFor(3, 0x5A)) << "uploaded program did not run; PC " << m.smp.Registers().pc;
  for (std::uint8_t i = 0; i < sizeof program; ++i) EXPECT_EQ(m.ram[0x300 + i], program[i]);
}

}  // namespace
}  // namespace lirko::emu
