// Playlist mode: loading the play queue from the current playlist, its
// shuffle, placing the song that plays, and the look of the two modes.
#include <random>
#include <utility>

#include "core/helpers.h"
#include "core/settings.h"
#include "core/settings_keys.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "playback/frm_main.h"
#include "player/wave_fader.h"

namespace lirko {
namespace {
constexpr ui::Colour kLitCaption = 16777215;   // white
constexpr ui::Colour kGreyCaption = 12632256;  // 0xC0C0C0

// The name a queue entry is matched by: no folder, no extension.
std::string EntryName(const std::string& filename) { return LeftOfLast(RightOfLast(filename, "\\"), "."); }
}  // namespace

void FrmMain::LoadPlaylist() {
  // Its fade stops the player and pumps messages: the watcher must not take
  // that for a player that closed.
  SongChange change(*this);
  Settings settings(Svc());
  bool loaded = false;
  if (settings.ReadNumber(key::kPlayQueue) != 0) {
    // A load that reads nothing leaves no queue behind: the old entries do
    // not belong to the playlist now named.
    queue_.Replace(ReadPlaybackQueue(Svc(), CurrentPlaylist));
    const bool shuffle = settings.ReadSwitch(key::kPlaylistRandomizePlay, Fallback::kOldFirst);
    loaded = queue_.HasBounds() && !queue_[0].Filename.empty();
    if (loaded) {
      if (shuffle) ShuffleQueue();
      UsePlayList = true;
      CurrentSong = 0;
      const std::string playing = spcemu().DisplayName;
      for (std::int32_t i = 0; i <= queue_.UBound(); ++i) {
        // Literally: names may hold the pattern characters # [ ? *.
        if (EntryName(queue_[i].Filename) == playing) {
          CurrentSong = static_cast<std::int16_t>(i);
          break;
        }
      }
      if (CurrentSong < 0 || CurrentSong > queue_.UBound()) CurrentSong = 0;
      const QueueEntry& current = queue_[CurrentSong];
      lblSong.SetCaption(LeftOfLast(current.Filename, "."));
      lblTime.SetCaption(FormatTime(PlayingTime(current.Dur)));
      if (CurrentSong == 0) {
        if (spcemu().Playing()) FadeWave(Svc(), spcemu(), *this);
        Play();
      }
      SwitchToPlaylist();
      mnuOptionsPlaylistMode->SetChecked(UsePlayList);
      return;
    }
  }
  lblSong.SetCaption(main_text::kClickPlay);
  lblTime.SetCaption(main_text::kSingleFileMode);
  SwitchToSingle();
}

// Every order equally likely: position i swaps with one drawn from i to the end.
void FrmMain::ShuffleQueue() {
  if (!queue_.HasBounds()) return;
  std::function<double()> draw = random;
  if (!draw) {
    const LocalTime t = Svc().clock->Now();
    const std::uint64_t seed =
        Svc().clock->NowMs() ^ (static_cast<std::uint64_t>(t.hour * 3600 + t.minute * 60 + t.second) << 32);
    auto engine = std::make_shared<std::mt19937_64>(seed);
    draw = [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
  }
  std::vector<QueueEntry>& entries = queue_.Entries();
  const std::size_t n = entries.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    std::size_t a = i + static_cast<std::size_t>(draw() * static_cast<double>(n - i));
    if (a >= n) a = n - 1;
    std::swap(entries[i], entries[a]);
  }
}

void FrmMain::SwitchToPlaylist() {
  for (CoolButton* b : {&slcbNext, &slcbPrev}) {
    b->SetTextColour(kLitCaption);
    b->SetTimerOn(true);
  }
  Settings settings(Svc());
  const std::string queue = settings.ReadText(key::kCurrentQueue);
  if (FileExists(*Svc().files, queue)) CurrentPlaylist = queue;
  if (!QueueIsLoaded(queue_)) LoadPlaylist();
}

void FrmMain::SwitchToSingle() {
  for (CoolButton* b : {&slcbNext, &slcbPrev}) {
    b->SetTextColour(kGreyCaption);
    b->SetTimerOn(false);
  }
  lblTime.SetCaption(main_text::kSingleFileMode);
}

void FrmMain::mnuOptionsPlaylistMode_Click() {
  const std::uint32_t plays = plays_;
  SetPlaylistMode(!mnuOptionsPlaylistMode->Checked());
  if (!UsePlayList) return;
  if (!FileExists(*Svc().files, CurrentPlaylist)) {
    lblTime.SetCaption(main_text::kSelectPlaylist);
  } else if (plays_ == plays) {
    // Only when the load on the way did not start its first entry already.
    Play();
  }
}

void FrmMain::SetPlaylistMode(bool on) {
  mnuOptionsPlaylistMode->SetChecked(on);
  UsePlayList = on;
  if (UsePlayList) {
    SwitchToPlaylist();
    mnuPopupPlaylist->SetEnabled(true);
  } else {
    SwitchToSingle();
    lblTime.SetCaption(main_text::kSingleFileMode);
    mnuPopupPlaylist->SetEnabled(false);
    // The song plays on, without a countdown; after a start that failed the
    // countdown must not move on to a next entry either.
    tmrCountdown.SetEnabled(false);
  }
  Settings(Svc()).Write(key::kPlayListEnabled, UsePlayList ? "1" : "0");
}

}  // namespace lirko
