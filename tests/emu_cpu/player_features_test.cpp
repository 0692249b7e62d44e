// What our player offers beside playing: voices muted by the listener (the
// configuration key and the chip's mix) and the export to a WAV file (its
// command line, length, header and samples).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "emu/player_options.h"
#include "emu/resampler.h"
#include "emu/spc_song.h"
#include "emu/wav_export.h"
#include "songs/spc_songs.h"

namespace lirko::emu {
namespace {

std::unique_ptr<SpcSong> Loaded(const std::vector<std::uint8_t>& spc) {
  auto song = std::make_unique<SpcSong>();
  EXPECT_EQ(song->Load(spc), "");
  return song;
}

std::vector<std::int16_t> Render(SpcSong& song, int frames) {
  std::vector<std::int16_t> out(2 * static_cast<std::size_t>(frames));
  song.Render(out.data(), frames);
  return out;
}

TEST(MutedVoicesTest, ValueNamesVoicesOneToEight) {
  const struct {
    const char* value;
    std::optional<int> mask;
  } cases[] = {
      {"", 0},
      {"1", 0x01},
      {"8", 0x80},
      {"2 5", 0x12},
      {"25", 0x12},
      {"2,5", 0x12},
      {" 1,\t8 ", 0x81},
      {"12345678", 0xFF},
      {"0", std::nullopt},
      {"9", std::nullopt},
      {"2 x", std::nullopt},
      {"-1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(MutedVoicesFrom(c.value), c.mask) << "'" << c.value << "'";
}

TEST(MutedVoicesTest, EitherConfigurationFileSetsThemAndABadValueIsFlagged) {
  const struct {
    const char* text;
    bool openSpc;
    int mask;
    bool unusable;
  } cases[] = {
      {"SoundRate=3\r\nMutedVoices = 1 3\r\n", false, 0x05, false},
      {"setfreq=22727\nmutedvoices=8\n", true, 0x80, false},
      {"SoundRate=3\r\n", false, 0, false},
      {"MutedVoices=all\r\n", false, 0, true},
      {"setfreq=45454\nMutedVoices=9\n", true, 0, true},
  };
  for (const auto& c : cases) {
    const OutputFormat f = c.openSpc ? FormatFromOpenSpcConfig(c.text) : FormatFromSpcPlayConfig(c.text);
    EXPECT_EQ(f.mutedVoices, c.mask) << c.text;
    EXPECT_EQ(f.mutedUnusable, c.unusable) << c.text;
  }
}

// A muted voice runs on: unmuted again, the song goes on as if it had never
// been muted. Muted, it leaves the mix.
TEST(MutedVoicesTest, AMutedVoiceLeavesTheMixAndComesBackInStep) {
  const songs::Song s = songs::Find("brr_loops");  // voices 1 and 2, no echo
  ASSERT_FALSE(s.spc.empty());
  auto plain = Loaded(s.spc);
  const auto firstPlain = Render(*plain, kSampleRate);
  const auto secondPlain = Render(*plain, kSampleRate);

  for (const int mask : {0x01, 0x02}) {
    auto muted = Loaded(s.spc);
    muted->Chip().SetMutedVoices(mask);
    const auto first = Render(*muted, kSampleRate);
    EXPECT_NE(first, firstPlain) << "voices " << mask << " muted changes the sound";
    muted->Chip().SetMutedVoices(0);
    EXPECT_EQ(Render(*muted, kSampleRate), secondPlain) << "voices " << mask << " back in step";
  }
  auto silent = Loaded(s.spc);
  silent->Chip().SetMutedVoices(0xFF);
  const auto none = Render(*silent, kSampleRate);
  EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](std::int16_t v) { return v == 0; }))
      << "every voice muted: silence";
}

TEST(WavExportTest, CommandLineTakesTheTwoPathsQuotedOrNot) {
  const struct {
    const char* args;
    bool request;
    const char* out;
    const char* song;
  } cases[] = {
      {"--wav out.wav song.spc", true, "out.wav", "song.spc"},
      {"  --wav \"my out.wav\"  \"C:\\My Songs\\a b.spc\" ", true, "my out.wav", "C:\\My Songs\\a b.spc"},
      {"--wav out.wav", true, nullptr, nullptr},
      {"--wav", true, nullptr, nullptr},
      {"--wav \"out.wav song.spc", true, nullptr, nullptr},
      {"--wav a.wav b.spc c.spc", true, nullptr, nullptr},
      {"song.spc", false, nullptr, nullptr},
      {"--wavy a b", false, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsExportRequest(c.args), c.request) << c.args;
    const auto r = ExportRequestFrom(c.args);
    ASSERT_EQ(r.has_value(), c.out != nullptr) << c.args;
    if (r) {
      EXPECT_EQ(r->outPath, c.out);
      EXPECT_EQ(r->songPath, c.song);
    }
  }
}

TEST(WavExportTest, LengthAndFadeComeFromTheTagOrTheDefault) {
  Id666Tag timed;
  timed.seconds = 95;
  timed.fadeMs = 7500;
  Id666Tag noFade = timed;
  noFade.fadeMs = 0;
  Id666Tag untimed;
  untimed.fadeMs = 3000;
  const struct {
    std::optional<Id666Tag> tag;
    int playMs;
    int fadeMs;
  } cases[] = {
      {timed, 95000, 7500},
      {noFade, 95000, 0},
      {untimed, kDefaultPlaySeconds * 1000, kDefaultFadeMs},
      {std::nullopt, kDefaultPlaySeconds * 1000, kDefaultFadeMs},
  };
  for (const auto& c : cases) {
    const ExportLength l = LengthFromTag(c.tag);
    EXPECT_EQ(l.playMs, c.playMs);
    EXPECT_EQ(l.fadeMs, c.fadeMs);
  }
}

std::uint32_t Le(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i)
    v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + i])) << (8 * i);
  return v;
}

