#pragma once
// The program's main window: the transport and volume buttons, the three
// text lines, the options and tray menus, and the state the playback
// engine, playlist mode and the requests from outside share.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/cool_button.h"
#include "controls/subclass.h"
#include "platform/clock.h"
#include "platform/instance.h"
#include "playback/global_keys.h"
#include "playback/play_queue.h"
#include "player/own_player_volume.h"
#include "player/spc_emu.h"
#include "player/volume_bar.h"
#include "playlist/zip_files.h"
#include "playlist/zip_list.h"
#include "shell/sys_tray.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace lirko {

// A day as the settings keep it ("LastCheck"): mm-dd-yyyy.
std::string DateText(const LocalTime& t);

// The windows the main window opens that belong to other parts of the
// program. The program fills in those that exist; an empty one does nothing.
struct MainWindowLinks {
  std::function<void()> setupDialog;     // modal
  std::function<void()> aboutBox;        // modal
  std::function<void()> noticeBoard;     // modal
  std::function<void()> playlistViewer;  // modeless
  // The open viewer's song list selects an entry, or is filled again.
  std::function<void(std::int16_t entry)> viewerSelect;
  std::function<void()> viewerReload;
};

inline constexpr const char* kViewerFormName = "frmPlaylistDisp";
inline constexpr std::uint32_t kWmActivateApp = 0x1C;
inline constexpr std::uint32_t kWmActivate = 0x06;
inline constexpr std::int16_t kWaInactive = 0;
inline constexpr std::uint32_t kWmSize = 0x05;
inline constexpr std::uint32_t kWmDropFiles = 0x233;
inline constexpr std::uintptr_t kSizeMinimized = 1;

// Messages of the main window shown to the user.
inline constexpr const char* kVolumeBarTip = "You can't drag this.";
inline constexpr const char* kVolumeBarInactiveTip =
    "Windows lets Lirko set no volume for this player: use the system's volume control.";

namespace main_text {
inline constexpr const char* kNotPlaying = "(Not playing)";
inline constexpr const char* kSingleFileMode = "(Single file mode)";
inline constexpr const char* kSelectPlaylist = "(Select a playlist file)";
inline constexpr const char* kNoSongChosen = "(No song chosen)";
inline constexpr const char* kClickPlay = "Click play to select a spc file.";
}  // namespace main_text

// Whether a dropped file's extension may be played: anywhere in the drop
// list, without case; a name without extension is taken.
bool IsDropExtension(const std::string& extension);
// "Song" from "c:\music\song.spc": the name without folder and extension,
// first character upper case.
std::string SongTitle(const std::string& path);
// The seconds a queue entry plays: a time below zero plays the default.
std::int32_t PlayingTime(std::int32_t dur);

class FrmMain : public ui::Form {
 public:
  FrmMain(Services& services, PlayQueueList& queue, ZipLists& zipLists, ZipListView& zipPicker,
          MainWindowLinks links = {});
  ~FrmMain() override;

  // Controls, back to front.
  ui::Timer tmrAppWatcher{*this, "tmrAppWatcher", 250, false};
  // Songs handed over by copies started together are gathered until none
  // has come for this long.
  ui::Timer tmrHandedSongs{*this, "tmrHandedSongs", 500, false};
  ui::Timer tmrCountdown{*this, "tmrCountdown", 1000, false};
  ui::Timer tmrVolWatch{*this, "tmrVolWatch", 500, true};
  CoolButton slcbVolUp{*this, "slcbVolUp"};
  ui::PictureBox pctBar{*this, "pctBar"};
  CoolButton slcbNext{*this, "slcbNext"};
  CoolButton slcbPlayList{*this, "slcbPlayList"};
  CoolButton slcbOptions{*this, "slcbOptions"};
  CoolButton slcbPlay{*this, "slcbPlay"};
  CoolButton slcbStop{*this, "slcbStop"};
  CoolButton slcbPrev{*this, "slcbPrev"};
  CoolButton slcbVolDown{*this, "slcbVolDown"};
  ui::Image imgTitle{*this, "imgTitle"};
  ui::Label lblAuthors{*this, "lblAuthors"};
  ui::Label lblSong{*this, "lblSong"};
  ui::Image imgInactive{*this, "imgInactive"};
  ui::Label lblTime{*this, "lblTime"};

  Subclass cSubclass;
  SysTray cSysTray1;
  VolumeBar volume;

  ui::Menu mnuOptions{"mnuOptions"};
  ui::MenuItem* mnuOptionsPlaylistMode = nullptr;
  ui::MenuItem* mnuOptionsPlayerM = nullptr;
  std::array<ui::MenuItem*, 4> mnuOptionsPlayer{};
  ui::MenuItem* mnuOptionsSetup = nullptr;
  ui::MenuItem* mnuOptionsAbout = nullptr;
  ui::MenuItem* mnuOptionsUpdates = nullptr;
  ui::MenuItem* mnuOptionsMinimize = nullptr;
  ui::MenuItem* mnuOptionsExit = nullptr;
  ui::Menu mnuPopup{"mnuPopup"};
  ui::MenuItem* mnuPopupNext = nullptr;
  ui::MenuItem* mnuPopupPlay = nullptr;
  ui::MenuItem* mnuPopupStop = nullptr;
  ui::MenuItem* mnuPopupPrev = nullptr;
  ui::MenuItem* mnuPopupPlaylist = nullptr;
  ui::MenuItem* mnuPopupExit = nullptr;

