#pragma once
// The notice board: one plain-text notice downloaded over HTTP and shown in
// a small modal window, downloaded afresh on each opening.
#include <cstdint>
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
// as it came), or empty text after the box "Webpage unavailable!" when it
// cannot be opened. A read that fails part-way keeps what came before it;
// a body past kMaxNoticeBytes ends there, with notice_text::kCutShort.
std::string DownloadText(Services& services, const std::string& url, const HttpLimits& limits);

// The settings key's address, or our own default when it is empty.
std::string NoticeBoardUrl(Services& services);

class FrmUpdates : public ui::Form {
 public:
  explicit FrmUpdates(Services& services);
  ~FrmUpdates() override;

  ui::Image imgHeader{*this, "imgHeader"};
  ui::Timer tmrGet{*this, "tmrGet", 300, true};
  ui::TextBox txtUpdates{*this, "txtUpdates", /*multiLine*/ true};
  ui::Label lblStatus{*this, "lblStatus"};
  CoolButton slcbOK{*this, "slcbOK"};

  // The download's limits; tests shorten them.
  HttpLimits limits = NoticeBoardLimits();

  void tmrGet_Timer();

 protected:
  void Form_Load() override;
  void Form_Unload() override;
  void Form_DpiChanged() override { FitToScale(); }
  // Our drawings and the lists tucked into frames, in the pixels of the
  // window's scale.
  void FitToScale();
};

// Our own art for the board's header band, sized in pixels.
ui::PictureRef NoticeHeaderPicture(std::int32_t width, std::int32_t height, ui::TwipsScale scale = {});

// Opens the board modally, a fresh window each time.
void ShowNoticeBoard(Services& services);

}  // namespace lirko
