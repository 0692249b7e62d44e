#include "playback/frm_main.h"

#include <string>

#include "controls/window_helpers.h"
#include "core/helpers.h"
#include "core/settings.h"
#include "core/settings_keys.h"
#include "core/startup.h"
#include "platform/dialogs.h"
#include "platform/drops.h"
#include "platform/file_system.h"
#include "playback/main_pictures.h"
#include "player/own_player_link.h"
#include "playlist/temp_folder.h"

namespace lirko {
namespace {

constexpr ui::Colour kButtonBack = 5388560;      // 0x523910
constexpr ui::Colour kButtonBevelHi = 16761024;  // 0xFFC0C0
constexpr ui::Colour kButtonBevelLo = 8388608;   // 0x800000
constexpr ui::Colour kTransportOver = 16773360;  // 0xFFF0F0

constexpr const char* kWelcome =
    "Hi, welcome to Lirko!\r\n\r\nThis is the first time you've run this frontend. You'll need to set up "
    "your players to get it working.\r\n\r\nClick on the Options arrow to bring up a menu, and select "
    "Setup. Fill in all the information, and that's it!";
constexpr const char* kSaturday = "It's Saturday. Do you want to view the notice board for Lirko?";
constexpr const char* kNoChangeWhilePlaying =
    "Sorry, you can't change player while playing. Stop playing first.";
constexpr const char* kNotInPlaylistMode = "You're not in Playlist mode, so this window isn't available.";

void StyleButton(CoolButton& b, std::string caption, const char* font, double size, ui::Colour over) {
  b.SetBackColour(kButtonBack);
  b.SetBevelHi(kButtonBevelHi);
  b.SetBevelLo(kButtonBevelLo);
  b.SetTextColour(ui::kWhite);
  b.SetTextColourOver(over);
  b.SetTextFont(ui::MakeFont(font, size));
  b.SetCaption(std::move(caption));
}

void StyleLine(ui::Label& l, std::string caption) {
  l.SetForeColour(ui::kWhite);
  l.SetTransparent(true);
  l.SetFont(ui::MakeFont("Arial", 8.25));
  l.SetCaption(std::move(caption));
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

constexpr int kSaturdayIndex = 6;  // LocalTime counts from Sunday = 0

}  // namespace

std::string DateText(const LocalTime& t) {
  return TwoDigits(t.month) + "-" + TwoDigits(t.day) + "-" + std::to_string(t.year);
}

FrmMain::FrmMain(Services& services, PlayQueueList& queue, ZipLists& zipLists, ZipListView& zipPicker,
                 MainWindowLinks links)
    : Form(services, "frmMain", 5190, 5175),
      cSubclass(*services.hooks),
      cSysTray1(*services.tray),
      volume(services, slcbVolUp, slcbVolDown, pctBar, tmrVolWatch),
      queue_(queue),
      zipLists_(zipLists),
      zipPicker_(zipPicker),
      links_(std::move(links)),
      globalKeys_(services.hotkeys) {
  if (services.volume != nullptr) {
    deviceVolume_ = services.volume;
    ownVolume_ = std::make_unique<OwnPlayerVolume>(*deviceVolume_, [this] { return spcemu_.get(); });
    services.volume = ownVolume_.get();
  }
  BuildControls();
  BuildMenus();
  WireEvents();
  volume.onActiveChange = [this](bool active) { ShowVolumeBarActive(active); };
}

FrmMain::~FrmMain() {
  Unload();
  if (ownVolume_) Svc().volume = deviceVolume_;
}

SpcEmuW& FrmMain::spcemu() {
  if (!spcemu_) spcemu_ = std::make_unique<SpcEmuW>(Svc());
  return *spcemu_;
}

void FrmMain::BuildControls() {
  SetBackColour(ui::kBlack);
  // Found by this name: the second copy brings it forward, tests look for it.
  SetWindowTitle(kAppTitle);
  slcbVolUp.Move(4290, 1590, 405, 195);
  StyleButton(slcbVolUp, "5", "Marlett", 9.75, kButtonBevelHi);
  pctBar.Move(4305, 3210, 375, 120);
  pctBar.SetBorder(false);
  pctBar.SetBackColour(ui::kBlack);
  pctBar.SetToolTip(kVolumeBarTip);
  slcbNext.Move(3990, 4020, 795, 765);
  StyleButton(slcbNext, ":", "Webdings", 24, kTransportOver);
  slcbPlayList.Move(3540, 480, 465, 330);
  StyleButton(slcbPlayList, "6", "Marlett", 20.25, kButtonBevelHi);
  slcbOptions.Move(420, 3600, 465, 330);
  StyleButton(slcbOptions, "6", "Marlett", 20.25, kButtonBevelHi);
  slcbPlay.Move(3120, 4020, 795, 765);
  StyleButton(slcbPlay, "4", "Webdings", 24, kTransportOver);
  slcbStop.Move(2265, 4020, 795, 765);
  StyleButton(slcbStop, "<", "Webdings", 24, kTransportOver);
  slcbPrev.Move(1410, 4020, 795, 765);
  StyleButton(slcbPrev, "9", "Webdings", 24, kTransportOver);
  slcbVolDown.Move(4290, 3360, 405, 195);
  StyleButton(slcbVolDown, "6", "Marlett", 9.75, kButtonBevelHi);
  imgTitle.Move(150, 180, 1275, 465);
  lblAuthors.Move(390, 2520, 2085, 225);
  StyleLine(lblAuthors, "");
  lblSong.Move(390, 1290, 2025, 225);
  StyleLine(lblSong, main_text::kNoSongChosen);
  lblSong.SetEndEllipsis(true);  // a long title wrapped into a cut second line
  imgInactive.Move(150, 180, 1230, 465);
  imgInactive.SetVisible(false);
  lblTime.Move(390, 1905, 2025, 225);
  StyleLine(lblTime, main_text::kNotPlaying);
}

void FrmMain::BuildMenus() {
  mnuOptionsPlaylistMode = &mnuOptions.Add("mnuOptionsPlaylistMode", "Playlist mode");
  mnuOptions.AddSeparator("mnuDivider");
  mnuOptionsPlayerM = &mnuOptions.Add("mnuOptionsPlayerM", "Player");
  for (int i = 0; i < 4; ++i)
    mnuOptionsPlayer[i] = &mnuOptionsPlayerM->Add("mnuOptionsPlayer", kPlayerNames[i], i);
  mnuOptions.AddSeparator("mnuDivider5");
  mnuOptionsSetup = &mnuOptions.Add("mnuOptionsSetup", "&Setup...");
  mnuOptionsAbout = &mnuOptions.Add("mnuOptionsAbout", "&About...");
  mnuOptionsUpdates = &mnuOptions.Add("mnuOptionsUpdates", "&Updates...");
  mnuOptions.AddSeparator("mnuDivider1");
  mnuOptionsMinimize = &mnuOptions.Add("mnuOptionsMinimize", "Minimi&ze");
  mnuOptions.AddSeparator("mnuDivider2");
  mnuOptionsExit = &mnuOptions.Add("mnuOptionsExit", "E&xit");

  mnuPopupNext = &mnuPopup.Add("mnuPopupNext", "&Next Song");
  mnuPopupPlay = &mnuPopup.Add("mnuPopupPlay", "&Play");
  mnuPopupStop = &mnuPopup.Add("mnuPopupStop", "&Stop");
  mnuPopupPrev = &mnuPopup.Add("mnuPopupPrev", "&Previous Song");
  mnuPopup.AddSeparator("mnuDivider3");
  mnuPopupPlaylist = &mnuPopup.Add("mnuPopupPlaylist", "&Playlist...");
  mnuPopup.AddSeparator("mnuDivider4");
  mnuPopupExit = &mnuPopup.Add("mnuPopupExit", "E&xit");
}

void FrmMain::WireEvents() {
  // An error that reaches an event is told, and the window goes on.
  auto guard = [this](std::function<void()> handler) {
    return [this, handler = std::move(handler)] { Guarded(handler); };
  };
  // What the user asks for during a song change waits for its end; a Stop
  // also keeps the change from starting the next song.
  auto next = guard([this] {
    Request([this] {
      if (UsePlayList) NextPlaylist();
    });
  });
  auto prev = guard([this] {
    Request([this] {
      if (UsePlayList) PrevPlaylist();
    });
  });
  auto play = guard([this] { Request([this] { Play(); }); });
  auto stop = guard([this] {
    if (ChangingSong()) stopAsked_ = true;
    Request([this] { StopPlaying(); });
  });
  auto exit = guard([this] { Request([this] { ExitProgram(); }); });
  slcbPlay.onClick = play;
  slcbStop.onClick = stop;
  slcbNext.onClick = next;
  slcbPrev.onClick = prev;
  slcbOptions.onClick = guard([this] { slcbOptions_Click(); });
  slcbPlayList.onClick = guard([this] { slcbPlayList_Click(); });
  mnuPopupNext->onClick = next;
  mnuPopupPlay->onClick = play;
  mnuPopupStop->onClick = stop;
  mnuPopupPrev->onClick = prev;
  mnuPopupPlaylist->onClick = guard([this] {
    if (links_.playlistViewer) links_.playlistViewer();
  });
  mnuPopupExit->onClick = exit;

  mnuOptionsPlaylistMode->onClick = guard([this] { mnuOptionsPlaylistMode_Click(); });
  for (int i = 0; i < 4; ++i) mnuOptionsPlayer[i]->onClick = guard([this, i] { mnuOptionsPlayer_Click(i); });
  mnuOptionsSetup->onClick = guard([this] {
    RunAroundButtonTimers(links_.setupDialog);
    NamePlayers();  // a path may now name our own player, or no longer
    ApplyHotkeys();
  });
  mnuOptionsAbout->onClick = guard([this] { RunAroundButtonTimers(links_.aboutBox); });
  mnuOptionsUpdates->onClick = guard([this] {
    if (links_.noticeBoard) links_.noticeBoard();
  });
  mnuOptionsMinimize->onClick = guard([this] { mnuOptionsMinimize_Click(); });
  mnuOptionsExit->onClick = exit;

  tmrCountdown.onTimer = guard([this] { tmrCountdown_Timer(); });
  tmrAppWatcher.onTimer = guard([this] { tmrAppWatcher_Timer(); });
  tmrHandedSongs.onTimer = guard([this] { tmrHandedSongs_Timer(); });
  MakeHeader(imgTitle);
  // The window's own mouse-down is the volume track's click.
  onMouseDownAt = [this](int button, int, std::int32_t xTwips, std::int32_t yTwips) {
    volume.TrackMouseDown(button, xTwips, yTwips);
  };
  cSysTray1.MouseDown = [this](std::int16_t button, std::int32_t id) { cSysTray1_MouseDown(button, id); };
  cSysTray1.MouseDblClick = [this](std::int16_t button, std::int32_t id) {
    cSysTray1_MouseDblClick(button, id);
  };
  cSubclass.WndProc = [this](std::uint32_t& msg, std::uintptr_t& wParam, std::intptr_t& lParam,
                             std::intptr_t& result) { cSubclass_WndProc(msg, wParam, lParam, result); };
}

void FrmMain::SetPictures() {
  const ui::TwipsScale s = Scale();
  auto px = [&s](std::int32_t twips) { return s.ToPixelsX(twips); };
  auto py = [&s](std::int32_t twips) { return s.ToPixelsY(twips); };
  SetPicture(MainBackgroundPicture(px(Width()), py(Height())));
  imgTitle.SetPicture(MainTitlePicture(px(imgTitle.Width()), py(imgTitle.Height())));
  imgInactive.SetPicture(MainInactiveTitlePicture(px(imgInactive.Width()), py(imgInactive.Height())));
  ShowVolumeBarActive(volume.Active());
  cSysTray1.SetTrayIcon(MainIconPicture(16));
}

void FrmMain::ShowVolumeBarActive(bool active) {
  const ui::TwipsScale s = Scale();
  const std::int32_t w = s.ToPixelsX(pctBar.Width());
  const std::int32_t h = s.ToPixelsY(pctBar.Height());
  pctBar.SetPicture(active ? VolumeBarPicture(w, h) : InactiveVolumeBarPicture(w, h));
  pctBar.SetToolTip(active ? kVolumeBarTip : kVolumeBarInactiveTip);
}

void FrmMain::Form_Load() {
  SetPictures();
  cSysTray1.SetTrayTip(kAppTitle);
  cSysTray1.SetInTray(true);

  // One short line each: the credit line is 2085 twips wide.
  PlayerCredits = {"SpcPlay, by its authors", "OpenSpc, by its authors", "WinSpc, by its authors",
                   "ZD-Spc, by its authors"};

  Settings settings(Svc());
  // Stored as a signed 32-bit number: the second copy reads it back so.
  settings.Write(key::kCurrentHwnd, std::to_string(static_cast<std::int32_t>(Handle())));

  if (settings.ReadNumber(key::kPlayListEnabled) == 1) {
    CurrentPlaylist = settings.ReadText(key::kCurrentQueue);
    SwitchToPlaylist();
    if (!QueueIsLoaded(queue_)) LoadPlaylist();
  } else {
    SwitchToSingle();
  }

  FirstRun = settings.ReadText(key::kRanBefore) != "1";
  if (FirstRun) {
    Svc().dialogs->MessageBox(kWelcome, mb::kIconInformation, "Welcome!");
    settings.Write(key::kRanBefore, "1");
    // Exit would otherwise leave the music playing with no window left to
    // stop it; a choice already stored (under either name) stays.
    if (settings.ReadText(key::kOnExitQuitPlayer, Fallback::kCurrentFirst).empty())
      settings.Write(key::kOnExitQuitPlayer, "1");
  }

  const std::string today = DateText(Svc().clock->Now());
  if (Svc().clock->Now().dayOfWeek == kSaturdayIndex && settings.ReadText(key::kLastCheck) != today) {
    if (Svc().dialogs->MessageBox(kSaturday, mb::kIconQuestion | mb::kYesNo, "Question") == mb::kAnswerYes &&
        links_.noticeBoard)
      links_.noticeBoard();
  }
  settings.Write(key::kLastCheck, today);

  if (!FirstRun) {
    QuietPlayerCheck = true;
    ReadPlayerOptions();
    QuietPlayerCheck = false;
  }

  NamePlayers();
  for (int i = 0; i < 4; ++i) mnuOptionsPlayer[i]->SetChecked(i == PlayerNumber);
  spcemu().PlayerNumber = PlayerNumber;

  StartButtonTimers(*this);
  volume.Vol_PositionBar();
  CenterOnWorkArea(*this);

  cSubclass.SetHwnd(Handle());
  for (std::uint32_t msg : {Svc().HandoffMessage, kWmActivateApp, kWmSize, kWmDropFiles, kWmActivate,
                            kWmHotkey, kWmAppCommand, kWmCopyData}) {
    cSubclass.SetMessages(msg, true);
  }
  if (Svc().drops != nullptr) Svc().drops->AcceptFiles(Handle(), cSubclass.Messages(kWmDropFiles));
  globalKeys_.Attach(Handle());
  ApplyHotkeys();
}

void FrmMain::Form_Unload() {
  TimersOff();
  waiting_.clear();
  stopAsked_ = false;
  // The release rule decides what happens to a running player; the setup's
  // "Quit player on exit" chooses between stopping it and leaving it playing.
  if (spcemu_) {
    Settings settings(Svc());
    spcemu_->TerminateOptions = settings.ReadSwitch(key::kOnExitQuitPlayer, Fallback::kCurrentFirst) ? 1 : 0;
  }
  spcemu_.reset();
  StopButtonTimers(*this);
  globalKeys_.Detach();
  cSubclass.SetHwnd(0);
  cSysTray1.SetInTray(false);
}

void FrmMain::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const Error& e) {
    ReportError(*Svc().dialogs, e);
  } catch (const std::exception& e) {
    ReportError(*Svc().dialogs, e);
  }
}

