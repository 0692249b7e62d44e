#include "setup/hotkeys_page.h"

#include "core/settings.h"
#include "core/settings_keys.h"

namespace lirko {

HotkeysPage::HotkeysPage(ui::Container& form) : page(form, "pctOptions(6)") {
  const auto actions = HotkeyActions();
  for (int i = 0; i < kHotkeyActions; ++i) lblHotkey[i]->SetCaption(std::string(actions[i].name) + ":");
  chkGlobalHotkeys.SetCaption(setup_text::kGlobalHotkeys);
  lblMediaKeys.SetCaption(setup_text::kMediaKeysNote);
  chkGlobalHotkeys.onClick = [this] { EnableRows(); };
}

void HotkeysPage::Read(Settings& settings) {
  const auto actions = HotkeyActions();
  readSwitch_ = settings.ReadSwitch(key::kGlobalHotkeys) ? ui::CheckBox::kChecked : ui::CheckBox::kUnchecked;
  chkGlobalHotkeys.SetValue(readSwitch_);
  for (int i = 0; i < kHotkeyActions; ++i) {
    ui::ComboBox& modifiers = *cmboModifiers[i];
    ui::ComboBox& key = *cmboKey[i];
    modifiers.Clear();
    for (const NamedValue& set : HotkeyModifierSets()) modifiers.AddItem(std::string(set.name));
    key.Clear();
    for (const NamedValue& k : HotkeyKeys()) key.AddItem(std::string(k.name));
    std::string text = settings.ReadText(actions[i].settingKey);
    if (text.empty()) text = actions[i].preset;
    // A text the page cannot show reads as no key, which is what it means.
    const HotkeyChoice choice = ParseHotkey(text).value_or(HotkeyChoice{});
    modifiers.SetListIndex(0);
    for (std::int32_t m = 0; m < modifiers.ListCount(); ++m) {
      if (HotkeyModifierSets()[m].value == choice.modifiers) modifiers.SetListIndex(m);
    }
    key.SetListIndex(0);
    for (std::int32_t k = 0; k < key.ListCount(); ++k) {
      if (HotkeyKeys()[k].value == choice.key) key.SetListIndex(k);
    }
    readText_[i] = RowText(i);
  }
  EnableRows();
}

std::string HotkeysPage::RowText(int row) const {
  const std::int32_t m = cmboModifiers[row]->ListIndex();
  const std::int32_t k = cmboKey[row]->ListIndex();
  if (m < 0 || k < 0) return "None";
  return HotkeyText({HotkeyModifierSets()[m].value, HotkeyKeys()[k].value});
}

void HotkeysPage::Save(Settings& settings) {
  if (chkGlobalHotkeys.Value() != readSwitch_)
    settings.Write(key::kGlobalHotkeys, chkGlobalHotkeys.Value() == ui::CheckBox::kChecked ? "1" : "0");
  const auto actions = HotkeyActions();
  for (int i = 0; i < kHotkeyActions; ++i) {
    const std::string text = RowText(i);
    if (text != readText_[i]) settings.Write(actions[i].settingKey, text);
  }
}

std::optional<std::string> HotkeysPage::Problem() const {
  if (chkGlobalHotkeys.Value() != ui::CheckBox::kChecked) return std::nullopt;
  const auto actions = HotkeyActions();
  for (int i = 0; i < kHotkeyActions; ++i) {
    const std::string text = RowText(i);
    if (text == "None") continue;
    for (int j = i + 1; j < kHotkeyActions; ++j) {
      if (RowText(j) == text)
        return std::string(actions[i].name) + " and " + std::string(actions[j].name) + " both use " + text +
               ".\r\n\r\nChoose a different key for one of them.";
    }
  }
  return std::nullopt;
}

void HotkeysPage::EnableRows() {
  const bool on = chkGlobalHotkeys.Value() == ui::CheckBox::kChecked;
  for (int i = 0; i < kHotkeyActions; ++i) {
    cmboModifiers[i]->SetEnabled(on);
    cmboKey[i]->SetEnabled(on);
  }
}

}  // namespace lirko
