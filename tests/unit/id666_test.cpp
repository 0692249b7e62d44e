// Playing times from ID666 tags of both forms and the extended xid6 tag, on
// songs written the way the sample tool writes them and on damaged ones.
#include "player/id666.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "fakes/fake_file_system.h"
#include "player/spc_file.h"

namespace lirko {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::int64_t kTick = kXid6TicksPerSecond;

Bytes Song(std::int32_t seconds, std::int32_t fadeMs, bool binary = false, const std::string& date = "") {
  Id666Tag tag;
  tag.title = "Title";
  tag.game = "Game";
  tag.dumper = "Dumper";
  tag.comments = "Comments";
  tag.artist = "Artist";
  tag.date = date;
  tag.seconds = seconds;
  tag.fadeMs = fadeMs;
  tag.binary = binary;
  return BuildSpcFile(tag);
}

Bytes WithXid6(Bytes song, const Xid6Times& times) {
  const Bytes x = BuildXid6(times);
  song.insert(song.end(), x.begin(), x.end());
  return song;
}

std::optional<std::int32_t> Time(const Bytes& song) {
  const auto info = ParseId666File(song);
  return info ? PlayingSeconds(*info) : std::nullopt;
}

TEST(Id666, BothFormsReadTheirFields) {
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    const auto info = ParseId666File(Song(125, 10000, binary, "07/04/1998"));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->form, binary ? Id666Form::kBinary : Id666Form::kText);
    EXPECT_EQ(info->title, "Title");
    EXPECT_EQ(info->game, "Game");
    EXPECT_EQ(info->dumper, "Dumper");
    EXPECT_EQ(info->comments, "Comments");
    EXPECT_EQ(info->artist, "Artist");
    EXPECT_EQ(info->date, binary ? "19980704" : "07/04/1998");
    EXPECT_EQ(info->seconds, 125);
    EXPECT_EQ(info->fadeMs, 10000);
    EXPECT_FALSE(info->xid6.has_value());
    EXPECT_EQ(PlayingSeconds(*info), 135);
  }
}

TEST(Id666, PlayingTimeCases) {
  Xid6Times full;
  full.intro = 30 * kTick;
  full.loop = 10 * kTick;
  full.loops = 2;
  full.end = 5 * kTick;
  full.fade = 3 * kTick;
  Xid6Times fadeOnly;
  fadeOnly.fade = kTick / 2;
  Xid6Times oneTickOver;
  oneTickOver.intro = kTick + 1;
  oneTickOver.fade = 0;
  Xid6Times loopOnce;
  loopOnce.intro = 10 * kTick;
  loopOnce.loop = 10 * kTick;
  Xid6Times negativeEnd;
  negativeEnd.intro = 10 * kTick;
  negativeEnd.end = -20 * kTick;
  const struct {
    const char* what;
    Bytes song;
    std::optional<std::int32_t> seconds;
  } cases[] = {
      {"text: length and fade", Song(60, 5000), 65},
      {"text: a fade of 1 ms rounds up", Song(60, 1), 61},
      {"text: no fade", Song(200, 0), 200},
      {"text: a lone digit", Song(5, 0), 5},
      {"binary: length and fade", Song(125, 10000, true), 135},
      {"binary: 53 s reads as digit 5 unless the date tells", Song(53, 0, true, "01/31/2005"), 53},
      {"binary: beyond three digits", Song(999, 99999, true), 1099},
      {"no length", Song(0, 5000), std::nullopt},
      {"no tag", BuildSpcFile(Id666Tag{}, false), std::nullopt},
      {"xid6 intro, loops, end and fade", WithXid6(Song(60, 5000), full), 30 + 20 + 5 + 3},
      {"xid6 fade only, ID666 length", WithXid6(Song(60, 5000), fadeOnly), 61},
      {"xid6 ticks round up", WithXid6(Song(60, 5000), oneTickOver), 2},
      {"xid6 loop without a count plays once", WithXid6(Song(60, 0), loopOnce), 20},
      {"xid6 length not above zero: ID666 length", WithXid6(Song(60, 0), negativeEnd), 60},
      {"xid6 without an ID666 tag", WithXid6(BuildSpcFile(Id666Tag{}, false), full), 58},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Time(c.song), c.seconds);
  }
}

// Bytes put over a sound song (with an extended tag or without), and what
// time is left.
struct Damage {
  const char* what;
  bool extended;
  std::size_t at;
  Bytes bytes;
  std::optional<std::int32_t> seconds;
};