void FrmMain::TimersOff() {
  tmrAppWatcher.SetEnabled(false);
  tmrCountdown.SetEnabled(false);
}

void FrmMain::RunAroundButtonTimers(const std::function<void()>& dialog) {
  StopButtonTimers(*this);
  if (dialog) dialog();
  StartButtonTimers(*this);
}

void FrmMain::slcbOptions_Click() {
  const ui::TwipsScale s = Scale();
  Screen* screen = Svc().screen;
  const std::int32_t frameX = screen ? s.ToTwipsX(screen->SystemMetric(metric::kCxFixedFrame)) : 0;
  const std::int32_t frameY = screen ? s.ToTwipsY(screen->SystemMetric(metric::kCyFixedFrame)) : 0;
  const std::int32_t x = slcbOptions.Left();
  const std::int32_t y = slcbOptions.Top() + slcbOptions.Height() + ui::RoundHalfEven(2 * s.y);
  PopupMenu(mnuOptions, Left() + frameX + x, Top() + frameY + y, ui::PopupAlign::Centre);
}

void FrmMain::slcbPlayList_Click() {
  if (UsePlayList) {
    if (links_.playlistViewer) links_.playlistViewer();
    return;
  }
  Svc().dialogs->MessageBox(kNotInPlaylistMode, mb::kIconInformation, "No can do!");
}

