// The editor's file actions: the "..." menu (New, Load, Load Internal, Save,
// Save As) and what OK and Cancel do on closing.
#include "core/error.h"
#include "core/helpers.h"
#include "core/settings.h"
#include "core/settings_keys.h"
#include "platform/dialogs.h"
#include "playlist/frm_playlist_control.h"
#include "playlist/m3u_file.h"
#include "playlist/playlist_editor.h"

namespace lirko {
namespace {

constexpr const char* kEditedWarning =
    "Warning! You've edited the current queue, but haven't saved it.\r\n\r\nDo you wish to do so?";
constexpr const char* kUnsavedWork =
    "You've changed the contents of the queue, but you haven't saved.\r\n\r\nDo you want to save your work?";
constexpr const char* kDiscardChanges = "Are you sure you want to discard changes?";
constexpr const char* kHeldNotInM3u =
    "Some songs of this playlist cannot be found now, and an M3U playlist cannot keep them.\r\n\r\n"
    "Save it as a Lirko playlist (.lpl) instead; nothing was written.";

// The file's own format: an M3U list for its extensions, .lpl otherwise.
bool SaveListFile(Services& services, const std::string& file, std::vector<QueueEntry>& entries,
                  const std::vector<HeldEntry>& held) {
  if (!IsM3uFile(file)) return SaveQueue(services, file, entries, {}, held);
  // Songs not found now are kept in place in a .lpl file; an M3U list has
  // no form for them and would lose them.
  if (!held.empty()) {
    services.dialogs->MessageBox(kHeldNotInM3u, mb::kIconWarning, "");
    return false;
  }
  return SaveM3u(services, file, entries);
}

}  // namespace

void FrmPlaylistControl::ReadQueueFile(bool load) {
  held_.clear();
  clearedUnasked_ = false;
  if (IsM3uFile(queueFile_)) {
    std::size_t unreadable = 0;
    queue_ = ReadEditorList(Svc(), queueFile_, &unreadable);
    if (load && unreadable != 0) {
      Ask(std::to_string(unreadable) +
              " song(s) of this playlist have names this Windows cannot open, and were left out.\r\n\r\n"
              "It opens as a new queue, so a save does not write over the list without them.",
          mb::kOk | mb::kIconWarning, "");
      queueFile_.clear();
      SetQueueLabel(kNewQueue);
    }
  } else {
    EditorQueue read = ReadEditorQueue(Svc(), queueFile_);
    queue_ = std::move(read.usable);
    held_ = std::move(read.held);
  }
  if (load && !held_.empty()) {
    const std::size_t count = held_.size();
    Ask(std::to_string(count) + (count == 1 ? " entry" : " entries") + " of " + QueueName(queueFile_) +
            (count == 1 ? " names a song that" : " name songs that") +
            " cannot be found now (on a drive that is not plugged in, say).\r\n\r\nThey are not shown, "
            "but they stay in the playlist where they are when it is saved.",
        mb::kOk | mb::kIconInformation, "Songs not found");
  }
  lstQueue.Clear();
  for (const QueueEntry& e : queue_) lstQueue.AddItem(e.Filename, lstQueue.ListCount());
  if (!queue_.empty()) {
    lstQueue.SetListIndex(0);
    QueueLine_Click();
  }
  if (!queueFile_.empty()) SetQueueLabel(QueueName(queueFile_));
  queueEdited_ = false;
}

bool FrmPlaylistControl::SaveToQueueFile() {
  // A queue without a file would be written nowhere: ask for a name instead.
  if (queueFile_.empty()) {
    SaveQueueAs();
    return !queueEdited_;
  }
  if (!SaveListFile(Svc(), queueFile_, queue_, held_) && !(queue_.empty() && held_.empty())) return false;
  queueEdited_ = false;
  return true;
}

void FrmPlaylistControl::NewPlaylist() {
  if (queueEdited_ && Ask(kEditedWarning, mb::kYesNo | mb::kIconQuestion, "Question") == mb::kAnswerYes)
    SaveToQueueFile();
  queueFile_.clear();
  SetQueueLabel(kNewQueue);
  queue_.clear();
  held_.clear();
  lstQueue.Clear();
  queueEdited_ = true;
}

void FrmPlaylistControl::LoadPlaylist() {
  try {
    if (queueEdited_ && Ask(kEditedWarning, mb::kYesNo | mb::kIconQuestion, "Question") == mb::kAnswerYes)
      SaveToQueueFile();
    Settings settings(Svc());
    FileDialogRequest request;
    request.title = "Load Playlist";
    request.filter = kPlaylistFilter;
    request.flags = playlistDialogFlags_;
    request.owner = Handle();
    const std::string recent = settings.ReadText(key::kRecentQueueFile);
    if (!recent.empty() && FileExists(*Svc().files, recent)) request.fileName = recent;
    const std::optional<std::string> chosen = Svc().dialogs->OpenFile(request);
    if (!chosen) return;
    if (FileExists(*Svc().files, *chosen)) queueFile_ = *chosen;
    settings.Write(key::kRecentQueueFile, *chosen);
    ReadQueueFile(/*load*/ true);
    playListChanged_ = true;
  } catch (const Error& e) {
    Ask("Internal error number " + std::to_string(e.Number()) + " occred in mnuLoadPlaylist_click!", mb::kOk,
        "");
  }
}

void FrmPlaylistControl::LoadInternalPlaylist() {
  queueFile_.clear();
  ReadQueueFile(/*load*/ true);
  SetQueueLabel(kInternalQueue);
  if (unsaved_.empty()) return;
  // The main window's queue without a file: it is lost unless saved.
  queue_ = unsaved_;
  for (const QueueEntry& e : queue_) lstQueue.AddItem(e.Filename, lstQueue.ListCount());
  lstQueue.SetListIndex(0);
  QueueLine_Click();
  queueEdited_ = true;
}

void FrmPlaylistControl::SavePlaylist() {
  if (EqualsNoCase(lblQueueFileName.Caption(), kNewQueue) || queueFile_.empty()) {
    SaveQueueAs();
    return;
  }
  // A failed write keeps the edits on screen instead of reading the old file back.
  if (!SaveToQueueFile()) return;
  ReadQueueFile();
  queueEdited_ = false;
}

void FrmPlaylistControl::SaveQueueAs() {
  FileDialogRequest request;
  request.title = "Save As";
  request.filter = kSavePlaylistFilter;
  request.flags = playlistDialogFlags_;
  request.owner = Handle();
  // "Load Playlist" lists *.lpl only: a name saved without it could never be
  // loaded there. The dialog adds it (and asks about overwriting that name).
  request.defaultExt = "lpl";
  std::optional<std::string> chosen;
  try {
    chosen = Svc().dialogs->SaveFile(request);
  } catch (const Error& e) {
    Ask("An internal error has occured! Error number " + std::to_string(e.Number()) +
            " occured in mnusaveplaylistas_click.",
        mb::kOk | mb::kIconError, "Error!");
  }
  if (!chosen || chosen->empty()) return;
  auto step = [&](const auto& action) {
    try {
      return action();
    } catch (const Error& e) {
      Ask("An internal error has occured! Error number " + std::to_string(e.Number()) +
              " occured in mnusaveplaylistas_click.",
          mb::kOk | mb::kIconError, "Error!");
      return false;
    }
  };
  queueFile_ = *chosen;
  if (RightOfLast(queueFile_, "\\").find('.') == std::string::npos) queueFile_ += ".lpl";
  const bool saved = step(
      [&] { return SaveListFile(Svc(), queueFile_, queue_, held_) || (queue_.empty() && held_.empty()); });
  if (!saved) {
    // Nothing was written: the label names the new file, the edits stay.
    SetQueueLabel(QueueName(queueFile_));
    return;
  }
  step([&] {
    ReadQueueFile();
    return true;
  });
}

void FrmPlaylistControl::Ok() {
  Settings settings(Svc());
  if (queueEdited_) {
    const int answer = Ask(kUnsavedWork, mb::kYesNoCancel | mb::kIconQuestion, "Question");
    if (answer == mb::kAnswerCancel) return;
    if (answer == mb::kAnswerNo) {
      Close(false);
      return;
    }
    for (;;) {
      SavePlaylist();
      playListChanged_ = true;
      if (!queueEdited_) break;
      const int again = Ask(kDiscardChanges, mb::kYesNoCancel | mb::kIconQuestion, "Question");
      if (again == mb::kAnswerYes) {
        Close(false);
        return;
      }
      if (again == mb::kAnswerCancel) return;
    }
  }
  if (defaultDuration_ != 0) settings.Write(key::kDefDuration, std::to_string(defaultDuration_));
  // A queue that was not edited is not written: a save of what was read
  // could only lose what the reader left out. "Remove all files" is written.
  if (!queueFile_.empty() && clearedUnasked_) SavePlaylist();
  settings.Write(key::kCurrentQueue, queueFile_);
  Close(true);
}

void FrmPlaylistControl::Cancel() { Close(false); }

void FrmPlaylistControl::EscapeKey() {
  if (queueEdited_ && Ask(kDiscardChanges, mb::kYesNo | mb::kIconQuestion, "Question") != mb::kAnswerYes)
    return;
  Cancel();
}

void FrmPlaylistControl::Close(bool byOk) {
  closedByOk_ = byOk;
  Unload();
}

bool ShowPlaylistEditor(Services& services, ZipLists& zipLists, std::vector<QueueEntry> unsaved) {
  FrmPlaylistControl editor(services, zipLists);
  editor.SetUnsavedQueue(std::move(unsaved));
  editor.Show(ui::Modality::Modal);
  // Without a modal loop Show returns at once; the window goes here.
  editor.Unload();
  return editor.PlayListChanged();
}

}  // namespace lirko