TEST(Id666, DamagedTagsGiveNoTimeOrFallBack) {
  const Bytes plain = Song(60, 5000);
  const Bytes sound = WithXid6(plain, [] {
    Xid6Times t;
    t.intro = 100 * kTick;
    return t;
  }());
  const std::size_t x = kXid6Offset;
  const Damage cases[] = {
      {"a letter among the seconds", false, 0xA9, {'6', 'x', '0'}, std::nullopt},
      {"a blank inside the seconds", false, 0xA9, {'1', ' ', '2'}, std::nullopt},
      {"fade not digits and too long as binary", false, 0xAC, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, std::nullopt},
      {"binary length past the limit",
       false,
       0xA9,
       {0x10, 0x27, 0x00, 0, 0, 0, 0, 0},
       std::nullopt},  // 10000 s
      {"binary length plus fade past the limit",
       false,
       0xA9,
       {0x0F, 0x27, 0x00, 0x9F, 0x86, 0x01, 0x00, 0},
       std::nullopt},
      {"no signature", false, 0, {'X'}, std::nullopt},
      {"a broken ID666 tag beside a sound xid6", true, 0xA9, {'6', 'x', '0'}, 100},
      {"tag flag says none", true, 0x23, {27}, 100},
      {"xid6 size past the file", true, x + 4, {0xFF, 0xFF, 0, 0}, 65},
      {"xid6 size past its ceiling", true, x + 4, {0, 0, 0x10, 0}, 65},
      {"xid6 item running past the chunk", true, x + 10, {0xFF, 0x00}, 65},
      {"xid6 intro past the ticks' ceiling", true, x + 12, {0xFF, 0xFF, 0xFF, 0x7F}, 65},
      {"xid6 intro as a string", true, x + 9, {1}, 65},
      {"xid6 intro of the wrong size", true, x + 10, {2, 0}, 65},
      {"not xid6", true, x, {'x', 'i', 'd', '7'}, 65},
  };
  ASSERT_EQ(Time(sound), 105);  // the extended length with the ID666 fade
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes song = c.extended ? sound : plain;
    std::copy(c.bytes.begin(), c.bytes.end(), song.begin() + static_cast<std::ptrdiff_t>(c.at));
    EXPECT_EQ(Time(song), c.seconds);
  }
  EXPECT_EQ(Time(Bytes(sound.begin(), sound.begin() + 0xFF)), std::nullopt);  // cut inside the header
  EXPECT_EQ(Time(Bytes(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(x + 6))), 65);  // cut xid6
}

TEST(Id666, RandomTagBytesNeverGiveMoreThanTheLimit) {
  Bytes song = WithXid6(Song(60, 5000), Xid6Times{});
  unsigned seed = 7;
  int timed = 0;
  for (int round = 0; round < 5000; ++round) {
    for (std::size_t i = 0x23; i < 0xD3; ++i) {
      seed = seed * 1103515245u + 12345u;
      // Mostly digits and NULs, so both forms are tried.
      const unsigned r = seed >> 16;
      song[i] = static_cast<std::uint8_t>(r % 3 == 0 ? 0 : r % 3 == 1 ? '0' + r % 10 : r >> 3);
    }
    song[0x23] = 26;
    const auto info = ParseId666File(song);
    ASSERT_TRUE(info.has_value());
    if (const auto t = PlayingSeconds(*info)) {
      ++timed;
      EXPECT_GE(*t, 1);
      EXPECT_LE(*t, kMaxTagSeconds);
    }
  }
  EXPECT_GT(timed, 0);
}

TEST(Id666, ReadsOnlyTheHeaderAndTheExtendedTag) {
  testing::FakeFileSystem files;
  Xid6Times t;
  t.intro = 42 * kTick;
  const Bytes song = WithXid6(Song(60, 5000), t);
  files.AddFile("C:\\Songs\\a.spc", std::string(song.begin(), song.end()));
  const Bytes plain = Song(60, 5000);
  files.AddFile("C:\\Songs\\b.spc", std::string(plain.begin(), plain.end()));
  files.AddFile("C:\\Songs\\short.spc", "SNES-SPC700 Sound File Data v0.30");
  EXPECT_EQ(ReadSongPlayingSeconds(files, "C:\\Songs\\a.spc"), 47);
  EXPECT_LT(files.bytesRead, 1024u);
  EXPECT_EQ(ReadSongPlayingSeconds(files, "C:\\Songs\\b.spc"), 65);
  EXPECT_EQ(ReadSongPlayingSeconds(files, "C:\\Songs\\short.spc"), std::nullopt);
  EXPECT_EQ(ReadSongPlayingSeconds(files, "C:\\Songs\\missing.spc"), std::nullopt);
  files.Find("C:\\Songs\\b.spc")->locked = true;
  EXPECT_EQ(ReadSongPlayingSeconds(files, "C:\\Songs\\b.spc"), std::nullopt);
}

