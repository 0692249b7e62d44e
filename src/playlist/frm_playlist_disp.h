#pragma once
// The playlist viewer frmPlayListDisp: a small always-on-top window in the
// work area's bottom right corner listing the main window's play queue. A
// double-click plays a song, "Load Playlist" makes another playlist file the
// current one, "Modify Playlist" opens the playlist editor.
#include <cstdint>
#include <functional>
#include <memory>

#include "controls/cool_button.h"
#include "playback/frm_main.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace lirko {

inline constexpr const char* kViewerPlaylistFilter =
    "Lirko playlists (*.lpl)|*.lpl|M3U playlists (*.m3u;*.m3u8)|*.m3u;*.m3u8|All files (*.*)|*.*";
inline constexpr unsigned kViewerOpenFlags = 4100;  // OFN_FILEMUSTEXIST | OFN_HIDEREADONLY
inline constexpr const char* kChosenFileMissing = "Error! File wasn't found although it was chosen!";

class FrmPlayListDisp : public ui::Form {
 public:
  // openEditor shows the playlist editor modally and answers whether the
  // playlist changed (saved or loaded); without one the button only
  // reloads when the flag was set before.
  FrmPlayListDisp(Services& services, FrmMain& main, std::function<bool()> openEditor = {});
  ~FrmPlayListDisp() override;

  // Controls, back to front.
  ui::Shape shpArea{*this, "shpArea"};
  ui::PictureBox pctLstContainer{*this, "pctLstContainer"};
  ui::ListBox lstSongs{pctLstContainer, "lstSongs"};
  CoolButton slcbLoadPlaylist{*this, "slcbLoadPlaylist"};
  CoolButton slcbModifyPlaylist{*this, "slcbModifyPlaylist"};
  CoolButton slcbCross{*this, "slcbCross"};

  // Set when the editor saved or loaded a playlist; false for each new
  // window and never cleared while it lives.
  bool PlayListChanged = false;

  // Fills the song list from the main window's queue and selects its
  // current song.
  void LoadItems();
  // The main window moved to another song.
  void SelectSong(std::int16_t entry);

  void lstSongs_DblClick();
  void slcbLoadPlaylist_Click();
  void slcbModifyPlaylist_Click();
  void slcbCross_Click();

 protected:
  void Form_Load() override;
  void Form_Unload() override;
  void Form_DpiChanged() override { FitToScale(); }
  // Our drawings and the lists tucked into frames, in the pixels of the
  // window's scale.
  void FitToScale();

 private:
  // Runs a step; an unexpected failure goes to the shared error box and the
  // action goes on.
  void Step(const std::function<void()>& step);
  // The main window loads CurrentPlaylist, then the list follows it.
  void ReloadQueue();

  FrmMain& main_;
  std::function<bool()> openEditor_;
};

// The program's one viewer window and the main window's links to it: the
// playlist button and the tray's "&Playlist..." show it modeless (bringing
// an open one forward), the main window's song changes select in it, and a
// playlist from outside refills it.
class PlaylistViewer {
 public:
  PlaylistViewer(Services& services, std::function<bool()> openEditor = {});
  ~PlaylistViewer();
  PlaylistViewer(const PlaylistViewer&) = delete;
  PlaylistViewer& operator=(const PlaylistViewer&) = delete;

  // `links` with the viewer's three filled in; they do nothing until Attach.
  MainWindowLinks Links(MainWindowLinks links = {});
  // The viewer of this main window; Detach (or destruction) before the main
  // window goes, since the viewer works on it.
  void Attach(FrmMain& main);
  void Detach();
  FrmPlayListDisp* Window() const { return window_.get(); }

  void Open();

 private:
  Services& services_;
  std::function<bool()> openEditor_;
  std::unique_ptr<FrmPlayListDisp> window_;
};

// The window's background picture, sized in pixels.
ui::PictureRef ViewerBackgroundPicture(std::int32_t width, std::int32_t height);

}  // namespace lirko
