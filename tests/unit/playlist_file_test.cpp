#include "playlist/playlist_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/numeric.h"
#include "fakes/fake_dialogs.h"
#include "fakes/fake_file_system.h"
#include "fakes/param_names.h"
#include "fakes/playlist_samples.h"
#include "platform/portable/portable_profile.h"

namespace lirko {

void PrintTo(const QueueEntry& e, std::ostream* os) {
  *os << "{" << e.Path << " | " << e.Filename << " | " << e.Dur << " | " << e.ZF << "}";
}

namespace {

using namespace std::string_literals;

// Field lists ---------------------------------------------------------------

struct FieldCase {
  const char* name;
  const char* list;
  const char* field;
  const char* expected;
};

class GetFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(GetFieldTest, ReadsTheField) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(GetField(c.list, c.field), c.expected);
}

constexpr const char* kSaved = "Path=\\;Filename=a.spc;Dur=240;ZF=";

const FieldCase kGetCases[] = {
    {"dur", kSaved, "dur", "240"},
    {"DUR", kSaved, "DUR", "240"},
    {"path", kSaved, "path", "\\"},
    {"empty zf", kSaved, "zf", ""},
    {"name is not inside Filename", kSaved, "name", ""},
    {"first field", kSaved, "Path", "\\"},
    {"comment", "'Path=c:\\;Dur=5", "Path", ""},
    {"comment of a later field", "'Path=c:\\;Dur=5", "Dur", ""},
    {"empty list", "", "Path", ""},
    {"semicolon without a field after it stays in the value", "A=x;y;B=2", "A", "x;y"},
    {"folder holding a semicolon", "Path=C:\\Music\\Chrono; Trigger\\;Filename=Corridors.spc;Dur=5", "Path",
     "C:\\Music\\Chrono; Trigger\\"},
    {"field after a folder holding a semicolon", "Path=C:\\a;b\\;Filename=x.spc", "Filename", "x.spc"},
    {"value ending in a semicolon", "Filename=x.spc;;Dur=5", "Filename", "x.spc;"},
    {"quoted field text is part of the value", "Filename=a;\"Dur=5.spc;Dur=1", "Filename", "a;Dur=5.spc"},
    {"quoted field text is no field", "Filename=a;\"Dur=5.spc;Dur=1", "Dur", "1"},
    {"a quote after a semicolon elsewhere is kept", "Filename=a;\"b.spc", "Filename", "a;\"b.spc"},
    {"rest read as fields", "A=x;y=3;B=2", "y", "3"},
    {"value keeps equals", "ZF=c:\\a=b.zip;Dur=1", "ZF", "c:\\a=b.zip"},
    {"first of two", "Dur=1;dur=2", "Dur", "1"},
    {"value case kept", "Filename=MiXeD.SPC", "filename", "MiXeD.SPC"},
    {"value blanks kept", "Filename= a b ", "Filename", " a b "},
    {"no equals is no field", "Dur;Dur=4", "Dur", "4"},
    {"worked example archive", "Path=\\;Filename=cave02.spc;Dur=95;ZF=c:\\music\\zips\\cavepack.zip", "zf",
     "c:\\music\\zips\\cavepack.zip"},
};

INSTANTIATE_TEST_SUITE_P(Cases, GetFieldTest, ::testing::ValuesIn(kGetCases), testing::CaseName());

struct SetCase {
  const char* name;
  const char* list;
  const char* field;
  const char* value;
  const char* expected;
};

class SetFieldTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetFieldTest, MovesTheFieldToTheEnd) {
  const SetCase& c = GetParam();
  EXPECT_EQ(SetField(c.list, c.field, std::string_view(c.value)), c.expected);
}

const SetCase kSetCases[] = {
    {"empty list", "", "Path", "c:\\spc\\", "Path=c:\\spc\\"},
    {"replace first", "A=1;B=2", "A", "3", "B=2;A=3"},
    {"append new", "A=1;B=2", "C", "3", "A=1;B=2;C=3"},
    {"empty field replaced not doubled", "A=;B=2", "A", "1", "B=2;A=1"},
    {"replace without case takes new name", "a=1;B=2", "A", "3", "B=2;A=3"},
    {"replace middle", "A=1;B=2;C=3", "B", "x", "A=1;C=3;B=x"},
    {"empty value", "A=1", "B", "", "A=1;B="},
    {"semicolon stored as it is", "A=1", "B", "x; y", "A=1;B=x; y"},
    {"field text in a value is quoted", "A=1", "B", "x;Dur=5", "A=1;B=x;\"Dur=5"},
    {"quoted field text gets one more quote", "", "B", "x;\"Dur=5", "B=x;\"\"Dur=5"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SetFieldTest, ::testing::ValuesIn(kSetCases), testing::CaseName());

TEST(SetField, NumbersInDecimal) {
  EXPECT_EQ(SetField("Path=\\", "Dur", std::int64_t{240}), "Path=\\;Dur=240");
  EXPECT_EQ(SetField("Dur=1", "Dur", std::int64_t{-7}), "Dur=-7");
}

class RemoveFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(RemoveFieldTest, LeavesTheOthers) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(RemoveField(c.list, c.field), c.expected);
}

