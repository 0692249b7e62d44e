#pragma once
// The setup dialog: the four players' paths and every option the players,
// their configuration files and the playlists read from the settings file.
// Seven stacked pages behind one drop-down list; nothing is applied until OK.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "controls/cool_button.h"
#include "setup/hotkeys_page.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace lirko {

namespace setup_text {
inline constexpr const char* kWarningTitle = "Warning!";
inline constexpr const char* kMissingPlayer =
    "Warning!\r\n\r\nThe file you have specified as a player doesn't exist!\r\n\r\n"
    "Please check that the file is there, and that the path is correct.";
inline constexpr const char* kPickerFilter =
    "Executable files (*.exe, *.com, *.bat)|*.exe;*.com;*.bat|All Files (*.*)|*.*";
inline constexpr const char* kTimesFromTags = "Playing times from song tags";
inline constexpr const char* kSongTitles = "Song titles from tags (\"Title - Game\")";
inline constexpr const char* kAssociate = "Associate Lirko with SPC files";
}  // namespace setup_text

// OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST
inline constexpr unsigned kPickerFlags = 0x1804;
inline constexpr int kSetupPages = 7;

// What a stored text gives a control, or nullopt to leave the control at its
// preset: not a number, or a number the control cannot take.
// A check box takes 0, 1 and 2.
std::optional<int> StoredCheckValue(std::string_view text);
// An index of a list of `count` entries.
std::optional<std::int32_t> StoredListIndex(std::string_view text, std::int32_t count);
// The volume list (10% to 100%): the number over ten, halves to even, less one.
std::optional<std::int32_t> StoredVolumeIndex(std::string_view text);

class FrmSetup : public ui::Form {
 public:
  explicit FrmSetup(Services& services);
  ~FrmSetup() override;

  // Back to front.
  ui::Image imgHeader{*this, "imgHeader"};
  ui::Shape shpOval{*this, "shpOval", ui::Shape::Figure::Oval};
  ui::Shape shpRect{*this, "shpRect", ui::Shape::Figure::Rectangle};
  ui::ComboBox cmboPlayer{*this, "cmboPlayer"};

  // Page 0: SpcPlay.
  ui::PictureBox pctOptions0{*this, "pctOptions(0)"};
  ui::Label lblGen2{pctOptions0, "lblGen(2)"};
  ui::TextBox txtSpPath{pctOptions0, "txtSpPath"};
  ui::CommandButton cmdPickSpcPlay{pctOptions0, "cmdPickSpcPlay"};
  ui::Label lblGen4{pctOptions0, "lblGen(4)"};
  ui::CheckBox chkSP8Bit{pctOptions0, "chkSP8Bit"};
  ui::CheckBox chkSPSoundBuff{pctOptions0, "chkSPSoundBuff"};
  ui::CheckBox chkSPStereo{pctOptions0, "chkSPStereo"};
  ui::Label lblGen6{pctOptions0, "lblGen(6)"};
  ui::PictureBox pctHoldSPVolume{pctOptions0, "pctHoldSPVolume"};
  ui::ComboBox cmboSPVolume{pctHoldSPVolume, "cmboSPVolume"};
  ui::Label lblGen5{pctOptions0, "lblGen(5)"};
  ui::PictureBox pctHoldSpPlaybackRate{pctOptions0, "pctHoldSpPlaybackRate"};
  ui::ComboBox cmboSpPlaybackRate{pctHoldSpPlaybackRate, "cmboSpPlaybackRate"};

  // Page 1: OpenSpc.
  ui::PictureBox pctOptions1{*this, "pctOptions(1)"};
  ui::Label lblGen3{pctOptions1, "lblGen(3)"};
  ui::TextBox txtOSPath{pctOptions1, "txtOSPath"};
  ui::CommandButton cmdPickOpenspc{pctOptions1, "cmdPickOpenspc"};
  ui::Label lblGen8{pctOptions1, "lblGen(8)"};
  ui::PictureBox pctHoldOSRate{pctOptions1, "pctHoldOSRate"};
  ui::ComboBox cmboOSRate{pctHoldOSRate, "cmboOSRate"};
  ui::Label lblGen7{pctOptions1, "lblGen(7)"};
  ui::PictureBox pctHoldOSUpdate{pctOptions1, "pctHoldOSUpdate"};
  ui::ComboBox cmboOSUpdate{pctHoldOSUpdate, "cmboOSUpdate", ui::ComboBox::Style::DropDownCombo};

