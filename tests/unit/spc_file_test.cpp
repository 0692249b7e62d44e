#include "player/spc_file.h"

#include <gtest/gtest.h>

#include <string>

namespace lirko {
namespace {

std::string Bytes(const std::vector<std::uint8_t>& data, std::size_t offset, std::size_t size) {
  return std::string(data.begin() + static_cast<std::ptrdiff_t>(offset),
                     data.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

Id666Tag SampleTag() {
  Id666Tag tag;
  tag.title = "Terra's Theme";
  tag.game = "Sample Game";
  tag.dumper = "Lirko";
  tag.comments = "made by a test";
  tag.date = "01/02/2003";
  tag.seconds = 125;
  tag.fadeMs = 8000;
  tag.artist = "Nobody";
  return tag;
}

// The published layout, checked byte by byte rather than through our reader.
TEST(SpcFile, SampleFollowsTheSpcLayout) {
  const auto data = BuildSpcFile(SampleTag());
  ASSERT_EQ(data.size(), 0x10200u);
  EXPECT_EQ(Bytes(data, 0, 33), "SNES-SPC700 Sound File Data v0.30");
  EXPECT_EQ(data[0x21], 26);
  EXPECT_EQ(data[0x22], 26);
  EXPECT_EQ(data[0x23], 26) << "tag flag";
  EXPECT_EQ(data[0x24], 30) << "minor version";
  EXPECT_EQ(Bytes(data, 0x2E, 14), std::string("Terra's Theme\0", 14));
  EXPECT_EQ(Bytes(data, 0x4E, 12), std::string("Sample Game\0", 12));
  EXPECT_EQ(Bytes(data, 0x9E, 10), "01/02/2003");
  EXPECT_EQ(Bytes(data, 0xA9, 3), "125");
  EXPECT_EQ(Bytes(data, 0xAC, 5), std::string("8000\0", 5));
  EXPECT_EQ(Bytes(data, 0xB1, 6), "Nobody");
  // The program counter points at a BRA -2 in RAM, so an emulator idles.
  const std::size_t pc = data[0x25] | (data[0x26] << 8);
  EXPECT_EQ(data[0x100 + pc], 0x2F);
  EXPECT_EQ(data[0x100 + pc + 1], 0xFE);
  EXPECT_EQ(data[0x10100 + 0x6C] & 0x40, 0x40) << "DSP muted";
}

TEST(SpcFile, TagSurvivesARoundTrip) {
  const auto tag = SampleTag();
  const auto check = CheckSong(BuildSpcFile(tag));
  ASSERT_EQ(check.kind, SongKind::kSpc) << check.problem;
  ASSERT_TRUE(check.tag.has_value());
  EXPECT_EQ(check.tag->title, tag.title);
  EXPECT_EQ(check.tag->game, tag.game);
  EXPECT_EQ(check.tag->dumper, tag.dumper);
  EXPECT_EQ(check.tag->comments, tag.comments);
  EXPECT_EQ(check.tag->date, tag.date);
  EXPECT_EQ(check.tag->seconds, 125);
  EXPECT_EQ(check.tag->fadeMs, 8000);
  EXPECT_EQ(check.tag->artist, tag.artist);
}

TEST(SpcFile, OverlongTextsAreCutToTheirFieldsAndNumbersClamped) {
  Id666Tag tag;
  tag.title = std::string(40, 'T');
  tag.game = std::string(33, 'G');
  tag.seconds = 5000;
  const auto data = BuildSpcFile(tag);
  EXPECT_EQ(data[0x4E], 'G') << "title spilled into the game field";
  const auto check = CheckSong(data);
  ASSERT_TRUE(check.tag.has_value());
  EXPECT_EQ(check.tag->title, std::string(32, 'T'));
  EXPECT_EQ(check.tag->game, std::string(32, 'G'));
  EXPECT_EQ(check.tag->seconds, 999);
}

TEST(SpcFile, FileWithoutTagIsAnSpcWithoutTitle) {
  auto tag = SampleTag();
  const auto data = BuildSpcFile(tag, false);
  EXPECT_EQ(data[0x23], 27);
  const auto check = CheckSong(data);
  EXPECT_EQ(check.kind, SongKind::kSpc);
  EXPECT_FALSE(check.tag.has_value());
}

TEST(SpcFile, BlankPaddedTitleAndBinarySecondsRead) {
  auto data = BuildSpcFile(Id666Tag{});
  const std::string padded = "Padded   ";
  std::copy(padded.begin(), padded.end(), data.begin() + 0x2E);
  data[0xA9] = 0x78;  // a binary tag's number, not digits
  const auto check = CheckSong(data);
  ASSERT_TRUE(check.tag.has_value());
  EXPECT_EQ(check.tag->title, "Padded");
  EXPECT_EQ(check.tag->seconds, 0);
}

TEST(SpcFile, ZsnesStatesAreRecognisedByContent) {
  EXPECT_EQ(CheckSong(BuildZsnesState()).kind, SongKind::kZsnesState);
}

TEST(SpcFile, MalformedSongsSayWhy) {
  const auto good = BuildSpcFile(SampleTag());
  auto shortFile = good;
  shortFile.resize(0x10100);  // RAM but no DSP registers
  auto noMarker = good;
  noMarker[0x22] = 0;
  const std::string text = "just some text that is no song";
  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    const char* problemHas;
  } cases[] = {
      {"empty", {}, "not an SPC"},
      {"text", std::vector<std::uint8_t>(text.begin(), text.end()), "not an SPC"},
      {"half signature", std::vector<std::uint8_t>(good.begin(), good.begin() + 10), "not an SPC"},
      {"cut short", shortFile, "cut short"},
      {"no marker", noMarker, "26,26"},
  };
  for (const auto& c : cases) {
    const auto check = CheckSong(c.data);
    EXPECT_EQ(check.kind, SongKind::kMalformed) << c.name;
    EXPECT_NE(check.problem.find(c.problemHas), std::string::npos) << c.name << ": " << check.problem;
  }
}

TEST(SpcFile, ZsnesStateExtensions) {
  struct Case {
    const char* path;
    bool state;
  } cases[] = {
      {"C:\\SONGS\\A.ZST", true},
      {"a.zs0", true},
      {"a.Zs9", true},
      {"a.spc", false},
      {"a.sp1", false},
      {"a.zsx", false},
      {"a.zst.spc", false},
      {"C:\\x.zst\\song", false},
      {"zst", false},
      {"a.zs10", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HasZsnesStateExtension(c.path), c.state) << c.path;
}

}  // namespace
}  // namespace lirko
