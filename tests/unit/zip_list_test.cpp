#include "playlist/zip_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "core/error.h"
#include "fakes/fake_dialogs.h"
#include "fakes/fake_file_system.h"
#include "playlist/temp_folder.h"
#include "unit/zip_builder.h"

namespace lirko {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::FakeDialogs;
using testing::FakeFileSystem;
using testing::ZipBuilder;

class ZipListTest : public ::testing::Test {
 protected:
  ZipListTest() {
    services.files = &files;
    services.dialogs = &dialogs;
  }
  FakeFileSystem files;
  FakeDialogs dialogs;
  Services services;
  ZipLists lists;
};

TEST_F(ZipListTest, LoadItemsByPlayer) {
  const std::vector<std::string> names = {"SONG01.SPC", "notes.txt", "set\\", "set\\TRACK.ZS1",    "b.sp0",
                                          "README",     "odd.S",     "x.P1",  "deep\\er\\Song.ZST"};
  const struct {
    int player;
    std::vector<std::string> items;
  } cases[] = {
      {0, {"B.sp0", "deep\\er\\Song.zst", "Odd.s", "Readme", "set\\Track.zs1", "Song01.spc", "X.p1"}},
      {1, {"B.sp0", "deep\\er\\Song.zst", "Odd.s", "Readme", "set\\Track.zs1", "Song01.spc", "X.p1"}},
      {2, {"B.sp0", "Odd.s", "Readme", "Song01.spc", "X.p1"}},
      {3, {"B.sp0", "deep\\er\\Song.zst", "Odd.s", "Readme", "set\\Track.zs1", "Song01.spc", "X.p1"}},
  };
  for (const auto& c : cases) {
    ZipListForm form(services, names, c.player);
    form.LoadItems();
    EXPECT_THAT(form.Items(), ElementsAreArray(c.items)) << "player " << c.player;
  }
}

TEST_F(ZipListTest, ButtonsDecideWhatIsChosen) {
  ZipListForm form(services, {"SONG01.SPC", "TRACK.SP1"}, 0);
  form.LoadItems();
  form.slcbOK_Click();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "You haven't selected a file!");
  EXPECT_EQ(dialogs.shown[0].flags, mb::kOk);
  EXPECT_FALSE(form.Closed());

  form.Select(1);
  form.lstFiles_DblClick();
  EXPECT_TRUE(form.Closed());
  EXPECT_EQ(form.ChosenZipEntry(), "TRACK.SP1");  // the stored name, to unpack

  ZipListForm other(services, {"SONG01.SPC"}, 0);
  other.LoadItems();
  other.Select(0);
  other.slcbCancel_Click();
  EXPECT_TRUE(other.Closed());
  EXPECT_EQ(other.ChosenZipEntry(), "");
}

// Stands in for the window: picks a line by its text, or cancels.
class ScriptedPicker : public ZipListView {
 public:
  std::string pick;  // empty: Cancel
  std::vector<std::string> seen;
  std::function<void()> whileOpen;
  void ShowModal(ZipListForm& form) override {
    form.LoadItems();
    seen = form.Items();
    if (whileOpen) whileOpen();
    const auto it = std::find(seen.begin(), seen.end(), pick);
    if (it == seen.end()) {
      form.slcbCancel_Click();
      return;
    }
    form.Select(static_cast<int>(it - seen.begin()));
    form.slcbOK_Click();
  }
};

class UnzipSongToTempTest : public ZipListTest {
 protected:
  UnzipSongToTempTest() {
    files.tempDir = "C:\\TEMP";
    ZipBuilder b;
    b.Add({.name = "SONG01.SPC", .data = "song"})
        .Add({.name = "notes.txt", .data = "notes"})
        .Add({.name = "set/", .data = "", .method = 0})
        .Add({.name = "set/TRACK.ZS1", .data = "track"});
    files.AddFile("C:\\Music\\pack.zip", b.Build());
    files.AddFile("C:\\TEMP\\Lirko\\old.spc", "old");
  }
  ScriptedPicker picker;
};

