#pragma once
// The setup's "Hotkeys" page: the second set of global hotkeys, switched
// on or off, and for each transport command a modifier set and a key.
// Only what the user changed is written, so an untouched page leaves the
// settings as they were.
#include <array>
#include <optional>
#include <string>

#include "core/hotkey_choice.h"
#include "ui/controls.h"

namespace lirko {

class Settings;

namespace setup_text {
inline constexpr const char* kGlobalHotkeys = "Use global hotkeys";
inline constexpr const char* kMediaKeysNote = "Media keys always work.";
}  // namespace setup_text

class HotkeysPage {
 public:
  explicit HotkeysPage(ui::Container& form);

  // Back to front; the setup lays them out with its other pages.
  ui::PictureBox page;
  ui::CheckBox chkGlobalHotkeys{page, "chkGlobalHotkeys"};
  ui::Label lblHotkey0{page, "lblHotkey(0)"};
  ui::PictureBox pctHoldModifiers0{page, "pctHoldModifiers(0)"};
  ui::ComboBox cmboModifiers0{pctHoldModifiers0, "cmboModifiers(0)"};
  ui::PictureBox pctHoldKey0{page, "pctHoldKey(0)"};
  ui::ComboBox cmboKey0{pctHoldKey0, "cmboKey(0)"};
  ui::Label lblHotkey1{page, "lblHotkey(1)"};
  ui::PictureBox pctHoldModifiers1{page, "pctHoldModifiers(1)"};
  ui::ComboBox cmboModifiers1{pctHoldModifiers1, "cmboModifiers(1)"};
  ui::PictureBox pctHoldKey1{page, "pctHoldKey(1)"};
  ui::ComboBox cmboKey1{pctHoldKey1, "cmboKey(1)"};
  ui::Label lblHotkey2{page, "lblHotkey(2)"};
  ui::PictureBox pctHoldModifiers2{page, "pctHoldModifiers(2)"};
  ui::ComboBox cmboModifiers2{pctHoldModifiers2, "cmboModifiers(2)"};
  ui::PictureBox pctHoldKey2{page, "pctHoldKey(2)"};
  ui::ComboBox cmboKey2{pctHoldKey2, "cmboKey(2)"};
  ui::Label lblHotkey3{page, "lblHotkey(3)"};
  ui::PictureBox pctHoldModifiers3{page, "pctHoldModifiers(3)"};
  ui::ComboBox cmboModifiers3{pctHoldModifiers3, "cmboModifiers(3)"};
  ui::PictureBox pctHoldKey3{page, "pctHoldKey(3)"};
  ui::ComboBox cmboKey3{pctHoldKey3, "cmboKey(3)"};
  ui::Label lblMediaKeys{page, "lblMediaKeys"};

  std::array<ui::Label*, kHotkeyActions> lblHotkey{&lblHotkey0, &lblHotkey1, &lblHotkey2, &lblHotkey3};
  std::array<ui::PictureBox*, kHotkeyActions> pctHoldModifiers{&pctHoldModifiers0, &pctHoldModifiers1,
                                                               &pctHoldModifiers2, &pctHoldModifiers3};
  std::array<ui::ComboBox*, kHotkeyActions> cmboModifiers{&cmboModifiers0, &cmboModifiers1, &cmboModifiers2,
                                                          &cmboModifiers3};
  std::array<ui::PictureBox*, kHotkeyActions> pctHoldKey{&pctHoldKey0, &pctHoldKey1, &pctHoldKey2,
                                                         &pctHoldKey3};
  std::array<ui::ComboBox*, kHotkeyActions> cmboKey{&cmboKey0, &cmboKey1, &cmboKey2, &cmboKey3};

  // Fills the lists and shows what the settings hold.
  void Read(Settings& settings);
  // Writes the switch and each key only where the page now differs from
  // what Read showed.
  void Save(Settings& settings);
  // Why OK cannot take the page (two commands on one key), or nullopt.
  std::optional<std::string> Problem() const;
  // The text a row stands for: "Ctrl+Alt+Home" or "None".
  std::string RowText(int row) const;

 private:
  void EnableRows();
  int readSwitch_ = 0;
  std::array<std::string, kHotkeyActions> readText_;
};

}  // namespace lirko
