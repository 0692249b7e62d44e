// The notice board against a loopback HTTP server started by the test:
// bodies of every size, an error page, a server that never answers and a
// port nobody listens on; then the real window downloading once it is up.
#include <winsock2.h>
#include <ws2tcpip.h>
// After winsock2.h, which must come first.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fakes/fake_profile.h"
#include "platform/win32/win32_http.h"
#include "shell/notice_board.h"
#include "win/pump.h"
#include "win/real_input.h"
#include "win/screen_capture.h"
#include "win/win32_ui.h"

namespace lirko {
namespace {

// Answers every request with one fixed response, or (silent) takes the
// connection and never says a word. Runs until destroyed.
class LoopbackServer {
 public:
  LoopbackServer(std::string response, bool silent) : response_(std::move(response)), silent_(silent) {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at);
    int size = sizeof at;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size);
    port_ = ntohs(at.sin_port);
    ::listen(listener_, 8);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackServer() {
    ::closesocket(listener_);  // ends the accept
    thread_.join();
    for (SOCKET s : held_) ::closesocket(s);
    ::WSACleanup();
  }
  int Port() const { return port_; }
  std::string Url(const std::string& path = "/notice.txt") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int Requests() const { return requests_; }
  std::string LastRequest() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastRequest_;
  }
  // Runs on the server's thread when a request has arrived, before the answer.
  std::function<void()> onRequest;

  // A port that was free a moment ago: nobody listens there.
  static int UnusedPort() {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at);
    int size = sizeof at;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&at), &size);
    ::closesocket(s);
    ::WSACleanup();
    return ntohs(at.sin_port);
  }

 private:
  void Serve() {
    for (;;) {
      SOCKET c = ::accept(listener_, nullptr, nullptr);
      if (c == INVALID_SOCKET) return;
      if (silent_) {
        held_.push_back(c);
        continue;
      }
      std::string request;
      char buffer[2048];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const int n = ::recv(c, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        lastRequest_ = request;
      }
      ++requests_;
      if (onRequest) onRequest();
      for (std::size_t sent = 0; sent < response_.size();) {
        const int n = ::send(c, response_.data() + sent, static_cast<int>(response_.size() - sent), 0);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      ::shutdown(c, SD_SEND);
      ::closesocket(c);
    }
  }

  std::string response_;
  bool silent_;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::thread thread_;
  std::vector<SOCKET> held_;
  std::atomic<int> requests_{0};
  std::mutex mutex_;
  std::string lastRequest_;
};

std::string Response(const std::string& status, const std::string& body) {
  return "HTTP/1.1 " + status +
         "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

std::string LongNotice() {
  std::string text;
  for (int i = 0; text.size() < 10000; ++i) text += "Notice line " + std::to_string(i) + " of the board.\r\n";
  return text;
}

// Short limits, so a silent server costs the test little.
HttpLimits TestLimits() {
  HttpLimits limits = NoticeBoardLimits();
  limits.connectTimeoutMs = 2000;
  limits.receiveTimeoutMs = 2000;
  return limits;
}

class NoticeBoardWinTest : public ::testing::Test {
 protected:
  NoticeBoardWinTest() {
    win.services.http = &http;
    win.services.profiles = &profiles;
    win.services.Filename = "C:\\WINDOWS\\PemberfoldPlugins.ini";
    win.files.AddFile(win.services.Filename);
  }
  void SetUrl(const std::string& url) {
    profiles.Set(win.services.Filename, "VAROzoriv", "Lirko_Notice Board URL", url);
  }

  testing::Win32Ui win;
  win32::Win32Http http;
  testing::FakeProfileFiles profiles;
};

TEST_F(NoticeBoardWinTest, DownloadsEveryBodyAndGivesUpOnSilenceAndClosedPorts) {
  const std::string longText = LongNotice();
  const struct {
    const char* name;
    std::string response;
    std::string body;
  } served[] = {
      {"empty file", Response("200 OK", ""), ""},
      {"longer than 4096 bytes", Response("200 OK", longText), longText},
      {"404 with a body", Response("404 Not Found", "There is no notice here.\r\n"),
       "There is no notice here.\r\n"},
  };
  for (const auto& c : served) {
    LoopbackServer server(c.response, false);
    const std::string text = DownloadText(win.services, server.Url(), TestLimits());
    EXPECT_EQ(text.size(), c.body.size()) << c.name;
    EXPECT_EQ(text, c.body) << c.name;
    EXPECT_EQ(server.Requests(), 1) << c.name;
    EXPECT_NE(server.LastRequest().find("User-Agent: frmUpdates"), std::string::npos) << server.LastRequest();
  }
  EXPECT_TRUE(win.dialogs.shown.empty());

  {
    LoopbackServer silent("", true);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DownloadText(win.services, silent.Url(), TestLimits()), "");
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LT(waited.count(), 15000) << "a server that never answers held the download";
    ASSERT_EQ(win.dialogs.shown.size(), 1u);
    EXPECT_EQ(win.dialogs.shown[0].text, "Webpage unavailable!");
  }
  const std::string closed =
      "http://127.0.0.1:" + std::to_string(LoopbackServer::UnusedPort()) + "/notice.txt";
  EXPECT_EQ(DownloadText(win.services, closed, TestLimits()), "");
  ASSERT_EQ(win.dialogs.shown.size(), 2u);
  EXPECT_EQ(win.dialogs.shown[1].text, "Webpage unavailable!");
}

