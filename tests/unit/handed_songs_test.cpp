// Songs handed over by copies started together (one per file the shell was
// given), gathered and queued in the order the copies were started.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/startup.h"
#include "unit/main_window_fixture.h"

namespace lirko::testing {
namespace {

class HandedSongsTest : public MainWindowTest {
 protected:
  HandedSongsTest() {
    for (int i = 0; i < 10; ++i) fs.AddFile(Path(i), SongBytes());
  }
  static std::string Path(int i) { return "C:\\MUSIC\\S" + std::to_string(i) + ".SPC"; }
  // What the copy started at `started` hands over; the window's answer.
  std::intptr_t Hand(std::uint64_t started, const std::string& path) {
    instances.received.push_back({started, path});
    return hooks.Deliver(kMainHandle, kWmCopyData, 0,
                         static_cast<std::intptr_t>(instances.received.size() - 1));
  }
  std::vector<std::string> QueueNames() const {
    std::vector<std::string> names;
    for (std::int32_t i = 0; i <= queue.UBound(); ++i) names.push_back(queue[i].Filename);
    return names;
  }
  static constexpr std::uint64_t kMs = 10'000;  // 100 ns ticks
};

TEST_F(HandedSongsTest, TenCopiesStartedTogetherQueueInTheOrderTheyWereStarted) {
  FrmMain& w = Open();
  // The copies reach the window in another order than they were started.
  const int arrival[] = {3, 0, 1, 2, 9, 4, 5, 7, 6, 8};
  for (const int i : arrival) {
    EXPECT_EQ(Hand(1'000'000 + static_cast<std::uint64_t>(i) * 2 * kMs, Path(i)), kSongAccepted);
    clock.Advance(100);
  }
  EXPECT_TRUE(processes.starts.empty()) << "nothing plays while copies still come";
  EXPECT_EQ(Setting("MessagePlay"), "");
  clock.Advance(500);
  std::vector<std::string> expected;
  for (int i = 0; i < 10; ++i) expected.push_back("S" + std::to_string(i) + ".SPC");
  EXPECT_EQ(QueueNames(), expected);
  ASSERT_EQ(processes.starts.size(), 1u);
  EXPECT_EQ(LastSong(), Path(0));
  EXPECT_TRUE(w.UsePlayList);
  EXPECT_EQ(w.CurrentPlaylist, "");
  w.slcbNext.onClick();
  EXPECT_EQ(LastSong(), Path(1));
  w.slcbPrev.onClick();
  w.slcbPrev.onClick();
  EXPECT_EQ(LastSong(), Path(9));
}

TEST_F(HandedSongsTest, OneSongAloneIsTheHandOffItWas) {
  ThreeSongPlaylist();
  FrmMain& w = Open();
  ASSERT_TRUE(w.UsePlayList);
  Hand(5'000'000, Path(4));
  clock.Advance(500);
  EXPECT_FALSE(w.UsePlayList);
  EXPECT_EQ(LastSong(), Path(4));
  EXPECT_EQ(w.lblTime.Caption(), "(Single file mode)");
  // A song of a later selection is a hand-off of its own again.
  Hand(5'000'000 + 3000 * kMs, Path(5));
  clock.Advance(500);
  EXPECT_FALSE(w.UsePlayList);
  EXPECT_EQ(LastSong(), Path(5));
}

TEST_F(HandedSongsTest, ALateCopyOfTheSameSelectionJoinsTheQueueWithoutARestart) {
  FrmMain& w = Open();
  Hand(1'000'000, Path(0));
  Hand(1'000'000 + 2 * kMs, Path(1));
  clock.Advance(500);
  ASSERT_EQ(processes.starts.size(), 1u);
  w.slcbNext.onClick();
  ASSERT_EQ(LastSong(), Path(1));
  Hand(1'000'000 + 4 * kMs, Path(2));
  clock.Advance(500);
  EXPECT_EQ(QueueNames(), (std::vector<std::string>{"S0.SPC", "S1.SPC", "S2.SPC"}));
  EXPECT_EQ(processes.starts.size(), 2u);
  EXPECT_EQ(w.CurrentSong, 1);
  w.slcbNext.onClick();
  EXPECT_EQ(LastSong(), Path(2));
}

TEST_F(HandedSongsTest, ALateCopyStartedBetweenOthersTakesItsPlace) {
  FrmMain& w = Open();
  Hand(1'000'000, Path(0));
  Hand(1'000'000 + 4 * kMs, Path(2));
  clock.Advance(500);
  ASSERT_EQ(LastSong(), Path(0));
  Hand(1'000'000 + 2 * kMs, Path(1));
  clock.Advance(500);
  EXPECT_EQ(QueueNames(), (std::vector<std::string>{"S0.SPC", "S1.SPC", "S2.SPC"}));
  EXPECT_EQ(processes.starts.size(), 1u);
  EXPECT_EQ(w.CurrentSong, 0);
  // One started before the selection's first: the queue starts again from it.
  Hand(1'000'000 - 2 * kMs, Path(3));
  clock.Advance(500);
  EXPECT_EQ(QueueNames(), (std::vector<std::string>{"S3.SPC", "S0.SPC", "S1.SPC", "S2.SPC"}));
  EXPECT_EQ(LastSong(), Path(3));
}

TEST_F(HandedSongsTest, OtherCopyDataGoesToTheWindow) {
  Open();
  hooks.reachedWindow.clear();
  EXPECT_EQ(hooks.Deliver(kMainHandle, kWmCopyData, 0, 99), hooks.windowAnswer);
  EXPECT_EQ(hooks.reachedWindow, std::vector<std::uint32_t>{kWmCopyData});
  clock.Advance(1000);
  EXPECT_TRUE(processes.starts.empty());
}

TEST_F(HandedSongsTest, SongsHandedDuringAChangeWaitForIt) {
  // The playlist's first song is gone: its box is shown inside the change.
  WritePlaylist(kPlaylist, {{0, Entry("GONE.SPC", 3)}});
  FrmMain& w = Open();
  bool playedInside = true;
  dialogs.Answer(mb::kAnswerCancel);
  dialogs.onShow = [&] {
    Hand(2'000'000, Path(1));
    Hand(2'000'000 + kMs, Path(2));
    clock.Advance(500);
    playedInside = !processes.starts.empty();
  };
  w.CurrentPlaylist = kPlaylist;
  w.LoadPlaylist();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].title, "Whoa!");
  EXPECT_FALSE(playedInside);
  EXPECT_EQ(QueueNames(), (std::vector<std::string>{"S1.SPC", "S2.SPC"}));
  EXPECT_EQ(LastSong(), Path(1));
  EXPECT_TRUE(w.UsePlayList);
}

}  // namespace
}  // namespace lirko::testing
