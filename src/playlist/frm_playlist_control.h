#pragma once
// The playlist editor frmPlaylistControl: songs are taken from a folder (the
// file list) or out of a ZIP archive (the archive list) into the queue list,
// each with a playing time; the "..." menu and OK/Cancel load and save the
// playlist file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "controls/cool_button.h"
#include "playlist/playlist_file.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/menu.h"

namespace lirko {

struct ZipLists;
class SongTimes;

inline constexpr const char* kInternalQueue = "Internal Queue";
inline constexpr const char* kNewQueue = "New Queue";
inline constexpr const char* kPlaylistFilter =
    "Lirk\xE9 playlists (*.lpl)|*.lpl|M3U playlists (*.m3u;*.m3u8)|*.m3u;*.m3u8|All Files (*.*)|*.*";
inline constexpr const char* kSavePlaylistFilter =
    "Lirk\xE9 playlists (*.lpl)|*.lpl|M3U8 playlists (*.m3u8)|*.m3u8|All Files (*.*)|*.*";
inline constexpr const char* kZipFilter = "Zip Files (*.zip)|*.zip|All Files (*.*)|*.*";
inline constexpr const char* kSongPattern = "*.sp?;*.zs?";

class FrmPlaylistControl : public ui::Form {
 public:
  FrmPlaylistControl(Services& services, ZipLists& zipLists);
  ~FrmPlaylistControl() override;

  ui::Image imgCorner{*this, "imgCorner(1)"};
  ui::Image imgHeader{*this, "imgHeader"};
  ui::Label lblGen3{*this, "lblGen(3)"};
  ui::Shape shpBackdrop{*this, "shpBackdrop"};
  ui::Label lblQueueFileName{*this, "lblQueueFileName"};
  ui::CommandButton cmdPlaylistActions{*this, "cmdPlaylistActions"};
  ui::Label lblGen1{*this, "lblGen(1)"};
  ui::Label lblPath{*this, "lblPath"};
  ui::CommandButton cmdGetFiles{*this, "cmdGetFiles"};
  ui::Shape Shape1_1{*this, "Shape1(1)"};
  ui::PictureBox pctFileFrame{*this, "pctFileFrame"};
  ui::FileListBox flbFiles{pctFileFrame, "flbFiles"};
  ui::ListBox lstZipList{pctFileFrame, "lstZipList", /*sorted*/ true};
  ui::CommandButton cmdRemove{*this, "cmdRemove"};
  ui::CommandButton cmdAdd{*this, "cmdAdd"};
  CoolButton slcbMenuItems{*this, "slcbMenuItems"};
  ui::Label lblGen2{*this, "lblGen(2)"};
  ui::Label lblGen0{*this, "lblGen(0)"};
  ui::Shape Shape1_0{*this, "Shape1(0)"};
  ui::PictureBox pctListFrame{*this, "pctListFrame"};
  ui::ListBox lstQueue{pctListFrame, "lstQueue"};
  ui::Shape Shape2{*this, "Shape2"};
  ui::CheckBox chkReturnValue{*this, "chkReturnValue"};
  ui::TextBox txtDuration{*this, "txtDuration"};
  ui::CommandButton cmdDefaultDuration{*this, "cmdDefaultDuration"};
  CoolButton slcbCancel{*this, "slcbCancel"};
  CoolButton slcbOK{*this, "slcbOK"};

  ui::Menu mnuPickFiles{"mnuPickFiles"};
  ui::Menu mnuFileOp{"mnuFileOp"};
  ui::Menu mnuItemOptions{"mnuItemOptions"};

  // The editor's state.
  const std::vector<QueueEntry>& Queue() const { return queue_; }
  const std::string& QueueFile() const { return queueFile_; }
  bool QueueEdited() const { return queueEdited_; }
  bool ZipMode() const { return zipMode_; }
  std::int32_t DefaultDuration() const { return defaultDuration_; }
  const std::string& ArchivePath() const { return archivePath_; }
  // What the viewer's PlayListChanged is to become when the editor closes.
  bool PlayListChanged() const { return playListChanged_; }
  // The window closed by OK (settings written) rather than Cancel or No.
  bool ClosedByOk() const { return closedByOk_; }