const FieldCase kRemoveCases[] = {
    {"middle", "A=1;B=2;C=3", "b", "A=1;C=3"},
    {"first", "A=1;B=2;C=3", "A", "B=2;C=3"},
    {"last", "A=1;B=2;C=3", "C", "A=1;B=2"},
    {"missing", "A=1;B=2;C=3", "D", "A=1;B=2;C=3"},
    {"only", "A=1", "a", ""},
    {"first of two", "A=1;B=2;A=3", "A", "B=2;A=3"},
    {"whole names only", "Filename=x;Name=y", "name", "Filename=x"},
    {"empty value", "A=;B=2", "A", "B=2"},
    {"empty list", "", "A", ""},
    {"value holding a semicolon removed whole", "A=x;y;B=2", "A", "B=2"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RemoveFieldTest, ::testing::ValuesIn(kRemoveCases), testing::CaseName());

// Files -------------------------------------------------------------------

constexpr const char* kFile = "C:\\LISTS\\mix.lpl";

std::string Entry(const std::string& path, const std::string& name, const std::string& dur) {
  return "Path=" + path + ";Filename=" + name + ";Dur=" + dur + ";ZF=";
}

// Counts the profile calls, so a test sees which road a reader took.
class CountingProfiles : public ProfileFiles {
 public:
  explicit CountingProfiles(FileSystem& files) : portable_(files) {}
  std::string Read(const std::string& file, const std::string& section, const std::string& key,
                   std::size_t bufferSize) override {
    ++reads;
    return portable_.Read(file, section, key, bufferSize);
  }
  std::uint32_t Write(const std::string& file, const std::string& section, const std::string& key,
                      const std::string& value) override {
    ++writes;
    return portable_.Write(file, section, key, value);
  }
  int reads = 0;
  int writes = 0;

 private:
  PortableProfileFiles portable_;
};

class PlaylistFileTest : public ::testing::Test {
 protected:
  PlaylistFileTest() {
    services.files = &fs;
    services.profiles = &profiles;
    services.dialogs = &dialogs;
    fs.AddFolder("C:\\LISTS");
    fs.AddFile("C:\\MUSIC\\a.spc");
    fs.AddFile("C:\\MUSIC\\b.spc");
    fs.AddFile("C:\\ZIPS\\pack.zip");
  }

  static std::string Lines(const std::vector<std::string>& values) {
    std::string text = "[Queue]\r\n";
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (!values[i].empty()) text += "Queue" + std::to_string(i) + "=" + values[i] + "\r\n";
    }
    return text;
  }
  static std::vector<std::string> Names(const std::vector<QueueEntry>& entries) {
    std::vector<std::string> names;
    for (const QueueEntry& e : entries) names.push_back(e.Filename);
    return names;
  }

  testing::FakeFileSystem fs;
  CountingProfiles profiles{fs};
  testing::FakeDialogs dialogs;
  Services services;
};

struct ReadCase {
  const char* name;
  std::string text;
  std::vector<QueueEntry> playback;
  std::vector<QueueEntry> checked;
};

const std::string kA = "Path=C:\\MUSIC\\;Filename=a.spc;Dur=240;ZF=";
const std::string kB = "Path=C:\\MUSIC\\;Filename=b.spc;Dur=95;ZF=";
const std::string kGone = "Path=C:\\MUSIC\\;Filename=gone.spc;Dur=30;ZF=";
const QueueEntry kEntryA{"C:\\MUSIC\\", "a.spc", 240, ""};
const QueueEntry kEntryB{"C:\\MUSIC\\", "b.spc", 95, ""};
const QueueEntry kEntryGone{"C:\\MUSIC\\", "gone.spc", 30, ""};

