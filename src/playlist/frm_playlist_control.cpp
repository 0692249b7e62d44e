#include "playlist/frm_playlist_control.h"

#include <algorithm>
#include <cmath>

#include "controls/window_helpers.h"
#include "core/error.h"
#include "core/helpers.h"
#include "core/numeric.h"
#include "core/settings.h"
#include "core/settings_keys.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "playlist/playlist_editor.h"
#include "playlist/song_times.h"
#include "playlist/zip_files.h"
#include "ui/browse_folder.h"

namespace lirko {
namespace {

constexpr ui::Colour kPanel = ui::Rgb(16, 57, 82);
constexpr ui::Colour kFrame = ui::Rgb(64, 64, 64);
constexpr ui::Colour kMagenta = ui::Rgb(255, 0, 255);
constexpr ui::Colour kLavender = ui::Rgb(192, 192, 255);
constexpr ui::Colour kYellow = ui::Rgb(255, 255, 0);
constexpr ui::Colour kNavy = ui::Rgb(0, 0, 128);

ui::Font Arial() { return ui::MakeFont("Arial", 8.25); }

// Larger than their frames by a pixel on every side, so the frames clip the
// lists' borders and nothing of their scroll bars.
constexpr ui::Rect kFilesInFrame{-15, -15, 6015, 990};
constexpr ui::Rect kZipListInFrame{-15, -15, 4920, 990};
constexpr ui::Rect kQueueInFrame{-15, -15, 4125, 1005};

// A band that fades from the panel colour into black, with a lavender
// rule under it: the part of the window that drags it.
ui::PictureRef EditorHeaderPicture(std::int32_t width, std::int32_t height, ui::TwipsScale scale) {
  auto p = ui::BlankPicture(width, height, kPanel);
  const std::int32_t margin = scale.Strokes(6), step = scale.Strokes(12), pitch = scale.Strokes(3),
                     rule = scale.Strokes(1);
  for (std::int32_t y = 0; y < p->height; ++y) {
    for (std::int32_t x = 0; x < p->width; ++x) {
      ui::Colour c = ui::Blend(kPanel, ui::kBlack, p->width > 1 ? double(x) / (p->width - 1) : 0.0);
      // Three small bars, like the lines of a list.
      const std::int32_t from = y - p->height / 4, row = from >= 0 ? from / pitch : -1;
      if (x >= margin && x < margin + (3 - row) * step && row >= 0 && row < 3 && from % pitch < pitch - rule)
        c = kLavender;
      if (y >= p->height - rule) c = kLavender;
      p->pixels[static_cast<std::size_t>(y * p->width + x)] = c;
    }
  }
  return p;
}

// Quarter rings spreading from the bottom-right corner; elsewhere the
// window shows through.
ui::PictureRef EditorCornerPicture(std::int32_t width, std::int32_t height) {
  constexpr ui::Colour kKey = 0xFF00FF;
  auto p = ui::BlankPicture(width, height, kKey);
  p->transparent = kKey;
  const double r = std::min(p->width, p->height);
  for (std::int32_t y = 0; y < p->height; ++y) {
    for (std::int32_t x = 0; x < p->width; ++x) {
      const double d = std::hypot(p->width - 1 - x, p->height - 1 - y);
      if (d > r) continue;
      const int ring = static_cast<int>(d / (r / 10.0));
      if (ring % 2 == 1)
        p->pixels[static_cast<std::size_t>(y * p->width + x)] = ui::Blend(kNavy, ui::kBlack, ring / 10.0);
    }
  }
  return p;
}

// The queue menu's button: three dots on black.
ui::PictureRef MenuDotsPicture(std::int32_t width, std::int32_t height, ui::Colour dots,
                               ui::TwipsScale scale) {
  auto p = ui::BlankPicture(width, height, ui::kBlack);
  const std::int32_t cx = p->width / 2, gap = scale.Strokes(5), dot = scale.Strokes(2);
  for (int i = 0; i < 3; ++i) {
    const std::int32_t cy = p->height / 2 + (i - 1) * gap;
    for (std::int32_t y = cy - dot / 2; y < cy - dot / 2 + dot; ++y)
      for (std::int32_t x = cx - dot / 2; x < cx - dot / 2 + dot; ++x)
        if (x >= 0 && y >= 0 && x < p->width && y < p->height)
          p->pixels[static_cast<std::size_t>(y * p->width + x)] = dots;
  }
  return p;
}

void StyleLabel(ui::Label& l, ui::Colour fore, std::string caption) {
  l.SetForeColour(fore);
  l.SetFont(Arial());
  l.SetTransparent(true);
  l.SetCaption(std::move(caption));
}

void StyleList(ui::ListBox& l) {
  l.SetBackColour(kPanel);
  l.SetForeColour(ui::kWhite);
  l.SetFont(Arial());
  l.SetIntegralHeight(false);
}

}  // namespace

FrmPlaylistControl::FrmPlaylistControl(Services& services, ZipLists& zipLists)
    : Form(services, "frmPlaylistControl", 7500, 6330), zipLists_(zipLists) {
  Build();
  WireEvents();
}

FrmPlaylistControl::~FrmPlaylistControl() { Unload(); }

void FrmPlaylistControl::Build() {
  SetBackColour(ui::kBlack);
  imgCorner.Move(4500, 3690, 3000, 2625);
  imgHeader.Move(60, 60, 1635, 405);
  lblGen3.Move(510, 630, 1395, 255);
  StyleLabel(lblGen3, kMagenta, "Playlist filename:");
  shpBackdrop.Move(600, 900, 6345, 345);
  shpBackdrop.SetFill(kPanel);
  shpBackdrop.SetBorder(true, kPanel);
  lblQueueFileName.Move(720, 960, 5595, 225);
  StyleLabel(lblQueueFileName, ui::kWhite, kInternalQueue);
  cmdPlaylistActions.Move(6600, 960, 285, 255);
  cmdPlaylistActions.SetCaption("...");
  cmdPlaylistActions.SetFont(Arial());
  lblGen1.Move(510, 1320, 1395, 255);  // room for a font rounded up at 144 dpi
  StyleLabel(lblGen1, kMagenta, "SPC Files:");
  lblPath.Move(630, 1560, 2355, 225);
  StyleLabel(lblPath, kLavender, "Path");
  lblPath.SetPathEllipsis(true);  // a long folder wrapped into a cut second line
  cmdGetFiles.Move(6150, 1470, 735, 315);
  cmdGetFiles.SetCaption("Files...");
  cmdGetFiles.SetFont(Arial());
  Shape1_1.Move(630, 1860, 6285, 1185);
  Shape1_1.SetFill(kPanel);
  Shape1_1.SetBorder(false);
  pctFileFrame.Move(750, 1965, 5985, 960);
  pctFileFrame.SetBorder(false);
  pctFileFrame.SetBackColour(kFrame);
  TuckIntoFrame(flbFiles, kFilesInFrame);
  flbFiles.SetPattern(kSongPattern);
  StyleList(flbFiles);
  TuckIntoFrame(lstZipList, kZipListInFrame);
  lstZipList.SetVisible(false);
  StyleList(lstZipList);
  cmdRemove.Move(1920, 3180, 735, 315);
  cmdRemove.SetCaption("5");  // Marlett's upward arrow
  cmdRemove.SetFont(ui::MakeFont("Marlett", 12));
  cmdRemove.SetToolTip("Remove");
  cmdAdd.Move(2670, 3180, 735, 315);
  cmdAdd.SetCaption("6");  // Marlett's downward arrow
  cmdAdd.SetFont(ui::MakeFont("Marlett", 12));
  cmdAdd.SetToolTip("Add");
  slcbMenuItems.Move(4560, 3150, 255, 405);
  slcbMenuItems.SetStyle(CoolButton::kPicture);
  slcbMenuItems.SetBackColour(ui::kBlack);
  slcbMenuItems.SetBevelHi(ui::kBlack);
  slcbMenuItems.SetBevelLo(ui::kBlack);
  slcbMenuItems.SetTextColourOver(ui::kBlack);
  slcbMenuItems.SetShowUnderline(false);
  slcbMenuItems.SetCaption("");
  lblGen2.Move(510, 3480, 2265, 255);
  StyleLabel(lblGen2, kMagenta, "Play queue:");
  lblGen0.Move(5190, 3480, 1155, 255);
  StyleLabel(lblGen0, kMagenta, "Options");
  Shape1_0.Move(660, 3750, 4305, 1155);
  Shape1_0.SetFill(kPanel);
  Shape1_0.SetBorder(false);
  pctListFrame.Move(750, 3840, 4095, 975);
  pctListFrame.SetBorder(false);
  pctListFrame.SetBackColour(kFrame);
  TuckIntoFrame(lstQueue, kQueueInFrame);
  StyleList(lstQueue);
  Shape2.Move(5280, 3750, 1605, 1155);
  Shape2.SetFill(kPanel);
  Shape2.SetBorder(true, kPanel);
  chkReturnValue.Move(5430, 3870, 1395, 195);
  chkReturnValue.SetCaption("Reset on add");
  chkReturnValue.SetForeColour(kYellow);
  chkReturnValue.SetBackColour(kPanel);
  chkReturnValue.SetFont(Arial());
  chkReturnValue.SetValue(ui::CheckBox::kChecked);
  txtDuration.Move(5430, 4170, 705, 285);
  txtDuration.SetMaxLength(4);
  txtDuration.SetText("240");  // before the change handler is wired
  txtDuration.SetFont(Arial());
  cmdDefaultDuration.Move(5430, 4530, 1275, 285);
  cmdDefaultDuration.SetCaption("Set &Default");
  cmdDefaultDuration.SetFont(Arial());
  slcbCancel.Move(3900, 5100, 1455, 525);
  StyleDialogButton(slcbCancel, "Cancel");
  slcbOK.Move(5430, 5100, 1455, 525);
  StyleDialogButton(slcbOK, "OK");

  mnuPickFiles.Add("mnuFromFolder", "From &folder...").onClick = [this] { FromFolder(); };
  mnuPickFiles.Add("mnuFromZip", "From &Zip file...").onClick = [this] { FromZipFile(); };
  mnuPickFiles.AddSeparator("mnuPickSep");
  ui::MenuItem& back = mnuPickFiles.Add("mnuBackToFiles", "Back to Files &mode");
  back.onClick = [this] { BackToFilesMode(); };
  back.SetEnabled(false);
  mnuFileOp.Add("mnuNewPlaylist", "&New Playlist").onClick = [this] { NewPlaylist(); };
  mnuFileOp.Add("mnuLoadPlaylist", "&Load Playlist").onClick = [this] { LoadPlaylist(); };
  mnuFileOp.Add("mnuLoadInternal", "Load &Internal Playlist").onClick = [this] { LoadInternalPlaylist(); };
  mnuFileOp.Add("mnuSavePlaylist", "&Save Playlist").onClick = [this] { SavePlaylist(); };
  mnuFileOp.AddSeparator("mnuFileSep");
  mnuFileOp.Add("mnuSavePlaylistAs", "Save Queue &As...").onClick = [this] { SaveQueueAs(); };
  mnuItemOptions.Add("mnuAddAll", "Add all files").onClick = [this] { AddAllFiles(); };
  mnuItemOptions.Add("mnuRemoveAll", "Remove all files").onClick = [this] { RemoveAllFiles(); };
}

void FrmPlaylistControl::WireEvents() {
  MakeHeader(imgHeader);
  cmdAdd.onClick = [this] { Add(); };
  cmdRemove.onClick = [this] { Remove(); };
  cmdDefaultDuration.onClick = [this] { SetDefault(); };
  slcbOK.onClick = [this] { Ok(); };
  slcbCancel.onClick = [this] { Cancel(); };
  // Esc is Cancel, but a stray press must not lose edits: it asks first.
  // No default button: Enter in a text box must not close the window.
  onEscape = [this] { EscapeKey(); };
  cmdGetFiles.onClick = [this] {
    const ui::Point at = MenuPlace(cmdGetFiles);
    PopupMenu(mnuPickFiles, at.x, at.y);
  };
  cmdPlaylistActions.onClick = [this] {
    const ui::Point at = MenuPlace(cmdPlaylistActions);
    PopupMenu(mnuFileOp, at.x, at.y);
  };
  slcbMenuItems.onClick = [this] {
    const ui::Point at = MenuPlace(slcbMenuItems, 30);
    PopupMenu(mnuItemOptions, at.x, at.y);
  };
  flbFiles.onDblClick = [this] { Add(); };
  lstZipList.onDblClick = [this] { Add(); };
  lstQueue.onDblClick = [this] { Remove(); };
  lstQueue.onClick = [this] { QueueLine_Click(); };
  // Reordering: a press on a line and a release on another (the list's
  // selection follows the held button), or Alt+Up and Alt+Down.
  lstQueue.onMouseDown = [this](int button, int) {
    queuePress_ = button == ui::mouse::kLeft ? lstQueue.ListIndex() : -1;
  };
  lstQueue.onMouseUp = [this](int button, int) {
    const std::int32_t from = queuePress_;
    queuePress_ = -1;
    if (button == ui::mouse::kLeft && from >= 0) MoveQueueLine(from, lstQueue.ListIndex());
  };
  lstQueue.onKeyDown = [this](int key, int shift) {
    if (shift != ui::mouse::kAlt || (key != ui::kKeyUp && key != ui::kKeyDown)) return;
    const std::int32_t at = lstQueue.ListIndex();
    if (at >= 0) MoveQueueLine(at, at + (key == ui::kKeyUp ? -1 : 1));
  };
  for (ui::ListBox* list : {static_cast<ui::ListBox*>(&flbFiles), &lstZipList, &lstQueue}) {
    list->onKeyPress = [this](int key) {
      if (key == ui::kKeyEnter) Add();
    };
  }
  txtDuration.onChange = [this] { txtDuration_Change(); };

  // Only the file list starts a drag, of the line the press selected.
  flbFiles.onMouseDown = [this](int button, int) {
    if (button == ui::mouse::kLeft && flbFiles.ListIndex() >= 0) flbFiles.Drag(ui::DragAction::Begin);
  };
  lstQueue.onDragDrop = [this](ui::Control& source, std::int32_t, std::int32_t) {
    QueueDrop(lstQueue, source);
  };
  flbFiles.onDragDrop = [this](ui::Control& source, std::int32_t, std::int32_t) {
    FileAreaDrop(flbFiles, source);
  };
  lstZipList.onDragDrop = [this](ui::Control& source, std::int32_t, std::int32_t) {
    FileAreaDrop(lstZipList, source);
  };
  for (ui::Control* c :
       std::initializer_list<ui::Control*>{&cmdAdd, &cmdRemove, &cmdGetFiles, &cmdPlaylistActions,
                                           &cmdDefaultDuration, &txtDuration, &lblQueueFileName}) {
    c->onDragOver = [this](ui::Control& source, std::int32_t, std::int32_t, ui::DragState state) {
      NoDropOver(source, state);
    };
  }
}

void FrmPlaylistControl::FitToScale() {
  const ui::TwipsScale s = Scale();
  imgHeader.SetPicture(
      EditorHeaderPicture(s.ToPixelsX(imgHeader.Width()), s.ToPixelsY(imgHeader.Height()), s));
  imgCorner.SetPicture(EditorCornerPicture(s.ToPixelsX(imgCorner.Width()), s.ToPixelsY(imgCorner.Height())));
  const std::int32_t dotsW = s.ToPixelsX(slcbMenuItems.Width()), dotsH = s.ToPixelsY(slcbMenuItems.Height());
  slcbMenuItems.SetPictureMouse(MenuDotsPicture(dotsW, dotsH, kLavender, s));
  slcbMenuItems.SetPictureMouseOver(MenuDotsPicture(dotsW, dotsH, ui::kWhite, s));
  slcbMenuItems.SetPictureMouseDown(MenuDotsPicture(dotsW, dotsH, kYellow, s));
  TuckIntoFrame(flbFiles, kFilesInFrame);
  TuckIntoFrame(lstZipList, kZipListInFrame);
  TuckIntoFrame(lstQueue, kQueueInFrame);
}

void FrmPlaylistControl::Form_Load() {
  FitToScale();

  // The playlist dialog asks before replacing a file and hides read-only.
  playlistDialogFlags_ = ofn::kOverwritePrompt | ofn::kHideReadOnly;
  Services& svc = Svc();
  Settings settings(svc);
  FileSystem& files = *svc.files;

  const std::string current = settings.ReadText(key::kCurrentQueue);
  if (!unsaved_.empty()) {
    LoadInternalPlaylist();
  } else {
    if (!current.empty() && FileExists(files, current)) {
      queueFile_ = current;
      SetQueueLabel(QueueName(current));
    } else {
      queueFile_.clear();
      SetQueueLabel(kInternalQueue);
    }
    ReadQueueFile(/*load*/ true);
  }

  const std::string recent = settings.ReadText(key::kRecentPath);
  std::optional<PathInfo> found;
  try {
    if (!recent.empty()) found = files.Lookup(recent);
  } catch (const Error&) {
  }
  flbFiles.SetPath(found && found->folder ? recent : files.CurrentFolder());

  const auto def = ToInteger32(settings.ReadText(key::kDefDuration));
  defaultDuration_ = def ? *def : kDefaultDur;

  StartButtonTimers(*this);
  lblPath.SetCaption(flbFiles.Path());
  if (flbFiles.ListCount() > 0) flbFiles.SetListIndex(0);
  CenterOnWorkArea(*this);
}

void FrmPlaylistControl::Form_Unload() { StopButtonTimers(*this); }

ui::Point FrmPlaylistControl::MenuPlace(const ui::Control& opener, std::int32_t extraDown) const {
  const ui::TwipsScale s = Scale();
  Screen* screen = Svc().screen;
  const std::int32_t frameX = screen ? s.ToTwipsX(screen->SystemMetric(metric::kCxFixedFrame)) : 0;
  const std::int32_t frameY = screen ? s.ToTwipsY(screen->SystemMetric(metric::kCyFixedFrame)) : 0;
  return {Left() + frameX + opener.Left(), Top() + frameY + opener.Top() + opener.Height() + extraDown};
}

std::string FrmPlaylistControl::QueueName(const std::string& path) {
  const std::string name = RightOfLast(path, "\\");
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string FrmPlaylistControl::ShortArchiveLabel(const std::string& path) {
  return path.size() >= 26 ? path.substr(0, 25) + "..." : path;
}

bool FrmPlaylistControl::CheckFilename(const std::string& name) {
  const std::string ext = ToUpper(GetExtension(name));
  return ext.find("SP") != std::string::npos || ext.find("ZS") != std::string::npos;
}

int FrmPlaylistControl::Ask(const std::string& text, unsigned flags, const std::string& title) {
  return Svc().dialogs->MessageBox(text, flags, title);
}

// ---- The queue and the duration box ----

std::optional<std::int32_t> FrmPlaylistControl::BoxDuration() const {
  return ToInteger32(txtDuration.Text());
}

void FrmPlaylistControl::Add() {
  SongTimes times(*Svc().files, Svc().codes);
  AddOne(Settings(Svc()).ReadSwitch(key::kPlaylistTimesFromTags), times);
}

void FrmPlaylistControl::AddOne(bool timesFromTags, SongTimes& times) {
  ui::ListBox& shown = ShownList();
  if (shown.ListIndex() < 0) return;
  queueEdited_ = true;
  const std::optional<std::int32_t> boxed = BoxDuration();
  if (!boxed) {
    Ask("Please set the duration to a numeric value!", mb::kOk | mb::kIconWarning, "Nope!");
    return;
  }
  QueueEntry entry;
  entry.Filename = shown.Text();
  if (zipMode_) {
    entry.ZF = archivePath_;
  } else {
    entry.Path = flbFiles.Path();
  }
  std::optional<std::int32_t> tagged;
  if (timesFromTags) {
    tagged = zipMode_ ? times.ArchiveMember(archivePath_, entry.Filename)
                      : times.FolderSong(entry.Path, entry.Filename);
  }
  entry.Dur = tagged ? *tagged : *boxed;
  queue_.push_back(entry);
  lstQueue.AddItem(entry.Filename, lstQueue.ListCount());
  // Setting the text the box already holds is no change of it.
  const std::string reset = std::to_string(defaultDuration_);
  if (chkReturnValue.Value() == ui::CheckBox::kChecked && txtDuration.Text() != reset) {
    resettingBox_ = true;
    txtDuration.SetText(reset);
    resettingBox_ = false;
  }
}

void FrmPlaylistControl::Remove() {
  queueEdited_ = true;
  const std::int32_t at = lstQueue.ListIndex();
  if (at < 0 || at >= static_cast<std::int32_t>(queue_.size())) return;
  queue_.erase(queue_.begin() + at);
  lstQueue.RemoveItem(at);
}

void FrmPlaylistControl::AddAllFiles() {
  SongTimes times(*Svc().files, Svc().codes);
  const bool timesFromTags = Settings(Svc()).ReadSwitch(key::kPlaylistTimesFromTags);
  ui::ListBox& shown = ShownList();
  const std::int32_t count = shown.ListCount();
  // One refusal for the batch, not one box per song.
  if (count > 0 && !BoxDuration()) {
    queueEdited_ = true;
    Ask("Please set the duration to a numeric value!", mb::kOk | mb::kIconWarning, "Nope!");
    return;
  }
  Screen* screen = Svc().screen;
  const MousePointer before = screen ? screen->Pointer() : MousePointer::Default;
  if (screen) screen->SetPointer(MousePointer::Hourglass);
  for (std::int32_t i = 0; i < count && i < shown.ListCount(); ++i) {
    shown.SetListIndex(i);
    AddOne(timesFromTags, times);
  }
  if (screen) screen->SetPointer(before);
}

void FrmPlaylistControl::RemoveAllFiles() {
  if (Ask("Are you sure you want to clear the playlist?", mb::kYesNo | mb::kIconQuestion, "Question") !=
      mb::kAnswerYes)
    return;
  clearedUnasked_ = clearedUnasked_ || !queue_.empty() || !held_.empty();
  queue_.clear();
  held_.clear();
  lstQueue.Clear();
}

void FrmPlaylistControl::QueueLine_Click() {
  const std::int32_t at = lstQueue.ListIndex();
  if (at < 0 || at >= static_cast<std::int32_t>(queue_.size())) return;
  const std::string text = std::to_string(queue_[static_cast<std::size_t>(at)].Dur);
  txtDuration.SetEnabled(true);
  if (text.size() <= 5 && text != txtDuration.Text()) txtDuration.SetText(text);
}

void FrmPlaylistControl::MoveQueueLine(std::int32_t from, std::int32_t to) {
  const auto count = static_cast<std::int32_t>(queue_.size());
  if (from < 0 || from >= count || to < 0 || to >= count || from == to || lstQueue.ListCount() != count)
    return;
  const QueueEntry entry = queue_[static_cast<std::size_t>(from)];
  queue_.erase(queue_.begin() + from);
  queue_.insert(queue_.begin() + to, entry);
  lstQueue.RemoveItem(from);
  lstQueue.AddItem(entry.Filename, to);
  lstQueue.SetListIndex(to);
  queueEdited_ = true;
}

void FrmPlaylistControl::txtDuration_Change() {
  if (resettingBox_) return;
  // With no line selected the box holds the time for the next Add only.
  const std::int32_t at = lstQueue.ListIndex();
  if (at < 0 || at >= static_cast<std::int32_t>(queue_.size())) return;
  const auto number = ParseNumeric(txtDuration.Text());
  const auto whole = ToInteger32(txtDuration.Text());
  if (!number || !whole || *number <= 2) return;
  QueueEntry& entry = queue_[static_cast<std::size_t>(at)];
  // Showing a line's own time is no edit.
  if (entry.Dur == *whole) return;
  entry.Dur = *whole;
  queueEdited_ = true;
}

void FrmPlaylistControl::SetDefault() {
  std::string offered = std::to_string(defaultDuration_);
  for (;;) {
    const std::optional<std::string> answer =
        Svc().dialogs->InputBox("Type in a default duration (in seconds)", "Duration", offered);
    const std::string text = answer.value_or("");
    if (const auto value = ToInteger32(text)) {
      defaultDuration_ = *value;
      return;
    }
    if (Ask("Wait a sec, you didn't type in a number there.\r\n\r\nDo you want to try it again?",
            mb::kYesNo | mb::kIconQuestion, "Question") != mb::kAnswerYes)
      return;
    offered = text;
  }
}

// ---- The file area ----

void FrmPlaylistControl::ShowFolder(const std::string& folder) {
  flbFiles.SetPath(folder);
  if (flbFiles.ListCount() > 0) flbFiles.SetListIndex(0);
}

void FrmPlaylistControl::ShowFileList() {
  flbFiles.SetVisible(true);
  pctFileFrame.SetBackColour(kFrame);
}

void FrmPlaylistControl::FromFolder() {
  BrowseFolder picker;
  picker.TitleText = "Choose a folder of SPC Files:";
  for (;;) {
    const std::string folder = picker.BrowseForFolder(*Svc().dialogs, Handle());
    // Paints where the picker was before the folder is listed, which takes
    // a while for a big one: its image stayed on the window meanwhile.
    Svc().clock->DoEvents();
    if (folder.empty()) return;
    std::optional<PathInfo> found;
    try {
      found = Svc().files->Lookup(folder);
    } catch (const Error&) {
    }
    if (found && found->folder) {
      ShowFolder(folder);
      break;
    }
    if (Ask("Sorry, you can't select that folder.\r\n\r\nDo you want to try again?",
            mb::kYesNo | mb::kIconQuestion, "Can't do that") != mb::kAnswerYes)
      return;
  }
  zipMode_ = false;
  ShowFileList();
  flbFiles.ZOrder(0);
  std::string lower = flbFiles.Path();
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  lblPath.SetCaption(lower);
}

void FrmPlaylistControl::FromZipFile() {
  Services& svc = Svc();
  Settings settings(svc);
  Dialogs& dialogs = *svc.dialogs;
  FileDialogRequest request;
  request.title = "Select a Zip file";
  request.filter = kZipFilter;
  request.owner = Handle();
  std::string picked;
  try {
    const std::string recent = settings.ReadText(key::kRecentZipFolder);
    if (!recent.empty() && FileExists(*svc.files, recent)) request.fileName = recent;
    const std::optional<std::string> chosen = dialogs.OpenFile(request);
    if (!chosen || chosen->empty()) return;
    picked = *chosen;
    if (!FileExists(*svc.files, picked)) {
      ReportError(dialogs, Error(kErrFileNotFound, "File not found"));
      return;
    }
  } catch (const Error& e) {
    ReportError(dialogs, e);
    return;
  }
  auto step = [&](const auto& action) {
    try {
      action();
    } catch (const Error& e) {
      ReportError(dialogs, e);
    }
  };
  step([&] { UnzipFiles(svc, zipLists_, picked, "", false, false, true, false, 0, 0); });
  step([&] {
    lstZipList.SetVisible(true);
    lstZipList.Clear();
    for (const std::string& name : zipLists_.ZipEntryNames)
      if (!name.empty() && CheckFilename(name)) lstZipList.AddItem(name, lstZipList.ListCount());
  });
  lblPath.SetCaption(ShortArchiveLabel(picked));
  archivePath_ = picked;
  lstZipList.ZOrder(0);
  // The archive list is the narrower one: beside it the frame shows, in the
  // lists' colour rather than the file list's selection.
  flbFiles.SetVisible(false);
  pctFileFrame.SetBackColour(kPanel);
  zipMode_ = true;
  if (ui::MenuItem* back = mnuPickFiles.Find("mnuBackToFiles")) back->SetEnabled(true);
  step([&] { settings.Write(key::kRecentZipFolder, archivePath_); });
}

void FrmPlaylistControl::BackToFilesMode() {
  lstZipList.SetVisible(false);
  ShowFileList();
  if (ui::MenuItem* back = mnuPickFiles.Find("mnuBackToFiles")) back->SetEnabled(false);
  zipMode_ = false;
  lblPath.SetCaption(flbFiles.Path());
}

// ---- Drag and drop ----

std::string FrmPlaylistControl::DraggedText(const ui::Control& source) {
  if (const auto* list = dynamic_cast<const ui::ListBox*>(&source)) return list->Text();
  return {};
}

void FrmPlaylistControl::NoDropOver(ui::Control& source, ui::DragState state) {
  source.SetDragIcon(state == ui::DragState::Leave ? MousePointer::Default : MousePointer::NoDrop);
}

// A press and release on one control (a click) is no drop.
void FrmPlaylistControl::QueueDrop(ui::Control& target, ui::Control& source) {
  const std::string dragged = DraggedText(source);
  if (dragged.empty() || &target == &source) return;
  if (EqualsNoCase(dragged, flbFiles.FileName()) || EqualsNoCase(dragged, lstZipList.Text())) {
    Add();
    source.SetDragIcon(MousePointer::Default);
  }
}

void FrmPlaylistControl::FileAreaDrop(ui::Control& target, ui::Control& source) {
  const std::string dragged = DraggedText(source);
  if (dragged.empty() || &target == &source) return;
  if (EqualsNoCase(dragged, lstQueue.Text())) {
    Remove();
    source.SetDragIcon(MousePointer::Default);
  }
}

}  // namespace lirko
