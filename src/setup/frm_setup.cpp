#include "setup/frm_setup.h"

#include <cctype>
#include <cmath>

#include "controls/window_helpers.h"
#include "core/helpers.h"
#include "core/numeric.h"
#include "core/settings.h"
#include "core/settings_keys.h"
#include "platform/dialogs.h"
#include "platform/screen.h"
#include "player/own_player_link.h"
#include "shell/association.h"
#include "shell/shell_art.h"

namespace lirko {
namespace {

constexpr ui::Colour kPageColour = 0x806000;
constexpr ui::Colour kInnerColour = 0x674700;
constexpr ui::Colour kYellow = 0x00FFFF;

constexpr const char* kPages[kSetupPages] = {"SpcPlay options", "OpenSpc options", "WinSpc options",
                                             "ZD-Spc options",  "Lirko options",   "More Lirko options",
                                             "Hotkeys"};
constexpr const char* kOwnPlayerPathLabel = "Lirko's own player:";
constexpr const char* kSpRates[] = {"0. 8000 Hz",  "1. 11025 Hz", "2. 22050 Hz",
                                    "3. 44100 Hz", "4. 16000 Hz", "5. 32000 Hz"};
constexpr const char* kOsRates[] = {"0. 11906 Hz", "1. 16129 Hz", "2. 22727 Hz", "3. 45454 Hz"};
constexpr std::int32_t kSpRatePreset = 5;
constexpr std::int32_t kVolumePreset = 5;  // 60%
constexpr std::int32_t kOsRatePreset = 1;
constexpr const char* kUpdateRatePreset = "100";

const std::string_view kPlayerKeys[4] = {key::kPlayer0, key::kPlayer1, key::kPlayer2, key::kPlayer3};

ui::Font Arial() { return ui::MakeFont("Arial", 8.25); }

void StyleLabel(ui::Label& l, std::string caption, std::int32_t left, std::int32_t top, std::int32_t width) {
  l.SetCaption(std::move(caption));
  l.Move(left, top, width, 255);
  l.SetFont(ui::MakeFont("Arial", 8.25, /*bold*/ true));
  l.SetForeColour(ui::kWhite);
  l.SetBackColour(kPageColour);
}

void StyleCheck(ui::CheckBox& c, std::string caption, std::int32_t left, std::int32_t top, std::int32_t width,
                ui::Colour fore = kYellow) {
  c.SetCaption(std::move(caption));
  c.Move(left, top, width, 255);
  c.SetFont(Arial());
  c.SetForeColour(fore);
  c.SetBackColour(kPageColour);
}

void StylePathBox(ui::TextBox& t) {
  t.Move(210, 420, 3345, 315);
  t.SetFont(Arial());
  t.SetForeColour(ui::kWhite);
  t.SetBackColour(kInnerColour);
}

void StylePickButton(ui::CommandButton& b) {
  b.SetCaption("...");
  b.Move(3270, 450, 255, 255);
}

// The list's border lies outside its holder and is not drawn.
void StyleHeldList(ui::PictureBox& holder, ui::ComboBox& list, std::int32_t left, std::int32_t top) {
  holder.SetBorder(false);
  holder.Move(left, top, 1665, 255);
  holder.SetBackColour(kInnerColour);
  list.Move(-30, -30, 1725, 315);
  list.SetFont(Arial());
  list.SetForeColour(ui::kWhite);
  list.SetBackColour(kInnerColour);
}

int PresetCheckValue(std::string_view key) {
  const SettingKey* k = FindSettingKey(key);
  return k != nullptr && ParseNumeric(k->defaultValue).value_or(0) != 0 ? ui::CheckBox::kChecked
                                                                        : ui::CheckBox::kUnchecked;
}

// The hourglass while the settings are read or written, the default pointer
// afterwards, also when a step throws.
class Hourglass {
 public:
  explicit Hourglass(Screen* screen) : screen_(screen) {
    if (screen_) screen_->SetPointer(MousePointer::Hourglass);
  }
  ~Hourglass() {
    if (screen_) screen_->SetPointer(MousePointer::Default);
  }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;