TEST_F(NoticeBoardWinTest, WindowIsUpBeforeTheDownloadAndShowsTheWholeNotice) {
  const std::string longText = LongNotice();
  LoopbackServer server(Response("200 OK", longText), false);
  SetUrl(server.Url());
  std::atomic<bool> visibleAtRequest{false};
  std::atomic<HWND> window{nullptr};
  server.onRequest = [&] { visibleAtRequest = window.load() != nullptr && ::IsWindowVisible(window.load()); };

  for (int opening = 1; opening <= 2; ++opening) {
    FrmUpdates board(win.services);
    board.limits = TestLimits();
    std::string shown;
    bool shot = false;
    const Clock::TimerId poll = win.clock.StartTimer(50, [&] {
      if (board.Loaded()) window = reinterpret_cast<HWND>(board.Handle());
      if (!board.Loaded() || board.lblStatus.Caption() != "Done.") return;
      HWND edit = ::FindWindowExA(window.load(), nullptr, "EDIT", nullptr);
      std::vector<char> text(static_cast<std::size_t>(::GetWindowTextLengthA(edit)) + 1);
      ::GetWindowTextA(edit, text.data(), static_cast<int>(text.size()));
      shown = text.data();
      if (!shot && opening == 1) {
        shot = true;
        testing::SaveWindowShot(window.load(), "lirko_notice_board.bmp");
      }
      board.Unload();
    });
    // Closes the board if the download never finishes, so the test cannot hang.
    const Clock::TimerId guard = win.clock.StartTimer(30000, [&] { board.Unload(); });
    board.Show(ui::Modality::Modal);
    win.clock.StopTimer(poll);
    win.clock.StopTimer(guard);
    EXPECT_EQ(server.Requests(), opening) << "each opening downloads again";
    EXPECT_TRUE(visibleAtRequest) << "the download ran before the window was up";
    EXPECT_EQ(shown.size(), longText.size());
    EXPECT_EQ(shown, longText);
    window = nullptr;
  }
  EXPECT_TRUE(win.dialogs.shown.empty());
}

std::string WindowText(HWND h) {
  std::vector<char> text(static_cast<std::size_t>(::GetWindowTextLengthA(h)) + 1);
  ::GetWindowTextA(h, text.data(), static_cast<int>(text.size()));
  return text.data();
}

// How many pixels of the window's inside change when it is painted afresh
// (after a shot of it as it was).
int PixelsUnlikeAFreshPaint(Clock& clock, HWND window, const std::string& shot) {
  ::HideCaret(nullptr);
  RECT client;
  ::GetClientRect(window, &client);
  ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  const ui::PixelMap before = testing::Grab(client);
  testing::SaveWindowShot(window, shot);
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  testing::Run(clock, 200);  // Wine shows what was drawn once the thread takes messages
  const ui::PixelMap fresh = testing::Grab(client);
  ::ShowCaret(nullptr);
  return testing::PixelsUnlike(before, fresh);
}