std::vector<ReadCase> ReadCases() {
  const std::string gones = "Queue1=" + kGone + "\r\nQueue2=" + kGone + "\r\nQueue3=" + kGone +
                            "\r\nQueue4=" + kGone + "\r\nQueue5=" + kGone + "\r\n";
  std::string laterValid;
  for (int i = 6; i <= 9; ++i) laterValid += "Queue" + std::to_string(i) + "=" + kB + "\r\n";
  return {
      {"two plain songs",
       "[Queue]\r\nQueue0=" + kA + "\r\nQueue1=" + kB + "\r\n",
       {kEntryA, kEntryB},
       {kEntryA, kEntryB}},
      {"no Queue0 is one miss",
       "[Queue]\r\nQueue1=" + kA + "\r\nQueue2=" + kB + "\r\n",
       {kEntryA, kEntryB},
       {kEntryA, kEntryB}},
      {"missing songs stop the checking reader at the fifth",
       "[Queue]\r\nQueue0=" + kA + "\r\n" + gones + laterValid,
       {kEntryA, kEntryGone, kEntryGone, kEntryGone, kEntryGone, kEntryGone, kEntryB, kEntryB, kEntryB,
        kEntryB},
       {kEntryA}},
      {"misses are never reset",
       "[Queue]\r\nQueue1=" + kA + "\r\nQueue3=" + kA + "\r\nQueue5=" + kA + "\r\nQueue7=" + kA +
           "\r\nQueue9=" + kA + "\r\nQueue11=" + kB + "\r\n",
       {kEntryA, kEntryA, kEntryA, kEntryA},
       {kEntryA, kEntryA, kEntryA, kEntryA}},
      {"five empty keys end the playlist",
       "[Queue]\r\nQueue0=" + kA + "\r\nQueue1=\r\nQueue2=\r\nQueue3=\r\nQueue4=\r\nQueue5=\r\nQueue6=" + kB +
           "\r\n",
       {kEntryA},
       {kEntryA}},
      {"archive song with missing member file",
       "[Queue]\r\nQueue0=Path=\\;Filename=cave02.spc;Dur=95;ZF=C:\\ZIPS\\pack.zip\r\n",
       {{"\\", "cave02.spc", 95, "C:\\ZIPS\\pack.zip"}},
       {{"\\", "cave02.spc", 95, "C:\\ZIPS\\pack.zip"}}},
      {"archive missing too",
       "[Queue]\r\nQueue0=Path=\\;Filename=cave02.spc;Dur=95;ZF=C:\\ZIPS\\gone.zip\r\n",
       {{"\\", "cave02.spc", 95, "C:\\ZIPS\\gone.zip"}},
       {}},
      {"Dur no number: plain dropped, archive and playback 240",
       "[Queue]\r\nQueue0=Path=C:\\MUSIC\\;Filename=a.spc;Dur=long;ZF=\r\n"
       "Queue1=Path=\\;Filename=x.spc;Dur=;ZF=C:\\ZIPS\\pack.zip\r\n",
       {{"C:\\MUSIC\\", "a.spc", 240, ""}, {"\\", "x.spc", 240, "C:\\ZIPS\\pack.zip"}},
       {{"\\", "x.spc", 240, "C:\\ZIPS\\pack.zip"}}},
      {"Dur rounded half to even and blanks accepted",
       "[Queue]\r\nQueue0=" + Entry("C:\\MUSIC\\", "a.spc", " 2.5 ") +
           "\r\nQueue1=" + Entry("C:\\MUSIC\\", "a.spc", "3.5") + "\r\n",
       {{"C:\\MUSIC\\", "a.spc", 2, ""}, {"C:\\MUSIC\\", "a.spc", 4, ""}},
       {{"C:\\MUSIC\\", "a.spc", 2, ""}, {"C:\\MUSIC\\", "a.spc", 4, ""}}},
      {"Dur beyond 32 bits is no number",
       "[Queue]\r\nQueue0=" + Entry("C:\\MUSIC\\", "a.spc", "99999999999") + "\r\n",
       {{"C:\\MUSIC\\", "a.spc", 240, ""}},
       {}},
      {"folder without backslash still found",
       "[Queue]\r\nQueue0=" + Entry("C:\\MUSIC", "a.spc", "10") + "\r\n",
       {{"C:\\MUSIC", "a.spc", 10, ""}},
       {{"C:\\MUSIC", "a.spc", 10, ""}}},
      {"missing folder",
       "[Queue]\r\nQueue0=" + Entry("C:\\NOWHERE\\", "a.spc", "10") + "\r\n",
       {{"C:\\NOWHERE\\", "a.spc", 10, ""}},
       {}},
      {"empty Filename",
       "[Queue]\r\nQueue0=" + Entry("C:\\MUSIC\\", "", "10") + "\r\n",
       {{"C:\\MUSIC\\", "", 10, ""}},
       {}},
      {"comment is an entry without fields for playback",
       "[Queue]\r\nQueue0='" + kA + "\r\n",
       {{"", "", 240, ""}},
       {}},
      {"first duplicate key wins",
       "[Queue]\r\nQueue0=" + kA + "\r\nqueue0=" + kB + "\r\n",
       {kEntryA},
       {kEntryA}},
      {"first section only",
       "[Queue]\r\nQueue0=" + kA + "\r\n[Other]\r\nQueue1=" + kB + "\r\n[QUEUE]\r\nQueue2=" + kB + "\r\n",
       {kEntryA},
       {kEntryA}},
      {"keys of other sections ignored",
       "[Other]\r\nQueue0=" + kB + "\r\n[Queue]\r\nQueue0=" + kA + "\r\n",
       {kEntryA},
       {kEntryA}},
      {"blanks, quotes, case and LF", "[ queue ]\n  QUEUE0  =  \"" + kA + "\"  \n", {kEntryA}, {kEntryA}},
      {"CR line ends", "[Queue]\rQueue0=" + kA + "\rQueue1=" + kB, {kEntryA, kEntryB}, {kEntryA, kEntryB}},
      {"line without equals hides a later key", "[Queue]\r\nQueue0\r\nQueue0=" + kA + "\r\n", {}, {}},
      {"commented key is not the key",
       "[Queue]\r\n;Queue0=" + kB + "\r\nQueue0=" + kA + "\r\n",
       {kEntryA},
       {kEntryA}},
      {"value cut at the store's buffer",
       "[Queue]\r\nQueue0=Path=C:\\MUSIC\\;Filename=a.spc;ZF=" + std::string(3000, 'z') + ";Dur=5\r\n",
       {{"C:\\MUSIC\\", "a.spc", 240, std::string(2559 - 33, 'z')}},
       {}},
      {"empty file", "", {}, {}},
  };
}

