// Loading songs: registers and memory from the file, clear errors for
// damaged data, never a read past what was given; then rendering them.
#include "emu/spc_song.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "player/spc_file.h"

namespace lirko::emu {
namespace {

std::vector<std::uint8_t> Sample() {
  Id666Tag tag;
  tag.title = "T";
  return BuildSpcFile(tag, true);
}

TEST(SpcSongTest, TakesRegistersRamDspAndIoPageFromTheFile) {
  auto data = Sample();
  data[0x25] = 0x34;
  data[0x26] = 0x12;
  data[0x27] = 0xA1;
  data[0x28] = 0xB2;
  data[0x29] = 0xC3;
  data[0x2A] = 0x81;
  data[0x2B] = 0xE0;
  data[kSpcRamOffset + 0x1234] = 0x5F;  // JMP !$1234: stays in place
  data[kSpcRamOffset + 0x1235] = 0x34;
  data[kSpcRamOffset + 0x1236] = 0x12;
  data[kSpcRamOffset + 0xF1] = 0x01;  // timer 0 on
  data[kSpcRamOffset + 0xFA] = 0x01;
  data[kSpcRamOffset + 0xF5] = 0x77;  // what the CPU reads on port 1
  data[kSpcDspOffset + 0x0C] = 0x45;
  SpcSong song;
  ASSERT_EQ(song.Load(data), "");
  const SmpRegisters& r = song.Cpu().Registers();
  EXPECT_EQ(r.pc, 0x1234);
  EXPECT_EQ(r.a, 0xA1);
  EXPECT_EQ(r.x, 0xB2);
  EXPECT_EQ(r.y, 0xC3);
  EXPECT_EQ(r.psw, 0x81);
  EXPECT_EQ(r.sp, 0xE0);
  EXPECT_EQ(song.Chip().Read(0x0C), 0x45);
  EXPECT_EQ(song.Cpu().Peek(0xF5), 0x77);
  std::vector<std::int16_t> out(2 * 32);
  song.Render(out.data(), 32);  // 1024 clocks: eight timer-0 periods
  EXPECT_EQ(song.Cpu().Registers().pc, 0x1234);
  EXPECT_EQ(song.Cpu().Peek(0xFD), 8);
}

TEST(SpcSongTest, HiddenRamUnderTheBootRomComesFromTheExtraBytes) {
  auto data = Sample();
  data[kSpcRamOffset + 0xF1] = 0x80;
  data[kSpcRamOffset + 0xFFC0] = 0x11;  // what the ROM showed when dumped
  data[0x101C0] = 0x22;                 // the RAM underneath
  SpcSong song;
  ASSERT_EQ(song.Load(data), "");
  EXPECT_EQ(song.Cpu().Peek(0xFFC0), IplRom()[0]);
  EXPECT_EQ(song.Ram()[0xFFC0], 0x22);
}

TEST(SpcSongTest, DamagedFilesGiveAReasonAndLeaveNothingHalfLoaded) {
  struct Damage {
    const char* name;
    std::vector<std::uint8_t> data;
    const char* reasonHas;
  };
  auto cut = Sample();
  cut.resize(kSpcDspOffset + 10);
  auto marker = Sample();
  marker[0x21] = 0;
  auto zsnes = BuildZsnesState();
  const Damage cases[] = {
      {"empty", {}, "not an SPC file"}, {"text", {'h', 'e', 'l', 'l', 'o'}, "not an SPC file"},
      {"cut short", cut, "cut short"},  {"no marker", marker, "marker"},
      {"zsnes", zsnes, "ZSNES"},
  };
  for (const auto& c : cases) {
    SpcSong song;
    const std::string why = song.Load(c.data);
    EXPECT_NE(why.find(c.reasonHas), std::string::npos) << c.name << ": " << why;
  }
}

TEST(SpcSongTest, FileWithoutExtraRamStillLoads) {
  auto data = Sample();
  data.resize(kSpcDspOffset + kSpcDspSize);
  data[kSpcRamOffset + 0xF1] = 0x80;
  SpcSong song;
  EXPECT_EQ(song.Load(data), "");
}

// The plain way to render: the CPU runs to the end of each of the chip's
// samples, then the chip runs that sample.
void RenderSampleBySample(SpcSong& song, std::int16_t* out, int frames) {
  Dsp& dsp = song.Chip();
  Smp& smp = song.Cpu();
  dsp.SetSink(out, frames);
  while (dsp.SinkCount() < frames) {
    const std::int64_t end = smp.ChipClock() + (kClocksPerSample - dsp.ClockInSample());
    const auto now = static_cast<std::int64_t>(smp.Clock());
    if (now < end) smp.Run(static_cast<int>(end - now));
    smp.RunChipUntil(end);
  }
  dsp.SetSink(nullptr, 0);
}

// A program that ends in "BRA $" may leave the chip behind only while the
// echo cannot write over the loop; where it does, the CPU runs on through
// what the echo wrote (zeros: NOPs) at the sample it was written.
TEST(SpcSongTest, AProgramEndingInABranchToItselfRendersAsSampleBySample) {
  struct LoopCase {
    const char* what;
    std::uint16_t loop;
    std::uint8_t flg;
  };
  const LoopCase cases[] = {
      {"outside the echo buffer", 0x1000, 0x00},
      {"inside the echo buffer", 0x2100, 0x00},
      {"inside, echo writes off", 0x2100, 0x20},
  };
  for (const auto& c : cases) {
    auto data = Sample();
    data[0x25] = static_cast<std::uint8_t>(c.loop);
    data[0x26] = static_cast<std::uint8_t>(c.loop >> 8);
    data[kSpcRamOffset + c.loop] = 0x2F;
    data[kSpcRamOffset + c.loop + 1] = 0xFE;
    data[kSpcDspOffset + 0x6C] = c.flg;
    data[kSpcDspOffset + 0x6D] = 0x20;  // ESA: the buffer at 0x2000
    data[kSpcDspOffset + 0x7D] = 0x01;  // EDL: 2 KiB
    auto whole = std::make_unique<SpcSong>();
    auto plain = std::make_unique<SpcSong>();
    ASSERT_EQ(whole->Load(data), "");
    ASSERT_EQ(plain->Load(data), "");
    std::vector<std::int16_t> got(2 * 1000);
    std::vector<std::int16_t> want(2 * 1000);
    for (int piece = 0; piece < 8; ++piece) {
      whole->Render(got.data(), 1000);
      RenderSampleBySample(*plain, want.data(), 1000);
      ASSERT_EQ(got, want) << c.what << ", piece " << piece;
      ASSERT_EQ(whole->Cpu().Clock(), plain->Cpu().Clock()) << c.what << ", piece " << piece;
      ASSERT_EQ(whole->Cpu().Registers().pc, plain->Cpu().Registers().pc) << c.what << ", piece " << piece;
      ASSERT_TRUE(std::equal(whole->Ram(), whole->Ram() + kRamSize, plain->Ram()))
          << c.what << ", piece " << piece;
    }
    const bool overwritten = c.loop == 0x2100 && c.flg == 0x00;
    EXPECT_EQ(whole->Cpu().Registers().pc != c.loop, overwritten) << c.what;
  }
}

}  // namespace
}  // namespace lirko::emu
