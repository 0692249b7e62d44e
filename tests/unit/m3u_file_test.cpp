// M3U lists of other players: the lines, the places they name, the code
// pages, and the writer read back.
#include "playlist/m3u_file.h"

#include <gtest/gtest.h>

#include "fakes/fake_dialogs.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_text_codes.h"
#include "fakes/param_names.h"

namespace lirko {

void PrintTo(const QueueEntry& e, std::ostream* os);

namespace {

using namespace std::string_literals;

struct ParseCase {
  const char* name;
  std::string text;
  std::vector<std::string> locations;
  std::vector<std::optional<std::int32_t>> seconds;
  std::vector<std::string> titles;
};

class ParseM3uTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseM3uTest, ReadsTheSongLines) {
  const ParseCase& c = GetParam();
  const std::vector<M3uLine> lines = ParseM3u(c.text);
  std::vector<std::string> locations, titles;
  std::vector<std::optional<std::int32_t>> seconds;
  for (const M3uLine& l : lines) {
    locations.push_back(l.location);
    seconds.push_back(l.seconds);
    titles.push_back(l.title);
  }
  EXPECT_EQ(locations, c.locations);
  EXPECT_EQ(seconds, c.seconds);
  EXPECT_EQ(titles, c.titles);
}

const ParseCase kParseCases[] = {
    {"plain lines", "a.spc\r\nb.spc\r\n", {"a.spc", "b.spc"}, {std::nullopt, std::nullopt}, {"", ""}},
    {"extended", "#EXTM3U\r\n#EXTINF:95,Song - Game\r\na.spc\r\n", {"a.spc"}, {95}, {"Song - Game"}},
    {"each line end",
     "#EXTINF:3,x\na.spc\rb.spc\r\n\r\nc.spc",
     {"a.spc", "b.spc", "c.spc"},
     {3, std::nullopt, std::nullopt},
     {"x", "", ""}},
    {"a time belongs to the next song only",
     "#EXTINF:10,one\r\na.spc\r\nb.spc\r\n",
     {"a.spc", "b.spc"},
     {10, std::nullopt},
     {"one", ""}},
    {"unknown, zero and negative times",
     "#EXTINF:-1,u\r\na\r\n#EXTINF:0,z\r\nb\r\n#EXTINF:,e\r\nc\r\n",
     {"a", "b", "c"},
     {std::nullopt, std::nullopt, std::nullopt},
     {"u", "z", "e"}},
    {"a fraction is a second more",
     "#EXTINF:94.2,t\r\na\r\n#EXTINF:94.0,t\r\nb\r\n",
     {"a", "b"},
     {95, 94},
     {"t", "t"}},
    {"attributes and commas in the title",
     "#EXTINF:12 tvg-id=\"x\",Title, with comma\r\na\r\n",
     {"a"},
     {12},
     {"Title, with comma"}},
    {"a time too large for the counter", "#EXTINF:99999999999,t\r\na\r\n", {"a"}, {std::nullopt}, {"t"}},
    {"other tags and comments are skipped",
     "#EXTM3U\r\n#EXTGRP:x\r\n# note\r\n#EXTINF:5,t\r\n#EXTVLCOPT:y\r\na\r\n",
     {"a"},
     {5},
     {"t"}},
    {"blanks around a line", "  #extinf:7 , t \r\n\t a b.spc  \r\n", {"a b.spc"}, {7}, {"t"}},
    {"a byte-order mark", "\xEF\xBB\xBF#EXTM3U\r\nx.spc\r\n", {"x.spc"}, {std::nullopt}, {""}},
    {"nothing", "", {}, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ParseM3uTest, ::testing::ValuesIn(kParseCases), testing::CaseName());

struct LocationCase {
  const char* name;
  const char* folder;
  const char* location;
  std::optional<std::string> path;
};

class ResolveM3uTest : public ::testing::TestWithParam<LocationCase> {};

TEST_P(ResolveM3uTest, GivesTheWindowsPath) {
  const LocationCase& c = GetParam();
  EXPECT_EQ(ResolveM3uLocation(c.folder, c.location), c.path);
}

const LocationCase kLocationCases[] = {
    {"absolute", "C:\\LISTS", "D:\\SPC\\a.spc", "D:\\SPC\\a.spc"},
    {"relative", "C:\\LISTS", "songs\\a.spc", "C:\\LISTS\\songs\\a.spc"},
    {"forward slashes", "C:\\LISTS", "songs/sub/a.spc", "C:\\LISTS\\songs\\sub\\a.spc"},
    {"up a folder", "C:\\LISTS\\MINE", "..\\..\\SPC\\.\\a.spc", "C:\\SPC\\a.spc"},
    {"never above the root", "C:\\LISTS", "..\\..\\..\\a.spc", "C:\\a.spc"},
    {"root of the list's drive", "E:\\LISTS", "\\SPC\\a.spc", "E:\\SPC\\a.spc"},
    {"drive without backslash", "C:\\LISTS", "D:a.spc", "D:\\a.spc"},
    {"network path", "C:\\LISTS", "\\\\server\\share\\a.spc", "\\\\server\\share\\a.spc"},
    {"relative to a network folder", "\\\\server\\share\\lists", "..\\..\\x\\a.spc",
     "\\\\server\\share\\x\\a.spc"},
    {"file address", "C:\\LISTS", "file:///D:/My%20Songs/a%25b.spc", "D:\\My Songs\\a%b.spc"},
    {"file address of a server", "C:\\LISTS", "file://server/share/a.spc", "\\\\server\\share\\a.spc"},
    {"a stream", "C:\\LISTS", "http://radio.example/stream", std::nullopt},
    {"a folder is no song", "C:\\LISTS", "songs\\", std::nullopt},
    {"a bare drive", "C:\\LISTS", "D:", std::nullopt},
    {"a broken escape stays", "C:\\LISTS", "file:///C:/a%zz.spc", "C:\\a%zz.spc"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ResolveM3uTest, ::testing::ValuesIn(kLocationCases), testing::CaseName());

TEST(IsM3uFile, ByExtensionWithoutCase) {
  EXPECT_TRUE(IsM3uFile("C:\\a.m3u"));
  EXPECT_TRUE(IsM3uFile("C:\\a.M3U8"));
  EXPECT_FALSE(IsM3uFile("C:\\a.lpl"));
  EXPECT_FALSE(IsM3uFile("C:\\m3u"));
  EXPECT_FALSE(IsM3uFile("C:\\a.m3u.lpl"));
}

class M3uFileTest : public ::testing::Test {
 protected:
  M3uFileTest() {
    services.files = &fs;
    services.dialogs = &dialogs;
    services.codes = &codes;
    fs.AddFolder("C:\\LISTS");
    fs.AddFile("C:\\MUSIC\\a.spc");
    fs.AddFile("C:\\MUSIC\\caf\xE9.spc");
  }
  static std::vector<std::string> Paths(const std::vector<QueueEntry>& entries) {
    std::vector<std::string> paths;
    for (const QueueEntry& e : entries) paths.push_back(e.Path + e.Filename);
    return paths;
  }

  testing::FakeFileSystem fs;
  testing::FakeDialogs dialogs;
  testing::FakeTextCodes codes;
  Services services;
};

struct CodeCase {
  const char* name;
  bool activeIsUtf8;
  const char* file;
  std::string text;
  std::vector<std::string> paths;  // in the active code page
  std::size_t unreadable;
};

class M3uCodeTest : public M3uFileTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(M3uCodeTest, NamesReachTheActiveCodePage) {
  const CodeCase& c = GetParam();
  codes.activeIsUtf8 = c.activeIsUtf8;
  fs.AddFile(c.file, c.text);
  const M3uRead read = ReadM3u(services, c.file);
  EXPECT_EQ(Paths(read.entries), c.paths);
  EXPECT_EQ(read.unreadable, c.unreadable);
}

// Latin-1 stands for the system's code page: "\xE9" is its e acute,
// "\xC3\xA9" the same letter in UTF-8, "\xE3\x81\x82" a kana it lacks.
const CodeCase kCodeCases[] = {
    {"m3u8 is UTF-8",
     false,
     "C:\\LISTS\\a.m3u8",
     "C:\\MUSIC\\caf\xC3\xA9.spc\r\n",
     {"C:\\MUSIC\\caf\xE9.spc"},
     0},
    {"m3u is the system's code page",
     false,
     "C:\\LISTS\\a.m3u",
     "C:\\MUSIC\\caf\xE9.spc\r\n",
     {"C:\\MUSIC\\caf\xE9.spc"},
     0},
    {"m3u with a byte-order mark is UTF-8",
     false,
     "C:\\LISTS\\a.m3u",
     "\xEF\xBB\xBF"
     "C:\\MUSIC\\caf\xC3\xA9.spc\r\n",
     {"C:\\MUSIC\\caf\xE9.spc"},
     0},
    {"a name the code page lacks is counted",
     false,
     "C:\\LISTS\\a.m3u8",
     "C:\\MUSIC\\\xE3\x81\x82.spc\r\nC:\\MUSIC\\a.spc\r\n",
     {"C:\\MUSIC\\a.spc"},
     1},
    {"an m3u8 line that is no UTF-8 reads as the code page",
     false,
     "C:\\LISTS\\a.m3u8",
     "C:\\MUSIC\\caf\xE9.spc\r\n",
     {"C:\\MUSIC\\caf\xE9.spc"},
     0},
    {"UTF-8 active: m3u8 as it is",
     true,
     "C:\\LISTS\\a.m3u8",
     "C:\\MUSIC\\\xE3\x81\x82.spc\r\n",
     {"C:\\MUSIC\\\xE3\x81\x82.spc"},
     0},
    {"UTF-8 active: m3u converted",
     true,
     "C:\\LISTS\\a.m3u",
     "C:\\MUSIC\\caf\xE9.spc\r\n",
     {"C:\\MUSIC\\caf\xC3\xA9.spc"},
     0},
};

INSTANTIATE_TEST_SUITE_P(Cases, M3uCodeTest, ::testing::ValuesIn(kCodeCases), testing::CaseName());

TEST_F(M3uFileTest, EntriesTakeTheirFoldersAndTimes) {
  fs.AddFile("C:\\LISTS\\mix.m3u8", "#EXTM3U\r\n#EXTINF:95,A\r\n..\\MUSIC\\a.spc\r\nmissing.spc\r\n");
  const std::vector<QueueEntry> all = ReadPlaybackList(services, "C:\\LISTS\\mix.m3u8");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], (QueueEntry{"C:\\MUSIC\\", "a.spc", 95, ""}));
  EXPECT_EQ(all[1], (QueueEntry{"C:\\LISTS\\", "missing.spc", kDefaultDur, ""}));
  // The editor keeps the song not found now, so a save does not lose it.
  EXPECT_EQ(ReadEditorList(services, "C:\\LISTS\\mix.m3u8"), all);
}

TEST_F(M3uFileTest, MissingAndUnreadableFilesReadAsEmpty) {
  EXPECT_TRUE(ReadM3u(services, "C:\\LISTS\\none.m3u").entries.empty());
  fs.AddFile("C:\\LISTS\\locked.m3u", "C:\\MUSIC\\a.spc\r\n");
  fs.Find("C:\\LISTS\\locked.m3u")->locked = true;
  EXPECT_TRUE(ReadM3u(services, "C:\\LISTS\\locked.m3u").entries.empty());
}

TEST_F(M3uFileTest, OtherExtensionsStillReadAsLirkoPlaylists) {
  fs.AddFile("C:\\LISTS\\mix.lpl", "[Queue]\r\nQueue0=Path=C:\\MUSIC\\;Filename=a.spc;Dur=12;ZF=\r\n");
  const std::vector<QueueEntry> read = ReadPlaybackList(services, "C:\\LISTS\\mix.lpl");
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0], (QueueEntry{"C:\\MUSIC\\", "a.spc", 12, ""}));
}

