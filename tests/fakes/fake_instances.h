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
  void Post(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
    posted.push_back({window, message, wParam, lParam});
    if (onPost) onPost();
  }
  bool AnotherInstanceRunning() override { return anotherRunning; }
  void ActivateWindowTitled(const std::string& title) override { activated.push_back(title); }

  bool anotherRunning = false;
  std::vector<std::string> registered;
  std::vector<Posted> posted;
  std::vector<std::string> activated;
  std::function<void()> onPost;
};

}  // namespace lirko::testing
