#pragma once
// Hotkeys on a desktop in memory: keys another program holds are refused,
// as is a key this program already took on another id.
#include <map>
#include <set>
#include <utility>

#include "platform/hotkeys.h"

namespace lirko::testing {

class FakeHotkeys : public Hotkeys {
 public:
  struct Taken {
    std::uintptr_t window;
    int id;
  };
  using Combo = std::pair<std::uint32_t, std::uint32_t>;  // modifiers, key
  std::map<Combo, Taken> taken;
  std::set<Combo> heldElsewhere;

  std::uint32_t Register(std::uintptr_t window, int id, std::uint32_t modifiers, std::uint32_t key) override {
    const Combo combo{modifiers, key};
    if (heldElsewhere.count(combo) != 0 || taken.count(combo) != 0) return hotkey::kHeldElsewhere;
    for (const auto& [c, t] : taken) {
      if (t.window == window && t.id == id) return hotkey::kHeldElsewhere;  // an id twice: a fault of ours
    }
    taken[combo] = {window, id};
    return 0;
  }
  void Unregister(std::uintptr_t window, int id) override {
    for (auto it = taken.begin(); it != taken.end(); ++it) {
      if (it->second.window == window && it->second.id == id) {
        taken.erase(it);
        return;
      }
    }
  }
  // The id a press of the key is posted with, or -1 when nobody of ours took it.
  int IdOf(std::uint32_t modifiers, std::uint32_t key) const {
    const auto it = taken.find({modifiers, key});
    return it == taken.end() ? -1 : it->second.id;
  }
};

}  // namespace lirko::testing
