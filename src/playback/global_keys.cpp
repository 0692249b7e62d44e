#include "playback/global_keys.h"

#include <array>

#include "platform/hotkeys.h"

namespace lirko {
namespace {

struct MediaKey {
  int id;
  std::uint32_t key;
  Transport command;
};
constexpr std::array<MediaKey, 4> kMediaKeys = {{
    {1, kVkMediaPlayPause, Transport::kPlayPause},
    {2, kVkMediaStop, Transport::kStop},
    {3, kVkMediaNext, Transport::kNext},
    {4, kVkMediaPrevious, Transport::kPrevious},
}};
// The second set's ids: this base plus the action's place.
constexpr int kSecondSetId = 11;

}  // namespace

Transport FromAppCommand(std::intptr_t lParam) {
  const auto high = static_cast<std::uint32_t>((static_cast<std::uintptr_t>(lParam) >> 16) & 0xFFFF);
  switch (high & 0x0FFF) {
    case 11:  // APPCOMMAND_MEDIA_NEXTTRACK
      return Transport::kNext;
    case 12:  // APPCOMMAND_MEDIA_PREVIOUSTRACK
      return Transport::kPrevious;
    case 13:  // APPCOMMAND_MEDIA_STOP
      return Transport::kStop;
    case 14:  // APPCOMMAND_MEDIA_PLAY_PAUSE
      return Transport::kPlayPause;
    case 46:  // APPCOMMAND_MEDIA_PLAY
      return Transport::kPlay;
    case 47:  // APPCOMMAND_MEDIA_PAUSE
      return Transport::kPause;
    default:
      return Transport::kNone;
  }
}

std::string HeldKeysMessage(const std::vector<std::string>& held) {
  std::string text = held.size() == 1
                         ? "Another program already uses this hotkey, so Lirko cannot take it:\r\n\r\n"
                         : "Another program already uses these hotkeys, so Lirko cannot take them:\r\n\r\n";
  for (const std::string& line : held) text += line + "\r\n";
  return text + "\r\nChoose other keys on the setup's \"Hotkeys\" page.";
}

void GlobalKeys::Attach(std::uintptr_t window) {
  Detach();
  window_ = window;
  if (hotkeys_ == nullptr || window == 0) return;
  for (const MediaKey& k : kMediaKeys) {
    if (hotkeys_->Register(window, k.id, 0, k.key) == 0) media_.push_back(k.id);
  }
}

std::vector<std::string> GlobalKeys::Apply(const HotkeySet& set) {
  std::vector<std::string> held;
  if (hotkeys_ == nullptr || window_ == 0 || (set == applied_ && !failed_)) return held;
  ReleaseSecondSet();
  applied_ = set;
  failed_ = false;
  if (!set.on) return held;
  const auto actions = HotkeyActions();
  for (int i = 0; i < kHotkeyActions; ++i) {
    const HotkeyChoice& choice = set.keys[i];
    if (choice.key == 0) continue;
    const std::uint32_t error = hotkeys_->Register(window_, kSecondSetId + i, choice.modifiers, choice.key);
    if (error == 0) {
      second_.push_back(kSecondSetId + i);
    } else {
      const std::string why = error == hotkey::kHeldElsewhere ? "" : ", error " + std::to_string(error);
      held.push_back(HotkeyText(choice) + " (" + std::string(actions[i].name) + why + ")");
      failed_ = true;
    }
  }
  return held;
}

void GlobalKeys::ReleaseSecondSet() {
  for (int id : second_) hotkeys_->Unregister(window_, id);
  second_.clear();
  applied_ = HotkeySet{};
}

void GlobalKeys::Detach() {
  if (hotkeys_ != nullptr && window_ != 0) {
    for (int id : media_) hotkeys_->Unregister(window_, id);
    ReleaseSecondSet();
  }
  media_.clear();
  second_.clear();
  applied_ = HotkeySet{};
  failed_ = false;
  window_ = 0;
}

Transport GlobalKeys::Command(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) const {
  if (msg == kWmAppCommand) return FromAppCommand(lParam);
  if (msg != kWmHotkey) return Transport::kNone;
  for (const MediaKey& k : kMediaKeys) {
    if (wParam == static_cast<std::uintptr_t>(k.id)) return k.command;
  }
  const auto actions = HotkeyActions();
  for (int i = 0; i < kHotkeyActions; ++i) {
    if (wParam == static_cast<std::uintptr_t>(kSecondSetId + i)) return actions[i].command;
  }
  return Transport::kNone;
}

}  // namespace lirko