std::string Export(const std::vector<std::uint8_t>& spc, const OutputFormat& f, const ExportLength& l) {
  auto song = Loaded(spc);
  std::string bytes;
  EXPECT_TRUE(ExportWav(*song, f, l, [&](std::string_view piece) {
    bytes += piece;
    return true;
  }));
  return bytes;
}

TEST(WavExportTest, HeaderDescribesTheFormatAndTheLength) {
  const songs::Song s = songs::Find("brr_loops");
  const struct { int rate, channels, bits; } formats[] = {{32000, 2, 16}, {44100, 1, 16}, {22050, 2, 8}};
  for (const auto& fm : formats) {
    OutputFormat f;
    f.rate = fm.rate;
    f.channels = fm.channels;
    f.bits = fm.bits;
    const ExportLength l{1000, 250};
    const std::string b = Export(s.spc, f, l);
    const std::uint32_t frames = static_cast<std::uint32_t>(fm.rate * 5 / 4);
    const std::uint32_t block = static_cast<std::uint32_t>(fm.channels * fm.bits / 8);
    ASSERT_EQ(b.size(), 44 + frames * block) << fm.rate;
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    EXPECT_EQ(Le(b, 4, 4), 36 + frames * block);
    EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le(b, 16, 4), 16u);
    EXPECT_EQ(Le(b, 20, 2), 1u) << "PCM";
    EXPECT_EQ(Le(b, 22, 2), static_cast<std::uint32_t>(fm.channels));
    EXPECT_EQ(Le(b, 24, 4), static_cast<std::uint32_t>(fm.rate));
    EXPECT_EQ(Le(b, 28, 4), static_cast<std::uint32_t>(fm.rate) * block);
    EXPECT_EQ(Le(b, 32, 2), block);
    EXPECT_EQ(Le(b, 34, 2), static_cast<std::uint32_t>(fm.bits));
    EXPECT_EQ(b.substr(36, 4), "data");
    EXPECT_EQ(Le(b, 40, 4), frames * block);
  }
}

std::vector<std::int16_t> Samples(const std::string& wav) {
  std::vector<std::int16_t> s((wav.size() - 44) / 2);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::int16_t>(Le(wav, 44 + 2 * i, 2));
  return s;
}

// The samples are the song as it plays, from its first frame, then the fade
// straight down to silence at the last frame.
TEST(WavExportTest, SamplesAreTheRenderThenAFadeToSilence) {
  const songs::Song s = songs::Find("brr_loops");
  for (const int rate : {32000, 48000}) {
    OutputFormat f;
    f.rate = rate;
    const ExportLength l{1000, 500};
    const auto got = Samples(Export(s.spc, f, l));
    const auto frames = static_cast<std::size_t>(rate * 3 / 2);
    ASSERT_EQ(got.size(), 2 * frames);

    auto song = Loaded(s.spc);
    const auto chip = Render(*song, kSampleRate * 2);
    std::vector<std::int16_t> want;
    Resampler r(kSampleRate, rate);
    r.Process(chip, want);
    if (rate != kSampleRate) want.erase(want.begin(), want.begin() + 2 * (Resampler::kLookAhead - 1));
    ASSERT_GE(want.size(), 2 * frames);
    const auto fadeStart = static_cast<std::size_t>(rate);
    const std::size_t fadeFrames = frames - fadeStart;
    bool sound = false;
    for (std::size_t i = 0; i < 2 * frames; ++i) {
      const std::size_t frame = i / 2;
      long expect = want[i];
      if (frame >= fadeStart) {
        const double gain = static_cast<double>(frames - 1 - frame) / static_cast<double>(fadeFrames - 1);
        expect = std::lround(want[i] * gain);
      }
      ASSERT_EQ(got[i], expect) << "sample " << i << " at " << rate << " Hz";
      sound = sound || got[i] != 0;
    }
    EXPECT_TRUE(sound);
    EXPECT_EQ(got[2 * frames - 2], 0) << "the last frame is silent";
    EXPECT_EQ(got[2 * frames - 1], 0);
  }
}

TEST(WavExportTest, MutedVoicesAndVolumeApplyAndAFailedWriteStops) {
  const songs::Song s = songs::Find("brr_loops");
  OutputFormat f;
  f.mutedVoices = 0xFF;
  const auto silent = Samples(Export(s.spc, f, {500, 0}));
  EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](std::int16_t v) { return v == 0; }));
  f.mutedVoices = 0;
  const auto full = Samples(Export(s.spc, f, {500, 0}));
  f.volumePercent = 50;
  const auto half = Samples(Export(s.spc, f, {500, 0}));
  ASSERT_EQ(full.size(), half.size());
  for (std::size_t i = 0; i < full.size(); ++i) ASSERT_EQ(half[i], full[i] * 50 / 100) << i;

  auto song = Loaded(s.spc);
  int calls = 0;
  EXPECT_FALSE(ExportWav(*song, f, {5000, 0}, [&](std::string_view) { return ++calls < 3; }));
  EXPECT_EQ(calls, 3) << "nothing more is written after a failure";
}

}  // namespace
}  // namespace lirko::emu
