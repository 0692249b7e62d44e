#include "emu/player_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace lirko::emu {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool SameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A whole decimal number, or false.
bool Number(std::string_view text, int& out) {
  if (text.empty() || text.size() > 9) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string FlatValue(std::string_view text, std::string_view key) {
  while (!text.empty()) {
    const auto eol = text.find('\n');
    const std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    if (SameNoCase(Trim(line.substr(0, eq)), key)) return std::string(Trim(line.substr(eq + 1)));
  }
  return {};
}

std::optional<int> MutedVoicesFrom(std::string_view value) {
  int mask = 0;
  for (const char c : value) {
    if (c >= '1' && c <= '8') {
      mask |= 1 << (c - '1');
    } else if (c != ' ' && c != ',' && c != '\t') {
      return std::nullopt;
    }
  }
  return mask;
}

namespace {

void TakeMutedVoices(std::string_view text, OutputFormat& f) {
  const std::optional<int> mask = MutedVoicesFrom(FlatValue(text, "MutedVoices"));
  f.mutedVoices = mask.value_or(0);
  f.mutedUnusable = !mask;
}

}  // namespace

OutputFormat FormatFromSpcPlayConfig(std::string_view text) {
  static constexpr int kRates[6] = {8000, 11025, 22050, 44100, 16000, 32000};
  OutputFormat f;
  TakeMutedVoices(text, f);
  int n = 0;
  if (Number(FlatValue(text, "SoundRate"), n) && n >= 0 && n < 6) f.rate = kRates[n];
  if (Number(FlatValue(text, "Stereo"), n) && n == 0) f.channels = 1;
  if (Number(FlatValue(text, "Force8Bit"), n) && n == 1) f.bits = 8;
  if (Number(FlatValue(text, "Volume"), n) && n >= 0 && n <= 100) f.volumePercent = n;
  return f;
}

OutputFormat FormatFromOpenSpcConfig(std::string_view text) {
  OutputFormat f;
  TakeMutedVoices(text, f);
  int n = 0;
  if (Number(FlatValue(text, "setfreq"), n) && n >= 4000 && n <= 96000) f.rate = n;
  return f;
}

std::string ToDeviceBytes(const std::int16_t* stereo, int frames, const OutputFormat& format) {
  std::string out;
  out.reserve(static_cast<std::size_t>(frames) * static_cast<std::size_t>(format.channels * format.bits / 8));
  auto put = [&](int sample) {
    sample = sample * format.volumePercent / 100;
    if (format.bits == 8) {
      out.push_back(static_cast<char>((sample >> 8) + 128));  // 8-bit wave data is unsigned
    } else {
      out.push_back(static_cast<char>(sample & 0xFF));
      out.push_back(static_cast<char>((sample >> 8) & 0xFF));
    }
  };
  for (int i = 0; i < frames; ++i) {
    const int left = stereo[2 * i];
    const int right = stereo[2 * i + 1];
    if (format.channels == 1) {
      put((left + right) >> 1);
    } else {
      put(left);
      put(right);
    }
  }
  return out;
}

}  // namespace lirko::emu