  // Page 2: WinSpc.
  ui::PictureBox pctOptions2{*this, "pctOptions(2)"};
  ui::Label lblGen11{pctOptions2, "lblGen(11)"};
  ui::TextBox txtWSPath{pctOptions2, "txtWSPath"};
  ui::CommandButton cmdPickWSPath{pctOptions2, "cmdPickWSPath"};
  ui::CheckBox chkWSHide{pctOptions2, "chkWSHide"};

  // Page 3: ZD-Spc.
  ui::PictureBox pctOptions3{*this, "pctOptions(3)"};
  ui::Label lblGen9{pctOptions3, "lblGen(9)"};
  ui::TextBox txtZDPath{pctOptions3, "txtZDPath"};
  ui::CommandButton cmdPickZDPath{pctOptions3, "cmdPickZDPath"};
  ui::CheckBox chkZdHide{pctOptions3, "chkZdHide"};

  // Page 4: Lirko options.
  ui::PictureBox pctOptions4{*this, "pctOptions(4)"};
  ui::Label lblGen0{pctOptions4, "lblGen(0)"};
  ui::CheckBox chkHidePlayer{pctOptions4, "chkHidePlayer"};
  ui::CheckBox chkQuitSPCPlay{pctOptions4, "chkQuitSPCPlay"};
  ui::CheckBox chkFadeOut{pctOptions4, "chkFadeOut"};
  ui::CheckBox chkUseStd{pctOptions4, "chkUseStd"};
  ui::PictureBox pctHoldPriority{pctOptions4, "pctHoldPriority"};
  ui::ComboBox cmboPriority{pctHoldPriority, "cmboPriority"};
  ui::Label lblGen1{pctOptions4, "lblGen(1)"};
  ui::CheckBox chkResetOnChange{pctOptions4, "chkResetOnChange"};
  ui::CheckBox chkRandomize{pctOptions4, "chkRandomize"};

  // Page 5: More Lirko options.
  ui::PictureBox pctOptions5{*this, "pctOptions(5)"};
  ui::CheckBox chkTimesFromTags{pctOptions5, "chkTimesFromTags"};
  ui::CheckBox chkSongTitles{pctOptions5, "chkSongTitles"};
  ui::CommandButton cmdAssociate{pctOptions5, "cmdAssociate"};

  // Page 6: the global hotkeys.
  HotkeysPage hotkeys{*this};

  CoolButton slcbCancel{*this, "slcbCancel"};
  CoolButton slcbOK{*this, "slcbOK"};

  std::array<ui::PictureBox*, kSetupPages> pctOptions{&pctOptions0, &pctOptions1, &pctOptions2, &pctOptions3,
                                                      &pctOptions4, &pctOptions5, &hotkeys.page};
  // The page in front.
  int Page() const { return page_; }

  void ReadOptions();
  void SaveOptions();
  void cmboPlayer_Click();
  void slcbOK_Click();
  void slcbCancel_Click();
  // The "..." button of player `player` (0 to 3).
  void PickPlayer(int player);
  // Warns when `path` names no file.
  void CheckPlayerPath(const std::string& path);

 protected:
  void Form_Load() override;
  void Form_Unload() override;
  void Form_DpiChanged() override { FitToScale(); }
  // Our drawings and the lists tucked into frames, in the pixels of the
  // window's scale.
  void FitToScale();

 private:
  void ShowPage(int page);
  void NameOwnPlayer();
  ui::TextBox& PathBox(int player);
  int page_ = 0;
  bool picking_ = false;
};

// Our own art for the dialog's header band, sized in pixels.
ui::PictureRef SetupHeaderPicture(std::int32_t width, std::int32_t height, ui::TwipsScale scale = {});

// Opens the dialog modally, a fresh window each time.
void ShowSetupDialog(Services& services);

}  // namespace lirko
