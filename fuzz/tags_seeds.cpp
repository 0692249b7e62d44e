// Writes tags_fuzz's seeds: songs' headers with text and binary tags, each
// followed by an extended tag of every kind of item.
//   build/fuzz/tags_seeds build/fuzz/tags_corpus
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "player/id666.h"
#include "player/spc_file.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  int n = 0;
  for (const bool binary : {false, true}) {
    for (const int seconds : {0, 95, 999}) {
      lirko::Id666Tag tag;
      tag.title = "Title";
      tag.game = "Game";
      tag.date = binary ? "" : "01/02/1995";
      tag.seconds = seconds;
      tag.fadeMs = 10000;
      tag.artist = "Artist";
      tag.binary = binary;
      const std::vector<std::uint8_t> song = lirko::BuildSpcFile(tag);
      std::vector<std::uint8_t> seed(song.begin(), song.begin() + lirko::kSpcHeaderSize);
      lirko::Xid6Times times;
      if (seconds == 95) times = {64000 * 5, 64000 * 60, -64000, 64000 * 8, 2};
      if (seconds == 999) times.fade = 1;
      const std::vector<std::uint8_t> extended = lirko::BuildXid6(times);
      seed.insert(seed.end(), extended.begin(), extended.end());
      std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary)
          .write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
    }
  }
  return 0;
}
