#include "emu/spc_song.h"

#include <algorithm>
#include <cstring>

#include "player/spc_file.h"

namespace lirko::emu {
namespace {

// Header fields of an SPC file.
constexpr std::size_t kPcOffset = 0x25;
constexpr std::size_t kAOffset = 0x27;
constexpr std::size_t kXOffset = 0x28;
constexpr std::size_t kYOffset = 0x29;
constexpr std::size_t kPswOffset = 0x2A;
constexpr std::size_t kSpOffset = 0x2B;
// The RAM hidden under the boot ROM while the ROM is mapped.
constexpr std::size_t kExtraRamOffset = 0x101C0;

}  // namespace

SpcSong::SpcSong()
    : dsp_(std::make_unique<Dsp>(ram_.data())), smp_(std::make_unique<Smp>(ram_.data(), *dsp_)) {}

SpcSong::~SpcSong() = default;

std::string SpcSong::Load(std::span<const std::uint8_t> data) {
  const SongCheck check = CheckSong(data);
  if (check.kind == SongKind::kZsnesState) return "ZSNES save states cannot be played by this player";
  if (check.kind != SongKind::kSpc) return check.problem.empty() ? "not an SPC file" : check.problem;
  // CheckSong accepts a file once RAM and DSP registers are there; the
  // 64 bytes of extra RAM may be missing in short dumps.
  if (data.size() < kSpcDspOffset + kSpcDspSize) return "the SPC file is cut short";

  std::memcpy(ram_.data(), data.data() + kSpcRamOffset, kSpcRamSize);
  const bool iplMapped = (ram_[0xF1] & 0x80) != 0;
  if (iplMapped && data.size() >= kExtraRamOffset + kIplRomSize) {
    std::memcpy(ram_.data() + kIplRomAddress, data.data() + kExtraRamOffset, kIplRomSize);
  }
  std::array<std::uint8_t, kDspRegisters> registers{};
  std::memcpy(registers.data(), data.data() + kSpcDspOffset, kDspRegisters);
  dsp_->Reset();
  dsp_->LoadRegisters(registers);

  SmpRegisters regs;
  regs.pc = static_cast<std::uint16_t>(data[kPcOffset] | (data[kPcOffset + 1] << 8));
  regs.a = data[kAOffset];
  regs.x = data[kXOffset];
  regs.y = data[kYOffset];
  regs.psw = data[kPswOffset];
  regs.sp = data[kSpOffset];
  // What the main CPU last wrote: the bytes the dump holds at the ports.
  const std::array<std::uint8_t, 4> inPorts = {ram_[0xF4], ram_[0xF5], ram_[0xF6], ram_[0xF7]};
  smp_->LoadState(regs, inPorts);
  return {};
}

void SpcSong::Render(std::int16_t* out, int frames) {
  dsp_->SetSink(out, frames);
  while (dsp_->SinkCount() < frames) {
    // Up to the end of the chip's sample under way.
    const std::int64_t end = smp_->ChipClock() + (kClocksPerSample - dsp_->ClockInSample());
    const std::int64_t last = end + std::int64_t{kClocksPerSample} * (frames - dsp_->SinkCount() - 1);
    auto now = static_cast<std::int64_t>(smp_->Clock());
    if (now < end) {
      // A CPU waiting for a timer, or spinning for good, reads only its
      // loop's code, so it may go ahead of the chip by many samples when the
      // chip cannot write there meanwhile; the chip at a sample's start takes
      // its echo settings afresh. The range covers the loop whether the CPU
      // is at its MOV or its BEQ.
      const std::uint16_t pc = smp_->Registers().pc;
      if (dsp_->ClockInSample() == 0 && !dsp_->MayWriteRam(static_cast<std::uint16_t>(pc - 2), 6)) {
        now += smp_->RunWaiting(static_cast<int>(last - now));
      }
      if (now < end) smp_->Run(static_cast<int>(end - now));
    }
    // Only to a sample's end: the chip then starts each sample at its first
    // clock and runs it whole unless a write comes inside it.
    const auto reached = std::min(static_cast<std::int64_t>(smp_->Clock()), last);
    smp_->RunChipUntil(end + (reached - end) / kClocksPerSample * kClocksPerSample);
  }
  dsp_->SetSink(nullptr, 0);
}

}  // namespace lirko::emu