TEST_F(PlaylistFileTest, ReadersFollowTheirRules) {
  for (const ReadCase& c : ReadCases()) {
    fs.AddFile(kFile, c.text);
    EXPECT_EQ(ReadPlaybackQueue(services, kFile), c.playback) << c.name;
    EXPECT_EQ(ReadQueue(services, kFile), c.checked) << c.name;
    // The same as one profile read per key gives.
    EXPECT_EQ(ReadPlaybackQueueByKey(services, kFile), c.playback) << c.name;
    EXPECT_EQ(ReadQueueByKey(services, kFile), c.checked) << c.name;
  }
}

TEST_F(PlaylistFileTest, FilesThatReadAsMissing) {
  fs.AddFile(kFile, Lines({kA}));
  fs.Find(kFile)->hidden = true;  // the store's existence test skips hidden files
  EXPECT_TRUE(ReadPlaybackQueue(services, kFile).empty());
  EXPECT_TRUE(ReadPlaybackQueueByKey(services, kFile).empty());
  fs.Find(kFile)->hidden = false;
  fs.Find(kFile)->locked = true;
  EXPECT_TRUE(ReadPlaybackQueue(services, kFile).empty());
  EXPECT_TRUE(ReadQueue(services, kFile).empty());
  EXPECT_TRUE(ReadPlaybackQueue(services, "C:\\LISTS\\none.lpl").empty());
  EXPECT_TRUE(ReadQueue(services, "").empty());
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(PlaylistFileTest, OneReadWithoutProfileCalls) {
  std::vector<std::string> values(300, kA);
  fs.AddFile(kFile, Lines(values));
  EXPECT_EQ(ReadPlaybackQueue(services, kFile).size(), 300u);
  EXPECT_EQ(ReadQueue(services, kFile).size(), 300u);
  EXPECT_EQ(profiles.reads, 0);
}

TEST_F(PlaylistFileTest, ReadingStopsAtTheLastIndexA16BitCounterHolds) {
  std::string text = "[Queue]\r\n";
  for (int i = 0; i < kMaxQueueEntries + 3; ++i) text += "Queue" + std::to_string(i) + "=" + kA + "\r\n";
  fs.AddFile(kFile, text);
  EXPECT_EQ(ReadPlaybackQueue(services, kFile).size(), static_cast<std::size_t>(kMaxQueueEntries));
}

TEST_F(PlaylistFileTest, DecodedFilesGoKeyByKey) {
  // The system decodes these; our byte parser must not guess at them.
  for (const std::string& text :
       {"\xFF\xFE[\0Q\0"s, "\xEF\xBB\xBF[Queue]\r\nQueue0=Path=\\;Filename=caf\xC3\xA9.spc\r\n"s}) {
    fs.AddFile(kFile, text);
    profiles.reads = 0;
    ReadPlaybackQueue(services, kFile);
    EXPECT_GT(profiles.reads, 0) << ::testing::PrintToString(text);
  }
  // A UTF-8 mark before plain ASCII reads the same either way.
  fs.AddFile(kFile, "\xEF\xBB\xBF" + Lines({kA}));
  profiles.reads = 0;
  EXPECT_EQ(ReadPlaybackQueue(services, kFile), std::vector<QueueEntry>{kEntryA});
  EXPECT_EQ(profiles.reads, 0);
}

// The playback reader as first written: a profile read per key and GetField
// for each field, no shared code with the readers under test.
std::vector<QueueEntry> ReferencePlayback(ProfileFiles& profiles, const std::string& file) {
  std::vector<QueueEntry> entries;
  int empties = 0;
  for (int index = 0; empties < 5; ++index) {
    const std::string list = profiles.Read(file, "Queue", "Queue" + std::to_string(index), 2560);
    if (list.empty()) {
      ++empties;
      continue;
    }
    const auto dur = ToInteger32(GetField(list, "Dur"));
    entries.push_back(
        {GetField(list, "Path"), GetField(list, "Filename"), dur ? *dur : 240, GetField(list, "ZF")});
  }
  return entries;
}

// Generated files: the one-read readers against one profile read per key.
TEST_F(PlaylistFileTest, GeneratedFilesReadAsByKey) {
  std::size_t played = 0;
  std::size_t usable = 0;
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    const testing::PlaylistSample sample =
        testing::MakePlaylistSample(seed, "C:\\P", 20 + static_cast<int>(seed % 60));
    for (const std::string& folder : sample.folders) fs.AddFolder(folder);
    for (const std::string& file : sample.files) fs.AddFile(file);
    fs.AddFile(kFile, sample.text);
    const auto playback = ReadPlaybackQueueByKey(services, kFile);
    const auto checked = ReadQueueByKey(services, kFile);
    EXPECT_EQ(ReadPlaybackQueue(services, kFile), playback) << "seed " << seed;
    EXPECT_EQ(ReferencePlayback(profiles, kFile), playback) << "seed " << seed;
    EXPECT_EQ(ReadQueue(services, kFile), checked) << "seed " << seed;
    played += playback.size();
    usable += checked.size();
  }
  // The files must hold real playlists, not only what reads as empty.
  EXPECT_GT(played, 3000u);
  EXPECT_GT(usable, 300u);
}

