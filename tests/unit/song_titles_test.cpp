// The names songs are shown by: the tag's "Title - Game" in the code page
// the program speaks, and the file's name wherever the tag gives none.
#include "playlist/song_titles.h"

#include <gtest/gtest.h>

#include "fakes/fake_file_system.h"
#include "fakes/fake_profile.h"
#include "fakes/fake_text_codes.h"
#include "fakes/param_names.h"
#include "player/spc_file.h"
#include "unit/zip_builder.h"

namespace lirko {
namespace {

struct TitleCase {
  const char* name;
  bool activeIsUtf8;
  Id666Form form;
  std::string title;
  std::string game;
  std::optional<std::string> shown;
};

class TagTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TagTitleTest, JoinsTitleAndGame) {
  const TitleCase& c = GetParam();
  testing::FakeTextCodes codes;
  codes.activeIsUtf8 = c.activeIsUtf8;
  Id666Info info;
  info.form = c.form;
  info.title = c.title;
  info.game = c.game;
  EXPECT_EQ(TagTitle(info, &codes), c.shown);
}

// 32 bytes: two kana, the third cut after its first two bytes.
const std::string kCutKana = std::string(24, 'a') + "\xE3\x81\x82\xE3\x81\x84\xE3\x81";

const TitleCase kTitleCases[] = {
    {"title and game", false, Id666Form::kText, "Wind Scene", "Chrono Trigger",
     "Wind Scene - Chrono Trigger"},
    {"binary tag", false, Id666Form::kBinary, "Wind Scene", "Chrono Trigger", "Wind Scene - Chrono Trigger"},
    {"title alone", false, Id666Form::kText, "Wind Scene", "", "Wind Scene"},
    {"game alone is no title", false, Id666Form::kText, "", "Chrono Trigger", std::nullopt},
    {"blanks are no title", false, Id666Form::kText, "   ", "Game", std::nullopt},
    {"no tag", false, Id666Form::kNone, "Wind Scene", "Chrono Trigger", std::nullopt},
    {"blanks and control characters", false, Id666Form::kText, " A\tB\x01 ", "G\r\n", "A B - G"},
    {"legacy bytes as they are", false, Id666Form::kText, "Caf\xE9", "", "Caf\xE9"},
    {"UTF-8 to the code page", false, Id666Form::kText, "Caf\xC3\xA9", "J\xC3\xA9u", "Caf\xE9 - J\xE9u"},
    {"UTF-8 the code page lacks", false, Id666Form::kText, "\xE3\x81\x82", "Game", std::nullopt},
    {"a game the code page lacks is left out", false, Id666Form::kText, "Song", "\xE3\x81\x82", "Song"},
    {"UTF-8 active: legacy converted", true, Id666Form::kText, "Caf\xE9", "", "Caf\xC3\xA9"},
    {"UTF-8 active: UTF-8 as it is", true, Id666Form::kText, "\xE3\x81\x82", "", "\xE3\x81\x82"},
    {"UTF-8 active: a cut last character dropped", true, Id666Form::kText, kCutKana, "",
     kCutKana.substr(0, 30)},
    {"a legacy letter ending a full field", false, Id666Form::kText, std::string(31, 'a') + "\xE9", "",
     std::string(31, 'a') + "\xE9"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TagTitleTest, ::testing::ValuesIn(kTitleCases), testing::CaseName());

constexpr const char* kIni = "C:\\WINDOWS\\PemberfoldPlugins.ini";

std::string Song(const std::string& title, const std::string& game) {
  Id666Tag tag;
  tag.title = title;
  tag.game = game;
  tag.seconds = 90;
  const auto bytes = BuildSpcFile(tag);
  return std::string(bytes.begin(), bytes.end());
}

class SongNamesTest : public ::testing::Test {
 protected:
  SongNamesTest() {
    services.files = &fs;
    services.profiles = &profile;
    services.codes = &codes;
    services.Filename = kIni;
    fs.AddFile(kIni);
    fs.AddFile("C:\\MUSIC\\101.spc", Song("Wind Scene", "Chrono Trigger"));
    fs.AddFile("C:\\MUSIC\\plain.spc", [] {
      const auto bytes = BuildSpcFile(Id666Tag{}, /*withTag*/ false);
      return std::string(bytes.begin(), bytes.end());
    }());
    fs.AddFile("C:\\MUSIC\\short.spc", "SNES-SPC700 Sound File Data v0.30");
    fs.AddFile("C:\\MUSIC\\text.spc", std::string(300, 'x'));
    testing::ZipBuilder zip;
    zip.Add({.name = "201.spc", .data = Song("Battle", "Secret of Mana")});
    zip.Add({.name = "202.spc", .data = Song("Town", ""), .method = 0});
    zip.Add({.name = "203.spc", .data = std::string(10, 'x')});
    fs.AddFile("C:\\ZIPS\\set.zip", zip.Build());
  }

  testing::FakeFileSystem fs;
  testing::FakeProfileFiles profile;
  testing::FakeTextCodes codes;
  Services services;
};

TEST_F(SongNamesTest, FilesShowTheirTagsOrTheirNames) {
  SongNames names(services);
  EXPECT_EQ(names.OfFile("C:\\MUSIC\\101.spc", "101"), "Wind Scene - Chrono Trigger");
  EXPECT_EQ(names.OfFile("C:\\MUSIC\\plain.spc", "Plain"), "Plain");  // no tag
  EXPECT_EQ(names.OfFile("C:\\MUSIC\\short.spc", "Short"), "Short");  // cut before the tag
  EXPECT_EQ(names.OfFile("C:\\MUSIC\\text.spc", "Text"), "Text");     // no song at all
  EXPECT_EQ(names.OfFile("C:\\MUSIC\\gone.spc", "Gone"), "Gone");     // missing
}

TEST_F(SongNamesTest, ArchiveMembersAreReadInTheirArchive) {
  SongNames names(services);
  EXPECT_EQ(names.OfEntry({"", "201.spc", 60, "C:\\ZIPS\\set.zip"}), "Battle - Secret of Mana");
  EXPECT_EQ(names.OfEntry({"", "202.spc", 60, "C:\\ZIPS\\set.zip"}), "Town");
  EXPECT_EQ(names.OfEntry({"", "203.spc", 60, "C:\\ZIPS\\set.zip"}), "203");  // too short for a tag
  EXPECT_EQ(names.OfEntry({"", "204.spc", 60, "C:\\ZIPS\\set.zip"}), "204");  // no such member
  EXPECT_EQ(names.OfEntry({"C:\\MUSIC\\", "101.spc", 60, ""}), "Wind Scene - Chrono Trigger");
  // An archive that is gone: the entry's folder is looked at, as the player would.
  EXPECT_EQ(names.OfEntry({"C:\\MUSIC", "101.spc", 60, "C:\\ZIPS\\gone.zip"}), "Wind Scene - Chrono Trigger");
  fs.AddFile("C:\\ZIPS\\broken.zip", "PK not really");
  EXPECT_EQ(names.OfEntry({"", "201.spc", 60, "C:\\ZIPS\\broken.zip"}), "201");
}

TEST_F(SongNamesTest, TheSwitchGivesTheFileNamesBack) {
  for (const auto& [stored, tags] :
       std::vector<std::pair<std::string, bool>>{{"0", false}, {"1", true}, {"", true}, {"off", true}}) {
    SCOPED_TRACE(stored);
    profile.Set(kIni, "VAROzoriv", "Lirko_Song Titles", stored);
    SongNames names(services);
    EXPECT_EQ(names.OfFile("C:\\MUSIC\\101.spc", "101"), tags ? "Wind Scene - Chrono Trigger" : "101");
    EXPECT_EQ(names.OfEntry({"", "201.spc", 60, "C:\\ZIPS\\set.zip"}),
              tags ? "Battle - Secret of Mana" : "201");
  }
}

}  // namespace
}  // namespace lirko