 private:
  Screen* screen_;
};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::optional<int> StoredCheckValue(std::string_view text) {
  const auto n = ToInteger16(text);
  if (!n || *n < ui::CheckBox::kUnchecked || *n > ui::CheckBox::kGrayed) return std::nullopt;
  return *n;
}

std::optional<std::int32_t> StoredListIndex(std::string_view text, std::int32_t count) {
  const auto n = ToInteger16(text);
  if (!n || *n < 0 || *n >= count) return std::nullopt;
  return *n;
}

std::optional<std::int32_t> StoredVolumeIndex(std::string_view text) {
  const auto n = ParseNumeric(text);
  if (!n || !std::isfinite(*n) || std::fabs(*n) > 1e6) return std::nullopt;
  const std::int32_t index = ui::RoundHalfEven(*n / 10.0) - 1;
  if (index < 0 || index > 9) return std::nullopt;
  return index;
}

ui::PictureRef SetupHeaderPicture(std::int32_t width, std::int32_t height, ui::TwipsScale scale) {
  return HeaderBandPicture(width, height, kInnerColour, kPageColour, scale);
}

FrmSetup::FrmSetup(Services& services) : Form(services, "frmSetup", 6345, 5580) {
  SetBackColour(ui::kBlack);
  imgHeader.Move(510, 60, 5250, 750);
  shpOval.Move(240, 1380, 5745, 3315);
  shpOval.SetFill(kPageColour);
  shpOval.SetBorder(false);
  shpRect.Move(450, 1560, 5415, 2985);
  shpRect.SetFill(kInnerColour);
  shpRect.SetBorder(false);
  cmboPlayer.Move(480, 870, 1995, 330);
  cmboPlayer.SetFont(Arial());
  cmboPlayer.SetForeColour(ui::kWhite);
  cmboPlayer.SetBackColour(kInnerColour);

  for (int i = 0; i < kSetupPages; ++i) {
    ui::PictureBox& page = *pctOptions[i];
    page.SetBorder(false);
    page.SetBackColour(kPageColour);
    page.Move(1290, 1770, 3615, 2505);
  }
  pctOptions4.Move(1320, 1800, 3585, 2505);
  pctOptions5.Move(1290, 1800, 3615, 2505);

  // Page 0.
  StyleLabel(lblGen2, "SpcPlay Path:", 30, 150, 3000);
  StylePathBox(txtSpPath);
  StylePickButton(cmdPickSpcPlay);
  StyleLabel(lblGen4, "Options:", 30, 1050, 1500);
  StyleCheck(chkSP8Bit, "8 Bit sound", 150, 1380, 1620);
  StyleCheck(chkSPSoundBuff, "Sound buffering", 150, 1650, 1620);
  StyleCheck(chkSPStereo, "Stereo sound", 150, 1920, 1620);
  StyleLabel(lblGen6, "Volume", 1800, 1050, 1700);
  // Inside the page's right edge, which cut the lists' arrows.
  StyleHeldList(pctHoldSPVolume, cmboSPVolume, 1875, 1290);
  StyleLabel(lblGen5, "Playback rate", 1770, 1650, 1800);
  StyleHeldList(pctHoldSpPlaybackRate, cmboSpPlaybackRate, 1875, 1905);

  // Page 1.
  StyleLabel(lblGen3, "OpenSpc Path:", 30, 150, 3000);
  StylePathBox(txtOSPath);
  StylePickButton(cmdPickOpenspc);
  StyleLabel(lblGen8, "Playback rate", 30, 1050, 1800);
  StyleHeldList(pctHoldOSRate, cmboOSRate, 165, 1275);
  StyleLabel(lblGen7, "Update rate", 30, 1680, 1800);
  lblGen7.SetFont(ui::MakeFont("MS Sans Serif", 8.25, /*bold*/ true));
  StyleHeldList(pctHoldOSUpdate, cmboOSUpdate, 165, 1905);

  // Pages 2 and 3.
  StyleLabel(lblGen11, "WinSpc Path:", 30, 150, 3000);
  StylePathBox(txtWSPath);
  StylePickButton(cmdPickWSPath);
  StyleCheck(chkWSHide, "&Hide WinSpc", 210, 930, 2400, ui::kWhite);
  StyleLabel(lblGen9, "ZD-Spc Path:", 30, 150, 3000);
  StylePathBox(txtZDPath);
  StylePickButton(cmdPickZDPath);
  StyleCheck(chkZdHide, "&Hide ZD-Spc", 210, 930, 2400, ui::kWhite);

  // Page 4.
  StyleLabel(lblGen0, "Player session:", 690, 0, 2400);
  StyleCheck(chkHidePlayer, "Hide player window", 870, 270, 2500);
  StyleCheck(chkQuitSPCPlay, "Quit player on exit", 870, 510, 2500);
  StyleCheck(chkFadeOut, "Fade out wave", 870, 750, 2500);
  StyleCheck(chkUseStd, "Redirected stdinput", 870, 990, 2500);
  StyleHeldList(pctHoldPriority, cmboPriority, 870, 1260);
  pctHoldPriority.SetVisible(false);
  StyleLabel(lblGen1, "Playlist options:", 690, 1680, 2400);
  StyleCheck(chkResetOnChange, "&Reset on change", 870, 1950, 2500);
  chkResetOnChange.SetEnabled(false);
  StyleCheck(chkRandomize, "Randomize play", 870, 2190, 2500);

  // Page 5.
  StyleCheck(chkTimesFromTags, setup_text::kTimesFromTags, 210, 270, 3285);
  StyleCheck(chkSongTitles, setup_text::kSongTitles, 210, 570, 3285);
  cmdAssociate.SetCaption(setup_text::kAssociate);
  cmdAssociate.Move(210, 2070, 3285, 315);

  // Page 6: a row per command, its modifiers and its key; wider than the
  // others, so "Ctrl+Alt+Shift" and "Page Down" show whole.
  hotkeys.page.Move(900, 1770, 4395, 2505);
  StyleCheck(hotkeys.chkGlobalHotkeys, setup_text::kGlobalHotkeys, 150, 90, 3300, ui::kWhite);
  for (int i = 0; i < kHotkeyActions; ++i) {
    const std::int32_t top = 540 + i * 390;
    StyleLabel(*hotkeys.lblHotkey[i], hotkeys.lblHotkey[i]->Caption(), 150, top, 960);
    StyleHeldList(*hotkeys.pctHoldModifiers[i], *hotkeys.cmboModifiers[i], 1170, top);
    hotkeys.pctHoldModifiers[i]->Move(1170, top, 1440, 255);
    hotkeys.cmboModifiers[i]->Move(-30, -30, 1500, 315);
    StyleHeldList(*hotkeys.pctHoldKey[i], *hotkeys.cmboKey[i], 2700, top);
    hotkeys.pctHoldKey[i]->Move(2700, top, 1320, 255);
    hotkeys.cmboKey[i]->Move(-30, -30, 1380, 315);
  }
  StyleLabel(hotkeys.lblMediaKeys, setup_text::kMediaKeysNote, 150, 2160, 3300);
  hotkeys.lblMediaKeys.SetFont(Arial());

  slcbCancel.Move(3180, 4890, 1455, 525);
  StyleDialogButton(slcbCancel, "Cancel");
  slcbOK.Move(4710, 4890, 1455, 525);
  StyleDialogButton(slcbOK, "OK");

  MakeHeader(imgHeader);
  cmboPlayer.onClick = [this] { cmboPlayer_Click(); };
  cmdPickSpcPlay.onClick = [this] { PickPlayer(0); };
  cmdPickOpenspc.onClick = [this] { PickPlayer(1); };
  cmdPickWSPath.onClick = [this] { PickPlayer(2); };
  cmdPickZDPath.onClick = [this] { PickPlayer(3); };
  txtSpPath.onLostFocus = [this] { CheckPlayerPath(txtSpPath.Text()); };
  txtSpPath.onChange = [this] { NameOwnPlayer(); };
  txtOSPath.onChange = [this] { NameOwnPlayer(); };
  cmdPickOpenspc.onLostFocus = [this] { CheckPlayerPath(txtOSPath.Text()); };
  cmdAssociate.onClick = [this] { AssociateFiles(Svc()); };
  slcbOK.onClick = [this] { slcbOK_Click(); };
  slcbCancel.onClick = [this] { slcbCancel_Click(); };
  // Esc is Cancel. No default button: Enter in a text box must not close it.
  SetCancelButton(&slcbCancel);
}

FrmSetup::~FrmSetup() { Unload(); }

// A console player's page whose path names our own player is called so.
void FrmSetup::NameOwnPlayer() {
  const bool own[2] = {IsOwnPlayerPath(txtSpPath.Text()), IsOwnPlayerPath(txtOSPath.Text())};
  const std::int32_t index = cmboPlayer.ListIndex();
  cmboPlayer.Clear();
  for (int i = 0; i < kSetupPages; ++i) cmboPlayer.AddItem(i < 2 && own[i] ? kOwnPlayerName : kPages[i]);
  if (index >= 0) cmboPlayer.SetListIndex(index);
  lblGen2.SetCaption(own[0] ? kOwnPlayerPathLabel : "SpcPlay Path:");
  lblGen3.SetCaption(own[1] ? kOwnPlayerPathLabel : "OpenSpc Path:");
}

void FrmSetup::Form_Load() {
  StartButtonTimers(*this);
  FitToScale();

  // A fresh opening starts from the presets; the reader changes only what it can.
  cmboPlayer.Clear();
  for (const char* page : kPages) cmboPlayer.AddItem(page);
  cmboSpPlaybackRate.Clear();
  for (const char* rate : kSpRates) cmboSpPlaybackRate.AddItem(rate);
  cmboSpPlaybackRate.SetListIndex(kSpRatePreset);
  cmboSPVolume.Clear();
  for (int i = 1; i <= 10; ++i) cmboSPVolume.AddItem(std::to_string(i * 10) + "%");
  cmboSPVolume.SetListIndex(kVolumePreset);
  cmboOSRate.Clear();
  for (const char* rate : kOsRates) cmboOSRate.AddItem(rate);
  cmboOSRate.SetListIndex(kOsRatePreset);
  cmboOSUpdate.Clear();
  for (int rate = 80; rate <= 120; ++rate) cmboOSUpdate.AddItem(std::to_string(rate));

  ReadOptions();
  NameOwnPlayer();
  if (cmboPlayer.ListIndex() < 0) cmboPlayer.SetListIndex(0);
  ShowPage(cmboPlayer.ListIndex());
  CenterOnWorkArea(*this);
}

void FrmSetup::Form_Unload() { StopButtonTimers(*this); }

void FrmSetup::FitToScale() {
  const ui::TwipsScale s = Scale();
  imgHeader.SetPicture(
      SetupHeaderPicture(s.ToPixelsX(imgHeader.Width()), s.ToPixelsY(imgHeader.Height()), s));
}

void FrmSetup::ShowPage(int page) {
  if (page < 0 || page >= kSetupPages) return;
  page_ = page;
  pctOptions[page]->ZOrder(0);
  // The pages behind stay out of the Tab order.
  for (int i = 0; i < kSetupPages; ++i) pctOptions[i]->SetVisible(i == page);
}

void FrmSetup::cmboPlayer_Click() { ShowPage(cmboPlayer.ListIndex()); }

void FrmSetup::ReadOptions() {
  const Hourglass hourglass(Svc().screen);
  Settings settings(Svc());
  auto read = [&](std::string_view key) { return settings.ReadText(key, Fallback::kCurrentFirst); };
  // A box's preset is its key's default: fading is on until a 0 is stored,
  // so OK on an untouched dialog never turns it off.
  auto check = [&](ui::CheckBox& box, std::string_view key) {
    const auto v = StoredCheckValue(read(key));
    box.SetValue(v ? *v : PresetCheckValue(key));
  };
  auto index = [&](ui::ComboBox& list, std::string_view key) {
    if (const auto i = StoredListIndex(read(key), list.ListCount())) list.SetListIndex(*i);
  };

  check(chkSP8Bit, key::kSpcPlay8BitSound);
  check(chkSPSoundBuff, key::kSpcPlaySoundBuffering);
  check(chkSPStereo, key::kSpcPlayStereoSound);
  if (const auto i = StoredVolumeIndex(read(key::kSpcPlayVolume))) cmboSPVolume.SetListIndex(*i);
  index(cmboSpPlaybackRate, key::kSpcPlaySoundQuality);
  index(cmboOSRate, key::kOpenSpcSoundQuality);
  const std::string update = read(key::kOpenSpcUpdateRate);
  cmboOSUpdate.SetText(IsNumeric(update) ? update : kUpdateRatePreset);
  check(chkWSHide, key::kWinSpcHideWindow);
  check(chkZdHide, key::kZdSpcHideWindow);
  check(chkHidePlayer, key::kHidePlayer);
  check(chkQuitSPCPlay, key::kOnExitQuitPlayer);
  check(chkFadeOut, key::kFadeWaveDevice);
  check(chkUseStd, key::kRedirectStdInput);
  check(chkResetOnChange, key::kPlaylistResetOnChange);
  check(chkRandomize, key::kPlaylistRandomizePlay);
  check(chkTimesFromTags, key::kPlaylistTimesFromTags);
  check(chkSongTitles, key::kSongTitles);
  hotkeys.Read(settings);
  txtSpPath.SetText(read(key::kPlayer0));
  txtOSPath.SetText(read(key::kPlayer1));
  txtWSPath.SetText(read(key::kPlayer2));
  txtZDPath.SetText(read(key::kPlayer3));
}

void FrmSetup::SaveOptions() {
  const Hourglass hourglass(Svc().screen);
  Settings settings(Svc());
  auto value = [](const ui::CheckBox& box) { return std::to_string(box.Value()); };

  settings.Write(key::kSpcPlay8BitSound, value(chkSP8Bit));
  settings.Write(key::kSpcPlaySoundBuffering, value(chkSPSoundBuff));
  settings.Write(key::kSpcPlayStereoSound, value(chkSPStereo));
  settings.Write(key::kSpcPlayVolume, std::to_string(cmboSPVolume.ListIndex() * 10 + 10));
  settings.Write(key::kSpcPlaySoundQuality, std::to_string(cmboSpPlaybackRate.ListIndex()));
  settings.Write(key::kOpenSpcSoundQuality, std::to_string(cmboOSRate.ListIndex()));
  settings.Write(key::kOpenSpcUpdateRate, cmboOSUpdate.Text());
  settings.Write(key::kWinSpcHideWindow, value(chkWSHide));
  settings.Write(key::kZdSpcHideWindow, value(chkZdHide));
  settings.Write(key::kHidePlayer, value(chkHidePlayer));
  settings.Write(key::kOnExitQuitPlayer, value(chkQuitSPCPlay));
  settings.Write(key::kFadeWaveDevice, value(chkFadeOut));
  settings.Write(key::kRedirectStdInput, value(chkUseStd));
  settings.Write(key::kPlaylistResetOnChange, value(chkResetOnChange));
  settings.Write(key::kPlaylistRandomizePlay, value(chkRandomize));
  settings.Write(key::kPlaylistTimesFromTags, value(chkTimesFromTags));
  settings.Write(key::kSongTitles, value(chkSongTitles));
  hotkeys.Save(settings);
  // A path to nothing keeps the player stored before.
  for (int player = 0; player < 4; ++player) {
    const std::string& path = PathBox(player).Text();
    if (FileExists(*Svc().files, path)) settings.Write(kPlayerKeys[player], path);
  }
}

ui::TextBox& FrmSetup::PathBox(int player) {
  switch (player) {
    case 0:
      return txtSpPath;
    case 1:
      return txtOSPath;
    case 2:
      return txtWSPath;
    default:
      return txtZDPath;
  }
}

void FrmSetup::PickPlayer(int player) {
  if (player < 0 || player > 3) return;
  Settings settings(Svc());
  FileDialogRequest request;
  // The stored path, not the box's text, is where the picker starts.
  request.fileName = settings.ReadText(kPlayerKeys[player]);
  request.filter = setup_text::kPickerFilter;
  request.flags = kPickerFlags;
  request.owner = Handle();
  // The Open dialog takes the focus from the button: that is no leaving of
  // the button for another control, so no path check meanwhile.
  picking_ = true;
  std::optional<std::string> chosen;
  try {
    chosen = Svc().dialogs->OpenFile(request);
  } catch (...) {
    picking_ = false;
    throw;
  }
  picking_ = false;
  PathBox(player).SetText(Lower(chosen ? *chosen : request.fileName));
}

void FrmSetup::CheckPlayerPath(const std::string& path) {
  if (picking_ || FileExists(*Svc().files, path)) return;
  Svc().dialogs->MessageBox(setup_text::kMissingPlayer, mb::kIconWarning, setup_text::kWarningTitle);
}

void FrmSetup::slcbOK_Click() {
  // Two commands on one key: the page stays open to choose again.
  if (const auto problem = hotkeys.Problem()) {
    Svc().dialogs->MessageBox(*problem, mb::kIconWarning, "Hotkeys");
    cmboPlayer.SetListIndex(kSetupPages - 1);
    ShowPage(kSetupPages - 1);
    return;
  }
  SaveOptions();
  Unload();
}

void FrmSetup::slcbCancel_Click() { Unload(); }

void ShowSetupDialog(Services& services) {
  FrmSetup window(services);
  window.Show(ui::Modality::Modal);
  window.Unload();
}

}  // namespace lirko
