#pragma once
#include "platform/hotkeys.h"

namespace lirko::win32 {

// RegisterHotKey and UnregisterHotKey; a held key does not repeat.
class Win32Hotkeys : public Hotkeys {
 public:
  std::uint32_t Register(std::uintptr_t window, int id, std::uint32_t modifiers, std::uint32_t key) override;
  void Unregister(std::uintptr_t window, int id) override;
};

}  // namespace lirko::win32