// Saving -------------------------------------------------------------------

std::vector<QueueEntry> Songs(int n) {
  std::vector<QueueEntry> entries;
  for (int i = 0; i < n; ++i) entries.push_back({"C:\\MUSIC", "s" + std::to_string(i) + ".spc", 10 + i, ""});
  return entries;
}

TEST_F(PlaylistFileTest, SavesTheWorkedExample) {
  std::vector<QueueEntry> entries = {{"c:\\music\\spc", "Meadow Theme.spc", 240, ""},
                                     {"", "cave02.spc", 95, "c:\\music\\zips\\cavepack.zip"}};
  EXPECT_TRUE(SaveQueue(services, kFile, entries));
  EXPECT_EQ(fs.Contents(kFile),
            "[Queue]\r\n"
            "Queue0=Path=c:\\music\\spc\\;Filename=Meadow Theme.spc;Dur=240;ZF=\r\n"
            "Queue1=Path=\\;Filename=cave02.spc;Dur=95;ZF=c:\\music\\zips\\cavepack.zip\r\n");
  EXPECT_EQ(fs.writes, 1);
  EXPECT_EQ(profiles.writes, 0);
  EXPECT_EQ(profiles.reads, 0);
}

TEST_F(PlaylistFileTest, ShortDurationsRaisedInMemoryToo) {
  std::vector<QueueEntry> entries = {
      {"C:\\MUSIC\\", "a.spc", 3, ""}, {"c:\\", "b.spc", -20, ""}, {"C:\\MUSIC\\", "a.spc", 6, ""}};
  ASSERT_TRUE(SaveQueue(services, kFile, entries));
  EXPECT_EQ(entries[0].Dur, 6);
  EXPECT_EQ(entries[1].Dur, 6);
  EXPECT_EQ(ProfileLookup(fs.Contents(kFile), "Queue", "Queue0"),
            "Path=C:\\MUSIC\\;Filename=a.spc;Dur=6;ZF=");
  // A drive root keeps its one backslash.
  EXPECT_EQ(ProfileLookup(fs.Contents(kFile), "Queue", "Queue1"), "Path=c:\\;Filename=b.spc;Dur=6;ZF=");
}

TEST_F(PlaylistFileTest, ShorterPlaylistEmptiesTheLeftovers) {
  std::vector<QueueEntry> ten = Songs(10);
  ASSERT_TRUE(SaveQueue(services, kFile, ten));
  std::vector<QueueEntry> four = Songs(4);
  ASSERT_TRUE(SaveQueue(services, kFile, four));
  const std::string text = fs.Contents(kFile);
  for (int i = 4; i < 10; ++i) {
    EXPECT_NE(text.find("\r\nQueue" + std::to_string(i) + "=\r\n"), std::string::npos) << i;
  }
  EXPECT_EQ(ReadPlaybackQueue(services, kFile).size(), 4u);
  fs.AddFolder("C:\\MUSIC");
  for (int i = 0; i < 4; ++i) fs.AddFile("C:\\MUSIC\\s" + std::to_string(i) + ".spc");
  EXPECT_EQ(ReadQueue(services, kFile).size(), 4u);
}

TEST_F(PlaylistFileTest, CleanUpCountsTenMissesOverTheWholeWalk) {
  // Left-overs at 2, 4, ... 18 and 22: the misses at 1, 3, ... 19 are ten, so
  // the walk never reaches 22.
  std::vector<std::string> values(23);
  for (int i = 2; i <= 18; i += 2) values[i] = kA;
  values[22] = kA;
  values[0] = kB;
  fs.AddFile(kFile, Lines(values));
  std::vector<QueueEntry> one = Songs(1);
  ASSERT_TRUE(SaveQueue(services, kFile, one));
  const std::string text = fs.Contents(kFile);
  for (int i = 2; i <= 18; i += 2)
    EXPECT_EQ(ProfileLookup(text, "Queue", "Queue" + std::to_string(i)), "") << i;
  EXPECT_EQ(ProfileLookup(text, "Queue", "Queue22"), kA);
}