  // The queue the main window plays without a file; the editor opens on it.
  void SetUnsavedQueue(std::vector<QueueEntry> entries) { unsaved_ = std::move(entries); }

  // The actions, as the buttons, menus, keys and drops run them.
  void Add();
  void Remove();
  void AddAllFiles();
  void RemoveAllFiles();
  void FromFolder();
  void FromZipFile();
  void BackToFilesMode();
  void SetDefault();
  void NewPlaylist();
  void LoadPlaylist();
  void LoadInternalPlaylist();
  void SavePlaylist();
  void SaveQueueAs();
  void Ok();
  void Cancel();
  // Esc: Cancel, after "discard changes?" when the queue is edited.
  void EscapeKey();

  // The menus open at the left edge of their control, just below it; the
  // queue menu 30 twips lower. Places are twips on the screen.
  ui::Point MenuPlace(const ui::Control& opener, std::int32_t extraDown = 0) const;
  // "c:\lists\mix.lpl" -> "mix"; a name without extension stays whole.
  static std::string QueueName(const std::string& path);
  // "From &Zip file..."'s path label: 26 characters or more are cut to 25 and "...".
  static std::string ShortArchiveLabel(const std::string& path);
  // The extension holds "SP" or "ZS", without case.
  static bool CheckFilename(const std::string& name);

 protected:
  void Form_Load() override;
  void Form_Unload() override;
  void Form_DpiChanged() override { FitToScale(); }
  // Our drawings and the lists tucked into frames, in the pixels of the
  // window's scale.
  void FitToScale();

 private:
  void Build();
  void WireEvents();
  void ShowPlace(ui::Control& c, std::int32_t l, std::int32_t t, std::int32_t w, std::int32_t h);
  ui::ListBox& ShownList() { return zipMode_ ? static_cast<ui::ListBox&>(lstZipList) : flbFiles; }
  // One Add, with the tag times (or not) and the reader for the run.
  void AddOne(bool timesFromTags, SongTimes& times);
  // The queue is read afresh from QueueFile; the first line selected. A load
  // tells the user once of entries it cannot use (kept for the next save).
  void ReadQueueFile(bool load = false);
  // SaveQueue to QueueFile, or Save Queue As when the queue has no file;
  // false when nothing was written (the edits are kept then).
  bool SaveToQueueFile();
  void QueueLine_Click();
  // Moves a queue line (and its entry) to another place, selected there.
  void MoveQueueLine(std::int32_t from, std::int32_t to);
  void txtDuration_Change();
  std::optional<std::int32_t> BoxDuration() const;
  void ShowFileList();  // after archive mode
  void ShowFolder(const std::string& folder);
  void SetQueueLabel(const std::string& text) { lblQueueFileName.SetCaption(text); }
  int Ask(const std::string& text, unsigned flags, const std::string& title);
  void Close(bool byOk);
  // Drag and drop.
  static std::string DraggedText(const ui::Control& source);
  void NoDropOver(ui::Control& source, ui::DragState state);
  void QueueDrop(ui::Control& target, ui::Control& source);
  void FileAreaDrop(ui::Control& target, ui::Control& source);

  ZipLists& zipLists_;
  std::vector<QueueEntry> unsaved_;
  std::vector<QueueEntry> queue_;
  // The queue line a left press picked: released on another, it moves there.
  std::int32_t queuePress_ = -1;
  // Entries of the file whose songs cannot be found now: written back with
  // the queue, where they were.
  std::vector<HeldEntry> held_;
  std::string queueFile_;
  bool queueEdited_ = false;
  // "Remove all files" is no edit that OK asks about, but OK writes it.
  bool clearedUnasked_ = false;
  // The reset after an Add is our own text, not the user's: it prepares the
  // next Add and changes no entry.
  bool resettingBox_ = false;
  bool zipMode_ = false;
  std::int32_t defaultDuration_ = kDefaultDur;
  std::string archivePath_;
  bool playListChanged_ = false;
  bool closedByOk_ = false;
  unsigned playlistDialogFlags_ = 0;
};

}  // namespace lirko