void FrmMain::mnuOptionsPlayer_Click(int index) {
  if (index < 0 || index > 3) return;
  if (spcemu().Playing()) {
    Svc().dialogs->MessageBox(kNoChangeWhilePlaying, mb::kOk, "");
    return;
  }
  for (ui::MenuItem* item : mnuOptionsPlayer) item->SetChecked(false);
  spcemu().PlayerNumber = static_cast<std::int16_t>(index);
  mnuOptionsPlayer[index]->SetChecked(true);
  Settings settings(Svc());
  settings.Write(key::kPlayerNumber, std::to_string(index));
  const std::string path = settings.ReadText(std::string("Player") + std::to_string(index));
  spcemu().PlayerPath(FileExists(*Svc().files, path) ? path : std::string());
  lblAuthors.SetCaption(CreditLine(index));
}

void FrmMain::NamePlayers() {
  Settings settings(Svc());
  for (int i = 0; i < 4; ++i) {
    const bool own = IsDosPlayer(static_cast<std::int16_t>(i)) &&
                     IsOwnPlayerPath(settings.ReadText(std::string("Player") + std::to_string(i)));
    mnuOptionsPlayer[i]->SetCaption(own ? kOwnPlayerName : kPlayerNames[i]);
  }
}

std::string FrmMain::CreditLine(int number) {
  if (IsOwnPlayerPath(spcemu().PlayerPath())) return kOwnPlayerName;
  return PlayerCredits[static_cast<std::size_t>(number)];
}

void FrmMain::mnuOptionsMinimize_Click() {
  Hide();
  SetState(ui::WindowState::Minimized);
}

void FrmMain::cSysTray1_MouseDown(std::int16_t button, std::int32_t) {
  if (button == ui::mouse::kRight) PopupMenuAtPointer(mnuPopup);
}

void FrmMain::cSysTray1_MouseDblClick(std::int16_t, std::int32_t) {
  SetState(ui::WindowState::Normal);
  Show();
  BringToFront();
}

void FrmMain::ExitProgram() {
  // A file still in use keeps the folder, and without a temporary folder
  // there is nothing to clear: the exit goes on either way.
  try {
    ClearTempFolder(*Svc().files);
  } catch (const Error&) {
  }
  UnloadAllForms(Ui());
}

}  // namespace lirko