  // State shared with the other parts of the program.
  bool UsePlayList = false;
  std::int16_t CurrentSong = 0;
  std::string CurrentPlaylist;
  std::int16_t PlayerNumber = 0;
  std::int32_t SecondsLeft = 0;
  std::array<std::string, 4> PlayerCredits;
  // The credit line for a player number: our own player, which takes a
  // console player's place, is named as itself.
  std::string CreditLine(int number);
  bool QuietPlayerCheck = false;
  bool FirstRun = false;
  bool AppActive = false;

  // True from the start of a song change (a start, fade, stop, the
  // watcher's question) to its end. The key stop and the boxes run message
  // loops, so ticks and clicks arrive in the middle of one: the timers drop
  // their ticks then, and what the user or a second copy asks for waits for
  // the change to end.
  bool ChangingSong() const { return changing_ > 0; }
  // Runs the request now, or once the song change in progress has ended.
  void Request(std::function<void()> request);

  // The one controller, made on first use and released with the window.
  SpcEmuW& spcemu();
  bool HasController() const { return spcemu_ != nullptr; }
  PlayQueueList& Queue() { return queue_; }

  // Playback engine.
  void Play();
  void StartPlay();
  bool ReadPlayerOptions();
  void NextPlaylist();
  void PrevPlaylist();
  // The viewer's double-click: that entry becomes the current song and plays.
  void PlayEntry(std::int16_t entry);
  void StopPlaying();
  void tmrCountdown_Timer();
  void tmrAppWatcher_Timer();

  // Playlist mode.
  void LoadPlaylist();
  void ShuffleQueue();
  void SwitchToPlaylist();
  // The lit Next and Previous of playlist mode.
  void PlaylistLook();
  void SwitchToSingle();
  void mnuOptionsPlaylistMode_Click();

  // The player menu's names: our own player where a path names it.
  void NamePlayers();
  // The knob's look and tip: greyed where the bar cannot act.
  void ShowVolumeBarActive(bool active);
  // Requests from outside.
  void cSubclass_WndProc(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam,
                         std::intptr_t& result);
  void PlayFileDropped(const std::string& path);
  void PlayMessaged();
  // A song another copy handed over by message; played once the copies
  // started with it have handed theirs.
  void QueueHandedSong(const HandedSong& song);
  void tmrHandedSongs_Timer();
  // Several songs at once become the play queue, without a file, in this
  // order; the first plays.
  void PlaySongsTogether(const std::vector<std::string>& paths);
  // The queue that plays when it has no file (songs opened or dropped
  // together); empty when the queue is a playlist file's.
  std::vector<QueueEntry> UnsavedQueue() const;
  // Tells the user why a single file cannot be played; false for a song.
  bool RefusedAsNoSong(const std::string& file);
  // A media key or hotkey: what the transport buttons do. Play/Pause plays
  // when nothing plays and stops otherwise.
  void TransportKey(Transport command);
  // The second set of hotkeys as the settings now hold it; a chosen key
  // another program holds is told in a box.
  void ApplyHotkeys();

  // The window's own handlers.
  void slcbOptions_Click();
  void slcbPlayList_Click();
  void mnuOptionsPlayer_Click(int index);
  void mnuOptionsMinimize_Click();
  void cSysTray1_MouseDown(std::int16_t button, std::int32_t id);
  void cSysTray1_MouseDblClick(std::int16_t button, std::int32_t id);
  void ExitProgram();

  // The random source of ShuffleQueue: a number in [0, 1). Seeded from the
  // clock unless a test sets its own.
  std::function<double()> random;

 protected:
  void Form_Load() override;
  void Form_Unload() override;
  void Form_DpiChanged() override { SetPictures(); }

 private:
  void BuildControls();
  void BuildMenus();
  void WireEvents();
  void SetPictures();
  void TimersOff();
  void Guarded(const std::function<void()>& handler);
  void ApplyLoadedQueue();
  // The mode item's work but for its Play: what a hand-off needs before it
  // loads the playlist it names.
  void SetPlaylistMode(bool on);
  void HandleDrop(std::uintptr_t drop);
  void TakeDropped(const std::vector<std::string>& names);
  void HandleHandoff(std::uintptr_t code);
  bool ViewerOpen() const;
  void RunAroundButtonTimers(const std::function<void()>& dialog);
  // The song's name on the label and in the tray tip.
  void ShowSong(const std::string& name);

  // Held by every routine that starts or stops a song; nests.
  class SongChange {
   public:
    explicit SongChange(FrmMain& window);
    ~SongChange();
    SongChange(const SongChange&) = delete;
    SongChange& operator=(const SongChange&) = delete;

   private:
    FrmMain& window_;
  };
  void RunWaitingRequests();

  PlayQueueList& queue_;
  ZipLists& zipLists_;
  ZipListView& zipPicker_;
  MainWindowLinks links_;
  std::unique_ptr<SpcEmuW> spcemu_;
  // Put in the services' place while the window lives: the fader and the
  // bar reach our own player's level through it.
  WaveVolume* deviceVolume_ = nullptr;
  std::unique_ptr<OwnPlayerVolume> ownVolume_;
  int changing_ = 0;
  std::vector<std::function<void()>> waiting_;
  // A Stop asked for during a change: the change starts nothing new.
  bool stopAsked_ = false;
  // Handed songs not yet played, and those of the selection that plays, in
  // their order; the queue of songs given together has no file.
  std::vector<HandedSong> handedWaiting_;
  std::vector<HandedSong> handedSelection_;
  bool queueWithoutFile_ = false;
  void PlayHandedSongs(std::vector<HandedSong> songs);
  // Counts Play's runs, so a routine can tell whether a load on its way
  // already started the song it would start.
  std::uint32_t plays_ = 0;
  GlobalKeys globalKeys_;
};

}  // namespace lirko
