// The one-write save of a large playlist when one of its writes cannot be
// placed as one line (a key holding "="): seconds for the whole batch, and for
// the batch without that write, median of runs with the spread. Built against
// an older portable_profile.cpp it gives the baseline to compare with:
//   build/bench/profile_bench [entries] [runs] [plain]   (plain: the batch without it only)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/portable/portable_profile.h"

namespace {

double Seconds(const std::string& text, const std::vector<lirko::ProfileWrite>& writes) {
  const auto start = std::chrono::steady_clock::now();
  const std::string out = lirko::ProfileUpdateAll(text, "Queue", writes);
  const auto stop = std::chrono::steady_clock::now();
  if (out.size() < text.size()) std::abort();  // keeps the work
  return std::chrono::duration<double>(stop - start).count();
}

void Report(const char* what, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::printf("%-28s median %.4f s  (min %.4f, max %.4f, %zu runs)\n", what, times[times.size() / 2],
              times.front(), times.back(), times.size());
}

}  // namespace

int main(int argc, char** argv) {
  const int entries = argc > 1 ? std::atoi(argv[1]) : 32767;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  const bool plainOnly = argc > 3 && std::string(argv[3]) == "plain";
  std::vector<lirko::ProfileWrite> plain;
  std::string text = "[Queue]\r\n";
  for (int i = 0; i < entries; ++i) {
    const std::string value = "Path=C:\\Music\\Set " + std::to_string(i % 97) + "\\;Filename=Track" +
                              std::to_string(i) + ".spc;Dur=240;ZF=";
    plain.push_back({"Queue" + std::to_string(i), value});
    text += "Queue" + std::to_string(i) + "=" + value + "\r\n";
  }
  std::vector<lirko::ProfileWrite> odd = plain;
  odd[static_cast<std::size_t>(entries / 2)].key = "Queue=odd";
  std::vector<double> plainTimes, oddTimes;
  for (int r = 0; r < runs; ++r) {
    plainTimes.push_back(Seconds(text, plain));
    if (!plainOnly) oddTimes.push_back(Seconds(text, odd));
  }
  std::printf("%d entries\n", entries);
  Report("one-line writes only", plainTimes);
  if (!plainOnly) Report("with one odd write", oddTimes);
  return 0;
}
