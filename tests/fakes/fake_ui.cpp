#include "fakes/fake_ui.h"

namespace lirko::testing {

namespace {
constexpr std::uint32_t kNcDestroy = 0x0082;
}

std::intptr_t FakeWindowHooks::CallPrevious(std::uintptr_t window, std::uint32_t msg, std::uintptr_t,
                                            std::intptr_t) {
  if (!hooked.count(window)) return 0;
  reachedWindow.push_back(msg);
  return windowAnswer;
}

std::intptr_t FakeWindowHooks::Deliver(std::uintptr_t window, std::uint32_t msg, std::uintptr_t wParam,
                                       std::intptr_t lParam) {
  auto own = [this, msg] {
    reachedWindow.push_back(msg);
    return windowAnswer;
  };
  auto it = hooked.find(window);
  if (it == hooked.end()) return own();
  MessageFilter* filter = it->second;
  const std::intptr_t result = filter->Process(msg, wParam, lParam, own);
  if (msg == kNcDestroy) {
    hooked.erase(window);
    filter->Unhooked();
  }
  return result;
}

FakeUi::FakeUi() {
  services.clock = &clock;
  services.screen = &screen;
  services.dialogs = &dialogs;
  services.files = &files;
  services.tray = &tray;
  services.hooks = &hooks;
  services.ui = &toolkit;
  services.codes = &codes;
}

}  // namespace lirko::testing