TEST_F(PlaylistFileTest, EmptyPlaylistCreatesNoFile) {
  std::vector<QueueEntry> none;
  EXPECT_TRUE(SaveQueue(services, kFile, none));
  EXPECT_FALSE(fs.Exists(kFile));
  EXPECT_EQ(fs.writes, 0);
  // Over an existing file it empties every entry.
  fs.AddFile(kFile, Lines({kA, kB}));
  EXPECT_TRUE(SaveQueue(services, kFile, none));
  EXPECT_EQ(fs.Contents(kFile), "[Queue]\r\nQueue0=\r\nQueue1=\r\n");
}

TEST_F(PlaylistFileTest, UnchangedFileIsNotRewritten) {
  std::vector<QueueEntry> two = Songs(2);
  ASSERT_TRUE(SaveQueue(services, kFile, two));
  ASSERT_TRUE(SaveQueue(services, kFile, two));
  EXPECT_EQ(fs.writes, 1);
}

TEST_F(PlaylistFileTest, QueueWithoutFileWritesNothing) {
  std::vector<QueueEntry> two = Songs(2);
  EXPECT_FALSE(SaveQueue(services, "", two));
  EXPECT_FALSE(SaveQueueByKey(services, "", two));
  EXPECT_EQ(fs.writes, 0);
  EXPECT_EQ(profiles.writes, 0);
  EXPECT_TRUE(dialogs.shown.empty());
}

// Other sections, comments, blanks, odd lines and line ends stay byte for
// byte, and the one write gives exactly what one profile write per key gives.
TEST_F(PlaylistFileTest, SaveMatchesKeyByKeyOnGeneratedFiles) {
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    const testing::PlaylistSample sample =
        testing::MakePlaylistSample(seed, "C:\\P", 10 + static_cast<int>(seed % 50));
    std::vector<QueueEntry> entries = Songs(static_cast<int>(seed % 40));
    std::vector<QueueEntry> same = entries;
    fs.AddFile(kFile, sample.text);
    fs.AddFile("C:\\LISTS\\bykey.lpl", sample.text);
    ASSERT_TRUE(SaveQueue(services, kFile, entries));
    ASSERT_TRUE(SaveQueueByKey(services, "C:\\LISTS\\bykey.lpl", same));
    EXPECT_EQ(::testing::PrintToString(fs.Contents(kFile)),
              ::testing::PrintToString(fs.Contents("C:\\LISTS\\bykey.lpl")))
        << "seed " << seed;
  }
}

TEST_F(PlaylistFileTest, RefusedSaveReportsAndKeepsTheFile) {
  struct Case {
    const char* name;
    bool locked;
    bool readOnly;
    const char* file;
    const char* box;
  };
  const Case cases[] = {
      {"locked", true, false, kFile, "Windows config write failed! Error: 5"},
      {"read-only", false, true, kFile, "Windows config write failed! Error: 5"},
      {"missing folder", false, false, "C:\\NOWHERE\\x.lpl", "Windows config write failed! Error: 3"},
  };
  for (const Case& c : cases) {
    const std::string before = "; mine\r\n[Queue]\r\nQueue0=" + kA + "\r\n[Other]\r\nKeep=1\r\n";
    fs.AddFile(kFile, before);
    fs.Find(kFile)->locked = c.locked;
    fs.Find(kFile)->readOnly = c.readOnly;
    dialogs.shown.clear();
    std::vector<QueueEntry> entries = Songs(3);
    EXPECT_FALSE(SaveQueue(services, c.file, entries)) << c.name;
    ASSERT_EQ(dialogs.shown.size(), 1u) << c.name;
    EXPECT_EQ(dialogs.shown[0].text, c.box) << c.name;
    EXPECT_EQ(dialogs.shown[0].title, "") << c.name;
    fs.Find(kFile)->locked = false;
    EXPECT_EQ(fs.Contents(kFile), before) << c.name;
    EXPECT_EQ(entries.size(), 3u) << c.name;
  }
}

TEST_F(PlaylistFileTest, LongEntriesWarnedAsTheStoreWarns) {
  std::vector<QueueEntry> entries = Songs(3);
  entries[1].Filename = std::string(1100, 'n');
  ASSERT_TRUE(SaveQueue(services, kFile, entries));
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].title, "Limitations");
  EXPECT_EQ(GetField(ProfileLookup(fs.Contents(kFile), "Queue", "Queue1"), "Filename"),
            std::string(1100, 'n'));
}

