#pragma once
// Wave files played through the system's sound player.
#include <string>

namespace lirko {

class Sounds {
 public:
  virtual ~Sounds() = default;
  // Stops whatever sound the program is playing.
  virtual void StopAll() = 0;
  // Plays the file and returns when it has ended. A missing or unreadable
  // file plays nothing (never the system's default sound).
  virtual void PlayFileToEnd(const std::string& path) = 0;
};

}  // namespace lirko
