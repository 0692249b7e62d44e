// What reaches the main window from outside its controls: activation,
// minimizing, dropped files and hand-offs from a second copy.
#include <algorithm>
#include <exception>

#include "controls/window_helpers.h"
#include "core/helpers.h"
#include "core/settings.h"
#include "core/settings_keys.h"
#include "core/startup.h"
#include "platform/dialogs.h"
#include "platform/drops.h"
#include "platform/file_system.h"
#include "playback/frm_main.h"
#include "player/wave_fader.h"
#include "playlist/song_titles.h"
#include "playlist/zip_list.h"

namespace lirko {
namespace {

constexpr std::string_view kDropExtensions = "SPC SP1 SP2 SP3 SP4 SP5 SP6 SP7 SP8 SP9 SP0";
constexpr const char* kNotSpc = "Sorry, this file's not a valid SPC File!";
constexpr const char* kHandedSongMissing = "Sorry, file to be played couldn't be found!";

}  // namespace

bool IsDropExtension(const std::string& extension) {
  if (extension.empty()) return true;  // a name without a dot is offered to the player
  const std::string wanted = ToUpper(extension);
  std::string_view list = kDropExtensions;
  while (!list.empty()) {
    const std::size_t space = list.find(' ');
    if (list.substr(0, space) == wanted) return true;
    list = space == std::string_view::npos ? std::string_view{} : list.substr(space + 1);
  }
  return false;
}

void FrmMain::cSubclass_WndProc(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam,
                                std::intptr_t& result) {
  if (msg == kWmActivate) {
    // Passed on: the window's own procedure sets the focus.
    result = cSubclass.CallWndProc(msg, wParam, lParam);
    // The window active again means the program is: a box closing can leave
    // a deactivation without its WM_ACTIVATEAPP back (seen under Wine),
    // and the buttons would stay deaf to the pointer.
    if (LoWord(static_cast<std::int32_t>(wParam)) != kWaInactive && !AppActive) {
      Guarded([&] {
        AppActive = true;
        StartButtonTimers(*this);
        imgInactive.SetVisible(false);
      });
    }
    return;
  }
  if (msg == kWmAppCommand || msg == kWmHotkey) {
    const Transport command = globalKeys_.Command(msg, wParam, lParam);
    if (command == Transport::kNone) {
      // Not ours: the window's procedure hands an app command on to the shell.
      result = cSubclass.CallWndProc(msg, wParam, lParam);
      return;
    }
    Guarded([&] { TransportKey(command); });
    result = msg == kWmAppCommand ? 1 : 0;  // an app command answered TRUE is taken
    return;
  }
  // The window's procedure is not there to catch what goes wrong here.
  Guarded([&] {
    if (msg == kWmActivateApp) {
      const std::int16_t active = LoWord(static_cast<std::int32_t>(wParam));
      if (active == 0) {
        AppActive = false;
        StopButtonTimers(*this);
      } else if (active == 1) {
        AppActive = true;
        StartButtonTimers(*this);
      }
      imgInactive.SetVisible(!AppActive);
    } else if (msg == kWmDropFiles) {
      HandleDrop(wParam);
    } else if (msg == kWmSize) {
      if (wParam == kSizeMinimized && State() != ui::WindowState::Minimized)
        SetState(ui::WindowState::Minimized);
    } else if (msg == Svc().HandoffMessage && msg != 0) {
      HandleHandoff(wParam);
    } else if (msg == kWmCopyData) {
      const std::optional<HandedSong> song =
          Svc().instances ? Svc().instances->ReceivedSong(lParam) : std::nullopt;
      if (!song) {
        result = cSubclass.CallWndProc(msg, wParam, lParam);
        return;
      }
      // Only recorded here: the sender waits for the answer.
      QueueHandedSong(*song);
      result = kSongAccepted;
    }
  });
}

void FrmMain::TransportKey(Transport command) {
  // A song being started counts as playing: Play/Pause then stops it.
  const bool playing = ChangingSong() || spcemu().Playing();
  switch (command) {
    case Transport::kPlayPause:
      (playing ? slcbStop : slcbPlay).onClick();
      break;
    case Transport::kPlay:
      if (!playing) slcbPlay.onClick();
      break;
    case Transport::kPause:
      if (playing) slcbStop.onClick();
      break;
    case Transport::kStop:
      slcbStop.onClick();
      break;
    case Transport::kNext:
      slcbNext.onClick();
      break;
    case Transport::kPrevious:
      slcbPrev.onClick();
      break;
    case Transport::kNone:
      break;
  }
}

void FrmMain::ApplyHotkeys() {
  const std::vector<std::string> held = globalKeys_.Apply(ReadHotkeySet(Svc()));
  if (!held.empty()) Svc().dialogs->MessageBox(HeldKeysMessage(held), mb::kIconWarning, "Hotkeys");
}

void FrmMain::HandleDrop(std::uintptr_t drop) {
  Drops& drops = *Svc().drops;
  const std::uint32_t count = drops.Count(drop);
  // The drop handle is released at once; during a change its names wait.
  std::vector<std::string> names;
  for (std::uint32_t i = 0; i < count; ++i) {
    // One name that cannot be read leaves the others, and the release, to come.
    Guarded([&] { names.push_back(TrimAtNull(drops.Name(drop, i))); });
  }
  drops.Finish(drop);
  if (ChangingSong()) {
    Request([this, names] { TakeDropped(names); });
    return;
  }
  TakeDropped(names);
}

void FrmMain::TakeDropped(const std::vector<std::string>& names) {
  const auto isSong = [](const std::string& name) { return IsDropExtension(GetExtension(name)); };
  const bool together = std::count_if(names.begin(), names.end(), isSong) > 1;
  std::vector<std::string> songs;
  for (const std::string& name : names) {
    Guarded([&] {
      if (!isSong(name)) {
        Svc().dialogs->MessageBox(kNotSpc, mb::kIconWarning, "Can't play");
      } else if (together) {
        songs.push_back(name);
      } else {
        if (UsePlayList) mnuOptionsPlaylistMode_Click();
        PlayFileDropped(name);
      }
    });
  }
  // Several songs dropped together play one after another, in the drop's order.
  if (together) Guarded([&] { PlaySongsTogether(songs); });
}

void FrmMain::HandleHandoff(std::uintptr_t code) {
  if ((code == kHandoffPlaySong || code == kHandoffLoadPlaylist) && ChangingSong()) {
    Request([this, code] { HandleHandoff(code); });
    return;
  }
  switch (code) {
    case kHandoffPlaySong:
      if (UsePlayList) mnuOptionsPlaylistMode_Click();
      PlayMessaged();
      break;
    case kHandoffLoadPlaylist: {
      // The mode switch and the load may each change the song: one change,
      // and one start of the song.
      SongChange change(*this);
      const std::uint32_t plays = plays_;
      if (!UsePlayList) SetPlaylistMode(true);  // loads the named playlist when none is loaded
      const std::string queue = Settings(Svc()).ReadText(key::kCurrentQueue);
      if (FileExists(*Svc().files, queue)) {
        CurrentPlaylist = queue;
      } else {
        CurrentSong = 0;
      }
      UsePlayList = true;
      mnuOptionsPlaylistMode->SetChecked(true);
      SwitchToPlaylist();
      mnuPopupPlaylist->SetEnabled(true);
      if (plays_ == plays) LoadPlaylist();
      if (ViewerOpen() && links_.viewerReload) links_.viewerReload();
      break;
    }
    case kHandoffReassertTray:
      cSysTray1.SetInTray(false);
      cSysTray1.SetInTray(true);
      break;
    default:
      break;
  }
}

void FrmMain::PlayFileDropped(const std::string& path) {
  SongChange change(*this);
  if (!ReadPlayerOptions()) return;
  if (RefusedAsNoSong(path)) return;
  ShowSong(SongNames(Svc()).OfFile(path, SongTitle(FindFileName(*Svc().files, path))));
  spcemu().SPCFile(ShortPathName(*Svc().files, path));
  if (spcemu().Playing()) FadeWave(Svc(), spcemu(), *this);
  StartPlay();
  lblTime.SetCaption(main_text::kSingleFileMode);
}

void FrmMain::PlayMessaged() {
  // The picker below pumps messages: what arrives meanwhile waits.
  SongChange change(*this);
  if (!ReadPlayerOptions()) return;
  std::string path = Settings(Svc()).ReadText(key::kMessagePlay);
  if (!FileExists(*Svc().files, path)) {
    Svc().dialogs->MessageBox(kHandedSongMissing, mb::kOk, "");
    return;
  }
  // An archive as Play takes a chosen one: the user picks the song.
  if (EqualsNoCase(GetExtension(path), "zip")) {
    path = UnzipSongToTemp(Svc(), zipLists_, zipPicker_, PlayerNumber, path);
    if (path.empty()) return;
  }
  PlayFileDropped(path);
}

}  // namespace lirko
