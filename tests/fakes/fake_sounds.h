#pragma once
// Sounds played, recorded in order ("stop" or "play <path>").
#include <string>
#include <vector>

#include "platform/sounds.h"

namespace lirko::testing {

class FakeSounds : public Sounds {
 public:
  void StopAll() override { calls.push_back("stop"); }
  void PlayFileToEnd(const std::string& path) override { calls.push_back("play " + path); }
  std::vector<std::string> calls;
};

}  // namespace lirko::testing
