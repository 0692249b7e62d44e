// Listing and unpacking an archive of 10,000 members: our archive layer
// against the system's unzip on the same archive, side by side.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "playlist/unzip.h"
#include "posix_file_system.h"

namespace {

namespace fs = std::filesystem;
constexpr int kMembers = 10000;

class Collect : public lirko::UnzipCallbacks {
 public:
  std::vector<std::string> names;
  int Print(std::string_view) override { return 0; }
  int Replace(std::string_view) override { return lirko::kReplaceYes; }
  int Password(std::string_view) override { return lirko::kPasswordNone; }
  void Entry(const lirko::ZipEntryReport& e) override { names.push_back(e.name); }
};

const fs::path& Work() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / "lirko-zip-bench";
    fs::remove_all(d);
    fs::create_directories(d / "src" / "songs");
    for (int i = 0; i < kMembers; ++i) {
      std::ofstream out(d / "src" / "songs" / ("SONG" + std::to_string(i) + ".SPC"), std::ios::binary);
      out << "SNES-SPC700 Sound File Data v0.30 " << i;
      for (int j = 0; j < 40; ++j) out << ' ' << (i * 31 + j * 7);
    }
    const std::string cmd = "cd " + (d / "src").string() + " && zip -q -r ../songs.zip songs";
    if (std::system(cmd.c_str()) != 0) std::abort();
    return d;
  }();
  return dir;
}

std::string Archive() { return (Work() / "songs.zip").string(); }

void Run(const std::string& cmd) {
  if (std::system(cmd.c_str()) != 0) std::abort();
}

void ListOurs(benchmark::State& state) {
  lirko::bench::PosixFileSystem files;
  lirko::UnzipRequest request;
  request.archive = Archive();
  request.listOnly = true;
  for (auto _ : state) {
    Collect c;
    if (lirko::Unzip(files, request, c) != 0 || c.names.size() != kMembers + 1) std::abort();
    benchmark::DoNotOptimize(c.names.data());
  }
}

void ListUnzip(benchmark::State& state) {
  const std::string cmd = "unzip -l " + Archive() + " > /dev/null";
  for (auto _ : state) Run(cmd);
}

void ExtractOurs(benchmark::State& state) {
  lirko::bench::PosixFileSystem files;
  lirko::UnzipRequest request;
  request.archive = Archive();
  request.folder = (Work() / "ours").string();
  request.overwrite = true;
  request.keepFolders = true;
  for (auto _ : state) {
    Collect c;
    if (lirko::Unzip(files, request, c) != 0) std::abort();
  }
}

void ExtractUnzip(benchmark::State& state) {
  const std::string cmd = "unzip -o -q " + Archive() + " -d " + (Work() / "theirs").string();
  for (auto _ : state) Run(cmd);
}

BENCHMARK(ListOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(ListUnzip)->Unit(benchmark::kMillisecond);
BENCHMARK(ExtractOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(ExtractUnzip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
