#include "core/hotkey_choice.h"

#include <vector>

#include "core/helpers.h"
#include "core/settings.h"
#include "core/settings_keys.h"
#include "platform/hotkeys.h"

namespace lirko {
namespace {

constexpr std::array<HotkeyAction, kHotkeyActions> kActions = {{
    {Transport::kPlayPause, "Play/Pause", key::kHotkeyPlayPause, "Ctrl+Alt+Home"},
    {Transport::kStop, "Stop", key::kHotkeyStop, "Ctrl+Alt+End"},
    {Transport::kNext, "Next", key::kHotkeyNext, "Ctrl+Alt+Page Down"},
    {Transport::kPrevious, "Previous", key::kHotkeyPrevious, "Ctrl+Alt+Page Up"},
}};

constexpr std::uint32_t kCtrlAlt = hotkey::kControl | hotkey::kAlt;
constexpr std::array<NamedValue, 4> kModifierSets = {{
    {"Ctrl+Alt", kCtrlAlt},
    {"Ctrl+Shift", hotkey::kControl | hotkey::kShift},
    {"Alt+Shift", hotkey::kAlt | hotkey::kShift},
    {"Ctrl+Alt+Shift", kCtrlAlt | hotkey::kShift},
}};

std::vector<NamedValue> MakeKeys() {
  static const char* const kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                         "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
  static const char* const kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  static const char* const kFunctions[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                           "F7", "F8", "F9", "F10", "F11", "F12"};
  std::vector<NamedValue> keys = {{"None", 0},         {"Home", 0x24},   {"End", 0x23},    {"Page Up", 0x21},
                                  {"Page Down", 0x22}, {"Insert", 0x2D}, {"Delete", 0x2E}, {"Left", 0x25},
                                  {"Right", 0x27},     {"Up", 0x26},     {"Down", 0x28},   {"Space", 0x20}};
  for (std::uint32_t i = 0; i < 12; ++i) keys.push_back({kFunctions[i], 0x70 + i});
  for (std::uint32_t i = 0; i < 26; ++i) keys.push_back({kLetters[i], 0x41 + i});
  for (std::uint32_t i = 0; i < 10; ++i) keys.push_back({kDigits[i], 0x30 + i});
  return keys;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

const NamedValue* Find(std::span<const NamedValue> table, std::string_view name) {
  for (const NamedValue& v : table) {
    if (EqualsNoCase(v.name, name)) return &v;
  }
  return nullptr;
}

}  // namespace

std::span<const HotkeyAction, kHotkeyActions> HotkeyActions() { return kActions; }

std::span<const NamedValue> HotkeyKeys() {
  static const std::vector<NamedValue> keys = MakeKeys();
  return keys;
}

std::span<const NamedValue> HotkeyModifierSets() { return kModifierSets; }

std::optional<HotkeyChoice> ParseHotkey(std::string_view text) {
  text = Trimmed(text);
  if (EqualsNoCase(text, "None")) return HotkeyChoice{};
  std::uint32_t modifiers = 0;
  for (;;) {
    const std::size_t plus = text.find('+');
    if (plus == std::string_view::npos) break;
    const std::string_view part = Trimmed(text.substr(0, plus));
    std::uint32_t bit = 0;
    if (EqualsNoCase(part, "Ctrl"))
      bit = hotkey::kControl;
    else if (EqualsNoCase(part, "Alt"))
      bit = hotkey::kAlt;
    else if (EqualsNoCase(part, "Shift"))
      bit = hotkey::kShift;
    if (bit == 0 || (modifiers & bit) != 0) return std::nullopt;
    modifiers |= bit;
    text.remove_prefix(plus + 1);
  }
  const NamedValue* key = Find(HotkeyKeys(), Trimmed(text));
  if (key == nullptr || key->value == 0) return std::nullopt;
  bool offered = false;
  for (const NamedValue& set : kModifierSets) offered = offered || set.value == modifiers;
  if (!offered) return std::nullopt;
  return HotkeyChoice{modifiers, key->value};
}

std::string HotkeyText(const HotkeyChoice& choice) {
  if (choice.key == 0) return "None";
  std::string text;
  for (const NamedValue& set : kModifierSets) {
    if (set.value == choice.modifiers) text = std::string(set.name) + "+";
  }
  for (const NamedValue& key : HotkeyKeys()) {
    if (key.value == choice.key) return text + std::string(key.name);
  }
  return "None";
}

HotkeySet ReadHotkeySet(Services& services) {
  Settings settings(services);
  HotkeySet set;
  set.on = settings.ReadSwitch(key::kGlobalHotkeys);
  for (int i = 0; i < kHotkeyActions; ++i) {
    std::string text = settings.ReadText(kActions[i].settingKey);
    if (text.empty()) text = kActions[i].preset;
    set.keys[i] = ParseHotkey(text).value_or(HotkeyChoice{});
  }
  return set;
}

}  // namespace lirko
