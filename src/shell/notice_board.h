#pragma once
// The notice board: one plain-text notice downloaded over HTTP and shown in
// a small modal window, downloaded afresh on each opening.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "controls/cool_button.h"
#include "platform/http.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace lirko {

namespace notice_text {
inline constexpr const char* kWaiting = "Please wait, downloading...\r\n";
inline constexpr const char* kStatusWaiting = "Please wait... Downloading file...";
inline constexpr const char* kDone = "Done.";
inline constexpr const char* kUnavailable = "Webpage unavailable!";
inline constexpr const char* kCutShort =
    "\r\n\r\n(The rest of this notice was left out: it is longer than 1 MB.)";
}  // namespace notice_text

inline constexpr std::uint32_t kDownloadBufferSize = 4096;
// No notice is this long: a server that sends on and on is cut off here.
inline constexpr std::size_t kMaxNoticeBytes = 1024 * 1024;

// What the program waits for: a server that never answers must not hold the
// window for good.
HttpLimits NoticeBoardLimits();

// The whole body at `url` (whatever the HTTP status: an error page is shown
// as it came), or nothing when it cannot be opened. A read that fails
// part-way keeps what came before it; a body past kMaxNoticeBytes ends there,
// with notice_text::kCutShort. `stop` set by another thread ends it at the
// next piece. Touches nothing but `http`, so it may run on any thread.
std::optional<std::string> FetchText(Http& http, const std::string& url, const HttpLimits& limits,
                                     const std::atomic<bool>& stop);

// FetchText on this thread, with the box "Webpage unavailable!" and empty
// text when the address cannot be opened.
std::string DownloadText(Services& services, const std::string& url, const HttpLimits& limits);

// The settings key's address, or our own default when it is empty.
std::string NoticeBoardUrl(Services& services);

class FrmUpdates : public ui::Form {
 public:
  explicit FrmUpdates(Services& services);
  ~FrmUpdates() override;

  ui::Image imgHeader{*this, "imgHeader"};
  ui::Timer tmrGet{*this, "tmrGet", 300, true};
  // Looks for the end of the download, which runs on a thread of its own.
  ui::Timer tmrWait{*this, "tmrWait", 50, false};
  ui::TextBox txtUpdates{*this, "txtUpdates", /*multiLine*/ true};
  ui::Label lblStatus{*this, "lblStatus"};
  CoolButton slcbOK{*this, "slcbOK"};

  // The download's limits; tests shorten them.
  HttpLimits limits = NoticeBoardLimits();
  // Runs the download away from the window's thread (a detached thread);
  // tests run it on a thread they join, or at once.
  std::function<void(std::function<void()>)> startWork;

  void tmrGet_Timer();
  void tmrWait_Timer();
  bool Downloading() const { return download_ != nullptr; }

 protected:
  void Form_Load() override;
  void Form_Unload() override;
  void Form_DpiChanged() override { FitToScale(); }
  // Our drawings and the lists tucked into frames, in the pixels of the
  // window's scale.
  void FitToScale();

 private:
  struct Download;
  // Shared with the worker; dropped (and told to stop) when the window
  // closes first, so the worker's result goes nowhere.
  std::shared_ptr<Download> download_;
};

// Our own art for the board's header band, sized in pixels.
ui::PictureRef NoticeHeaderPicture(std::int32_t width, std::int32_t height, ui::TwipsScale scale = {});

// Opens the board modally, a fresh window each time.
void ShowNoticeBoard(Services& services);

}  // namespace lirko
