#pragma once
// The transport commands keys can give, and the second set of global
// hotkeys: which keys the user may choose, their stored text ("Ctrl+Alt+Home"
// or "None") and the settings that hold them.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/services.h"

namespace lirko {

// What a media key or hotkey asks the main window for.
enum class Transport { kNone, kPlayPause, kPlay, kPause, kStop, kNext, kPrevious };

struct HotkeyChoice {
  std::uint32_t modifiers = 0;  // hotkey::kAlt | kControl | kShift
  std::uint32_t key = 0;        // a virtual key; 0 for none
  bool operator==(const HotkeyChoice&) const = default;
};

struct HotkeyAction {
  Transport command;
  std::string_view name;        // as the setup page and the messages name it
  std::string_view settingKey;  // in the settings catalogue
  std::string_view preset;      // what an empty value means
};
inline constexpr int kHotkeyActions = 4;
std::span<const HotkeyAction, kHotkeyActions> HotkeyActions();

struct NamedValue {
  std::string_view name;
  std::uint32_t value;
};
// The keys one may choose, "None" first, and the modifier sets: always two
// or more, so no chosen key takes a plain letter or a Ctrl shortcut away
// from every other program.
std::span<const NamedValue> HotkeyKeys();
std::span<const NamedValue> HotkeyModifierSets();

// nullopt for a text that names no choice the setup offers; "None" (any
// case) gives key 0. Blanks around the parts are allowed.
std::optional<HotkeyChoice> ParseHotkey(std::string_view text);
// "Ctrl+Alt+Page Up", or "None" for key 0.
std::string HotkeyText(const HotkeyChoice& choice);

// The second set as stored: off unless switched on; each action's stored
// text, its preset when empty; a text that names no choice gives no key.
struct HotkeySet {
  bool on = false;
  std::array<HotkeyChoice, kHotkeyActions> keys{};
  bool operator==(const HotkeySet&) const = default;
};
HotkeySet ReadHotkeySet(Services& services);

}  // namespace lirko