// The server keeps the answer back while the board waits for it: the board
// paints and answers meanwhile, and closing it drops the download.
TEST_F(NoticeBoardWinTest, WhileTheServerWaitsTheBoardPaintsAnswersAndClosesAtOnce) {
  LoopbackServer server(Response("200 OK", "Lirko 3.3 is out.\r\n"), false);
  SetUrl(server.Url());
  HANDLE answer = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> held{false}, answered{false};
  server.onRequest = [&] {
    held = true;
    // Bounded, so a board that cannot tick still gets its answer.
    ::WaitForSingleObject(answer, 8000);
    answered = true;
  };
  for (const bool closeFirst : {false, true}) {
    SCOPED_TRACE(closeFirst ? "closed while the server waits" : "waited for");
    ::ResetEvent(answer);
    held = answered = false;
    FrmUpdates board(win.services);
    board.limits = TestLimits();
    board.limits.receiveTimeoutMs = 20000;  // longer than the server's bound
    std::thread worker;
    board.startWork = [&worker](std::function<void()> work) { worker = std::thread(std::move(work)); };
    testing::MoveTo(win.clock, {0, 0});  // no hover on the button
    bool tickedWhileHeld = false, checked = false, doneSeen = false;
    std::string textWhileHeld;
    HWND window = nullptr;
    const Clock::TimerId poll = win.clock.StartTimer(50, [&] {
      if (!board.Loaded()) return;
      window = reinterpret_cast<HWND>(board.Handle());
      HWND edit = ::FindWindowExA(window, nullptr, "EDIT", nullptr);
      if (held && !checked) {
        checked = true;
        tickedWhileHeld = !answered;
        textWhileHeld = WindowText(edit);
        if (!tickedWhileHeld) {
          board.Unload();
          return;
        }
        // A window laid over the board and taken away again: the board
        // paints where it lay, the same as a fresh paint of its own.
        RECT r;
        ::GetWindowRect(window, &r);
        HWND cover = ::CreateWindowExA(
            WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP | WS_VISIBLE | SS_WHITERECT, r.left + 10,
            r.top + 40, r.right - r.left - 20, r.bottom - r.top - 60, nullptr, nullptr, nullptr, nullptr);
        ::UpdateWindow(cover);
        testing::Run(win.clock, 200);
        ::DestroyWindow(cover);
        testing::RunUntil(
            win.clock, [window] { return testing::UnpaintedWindows(window).empty(); }, 3000);
        testing::Run(win.clock, 200);
        EXPECT_EQ(PixelsUnlikeAFreshPaint(win.clock, window, "lirko_notice_board_downloading.bmp"), 0)
            << "pixels left unpainted where a window lay over the board";
        if (closeFirst) {
          // A real click on OK closes the board while the server still waits.
          const ui::TwipsScale s = board.Scale();
          POINT at{s.ToPixelsX(board.slcbOK.Left() + board.slcbOK.Width() / 2),
                   s.ToPixelsY(board.slcbOK.Top() + board.slcbOK.Height() / 2)};
          ::ClientToScreen(window, &at);
          testing::MoveTo(win.clock, at);
          testing::RunUntil(
              win.clock, [&] { return board.slcbOK.State().hovering; }, 3000);
          testing::Mouse(MOUSEEVENTF_LEFTDOWN);
          testing::Mouse(MOUSEEVENTF_LEFTUP);
          return;
        }
        ::SetEvent(answer);
      }
      if (board.lblStatus.Caption() == "Done." && !doneSeen) {
        doneSeen = true;  // the waits below tick this timer again
        // "Done." over the longer waiting line leaves nothing of it.
        testing::Run(win.clock, 200);
        EXPECT_EQ(PixelsUnlikeAFreshPaint(win.clock, window, "lirko_notice_board_done.bmp"), 0);
        board.Unload();
      }
    });
    const Clock::TimerId guard = win.clock.StartTimer(30000, [&] { board.Unload(); });
    board.Show(ui::Modality::Modal);
    win.clock.StopTimer(poll);
    win.clock.StopTimer(guard);
    EXPECT_TRUE(tickedWhileHeld) << "the board did not tick while the download waited";
    EXPECT_EQ(textWhileHeld, "Please wait, downloading...\r\n");
    ::SetEvent(answer);
    if (worker.joinable()) worker.join();
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(win.screen.Pointer(), MousePointer::Default);
    if (closeFirst) {
      EXPECT_EQ(board.lblStatus.Caption(), "Please wait... Downloading file...") << "a late write";
      EXPECT_EQ(board.txtUpdates.Text(), "Please wait, downloading...\r\n");
    } else {
      EXPECT_EQ(board.txtUpdates.Text(), "Lirko 3.3 is out.\r\n");
    }
  }
  EXPECT_EQ(server.Requests(), 2);
  EXPECT_TRUE(win.dialogs.shown.empty());
  ::CloseHandle(answer);
}

}  // namespace
}  // namespace lirko