struct WriteCase {
  const char* name;
  bool activeIsUtf8;
  const char* file;
  std::string expected;
};

class M3uWriteTest : public M3uFileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(M3uWriteTest, WritesAndReadsBack) {
  const WriteCase& c = GetParam();
  codes.activeIsUtf8 = c.activeIsUtf8;
  const std::string name = c.activeIsUtf8 ? "caf\xC3\xA9.spc" : "caf\xE9.spc";
  std::vector<QueueEntry> entries = {{"C:\\MUSIC\\", "a.spc", 3, ""}, {"C:\\MUSIC", name, 250, ""}};
  ASSERT_TRUE(SaveM3u(services, c.file, entries));
  EXPECT_EQ(fs.Contents(c.file), c.expected);
  EXPECT_EQ(entries[0].Dur, kShortestDur);  // raised in memory as for .lpl files
  const std::vector<QueueEntry> back = ReadPlaybackList(services, c.file);
  const std::vector<QueueEntry> expected = {{"C:\\MUSIC\\", "a.spc", 6, ""}, {"C:\\MUSIC\\", name, 250, ""}};
  EXPECT_EQ(back, expected);
}

const WriteCase kWriteCases[] = {
    {"m3u8 in UTF-8", false, "C:\\LISTS\\out.m3u8",
     "#EXTM3U\r\n#EXTINF:6,a\r\nC:\\MUSIC\\a.spc\r\n#EXTINF:250,caf\xC3\xA9\r\nC:\\MUSIC\\caf\xC3\xA9."
     "spc\r\n"},
    {"m3u in the code page", false, "C:\\LISTS\\out.m3u",
     "#EXTM3U\r\n#EXTINF:6,a\r\nC:\\MUSIC\\a.spc\r\n#EXTINF:250,caf\xE9\r\nC:\\MUSIC\\caf\xE9.spc\r\n"},
    {"UTF-8 active: m3u in the code page", true, "C:\\LISTS\\out.m3u",
     "#EXTM3U\r\n#EXTINF:6,a\r\nC:\\MUSIC\\a.spc\r\n#EXTINF:250,caf\xE9\r\nC:\\MUSIC\\caf\xE9.spc\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, M3uWriteTest, ::testing::ValuesIn(kWriteCases), testing::CaseName());

TEST_F(M3uFileTest, RefusesWhatTheListCannotHoldAndKeepsTheOldFile) {
  fs.AddFile("C:\\LISTS\\old.m3u8", "old");
  fs.AddFile("C:\\LISTS\\old.m3u", "old");
  std::vector<QueueEntry> zipped = {{"C:\\MUSIC\\", "a.spc", 30, ""}, {"", "b.spc", 30, "C:\\Z\\p.zip"}};
  EXPECT_FALSE(SaveM3u(services, "C:\\LISTS\\old.m3u8", zipped));
  codes.activeIsUtf8 = true;
  std::vector<QueueEntry> kana = {{"C:\\MUSIC\\", "\xE3\x81\x82.spc", 30, ""}};
  EXPECT_FALSE(SaveM3u(services, "C:\\LISTS\\old.m3u", kana));
  EXPECT_EQ(fs.Contents("C:\\LISTS\\old.m3u8"), "old");
  EXPECT_EQ(fs.Contents("C:\\LISTS\\old.m3u"), "old");
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_NE(dialogs.shown[0].text.find("ZIP"), std::string::npos);
  EXPECT_NE(dialogs.shown[1].text.find(".m3u8"), std::string::npos);
  // The UTF-8 list takes it.
  EXPECT_TRUE(SaveM3u(services, "C:\\LISTS\\old.m3u8", kana));
}

TEST_F(M3uFileTest, AFailedWriteIsToldAndReportedAsFailure) {
  fs.AddFile("C:\\LISTS\\old.m3u8", "old");
  fs.Find("C:\\LISTS\\old.m3u8")->locked = true;
  std::vector<QueueEntry> entries = {{"C:\\MUSIC\\", "a.spc", 30, ""}};
  EXPECT_FALSE(SaveM3u(services, "C:\\LISTS\\old.m3u8", entries));
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_NE(dialogs.shown[0].text.find("could not be written"), std::string::npos);
}

}  // namespace
}  // namespace lirko
