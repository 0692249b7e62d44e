// Renders a song with our emulation as raw 16-bit stereo at 32 kHz, or
// compares such a recording (from the sound device's monitor, say) with our
// own render: it finds where the song starts in the recording and reports the
// largest difference after that.
//   spc_render SONG.SPC SECONDS OUT.RAW
//   spc_render --compare SONG.SPC RECORDED.RAW TOLERANCE
//   spc_render --wav OUT.WAV SONG.SPC RATE CHANNELS BITS VOLUME [MUTED]
//     (the player's export, its length and fade from the tag)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "emu/recording_match.h"
#include "emu/spc_song.h"
#include "emu/wav_export.h"

namespace {

// In one read: a byte at a time through a stream buffer took longer than
// loading the program.
bool ReadFile(const char* path, std::vector<std::uint8_t>& out) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  out.clear();
  std::uint8_t chunk[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + got);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

std::vector<std::int16_t> Render(const std::vector<std::uint8_t>& spc, int frames) {
  auto song = std::make_unique<lirko::emu::SpcSong>();
  const std::string problem = song->Load(spc);
  if (!problem.empty()) {
    std::fprintf(stderr, "spc_render: %s\n", problem.c_str());
    std::exit(1);
  }
  std::vector<std::int16_t> out(2 * static_cast<std::size_t>(frames));
  song->Render(out.data(), frames);
  return out;
}

}  // namespace

// The same file as lirkospc --wav writes, from the same code built for this
// machine: the Windows build's export is compared with it.
int ExportWav(int argc, char** argv) {
  std::vector<std::uint8_t> spc;
  if ((argc != 8 && argc != 9) || !ReadFile(argv[3], spc)) {
    std::fprintf(stderr, "usage: spc_render --wav OUT.WAV SONG RATE CHANNELS BITS VOLUME [MUTED]\n");
    return 2;
  }
  lirko::emu::OutputFormat format;
  format.rate = std::atoi(argv[4]);
  format.channels = std::atoi(argv[5]);
  format.bits = std::atoi(argv[6]);
  format.volumePercent = std::atoi(argv[7]);
  format.mutedVoices = argc == 9 ? lirko::emu::MutedVoicesFrom(argv[8]).value_or(0) : 0;
  auto song = std::make_unique<lirko::emu::SpcSong>();
  const std::string problem = song->Load(spc);
  if (!problem.empty()) {
    std::fprintf(stderr, "spc_render: %s\n", problem.c_str());
    return 1;
  }
  std::ofstream f(argv[2], std::ios::binary);
  const bool ok = lirko::emu::ExportWav(*song, format, lirko::emu::LengthFromTag(lirko::CheckSong(spc).tag),
                                        [&](std::string_view piece) {
                                          f.write(piece.data(), static_cast<std::streamsize>(piece.size()));
                                          return static_cast<bool>(f);
                                        });
  return ok && f.flush() ? 0 : 3;
}

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--wav") return ExportWav(argc, argv);
  std::vector<std::uint8_t> spc;
  if (argc == 4 && ReadFile(argv[1], spc)) {
    const auto out = Render(spc, std::atoi(argv[2]) * lirko::emu::kSampleRate);
    std::ofstream f(argv[3], std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size() * 2));
    return f ? 0 : 1;
  }
  std::vector<std::uint8_t> raw;
  if (argc != 5 || std::string(argv[1]) != "--compare" || !ReadFile(argv[2], spc) ||
      !ReadFile(argv[3], raw)) {
    std::fprintf(
        stderr,
        "usage: spc_render SONG SECONDS OUT.RAW | spc_render --compare SONG RECORDED.RAW TOLERANCE\n");
    return 2;
  }
  const int tolerance = std::atoi(argv[4]);
  std::vector<std::int16_t> got(raw.size() / 2);
  for (std::size_t i = 0; i < got.size(); ++i)
    got[i] = static_cast<std::int16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
  // The recording starts anywhere in the song: ours runs 30 s longer.
  const long frames = static_cast<long>(got.size() / 2) + 30L * lirko::emu::kSampleRate;
  const auto want = Render(spc, static_cast<int>(frames));
  const lirko::emu::RecordingMatch m = lirko::emu::MatchRecording(want, got, tolerance);
  if (m.firstSound < 0) {
    std::printf("no sound in the recording\n");
    const bool silent = std::all_of(want.begin(), want.end(), [](std::int16_t v) { return v == 0; });
    return silent ? 3 : 1;  // 3: nothing to compare (a silent chip)
  }
  std::printf(
      "recording is our frame %ld onwards; %ld frames compared, %ld within %d (%ld off by 1), %ld glitch(es) "
      "of the device dropping %ld frames\n",
      m.ourFirst, m.compared, m.matched, tolerance, m.ofOne, m.glitches, m.lost);
  // The device may drop a period now and then under load; what it plays is
  // ours.
  return m.matched * 10 >= m.compared * 9 ? 0 : 1;
}
