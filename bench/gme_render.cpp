// libgme's render of a song file through its public interface, as a process
// of its own beside spc_render's (bench/process_bench.sh):
//   gme_render SONG.SPC SECONDS OUT.RAW
#include <gme/gme.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: gme_render SONG.SPC SECONDS OUT.RAW\n");
    return 2;
  }
  constexpr int kRate = 32000;
  Music_Emu* emu = nullptr;
  if (const char* e = gme_open_file(argv[1], &emu, kRate)) {
    std::fprintf(stderr, "gme_render: %s\n", e);
    return 1;
  }
  gme_set_autoload_playback_limit(emu, 0);
  gme_ignore_silence(emu, 1);
  gme_enable_accuracy(emu, 0);
  gme_start_track(emu, 0);
  std::vector<short> out(2 * static_cast<std::size_t>(std::atoi(argv[2])) * kRate);
  gme_play(emu, static_cast<int>(out.size()), out.data());
  gme_delete(emu);
  std::FILE* f = std::fopen(argv[3], "wb");
  if (!f) return 1;
  const bool ok = std::fwrite(out.data(), 2, out.size(), f) == out.size();
  return std::fclose(f) == 0 && ok ? 0 : 1;
}
