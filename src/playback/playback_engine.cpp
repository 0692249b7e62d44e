// The main window's playback: what to play, starting and stopping it, the
// playlist countdown and the watcher of a player that ended by itself.
#include <cctype>
#include <exception>

#include "core/helpers.h"
#include "core/settings.h"
#include "core/settings_keys.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/processes.h"
#include "playback/frm_main.h"
#include "player/id666.h"
#include "player/wave_fader.h"
#include "playlist/song_titles.h"
#include "playlist/temp_folder.h"

namespace lirko {
namespace {

constexpr const char* kEmptyQueue = "Sorry, the Playlists' empty. Load one before trying to play it.";
constexpr const char* kPlayerMissing =
    "Error!\r\n\r\nThe player you specified could not be found!\r\nThis is probably because you haven't set "
    "up "
    "Lirko properly, or you've made a typo.\r\n\r\nEnter setup and rectify this!";
constexpr const char* kPlayerClosed =
    "Your player has closed unexpectedly.\r\n\r\nDo you want to start it up again?";
constexpr const char* kFilterWinSpc =
    "SPC Files and Zip files (*.sp? *.zip)|*.sp?;*.zip|SPC Files (*.sp?)|*.sp?|Zip Files (*.zip)|*.zip|All "
    "files "
    "(*.*)|*.*";
constexpr const char* kFilterOthers =
    "SPC Files and Zip files (*.sp? *.zs? *.zip)|*.sp?;*.zs?;*.zip|SPC Files (*.sp?)|*.sp?|ZST Files "
    "(*.zs?)|*.zs?|Zip Files (*.zip)|*.zip|All files (*.*)|*.*";

std::string ToLower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Runs one step of a routine that reports what fails and goes on.
template <typename Step>
void Trap(Dialogs& dialogs, Step&& step) {
  try {
    step();
  } catch (const Error& e) {
    ReportError(dialogs, e);
  } catch (const std::exception& e) {
    ReportError(dialogs, e);
  }
}

}  // namespace

std::string SongTitle(const std::string& path) {
  std::string title = LeftOfLast(RightOfLast(path, "\\"), ".");
  if (!title.empty()) title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
  return title;
}

// Hand-edited playlists may hold times below zero, which would never count
// down to zero: they play the default time, as an unreadable one does.
std::int32_t PlayingTime(std::int32_t dur) { return dur < 0 ? kDefaultDur : dur; }

FrmMain::SongChange::SongChange(FrmMain& window) : window_(window) { ++window_.changing_; }

FrmMain::SongChange::~SongChange() {
  if (--window_.changing_ == 0) window_.RunWaitingRequests();
}

void FrmMain::Request(std::function<void()> request) {
  if (ChangingSong()) {
    waiting_.push_back(std::move(request));
    return;
  }
  request();
}

void FrmMain::RunWaitingRequests() {
  std::vector<std::function<void()>> requests;
  requests.swap(waiting_);
  for (const auto& request : requests) {
    // Runs from a destructor: nothing may leave it.
    try {
      Guarded(request);
    } catch (...) {
    }
  }
}

bool FrmMain::ReadPlayerOptions() {
  Settings settings(Svc());
  std::int16_t number = settings.ReadNumber(key::kPlayerNumber);
  // No search could find or stop a player of another number.
  if (number < kSpcPlay || number > kZdSpc) number = kSpcPlay;
  PlayerNumber = number;
  const std::string path = settings.ReadText(std::string("Player") + std::to_string(PlayerNumber));
  if (FileExists(*Svc().files, path)) {
    spcemu().PlayerPath(ShortPathName(*Svc().files, path));
    const bool redirect = settings.ReadSwitch(key::kRedirectStdInput);
    const bool hide = settings.ReadSwitch(key::kHidePlayer);
    spcemu().Shm = (redirect ? 10 : 0) + (hide ? 1 : 0);
    return true;
  }
  if (!QuietPlayerCheck) Svc().dialogs->MessageBox(kPlayerMissing, mb::kIconWarning, "Can't play");
  return false;
}

void FrmMain::StartPlay() {
  SongChange change(*this);
  SpcEmuW& emu = spcemu();
  if (emu.Playing()) {
    // Not the fade setting's business: a running song is always faded here.
    WaveFader fader(Svc());
    fader.FadeDownVolume();
    emu.SpcEmu_Stop();
    Svc().clock->Sleep(1000);
    fader.RestoreVolume();
  }
  // The user pressed Stop while the old song was being stopped.
  if (stopAsked_) return;
  lblAuthors.SetCaption(CreditLine(PlayerNumber));
  emu.PlayerNumber = PlayerNumber;
  emu.SpcEmu_Play();
}

void FrmMain::Play() {
  SongChange change(*this);
  ++plays_;
  Dialogs& dialogs = *Svc().dialogs;
  FileSystem& files = *Svc().files;
  bool ready = false;
  Trap(dialogs, [&] { ready = ReadPlayerOptions(); });
  if (!ready) return;

  if (UsePlayList) {
    if (!QueueIsLoaded(queue_)) {
      dialogs.MessageBox(kEmptyQueue, mb::kOk, "");
      return;
    }
    QueueEntry entry;
    Trap(dialogs, [&] { entry = queue_[CurrentSong]; });
    std::string file;
    if (FileExists(files, entry.ZF)) {
      std::string folder;
      Trap(dialogs, [&] { folder = TempFolder(files); });
      if (folder.empty()) {  // told already: there is nowhere to unpack it
        TimersOff();
        lblTime.SetCaption(main_text::kNotPlaying);
        return;
      }
      Trap(dialogs, [&] { ClearTempFolder(files); });
      Trap(dialogs, [&] { files.MakeFolder(folder); });
      // The entry names the member with its folders ("more\\track01.spc"):
      // it is unpacked with them, so it lands where it is looked for.
      Trap(dialogs, [&] {
        zipLists_.IncludeList[0] = entry.Filename;
        UnzipFiles(Svc(), zipLists_, entry.ZF, folder, /*promptToOverwrite*/ true, /*overwrite*/ false,
                   /*listOnly*/ false, /*keepFolders*/ true, 1, 0);
      });
      file = AddBackslash(folder) + entry.Filename;
    } else {
      file = AddBackslash(entry.Path) + entry.Filename;
    }
    // A file no player can take would end the player at once and bring up
    // the watcher's question for the same song again: skipped as a missing one.
    std::string problem;
    if (!FileExists(files, file)) {
      problem = " does not exist.";
    } else if (const std::string why = SongFileProblem(files, file); !why.empty()) {
      problem = " is not a playable song: " + why + ".";
    }
    if (!problem.empty()) {
      const std::string text = "The current element in the playlist, " + file + problem +
                               "\r\n\r\nClick Ok to play the next file, cancel to stop playing";
      if (dialogs.MessageBox(text, mb::kIconWarning | mb::kOkCancel, "Whoa!") == mb::kAnswerCancel) {
        TimersOff();
      } else {
        NextPlaylist();
      }
      return;
    }
    Trap(dialogs, [&] { spcemu().SPCFile(ShortPathName(files, file)); });
    Trap(dialogs, [&] { StartPlay(); });
    if (!spcemu().Playing()) {
      lblTime.SetCaption(main_text::kNotPlaying);
      return;
    }
    SecondsLeft = PlayingTime(entry.Dur);
    tmrCountdown.SetEnabled(true);
    tmrAppWatcher.SetEnabled(true);
    ShowSong(SongNames(Svc()).OfFile(file, SongTitle(entry.Filename)));
    return;
  }

  FileDialogRequest request;
  request.filter = PlayerNumber == kWinSpc ? kFilterWinSpc : kFilterOthers;
  request.flags = ofn::kFileMustExist | ofn::kHideReadOnly;
  request.owner = Handle();
  const auto chosen = dialogs.OpenFile(request);
  if (!chosen) {
    TimersOff();
    return;
  }
  std::string file = *chosen;
  if (GetExtension(file) == "zip") {
    std::string extracted;
    Trap(dialogs, [&] { extracted = UnzipSongToTemp(Svc(), zipLists_, zipPicker_, PlayerNumber, file); });
    if (extracted.empty()) {
      TimersOff();
      return;
    }
    file = extracted;
  }
  if (RefusedAsNoSong(file)) return;
  ShowSong(SongNames(Svc()).OfFile(file, SongTitle(ToLower(file))));
  Trap(dialogs, [&] { spcemu().SPCFile(ShortPathName(files, file)); });
  if (spcemu().Playing()) Trap(dialogs, [&] { FadeWave(Svc(), spcemu(), *this); });
  Trap(dialogs, [&] { StartPlay(); });
  lblTime.SetCaption(main_text::kSingleFileMode);
}

bool FrmMain::RefusedAsNoSong(const std::string& file) {
  const std::string problem = SongFileProblem(*Svc().files, file);
  if (problem.empty()) return false;
  // The song playing (if any) plays on.
  Svc().dialogs->MessageBox(RightOfLast(file, "\\") + " is not a playable song: " + problem + ".",
                            mb::kIconWarning, "Can't play");
  return true;
}

void FrmMain::NextPlaylist() {
  SongChange change(*this);
  if (QueueIsLoaded(queue_)) {
    CurrentSong = CurrentSong + 1 > queue_.UBound() ? 0 : static_cast<std::int16_t>(CurrentSong + 1);
  }
  if (ViewerOpen() && links_.viewerSelect) links_.viewerSelect(CurrentSong);
  FadeWave(Svc(), spcemu(), *this);
  Play();
}

void FrmMain::PrevPlaylist() {
  SongChange change(*this);
  if (QueueIsLoaded(queue_)) {
    CurrentSong = CurrentSong - 1 < 0 ? queue_.UBound() : static_cast<std::int16_t>(CurrentSong - 1);
  }
  if (ViewerOpen() && links_.viewerSelect) links_.viewerSelect(CurrentSong);
  FadeWave(Svc(), spcemu(), *this);
  Play();
}

void FrmMain::PlayEntry(std::int16_t entry) {
  SongChange change(*this);
  CurrentSong = entry;
  FadeWave(Svc(), spcemu(), *this);
  Play();
}

void FrmMain::StopPlaying() {
  SongChange change(*this);
  stopAsked_ = false;
  TimersOff();
  spcemu().SpcEmu_Stop();
  lblTime.SetCaption(main_text::kNotPlaying);
  cSysTray1.SetTrayTip(kAppTitle);
}

void FrmMain::ShowSong(const std::string& name) {
  lblSong.SetCaption(name);
  cSysTray1.SetTrayTip(name.empty() ? std::string(kAppTitle) : name);
}

void FrmMain::tmrCountdown_Timer() {
  // A tick during a change would start a second one inside it.
  if (ChangingSong()) return;
  if (SecondsLeft > 0) {
    --SecondsLeft;
    lblTime.SetCaption(FormatTime(SecondsLeft));
    return;
  }
  tmrCountdown.SetEnabled(false);
  NextPlaylist();
}

void FrmMain::tmrAppWatcher_Timer() {
  // While a song is changed the old player is gone on purpose; and the
  // question below is a change of its own, so its ticks wait for the answer.
  if (ChangingSong()) return;
  SpcEmuW& emu = spcemu();
  if (Svc().processes->ExitCode(emu.hProcess) == kStillActive) return;
  SongChange change(*this);
  emu.SpcEmu_Stop();
  int answer = 0;
  // As around every modal window: the hover timers rest while the box is
  // open and start afresh after it, whatever activation messages the box
  // brought or left out.
  RunAroundButtonTimers(
      [&] { answer = Svc().dialogs->MessageBox(kPlayerClosed, mb::kIconQuestion | mb::kYesNo, "Question"); });
  if (answer != mb::kAnswerNo) {
    Play();
    return;
  }
  TimersOff();
  lblTime.SetCaption(main_text::kNotPlaying);
}

bool FrmMain::ViewerOpen() const {
  const std::vector<std::string> names = Ui().LoadedNames();
  return FormIsLoaded(names, kViewerFormName);
}

}  // namespace lirko
