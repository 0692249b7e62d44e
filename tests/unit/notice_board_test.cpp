// The notice board headless: the download's reads and failures, where the
// address comes from, and the window's waiting, downloading and done states.
#include "shell/notice_board.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/settings_keys.h"
#include "fakes/fake_http.h"
#include "fakes/fake_profile.h"
#include "fakes/fake_ui.h"

namespace lirko {
namespace {

using testing::FakeHttp;

constexpr const char* kIni = "C:\\WINDOWS\\PemberfoldPlugins.ini";
constexpr const char* kDefaultUrl = "http://lirko.example.org/notice.txt";

class NoticeBoardTest : public ::testing::Test {
 protected:
  NoticeBoardTest() {
    fx.services.http = &http;
    fx.services.profiles = &profiles;
    fx.services.Filename = kIni;
    fx.files.AddFile(kIni);
  }
  std::string Download(const std::string& url) { return DownloadText(fx.services, url, NoticeBoardLimits()); }

  // The download runs at once on the window's thread, as if it were instant.
  static void AtOnce(FrmUpdates& w) {
    w.startWork = [](std::function<void()> work) { work(); };
  }

  testing::FakeUi fx;
  FakeHttp http;
  testing::FakeProfileFiles profiles;
};

TEST_F(NoticeBoardTest, BodiesArriveWholeInReadsOfTheBufferSize) {
  std::string longText;
  for (int i = 0; longText.size() < 3 * 4096 + 100; ++i) longText += "Line " + std::to_string(i) + "\n";
  const struct {
    const char* name;
    std::string body;
    std::uint32_t chunk;
    std::size_t reads;  // including the closing empty read
  } cases[] = {
      {"empty", "", 0xFFFFFFFF, 1},
      {"short", "News\r\n", 0xFFFFFFFF, 2},
      {"longer than the buffer", longText, 0xFFFFFFFF, 5},
      {"in small pieces", "abcdefghij", 3, 5},
      {"bytes as they came", std::string("caf\xE9\n\x01z", 7), 0xFFFFFFFF, 2},
  };
  for (const auto& c : cases) {
    http.resources["http://x.example.org/n.txt"] = {c.body, c.chunk, std::nullopt};
    http.readSizes.clear();
    EXPECT_EQ(Download("http://x.example.org/n.txt"), c.body) << c.name;
    EXPECT_EQ(http.readSizes.size(), c.reads) << c.name;
    for (std::uint32_t asked : http.readSizes) EXPECT_EQ(asked, kDownloadBufferSize) << c.name;
    EXPECT_EQ(http.open, 0) << c.name << ": the request is closed";
  }
  EXPECT_TRUE(fx.dialogs.shown.empty());
}

TEST_F(NoticeBoardTest, FailuresToOpenAndToRead) {
  // Cannot be opened: the box, and empty text.
  EXPECT_EQ(Download("http://nowhere.example.org/"), "");
  ASSERT_EQ(fx.dialogs.shown.size(), 1u);
  EXPECT_EQ(fx.dialogs.shown[0].text, "Webpage unavailable!");
  EXPECT_EQ(fx.dialogs.shown[0].flags, mb::kOk);
  // A read failing part-way keeps what came before, without a box.
  http.resources["http://x.example.org/cut"] = {"first piece, second piece", 13, std::size_t{13}};
  EXPECT_EQ(Download("http://x.example.org/cut"), "first piece, ");
  EXPECT_EQ(fx.dialogs.shown.size(), 1u);
  EXPECT_EQ(http.open, 0);
}

TEST_F(NoticeBoardTest, AServerThatNeverStopsIsCutOffAtAMegabyte) {
  http.resources["http://x.example.org/endless"] = {"notice ", 1000, std::nullopt, true};
  const std::string text = Download("http://x.example.org/endless");
  const std::string note = "\r\n\r\n(The rest of this notice was left out: it is longer than 1 MB.)";
  ASSERT_EQ(text.size(), kMaxNoticeBytes + note.size());
  EXPECT_EQ(text.substr(0, 14), "notice notice ");
  EXPECT_EQ(text.substr(kMaxNoticeBytes), note);
  EXPECT_EQ(http.open, 0);

  // Exactly the limit is a whole notice.
  http.resources["http://x.example.org/full"] = {std::string(kMaxNoticeBytes, 'n'), 4096, std::nullopt,
                                                 false};
  EXPECT_EQ(Download("http://x.example.org/full"), std::string(kMaxNoticeBytes, 'n'));
}

TEST_F(NoticeBoardTest, TheAddressIsASettingWithOurDefaultAndTheDownloadHasLimits) {
  EXPECT_EQ(NoticeBoardUrl(fx.services), kDefaultUrl);
  profiles.Set(kIni, "VAROzoriv", "Lirko_Notice Board URL", "http://127.0.0.1:8080/board.txt");
  EXPECT_EQ(NoticeBoardUrl(fx.services), "http://127.0.0.1:8080/board.txt");
  const HttpLimits limits = NoticeBoardLimits();
  EXPECT_EQ(limits.agent, "frmUpdates");
  EXPECT_GT(limits.connectTimeoutMs, 0u);
  EXPECT_GT(limits.receiveTimeoutMs, 0u);
  EXPECT_LE(limits.connectTimeoutMs + limits.receiveTimeoutMs, 60000u) << "a silent server holds the window";
}

TEST_F(NoticeBoardTest, WindowWaitsThenDownloadsOnceAndIsDone) {
  http.resources[kDefaultUrl] = {"Lirko 3.3 is out.\r\n", 0xFFFFFFFF, std::nullopt};
  FrmUpdates w(fx.services);
  AtOnce(w);
  std::string statusDuring;
  MousePointer pointerDuring = MousePointer::Default;
  http.onOpen = [&] {
    statusDuring = w.lblStatus.Caption();
    pointerDuring = fx.screen.Pointer();
  };
  w.Show();
  EXPECT_EQ(w.Width(), 5625);
  EXPECT_EQ(w.Height(), 4530);
  EXPECT_EQ(w.txtUpdates.Text(), "Please wait, downloading...\r\n");
  EXPECT_EQ(w.lblStatus.Caption(), "Please wait... Downloading file...");
  EXPECT_TRUE(w.txtUpdates.MultiLine());
  EXPECT_EQ(w.txtUpdates.GetScrollBars(), ui::TextBox::ScrollBars::Vertical);
  EXPECT_FALSE(w.txtUpdates.Border());
  EXPECT_EQ(w.lblStatus.BackColour(), 0x404040u);
  EXPECT_EQ(w.slcbOK.Caption(), "OK");
  EXPECT_EQ(w.slcbOK.BackColour(), 0x523910u);

  // Waiting: nothing is fetched until the window has been up 300 ms.
  fx.clock.Advance(299);
  EXPECT_TRUE(http.opened.empty());
  fx.clock.Advance(1);
  ASSERT_EQ(http.opened.size(), 1u);
  EXPECT_EQ(http.opened[0].url, kDefaultUrl);
  EXPECT_EQ(http.opened[0].limits.agent, "frmUpdates");
  EXPECT_EQ(statusDuring, "Please wait... Downloading file...");
  EXPECT_EQ(pointerDuring, MousePointer::Hourglass);
  EXPECT_EQ(fx.screen.pointers, (std::vector<MousePointer>{MousePointer::Hourglass, MousePointer::Default}));
  EXPECT_EQ(w.txtUpdates.Text(), "Lirko 3.3 is out.\r\n");
  EXPECT_EQ(w.lblStatus.Caption(), "Done.");
  // It fires once.
  fx.clock.Advance(5000);
  EXPECT_EQ(http.opened.size(), 1u);
  EXPECT_FALSE(w.tmrGet.Running());

  // OK closes; the next opening starts with the waiting texts and fetches again.
  w.slcbOK.onClick();
  EXPECT_FALSE(w.Loaded());
  w.Show();
  EXPECT_EQ(w.txtUpdates.Text(), "Please wait, downloading...\r\n");
  EXPECT_EQ(w.lblStatus.Caption(), "Please wait... Downloading file...");
  fx.clock.Advance(300);
  EXPECT_EQ(http.opened.size(), 2u);
  EXPECT_EQ(w.lblStatus.Caption(), "Done.");
}

TEST_F(NoticeBoardTest, AnUnavailableOrEmptyBoardIsStillDone) {
  http.resources["http://x.example.org/empty"] = {"", 0xFFFFFFFF, std::nullopt};
  profiles.Set(kIni, "VAROzoriv", "Lirko_Notice Board URL", "http://x.example.org/empty");
  FrmUpdates empty(fx.services);
  AtOnce(empty);
  empty.Show();
  fx.clock.Advance(300);
  EXPECT_EQ(empty.txtUpdates.Text(), "");
  EXPECT_EQ(empty.lblStatus.Caption(), "Done.");
  EXPECT_TRUE(fx.dialogs.shown.empty());
  empty.Unload();

  profiles.Set(kIni, "VAROzoriv", "Lirko_Notice Board URL", "http://unresolved.example.org/");
  FrmUpdates gone(fx.services);
  AtOnce(gone);
  gone.Show();
  fx.clock.Advance(300);
  EXPECT_EQ(gone.txtUpdates.Text(), "");
  EXPECT_EQ(gone.lblStatus.Caption(), "Done.");
  ASSERT_EQ(fx.dialogs.shown.size(), 1u);
  EXPECT_EQ(fx.dialogs.shown[0].text, "Webpage unavailable!");
  // The hourglass is not left on after the box.
  EXPECT_EQ(fx.screen.Pointer(), MousePointer::Default);
}

TEST_F(NoticeBoardTest, WhileTheDownloadWaitsTheWindowAnswersAndClosingItDropsTheDownload) {
  // Sent again and again: only a download told to stop ends before 1 MB.
  http.resources[kDefaultUrl] = {"Lirko 3.3 is out.\r\n", 4096, std::nullopt, true};
  for (const bool closeFirst : {false, true}) {
    SCOPED_TRACE(closeFirst ? "closed while downloading" : "waited for");
    http.readSizes.clear();
    http.Hold();
    FrmUpdates w(fx.services);
    std::thread worker;
    w.startWork = [&worker](std::function<void()> work) { worker = std::thread(std::move(work)); };
    w.Show();
    fx.clock.Advance(300);
    http.WaitForHeldOpen();
    // The window's thread goes on: its timers tick, its texts stay the
    // waiting ones, each shown once, and its button answers.
    fx.clock.Advance(2000);
    EXPECT_TRUE(w.Downloading());
    EXPECT_EQ(w.txtUpdates.Text(), "Please wait, downloading...\r\n");
    EXPECT_EQ(w.lblStatus.Caption(), "Please wait... Downloading file...");
    EXPECT_EQ(fx.screen.Pointer(), MousePointer::Hourglass);
    if (closeFirst) {
      w.slcbOK.onClick();
      EXPECT_FALSE(w.Loaded());
      EXPECT_FALSE(w.Downloading());
      EXPECT_EQ(fx.screen.Pointer(), MousePointer::Default) << "the hourglass outlived the window";
    }
    http.Release();
    worker.join();
    EXPECT_EQ(http.open, 0) << "the request is closed";
    fx.clock.Advance(50);
    if (closeFirst) {
      // The worker stopped at its first piece and wrote nothing anywhere.
      EXPECT_LE(http.readSizes.size(), 1u);
      EXPECT_EQ(w.txtUpdates.Text(), "Please wait, downloading...\r\n");
      EXPECT_EQ(w.lblStatus.Caption(), "Please wait... Downloading file...");
    } else {
      EXPECT_FALSE(w.Downloading());
      EXPECT_EQ(w.lblStatus.Caption(), "Done.");
      EXPECT_EQ(w.txtUpdates.Text().size(), kMaxNoticeBytes + std::string(notice_text::kCutShort).size());
      EXPECT_EQ(fx.screen.Pointer(), MousePointer::Default);
      w.Unload();
    }
    EXPECT_TRUE(fx.dialogs.shown.empty());
  }
  EXPECT_EQ(http.opened.size(), 2u);
}

}  // namespace
}  // namespace lirko