TEST_F(UnzipSongToTempTest, PickedSongFromAFolderIsUnpackedWithItsFolder) {
  picker.pick = "set\\Track.zs1";
  const std::string path = UnzipSongToTemp(services, lists, picker, 0, "C:\\Music\\pack.zip");
  EXPECT_EQ(path, "C:\\TEMP\\Lirko\\set\\TRACK.ZS1");
  EXPECT_EQ(files.Contents(path), "track");
  EXPECT_THAT(picker.seen, ElementsAre("set\\Track.zs1", "Song01.spc"));
  EXPECT_FALSE(files.Exists("C:\\TEMP\\Lirko\\old.spc"));   // emptied first
  EXPECT_TRUE(files.Exists("C:\\TEMP\\Lirko\\notes.txt"));  // the whole archive comes out
  EXPECT_FALSE(files.Exists("C:\\TEMP\\Lirko\\TRACK.ZS1"));
  EXPECT_EQ(lists.ChosenZipEntry, "");
  EXPECT_TRUE(dialogs.shown.empty());
}

// Songs of one name in different folders are two lines, and each pick
// plays its own bytes: unpacked flat, one would overwrite the other.
TEST_F(UnzipSongToTempTest, SameNamesInTwoFoldersStayApart) {
  files.AddFile("C:\\Music\\twins.zip", ZipBuilder()
                                            .Add({.name = "one/TRACK01.SPC", .data = "first"})
                                            .Add({.name = "two/TRACK01.SPC", .data = "second"})
                                            .Build());
  const struct {
    std::string pick;
    std::string path;
    std::string bytes;
  } cases[] = {
      {"one\\Track01.spc", "C:\\TEMP\\Lirko\\one\\TRACK01.SPC", "first"},
      {"two\\Track01.spc", "C:\\TEMP\\Lirko\\two\\TRACK01.SPC", "second"},
  };
  for (const auto& c : cases) {
    picker.pick = c.pick;
    const std::string path = UnzipSongToTemp(services, lists, picker, 0, "C:\\Music\\twins.zip");
    EXPECT_THAT(picker.seen, ElementsAre("one\\Track01.spc", "two\\Track01.spc"));
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(files.Contents(path), c.bytes);
  }
  EXPECT_TRUE(dialogs.shown.empty());  // no overwrite question either
}

TEST_F(UnzipSongToTempTest, CancelAndMissingArchiveGiveEmptyText) {
  EXPECT_EQ(UnzipSongToTemp(services, lists, picker, 2, "C:\\Music\\pack.zip"), "");
  EXPECT_THAT(picker.seen, ElementsAre("Song01.spc"));
  EXPECT_EQ(files.Contents("C:\\TEMP\\Lirko\\old.spc"), "old");  // untouched
  picker.seen.clear();
  EXPECT_EQ(UnzipSongToTemp(services, lists, picker, 0, "C:\\Music\\none.zip"), "");
  EXPECT_TRUE(picker.seen.empty());
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(UnzipSongToTempTest, ATempFolderThatCannotBeClearedReachesTheCaller) {
  files.Find("C:\\TEMP\\Lirko\\old.spc")->hidden = true;
  picker.pick = "Song01.spc";
  EXPECT_THROW(UnzipSongToTemp(services, lists, picker, 0, "C:\\Music\\pack.zip"), Error);
}

// Compares names with regard to case, as Linux file systems do.
class CaseSensitiveFiles : public FakeFileSystem {
 public:
  std::optional<PathInfo> Lookup(const std::string& path) override {
    if (Entry* e = Find(path); e != nullptr && e->storedPath != path) return std::nullopt;
    return FakeFileSystem::Lookup(path);
  }
};

TEST_F(UnzipSongToTempTest, FindsTheFileWhereCaseMatters) {
  CaseSensitiveFiles strict;
  strict.tempDir = "C:\\TEMP";
  strict.AddFolder("C:\\TEMP");
  strict.AddFile("C:\\Music\\pack.zip", files.Contents("C:\\Music\\pack.zip"));
  services.files = &strict;
  picker.pick = "Song01.spc";
  const std::string path = UnzipSongToTemp(services, lists, picker, 0, "C:\\Music\\pack.zip");
  EXPECT_EQ(path, "C:\\TEMP\\Lirko\\SONG01.SPC");
  EXPECT_EQ(strict.Contents(path), "song");
}

}  // namespace
}  // namespace lirko