// What a player could not take, told before one is started.
TEST(Id666, SongFileProblemNamesWhatNoPlayerTakes) {
  testing::FakeFileSystem files;
  const Bytes song = Song(60, 5000);
  Bytes damaged = song;
  damaged[0x21] = 0;  // the header's 26,26 marker
  const Bytes state = BuildZsnesState();
  const struct {
    const char* what;
    std::string bytes;
    std::string problem;
  } cases[] = {
      {"a song", std::string(song.begin(), song.end()), ""},
      {"a song without its tag",
       [] {
         const Bytes b = BuildSpcFile({}, false);
         return std::string(b.begin(), b.end());
       }(),
       ""},
      {"a ZSNES state", std::string(state.begin(), state.end()), ""},
      {"empty", "", "not an SPC file (no \"SNES-SPC700 Sound File Data\" header)"},
      {"text renamed", "[Queue]\r\nQueue0=x\r\n",
       "not an SPC file (no \"SNES-SPC700 Sound File Data\" header)"},
      {"cut short", std::string(song.begin(), song.begin() + 0x1000),
       "SPC file cut short (4096 of 65920 bytes)"},
      {"damaged header", std::string(damaged.begin(), damaged.end()), "SPC header damaged (no 26,26 marker)"},
  };
  for (const auto& c : cases) {
    files.AddFile("C:\\Songs\\x.spc", c.bytes);
    EXPECT_EQ(SongFileProblem(files, "C:\\Songs\\x.spc"), c.problem) << c.what;
  }
  // Only the header and the body are read, whatever follows.
  Bytes big = song;
  big.resize(4 << 20);
  files.AddFile("C:\\Songs\\big.spc", std::string(big.begin(), big.end()));
  files.bytesRead = 0;
  EXPECT_EQ(SongFileProblem(files, "C:\\Songs\\big.spc"), "");
  EXPECT_LE(files.bytesRead, 0x10180u);
  // What cannot be read here is left for the player to report.
  EXPECT_EQ(SongFileProblem(files, "C:\\Songs\\missing.spc"), "");
}

TEST(Id666, TagTextIsShownButNeverObeyed) {
  const struct {
    std::string tag, shown;
  } cases[] = {
      {"Corridors of Time", "Corridors of Time"},
      {"\x1b[2J\x1b[31mRed", "?[2J?[31mRed"},  // would clear and colour a console
      {"two\r\nlines", "two??lines"},
      {"bell\a del\x7f", "bell? del?"},
      {"tab\there", "tab here"},
      {"Caf\xe9 \xe3\x83\x86", "Caf\xe9 \xe3\x83\x86"},  // any code page's letters stay
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PrintableTagText(c.tag), c.shown) << c.tag;
}

#if defined(LIRKO_MAKE_SPC) && !defined(_WIN32)
// The sample tool itself, run as a user runs it.
TEST(Id666, SongsWrittenByTheSampleTool) {
  const struct {
    const char* args;
    std::optional<std::int32_t> seconds;
  } cases[] = {
      {"--seconds 90 --fade 2500", 93},
      {"--binary --seconds 90 --fade 2500 --date 02/29/2000", 93},
      {"--binary --seconds 53 --fade 0 --date 01/01/1999", 53},
      {"--seconds 90 --xid6-intro 640000 --xid6-loop 64000 --xid6-loops 3 --xid6-fade 32000", 14},
      {"--no-tag", std::nullopt},
  };
  const std::string out = ::testing::TempDir() + "lirko-id666-sample.spc";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string command = std::string(LIRKO_MAKE_SPC) + " " + c.args + " " + out;
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out, std::ios::binary);
    const Bytes song{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(Time(song), c.seconds);
  }
  std::remove(out.c_str());
}
#endif

}  // namespace
}  // namespace lirko
