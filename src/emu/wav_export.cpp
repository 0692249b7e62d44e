#include "emu/wav_export.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "emu/resampler.h"

namespace lirko::emu {
namespace {

void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

// One path: quoted up to its closing quote, or up to the next blank.
bool TakePath(std::string_view& rest, std::string& out) {
  rest = TrimBlanks(rest);
  if (rest.empty()) return false;
  if (rest.front() == '"') {
    const auto close = rest.find('"', 1);
    if (close == std::string_view::npos) return false;
    out = std::string(rest.substr(1, close - 1));
    rest.remove_prefix(close + 1);
  } else {
    const auto end = std::min(rest.find_first_of(" \t"), rest.size());
    out = std::string(rest.substr(0, end));
    rest.remove_prefix(end);
  }
  return !out.empty();
}

constexpr std::string_view kWavSwitch = "--wav";

}  // namespace

ExportLength LengthFromTag(const std::optional<Id666Tag>& tag) {
  ExportLength length;
  if (tag && tag->seconds > 0) {
    length.playMs = tag->seconds * 1000;
    length.fadeMs = std::max(0, tag->fadeMs);
  }
  return length;
}

std::uint32_t ExportFrames(const ExportLength& length, int rate) {
  const auto ms = static_cast<std::uint64_t>(length.playMs) + static_cast<std::uint64_t>(length.fadeMs);
  return static_cast<std::uint32_t>(ms * static_cast<std::uint64_t>(rate) / 1000);
}

std::string WavHeader(const OutputFormat& format, std::uint32_t frames) {
  const std::uint32_t block = static_cast<std::uint32_t>(format.channels * format.bits / 8);
  const std::uint32_t data = frames * block;
  std::string h = "RIFF";
  PutLe(h, 36 + data, 4);
  h += "WAVEfmt ";
  PutLe(h, 16, 4);
  PutLe(h, 1, 2);  // PCM
  PutLe(h, static_cast<std::uint32_t>(format.channels), 2);
  PutLe(h, static_cast<std::uint32_t>(format.rate), 4);
  PutLe(h, static_cast<std::uint32_t>(format.rate) * block, 4);
  PutLe(h, block, 2);
  PutLe(h, static_cast<std::uint32_t>(format.bits), 2);
  h += "data";
  PutLe(h, data, 4);
  return h;
}

bool ExportWav(SpcSong& song, const OutputFormat& format, const ExportLength& length,
               const std::function<bool(std::string_view)>& write) {
  const std::uint32_t total = ExportFrames(length, format.rate);
  const auto fadeFrames = static_cast<std::uint32_t>(static_cast<std::uint64_t>(length.fadeMs) *
                                                     static_cast<std::uint64_t>(format.rate) / 1000);
  const std::uint32_t fadeStart = total - fadeFrames;
  if (!write(WavHeader(format, total))) return false;
  song.Chip().SetMutedVoices(format.mutedVoices);

  Resampler resampler(kSampleRate, format.rate);
  // The resampler's look-ahead starts its output with silence: not the song's.
  std::uint32_t skip =
      format.rate == kSampleRate ? 0u : static_cast<std::uint32_t>(Resampler::kLookAhead - 1);
  constexpr int kChunk = 1024;
  std::vector<std::int16_t> chip(2 * kChunk);
  std::vector<std::int16_t> out;
  std::uint32_t done = 0;
  while (done < total) {
    song.Render(chip.data(), kChunk);
    out.clear();
    resampler.Process(chip, out);
    std::size_t from = 0;
    const auto frames = static_cast<std::uint32_t>(out.size() / 2);
    if (skip > 0) {
      const std::uint32_t n = std::min(skip, frames);
      skip -= n;
      from = n;
    }
    const std::uint32_t take =
        std::min<std::uint32_t>(frames - static_cast<std::uint32_t>(from), total - done);
    std::int16_t* frame = out.data() + 2 * from;
    for (std::uint32_t i = 0; i < take; ++i) {
      const std::uint32_t at = done + i;
      if (at < fadeStart) continue;
      // Straight down to silence at the last frame.
      const std::uint32_t left = total - 1 - at;
      const double gain = fadeFrames > 1 ? static_cast<double>(left) / (fadeFrames - 1) : 0.0;
      for (int ch = 0; ch < 2; ++ch) {
        std::int16_t& s = frame[2 * i + ch];
        s = static_cast<std::int16_t>(std::lround(s * gain));
      }
    }
    if (take > 0 && !write(ToDeviceBytes(frame, static_cast<int>(take), format))) return false;
    done += take;
  }
  return true;
}

bool IsExportRequest(std::string_view args) {
  args = TrimBlanks(args);
  return args.substr(0, kWavSwitch.size()) == kWavSwitch &&
         (args.size() == kWavSwitch.size() || args[kWavSwitch.size()] == ' ' ||
          args[kWavSwitch.size()] == '\t');
}

std::optional<ExportRequest> ExportRequestFrom(std::string_view args) {
  if (!IsExportRequest(args)) return std::nullopt;
  args = TrimBlanks(args).substr(kWavSwitch.size());
  ExportRequest r;
  if (!TakePath(args, r.outPath) || !TakePath(args, r.songPath)) return std::nullopt;
  if (!TrimBlanks(args).empty()) return std::nullopt;
  return r;
}

}  // namespace lirko::emu
