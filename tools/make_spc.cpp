// Writes sample songs for tests and for trying Lirko out: no song from outside
// is shipped.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "player/spc_file.h"

namespace {

int Usage() {
  std::cerr << "usage: make_spc [--title T] [--game G] [--seconds N] [--artist A]\n"
               "                [--no-tag | --zsnes-state] OUTPUT\n"
               "Writes a valid SPC file (or a minimal ZSNES save state) to OUTPUT.\n";
  return 2;
}

bool ParseSeconds(std::string_view text, std::int32_t& out) {
  if (text.empty() || text.size() > 3) return false;
  std::int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  out = value;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  lirko::Id666Tag tag;
  tag.title = "Sample Song";
  tag.game = "Lirko Samples";
  tag.dumper = "make_spc";
  tag.seconds = 60;
  tag.fadeMs = 5000;
  bool withTag = true;
  bool zsnes = false;
  std::string output;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--title" && hasValue) {
      tag.title = argv[++i];
    } else if (arg == "--game" && hasValue) {
      tag.game = argv[++i];
    } else if (arg == "--artist" && hasValue) {
      tag.artist = argv[++i];
    } else if (arg == "--seconds" && hasValue) {
      if (!ParseSeconds(argv[++i], tag.seconds)) {
        std::cerr << "make_spc: --seconds takes 0 to 999\n";
        return 2;
      }
    } else if (arg == "--no-tag") {
      withTag = false;
    } else if (arg == "--zsnes-state") {
      zsnes = true;
    } else if (!arg.empty() && arg[0] != '-' && output.empty()) {
      output = arg;
    } else {
      return Usage();
    }
  }
  if (output.empty()) return Usage();

  const auto data = zsnes ? lirko::BuildZsnesState() : lirko::BuildSpcFile(tag, withTag);
  std::ofstream file(output, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  file.close();
  if (!file) {
    std::cerr << "make_spc: cannot write " << output << "\n";
    return 1;
  }
  return 0;
}
