#include "playlist/frm_playlist_disp.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "controls/window_helpers.h"
#include "core/helpers.h"
#include "core/settings.h"
#include "core/settings_keys.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "playback/frm_main.h"
#include "playlist/song_titles.h"

namespace lirko {
namespace {

// Larger than its frame, so the frame clips the list's border.
constexpr ui::Rect kSongsInFrame{-15, -15, 3975, 1995};
constexpr ui::Colour kArea = ui::Rgb(112, 0, 112);
constexpr ui::Colour kFrame = ui::Rgb(128, 0, 128);
constexpr ui::Colour kTextOver = ui::Rgb(255, 192, 255);
constexpr ui::Colour kBevelLo = ui::Rgb(56, 0, 56);
constexpr ui::Colour kCrossText = ui::Rgb(192, 192, 192);

void StyleViewerButton(CoolButton& b, std::string caption) {
  b.SetBackColour(kArea);
  b.SetBevelHi(kTextOver);
  b.SetBevelLo(kBevelLo);
  b.SetTextColour(ui::kWhite);
  b.SetTextColourOver(kTextOver);
  b.SetTextFont(ui::MakeFont("Arial", 8.25));
  b.SetCaption(std::move(caption));
}

}  // namespace

// Black, with a purple glow rising from behind the list's area and a thin
// rule along the top where the window is taken to drag it.
ui::PictureRef ViewerBackgroundPicture(std::int32_t width, std::int32_t height) {
  auto p = ui::BlankPicture(width, height, ui::kBlack);
  const double cx = (p->width - 1) / 2.0, cy = p->height * 0.62;
  const double reach = std::max(1.0, std::hypot(cx, cy));
  const std::int32_t rule = std::max(1, p->height / 22);
  for (std::int32_t y = 0; y < p->height; ++y) {
    for (std::int32_t x = 0; x < p->width; ++x) {
      const double d = std::hypot((x - cx) * 0.8, y - cy) / reach;
      ui::Colour c = ui::Blend(ui::Rgb(48, 0, 48), ui::kBlack, std::min(1.0, d * 1.1));
      if (y == rule && x > p->width / 12 && x < p->width * 5 / 6)
        c = ui::Blend(kTextOver, ui::kBlack, std::abs(x - cx) / cx);
      p->pixels[static_cast<std::size_t>(y * p->width + x)] = c;
    }
  }
  return p;
}

FrmPlayListDisp::FrmPlayListDisp(Services& services, FrmMain& main, std::function<bool()> openEditor)
    : Form(services, "frmPlayListDisp", 4665, 3285), main_(main), openEditor_(std::move(openEditor)) {
  SetBackColour(ui::kBlack);
  shpArea.Move(240, 480, 4215, 2655);
  shpArea.SetFill(kArea);
  shpArea.SetBorder(false);
  pctLstContainer.Move(360, 570, 3945, 1965);
  pctLstContainer.SetBorder(false);
  pctLstContainer.SetBackColour(kFrame);
  TuckIntoFrame(lstSongs, kSongsInFrame);
  lstSongs.SetBackColour(kArea);
  lstSongs.SetForeColour(ui::kWhite);
  lstSongs.SetFont(ui::MakeFont("Arial", 8.25));
  lstSongs.SetIntegralHeight(false);
  slcbLoadPlaylist.Move(360, 2670, 1245, 375);
  StyleViewerButton(slcbLoadPlaylist, "Load Playlist");
  slcbModifyPlaylist.Move(3060, 2670, 1245, 375);
  StyleViewerButton(slcbModifyPlaylist, "Modify Playlist");
  slcbCross.Move(4320, 60, 285, 285);
  slcbCross.SetBackColour(ui::kBlack);
  slcbCross.SetBevelHi(ui::kBlack);
  slcbCross.SetBevelLo(ui::kBlack);
  slcbCross.SetTextColour(kCrossText);
  slcbCross.SetTextColourOver(ui::kWhite);
  slcbCross.SetTextFont(ui::MakeFont("Marlett", 11.25));
  slcbCross.SetShowUnderline(false);
  slcbCross.SetCaption("r");
  slcbCross.SetToolTip("Close");

  MakeHeader(*this);
  lstSongs.onDblClick = [this] { lstSongs_DblClick(); };
  slcbLoadPlaylist.onClick = [this] { slcbLoadPlaylist_Click(); };
  slcbModifyPlaylist.onClick = [this] { slcbModifyPlaylist_Click(); };
  slcbCross.onClick = [this] { slcbCross_Click(); };
}

FrmPlayListDisp::~FrmPlayListDisp() { Unload(); }

void FrmPlayListDisp::FitToScale() {
  const ui::TwipsScale s = Scale();
  SetPicture(ViewerBackgroundPicture(s.ToPixelsX(Width()), s.ToPixelsY(Height())));
  TuckIntoFrame(lstSongs, kSongsInFrame);
}

void FrmPlayListDisp::Form_Load() {
  PlayListChanged = false;
  FitToScale();
  PlaceBottomRight(*this);
  SetTopmost(true);
  LoadItems();
  StartButtonTimers(*this);
}

void FrmPlayListDisp::Form_Unload() {
  SetTopmost(false);
  StopButtonTimers(*this);
}

void FrmPlayListDisp::Step(const std::function<void()>& step) {
  try {
    step();
  } catch (const Error& e) {
    ReportError(*Svc().dialogs, e);
  } catch (const std::exception& e) {
    ReportError(*Svc().dialogs, e);
  }
}

void FrmPlayListDisp::LoadItems() {
  lstSongs.Clear();
  const PlayQueueList& queue = main_.Queue();
  if (!QueueIsLoaded(queue)) return;
  SongNames names(Svc());
  for (std::int32_t i = 0; i <= queue.UBound(); ++i) lstSongs.AddItem(names.OfEntry(queue[i]));
  SelectSong(main_.CurrentSong);
}

void FrmPlayListDisp::SelectSong(std::int16_t entry) {
  if (entry >= 0 && entry < lstSongs.ListCount()) lstSongs.SetListIndex(entry);
}

void FrmPlayListDisp::lstSongs_DblClick() {
  const std::int32_t line = lstSongs.ListIndex();
  // A double-click below the last line picks nothing.
  if (line < 0) return;
  main_.Request([this, line] { Step([this, line] { main_.PlayEntry(static_cast<std::int16_t>(line)); }); });
}

void FrmPlayListDisp::slcbLoadPlaylist_Click() {
  FileDialogRequest request;
  request.filter = kViewerPlaylistFilter;
  request.flags = kViewerOpenFlags;
  request.initialDir = LeftOfLast(main_.CurrentPlaylist, "\\");
  std::optional<std::string> chosen;
  Step([&] { chosen = Svc().dialogs->OpenFile(request); });
  if (!chosen) return;
  const std::string path = *chosen;
  bool exists = false;
  Step([&] { exists = FileExists(*Svc().files, path); });
  if (!exists) {
    Svc().dialogs->MessageBox(kChosenFileMissing, mb::kOk, "");
    return;
  }
  Settings settings(Svc());
  Step([&] { settings.Write(key::kCurrentQueue, path); });
  Step([&] { settings.Write(key::kRecentQueueFile, path); });
  main_.Request([this, path] {
    main_.CurrentPlaylist = path;
    ReloadQueue();
  });
}

void FrmPlayListDisp::ReloadQueue() {
  Step([this] { main_.LoadPlaylist(); });
  Step([this] { Svc().clock->DoEvents(); });
  Step([this] { Svc().clock->Sleep(10); });
  Step([this] { LoadItems(); });
}

void FrmPlayListDisp::slcbModifyPlaylist_Click() {
  StopButtonTimers(*this);
  SetTopmost(false);
  bool changed = false;
  Step([&] {
    if (openEditor_) changed = openEditor_();
  });
  if (changed) PlayListChanged = true;
  SetTopmost(true);
  StartButtonTimers(*this);
  // The main window reads its own playlist again; one saved under another
  // name is recorded in "CurrentQueue" and becomes its playlist file for the
  // next load.
  if (!PlayListChanged) return;
  main_.Request([this] { ReloadQueue(); });
}

void FrmPlayListDisp::slcbCross_Click() { Unload(); }

PlaylistViewer::PlaylistViewer(Services& services, std::function<bool()> openEditor)
    : services_(services), openEditor_(std::move(openEditor)) {}

PlaylistViewer::~PlaylistViewer() { Detach(); }

MainWindowLinks PlaylistViewer::Links(MainWindowLinks links) {
  links.playlistViewer = [this] { Open(); };
  links.viewerSelect = [this](std::int16_t entry) {
    if (window_ && window_->Loaded()) window_->SelectSong(entry);
  };
  links.viewerReload = [this] {
    if (window_ && window_->Loaded()) window_->LoadItems();
  };
  return links;
}

void PlaylistViewer::Attach(FrmMain& main) {
  window_ = std::make_unique<FrmPlayListDisp>(services_, main, openEditor_);
}

void PlaylistViewer::Detach() { window_.reset(); }

void PlaylistViewer::Open() {
  if (!window_) return;
  const bool wasOpen = window_->Loaded();
  window_->Show(ui::Modality::Modeless);
  if (wasOpen) window_->BringToFront();
}

}  // namespace lirko
