// Several songs at once: copies of the program started together by the
// shell (one per selected file) hand their songs over by message, and a drop
// may hold several; together they become the play queue without a file.
#include <algorithm>

#include "core/helpers.h"
#include "core/numeric.h"
#include "core/settings.h"
#include "core/settings_keys.h"
#include "core/startup.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "playback/frm_main.h"
#include "player/id666.h"
#include "player/wave_fader.h"

namespace lirko {
namespace {

// Copies the shell starts for one selection start within milliseconds of
// each other; songs started this close to the last of a selection that
// already plays still belong to it.
constexpr std::uint64_t kSameSelectionTicks = 20'000'000;  // 2 s in 100 ns

constexpr const char* kHandedSongMissing = "Sorry, file to be played couldn't be found!";
constexpr std::string_view kSongsMissing = "Sorry, these files couldn't be found, and were left out:\r\n";

QueueEntry SongEntry(Services& services, const std::string& path) {
  QueueEntry entry;
  entry.Path = LeftOfLast(path, "\\") + "\\";
  entry.Filename = RightOfLast(path, "\\");
  Settings settings(services);
  const std::optional<std::int32_t> box = ToInteger32(settings.ReadText(key::kDefDuration));
  entry.Dur = box.value_or(kDefaultDur);
  if (settings.ReadSwitch(key::kPlaylistTimesFromTags)) {
    if (const auto tagged = ReadSongPlayingSeconds(*services.files, path)) entry.Dur = *tagged;
  }
  return entry;
}

}  // namespace

void FrmMain::QueueHandedSong(const HandedSong& song) {
  handedWaiting_.push_back(song);
  // Each arrival starts the wait again.
  tmrHandedSongs.SetEnabled(false);
  tmrHandedSongs.SetEnabled(true);
}

void FrmMain::tmrHandedSongs_Timer() {
  tmrHandedSongs.SetEnabled(false);
  std::vector<HandedSong> songs;
  songs.swap(handedWaiting_);
  if (songs.empty()) return;
  Request([this, songs] { PlayHandedSongs(songs); });
}

void FrmMain::PlayHandedSongs(std::vector<HandedSong> songs) {
  // The shell started the copies in its order; which one got here first is chance.
  std::stable_sort(songs.begin(), songs.end(),
                   [](const HandedSong& a, const HandedSong& b) { return a.started < b.started; });
  // Within 2 s of the selection's start times, on either side.
  const bool sameSelection =
      !handedSelection_.empty() &&
      songs.front().started + kSameSelectionTicks >= handedSelection_.front().started &&
      songs.front().started <= handedSelection_.back().started + kSameSelectionTicks;
  if (!sameSelection) handedSelection_.clear();
  const std::string playing = handedSelection_.empty() ? std::string() : handedSelection_.front().path;
  handedSelection_.insert(handedSelection_.end(), songs.begin(), songs.end());
  std::stable_sort(handedSelection_.begin(), handedSelection_.end(),
                   [](const HandedSong& a, const HandedSong& b) { return a.started < b.started; });

  if (handedSelection_.size() == 1) {
    // One song: the hand-off it always was.
    const std::string path = handedSelection_.front().path;
    if (!FileExists(*Svc().files, path)) {
      Svc().dialogs->MessageBox(kHandedSongMissing, mb::kOk, "");
      handedSelection_.clear();
      return;
    }
    if (UsePlayList) mnuOptionsPlaylistMode_Click();
    PlayFileDropped(path);
    return;
  }
  // Late songs of a selection that plays join its queue; the first of the
  // selection that arrived late starts it again from the top.
  if (sameSelection && queueWithoutFile_ && UsePlayList && !playing.empty() &&
      handedSelection_.front().path == playing) {
    SongChange change(*this);
    const QueueEntry current = QueueIsLoaded(queue_) ? queue_[CurrentSong] : QueueEntry();
    std::vector<QueueEntry> entries;
    for (const HandedSong& song : handedSelection_) {
      if (FileExists(*Svc().files, song.path)) entries.push_back(SongEntry(Svc(), song.path));
    }
    queue_.Replace(std::move(entries));
    for (std::int32_t i = 0; i <= queue_.UBound(); ++i) {
      if (queue_[i] == current) CurrentSong = static_cast<std::int16_t>(i);
    }
    if (ViewerOpen() && links_.viewerReload) links_.viewerReload();
    return;
  }
  std::vector<std::string> paths;
  for (const HandedSong& song : handedSelection_) paths.push_back(song.path);
  PlaySongsTogether(paths);
}

void FrmMain::PlaySongsTogether(const std::vector<std::string>& paths) {
  SongChange change(*this);
  std::vector<QueueEntry> entries;
  std::string missing;
  for (const std::string& path : paths) {
    if (FileExists(*Svc().files, path)) {
      entries.push_back(SongEntry(Svc(), path));
    } else {
      missing += "\r\n" + path;
    }
  }
  if (!missing.empty()) Svc().dialogs->MessageBox(std::string(kSongsMissing) + missing, mb::kIconWarning, "");
  if (entries.empty()) return;
  queue_.Replace(std::move(entries));
  queueWithoutFile_ = true;
  CurrentPlaylist.clear();
  CurrentSong = 0;
  UsePlayList = true;
  mnuOptionsPlaylistMode->SetChecked(true);
  mnuPopupPlaylist->SetEnabled(true);
  PlaylistLook();
  if (spcemu().Playing()) FadeWave(Svc(), spcemu(), *this);
  Play();
  if (ViewerOpen() && links_.viewerReload) links_.viewerReload();
}

std::vector<QueueEntry> FrmMain::UnsavedQueue() const {
  std::vector<QueueEntry> entries;
  if (!queueWithoutFile_ || !QueueIsLoaded(queue_)) return entries;
  for (std::int32_t i = 0; i <= queue_.UBound(); ++i) entries.push_back(queue_[i]);
  return entries;
}

}  // namespace lirko
