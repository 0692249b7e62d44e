#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/instance.h"

namespace lirko::testing {

class FakeInstances : public Instances {
 public:
  struct Posted {
    std::uintptr_t window;
    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
  };

  std::uint32_t RegisterMessage(const std::string& name) override {
    registered.push_back(name);
    return 0xC123;
  }
  void Post(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam,
            std::intptr_t lParam) override {
    posted.push_back({window, message, wParam, lParam});
    if (onPost) onPost();
  }
  bool AnotherInstanceRunning() override { return anotherRunning; }
  void ActivateWindowTitled(const std::string& title) override { activated.push_back(title); }
  SongSent SendSong(std::uintptr_t window, const HandedSong& song) override {
    sent.push_back({window, song});
    return sendAnswer;
  }
  std::uint64_t StartedAt() override { return startedAt; }
  // The fake's lParam is an index into `received`.
  std::optional<HandedSong> ReceivedSong(std::intptr_t lParam) override {
    if (lParam < 0 || static_cast<std::size_t>(lParam) >= received.size()) return std::nullopt;
    return received[static_cast<std::size_t>(lParam)];
  }

  struct Sent {
    std::uintptr_t window;
    HandedSong song;
  };
  std::vector<Sent> sent;
  SongSent sendAnswer = SongSent::kRefused;  // as a running copy of an older version
  std::uint64_t startedAt = 0;
  std::vector<HandedSong> received;

  bool anotherRunning = false;
  std::vector<std::string> registered;
  std::vector<Posted> posted;
  std::vector<std::string> activated;
  std::function<void()> onPost;
};

}  // namespace lirko::testing