TEST_F(PlaylistFileTest, ProgressReachesTheEnd) {
  for (const int n : {0, 5, 10000}) {
    std::vector<QueueEntry> entries = Songs(n);
    std::vector<std::size_t> seen;
    ASSERT_TRUE(SaveQueue(services, kFile, entries, [&](std::size_t done, std::size_t total) {
      EXPECT_EQ(total, static_cast<std::size_t>(n));
      seen.push_back(done);
    }));
    ASSERT_FALSE(seen.empty()) << n;
    EXPECT_EQ(seen.back(), static_cast<std::size_t>(n));
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << n;
    if (n == 10000) {
      EXPECT_GT(seen.size(), 1u);
    }
  }
}

TEST_F(PlaylistFileTest, DecodedFilesSavedKeyByKey) {
  fs.AddFile(kFile, "\xEF\xBB\xBF[Queue]\r\nQueue0=" + kA + "\r\n");
  std::vector<QueueEntry> entries = {{"C:\\MUSIC\\", "caf\xE9.spc", 10, ""}};
  ASSERT_TRUE(SaveQueue(services, kFile, entries));
  EXPECT_GT(profiles.writes, 0);
  profiles.writes = 0;
  // ASCII text into such a file needs no decoding.
  fs.AddFile(kFile, "\xEF\xBB\xBF[Queue]\r\nQueue0=" + kA + "\r\n");
  entries[0].Filename = "plain.spc";
  ASSERT_TRUE(SaveQueue(services, kFile, entries));
  EXPECT_EQ(fs.Contents(kFile),
            "\xEF\xBB\xBF[Queue]\r\nQueue0=Path=C:\\MUSIC\\;Filename=plain.spc;Dur=10;ZF=\r\n");
  EXPECT_EQ(profiles.writes, 0);
}

TEST_F(PlaylistFileTest, SavedPlaylistReadsBack) {
  std::vector<QueueEntry> entries = {{"C:\\MUSIC\\", "a.spc", 240, ""},
                                     {"", "x.spc", 30, "C:\\ZIPS\\pack.zip"},
                                     {"C:\\MUSIC", "b.spc", 7, ""}};
  ASSERT_TRUE(SaveQueue(services, kFile, entries));
  const std::vector<QueueEntry> expected = {{"C:\\MUSIC\\", "a.spc", 240, ""},
                                            {"\\", "x.spc", 30, "C:\\ZIPS\\pack.zip"},
                                            {"C:\\MUSIC\\", "b.spc", 7, ""}};
  EXPECT_EQ(ReadPlaybackQueue(services, kFile), expected);
  EXPECT_EQ(ReadQueue(services, kFile), expected);
}

// Every name Windows allows for a folder, a song or an archive member comes
// back from a save as it went in, through every reader.
TEST_F(PlaylistFileTest, NamesWithSemicolonsSurviveASave) {
  struct Case {
    const char* name;
    QueueEntry entry;
  };
  const Case cases[] = {
      {"folder", {"C:\\Music\\Chrono; Trigger\\", "Corridors.spc", 95, ""}},
      {"song", {"C:\\Music\\", "a; b;.spc", 95, ""}},
      {"folder ending in a semicolon", {"C:\\Music\\x;\\", ";lead.spc", 95, ""}},
      {"field text in the folder", {"C:\\Music\\a;Dur=5;ZF=b\\", "x.spc", 95, ""}},
      {"field text in the song", {"C:\\Music\\", "x;Filename=y;Path=z.spc", 95, ""}},
      {"quoted field text", {"C:\\Music\\", "x;\"Dur=1;\"\"zf=2.spc", 95, ""}},
      {"member and archive", {"\\", "more;x\\t;Dur=1.spc", 95, "C:\\Zips\\a;b;ZF=c.zip"}},
  };
  for (const Case& c : cases) {
    fs.AddFolder(c.entry.Path == "\\" ? "C:\\" : c.entry.Path);
    fs.AddFile(c.entry.ZF.empty() ? c.entry.Path + c.entry.Filename : c.entry.ZF, "song");
    for (const bool byKey : {false, true}) {
      if (fs.Find(kFile)) fs.RemoveFile(kFile);
      std::vector<QueueEntry> entries = {c.entry, {"C:\\P\\", "after.spc", 30, ""}};
      ASSERT_TRUE(byKey ? SaveQueueByKey(services, kFile, entries) : SaveQueue(services, kFile, entries))
          << c.name;
      const std::vector<QueueEntry> expected = {c.entry, {"C:\\P\\", "after.spc", 30, ""}};
      EXPECT_EQ(ReadPlaybackQueue(services, kFile), expected) << c.name << " " << fs.Contents(kFile);
      EXPECT_EQ(ReadPlaybackQueueByKey(services, kFile), expected) << c.name;
      const std::vector<QueueEntry> checked = ReadQueue(services, kFile);
      ASSERT_FALSE(checked.empty()) << c.name;
      EXPECT_EQ(checked[0], c.entry) << c.name;
    }
  }
}

