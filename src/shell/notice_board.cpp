#include "shell/notice_board.h"

#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "controls/window_helpers.h"
#include "core/settings.h"
#include "core/settings_keys.h"
#include "platform/dialogs.h"
#include "platform/screen.h"
#include "shell/shell_art.h"

namespace lirko {
namespace {

constexpr ui::Colour kButtonFace = 0x523910;
constexpr ui::Colour kStatusGrey = 0x404040;

}  // namespace

HttpLimits NoticeBoardLimits() {
  HttpLimits limits;
  limits.agent = "frmUpdates";
  limits.connectTimeoutMs = 10000;
  limits.receiveTimeoutMs = 15000;
  return limits;
}

std::optional<std::string> FetchText(Http& http, const std::string& url, const HttpLimits& limits,
                                     const std::atomic<bool>& stop) {
  std::vector<char> buffer(kDownloadBufferSize);
  std::unique_ptr<HttpResource> resource = http.Open(url, limits);
  if (!resource) return std::nullopt;
  std::string text;
  std::uint32_t got = 0;
  bool ok = true;
  do {
    got = 0;
    ok = resource->Read(buffer.data(), kDownloadBufferSize, got);
    // Never more than was asked for, whatever the other side claims.
    if (got > kDownloadBufferSize) got = kDownloadBufferSize;
    if (got != 0) text.append(buffer.data(), got);
    if (text.size() > kMaxNoticeBytes) {
      text.resize(kMaxNoticeBytes);
      return text + notice_text::kCutShort;
    }
  } while (ok && got > 0 && !stop.load());
  return text;
}

std::string DownloadText(Services& services, const std::string& url, const HttpLimits& limits) {
  const std::atomic<bool> never{false};
  std::optional<std::string> text = FetchText(*services.http, url, limits, never);
  if (!text) services.dialogs->MessageBox(notice_text::kUnavailable, mb::kOk, "");
  return text.value_or(std::string());
}

std::string NoticeBoardUrl(Services& services) {
  Settings settings(services);
  std::string url = settings.ReadText(key::kNoticeBoardUrl);
  if (!url.empty()) return url;
  return std::string(FindSettingKey(key::kNoticeBoardUrl)->defaultValue);
}

ui::PictureRef NoticeHeaderPicture(std::int32_t width, std::int32_t height, ui::TwipsScale scale) {
  return HeaderBandPicture(width, height, kButtonFace, ui::Rgb(0, 96, 128), scale);
}

struct FrmUpdates::Download {
  std::atomic<bool> stop{false};
  std::atomic<bool> done{false};
  std::optional<std::string> text;  // the worker's, until done is set
};

FrmUpdates::FrmUpdates(Services& services) : Form(services, "frmUpdates", 5625, 4530) {
  SetBackColour(ui::kBlack);
  imgHeader.Move(180, 120, 5145, 540);
  txtUpdates.Move(180, 780, 5145, 2745);
  txtUpdates.SetScrollBars(ui::TextBox::ScrollBars::Vertical);
  txtUpdates.SetBorder(false);
  txtUpdates.SetBackColour(ui::kBlack);
  txtUpdates.SetForeColour(ui::kWhite);
  txtUpdates.SetFont(ui::MakeFont("Arial", 8.25));
  lblStatus.Move(180, 3570, 5145, 255);
  lblStatus.SetAlignment(ui::Align::Centre);
  lblStatus.SetBackColour(kStatusGrey);
  lblStatus.SetForeColour(ui::kWhite);
  lblStatus.SetFont(ui::MakeFont("Tahoma", 8.25));
  slcbOK.Move(3870, 3900, 1455, 525);
  StyleDialogButton(slcbOK, "OK");

  MakeHeader(imgHeader);
  tmrGet.onTimer = [this] { tmrGet_Timer(); };
  tmrWait.onTimer = [this] { tmrWait_Timer(); };
  startWork = [](std::function<void()> work) { std::thread(std::move(work)).detach(); };
  slcbOK.onClick = [this] { Unload(); };
}

FrmUpdates::~FrmUpdates() { Unload(); }

void FrmUpdates::Form_Load() {
  // A fresh opening starts with the waiting texts and the timer running.
  txtUpdates.SetText(notice_text::kWaiting);
  lblStatus.SetCaption(notice_text::kStatusWaiting);
  tmrGet.SetEnabled(true);
  FitToScale();
  StartButtonTimers(*this);
  CenterOnWorkArea(*this);
}

void FrmUpdates::FitToScale() {
  const ui::TwipsScale s = Scale();
  imgHeader.SetPicture(
      NoticeHeaderPicture(s.ToPixelsX(imgHeader.Width()), s.ToPixelsY(imgHeader.Height()), s));
}

void FrmUpdates::Form_Unload() {
  StopButtonTimers(*this);
  tmrWait.SetEnabled(false);
  if (download_) {
    // Closed mid-download: the worker ends at its next piece (or its
    // time-out) and its text is thrown away.
    download_->stop = true;
    download_.reset();
    Svc().screen->SetPointer(MousePointer::Default);
  }
}

// Fires once, after the window and its waiting texts are on the screen. The
// download runs on a thread of its own, so the window keeps painting and
// answering (a window that paints nothing for seconds keeps whatever was
// last drawn over it); the hourglass still says it is busy.
void FrmUpdates::tmrGet_Timer() {
  tmrGet.SetEnabled(false);
  if (download_) return;
  Svc().screen->SetPointer(MousePointer::Hourglass);
  auto download = std::make_shared<Download>();
  download_ = download;
  Http& http = *Svc().http;
  startWork([download, &http, url = NoticeBoardUrl(Svc()), limits = limits] {
    download->text = FetchText(http, url, limits, download->stop);
    download->done = true;
  });
  tmrWait.SetEnabled(true);
  tmrWait_Timer();  // a download run at once is done already
}

void FrmUpdates::tmrWait_Timer() {
  if (!download_ || !download_->done) return;
  tmrWait.SetEnabled(false);
  const std::optional<std::string> text = std::move(download_->text);
  download_.reset();
  if (!text) {
    Svc().dialogs->MessageBox(notice_text::kUnavailable, mb::kOk, "");
    if (!Loaded()) return;
  }
  txtUpdates.SetText(text.value_or(std::string()));
  Svc().screen->SetPointer(MousePointer::Default);
  lblStatus.SetCaption(notice_text::kDone);
}

void ShowNoticeBoard(Services& services) {
  FrmUpdates window(services);
  window.Show(ui::Modality::Modal);
  window.Unload();
}

}  // namespace lirko