// A name with ";" but without a field's name after it is stored as before,
// so the files earlier versions wrote and read keep their bytes.
TEST_F(PlaylistFileTest, SemicolonsWithoutFieldTextAreStoredAsTheyAre) {
  std::vector<QueueEntry> entries = {{"C:\\Music\\Chrono; Trigger\\", "Corridors.spc", 95, ""}};
  ASSERT_TRUE(SaveQueue(services, kFile, entries));
  EXPECT_EQ(fs.Contents(kFile),
            "[Queue]\r\nQueue0=Path=C:\\Music\\Chrono; Trigger\\;Filename=Corridors.spc;Dur=95;ZF=\r\n");
}

// No name may write lines of its own into the file: such a save is refused
// and the file keeps its bytes.
TEST_F(PlaylistFileTest, NamesWithLineBreaksAreNotSaved) {
  const std::string before = "[Queue]\r\nQueue0=" + kA + "\r\n";
  for (const char* evil : {"x.spc\r\nQueue1=Path=C:\\;Filename=evil.spc;Dur=9999", "x\n.spc", "x\r.spc"}) {
    for (const bool byKey : {false, true}) {
      fs.AddFile(kFile, before);
      dialogs.shown.clear();
      std::vector<QueueEntry> entries = Songs(2);
      entries[1].Filename = evil;
      EXPECT_FALSE(byKey ? SaveQueueByKey(services, kFile, entries) : SaveQueue(services, kFile, entries));
      EXPECT_EQ(fs.Contents(kFile), before);
      ASSERT_EQ(dialogs.shown.size(), 1u);
      EXPECT_EQ(dialogs.shown[0].title, "Playlist not saved");
    }
  }
}

// The editor's reader keeps what it cannot use, and a save puts it back
// where it was: a playlist of songs on a drive not plugged in loses none.
TEST_F(PlaylistFileTest, HeldEntriesGoBackWhereTheyWere) {
  fs.AddFolder("C:\\P");
  std::string text = "[Queue]\r\n";
  for (int i = 0; i < 10; ++i) {
    const bool missing = i < 5 || i == 7;
    const std::string folder = missing ? "E:\\GONE\\" : "C:\\P\\";
    if (!missing) fs.AddFile(folder + "s" + std::to_string(i) + ".spc", "song");
    text +=
        "Queue" + std::to_string(i) + "=" + Entry(folder, "s" + std::to_string(i) + ".spc", "20") + "\r\n";
  }
  fs.AddFile(kFile, text);
  const EditorQueue read = ReadEditorQueue(services, kFile);
  ASSERT_EQ(read.usable.size(), 4u);
  ASSERT_EQ(read.held.size(), 6u);
  EXPECT_EQ(read.held[0], (HeldEntry{0, Entry("E:\\GONE\\", "s0.spc", "20")}));
  EXPECT_EQ(read.held[5], (HeldEntry{7, Entry("E:\\GONE\\", "s7.spc", "20")}));

  struct Case {
    const char* name;
    std::function<void(std::vector<QueueEntry>&)> edit;
    std::vector<std::string> order;  // the songs in the saved file
  };
  const Case cases[] = {
      {"unchanged",
       [](std::vector<QueueEntry>&) {},
       {"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9"}},
      {"one added",
       [](std::vector<QueueEntry>& q) {
         q.push_back({"C:\\P\\", "new.spc", 20, ""});
       },
       {"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9", "new"}},
      {"the entry before a held one removed",
       [](std::vector<QueueEntry>& q) { q.erase(q.begin() + 1); },
       {"s0", "s1", "s2", "s3", "s4", "s5", "s7", "s8", "s9"}},
      {"all usable removed",
       [](std::vector<QueueEntry>& q) { q.clear(); },
       {"s0", "s1", "s2", "s3", "s4", "s7"}},
      {"reordered",
       [](std::vector<QueueEntry>& q) { std::swap(q[0], q[3]); },
       {"s0", "s1", "s2", "s3", "s4", "s9", "s6", "s7", "s8", "s5"}},
  };
  for (const Case& c : cases) {
    for (const bool byKey : {false, true}) {
      fs.AddFile(kFile, text);
      EditorQueue queue = ReadEditorQueue(services, kFile);
      c.edit(queue.usable);
      ASSERT_TRUE(byKey ? SaveQueueByKey(services, kFile, queue.usable, {}, queue.held)
                        : SaveQueue(services, kFile, queue.usable, {}, queue.held))
          << c.name;
      std::vector<std::string> order;
      for (const QueueEntry& e : ReadPlaybackQueue(services, kFile))
        order.push_back(e.Filename.substr(0, e.Filename.find('.')));
      EXPECT_EQ(order, c.order) << c.name << (byKey ? " key by key" : "");
    }
  }
}

}  // namespace
}  // namespace lirko
