#include "core/startup.h"

#include <gtest/gtest.h>

#include "fakes/fake_dialogs.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_instances.h"
#include "fakes/fake_profile.h"

namespace lirko {
namespace {

constexpr const char* kIni = "C:\\WINDOWS\\PemberfoldPlugins.ini";

class StartupTest : public ::testing::Test {
 protected:
  StartupTest() {
    services.files = &fs;
    services.profiles = &profile;
    services.dialogs = &dialogs;
    services.instances = &instances;
    fs.AddFile(kIni);
    fs.AddFile("C:\\Music\\song.spc");
    fs.AddFile("C:\\Music\\state.zs3");
    fs.AddFile("C:\\Music\\noext");
    fs.AddFile("C:\\Music\\list.LPL");
    fs.AddFile("C:\\Music\\notes.txt");
    fs.AddFile("C:\\Music\\songs.zip");
    fs.AddFile("C:\\Music\\SONGS.ZIP");
    roads.directPlay = [this](const std::string& line) { directPlayed.push_back(line); };
    roads.startupChecks = [this] { ++checks; };
    roads.showMainWindow = [this] { ++mainWindows; };
  }

  std::string Key(const char* key) const { return profile.Get(kIni, "VAROzoriv", key); }
  bool HasKey(const char* key) const { return profile.Has(kIni, "VAROzoriv", key); }

  testing::FakeFileSystem fs;
  testing::FakeProfileFiles profile;
  testing::FakeDialogs dialogs;
  testing::FakeInstances instances;
  Services services;
  StartRoads roads;
  std::vector<std::string> directPlayed;
  int checks = 0;
  int mainWindows = 0;
};

TEST(SongExtensions, SubstringTestOfTheList) {
  for (const char* ext : {"spc", "SP0", "sp9", "zst", "ZS5", "", "SP", "Z", "C SP1"}) {
    EXPECT_TRUE(IsSongExtension(ext)) << ext;
  }
  for (const char* ext : {"lpl", "txt", "zip", "SPX"}) EXPECT_FALSE(IsSongExtension(ext)) << ext;
  EXPECT_TRUE(IsPlaylistExtension("lPl"));
  EXPECT_FALSE(IsPlaylistExtension("lpl2"));
}

TEST_F(StartupTest, FixesSettingsPathAndMessage) {
  fs.windowsDir = "D:\\WIN";
  Main(services, "", roads);
  EXPECT_EQ(services.Filename, "D:\\WIN\\PemberfoldPlugins.ini");
  EXPECT_EQ(instances.registered, std::vector<std::string>{"Lirko string"});
  EXPECT_EQ(services.HandoffMessage, 0xC123u);
}

struct HandOffCase {
  const char* commandLine;
  const char* writtenKey;  // nullptr: nothing written
  int code;                // -1: nothing posted
  bool activated;
};

TEST_F(StartupTest, SecondInstanceHandsOff) {
  const HandOffCase cases[] = {
      {"C:\\Music\\song.spc", "MessagePlay", 0, false},
      {"C:\\Music\\state.zs3", "MessagePlay", 0, false},
      {"C:\\Music\\noext", "MessagePlay", 0, false},
      {"C:\\Music\\list.LPL", "CurrentQueue", 1, false},
      // The running copy's picker comes up for an archive: brought forward.
      {"C:\\Music\\songs.zip", "MessagePlay", 0, true},
      {"C:\\Music\\SONGS.ZIP", "MessagePlay", 0, true},
      {"C:\\Music\\notes.txt", nullptr, -1, false},
      {"C:\\Music\\missing.spc", nullptr, -1, true},
      {"", nullptr, -1, true},
      {"/assert", nullptr, 3, true},
      {"/ASSERT C:\\nothing", nullptr, 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commandLine);
    profile = {};
    instances = {};
    instances.anotherRunning = true;
    profile.Set(kIni, "VAROzoriv", "Current hWnd", "4660");
    std::vector<std::string> keysAtPost;
    instances.onPost = [&] {
      keysAtPost = {Key("MessagePlay"), Key("CurrentQueue"), Key("RecentQueueFile")};
    };

    EXPECT_EQ(Main(services, c.commandLine, roads), StartRoad::HandedOff);

    EXPECT_EQ(checks + mainWindows + directPlayed.size(), 0u) << "a second copy opens nothing";
    EXPECT_EQ(instances.activated.size(), c.activated ? 1u : 0u);
    if (c.activated) {
      EXPECT_EQ(instances.activated[0], "Lirko");
    }
    if (c.code < 0) {
      EXPECT_TRUE(instances.posted.empty());
    } else {
      ASSERT_EQ(instances.posted.size(), 1u);
      EXPECT_EQ(instances.posted[0].window, 4660u);
      EXPECT_EQ(instances.posted[0].message, 0xC123u);
      EXPECT_EQ(instances.posted[0].wParam, static_cast<std::uintptr_t>(c.code));
      EXPECT_EQ(instances.posted[0].lParam, 0);
    }
    if (c.writtenKey == nullptr) {
      EXPECT_TRUE(profile.writes.empty());
    } else if (std::string(c.writtenKey) == "MessagePlay") {
      ASSERT_EQ(profile.writes.size(), 1u);
      EXPECT_EQ(keysAtPost[0], c.commandLine) << "written before the post";
    } else {
      ASSERT_EQ(profile.writes.size(), 2u);
      EXPECT_EQ(profile.writes[0].key, "CurrentQueue");
      EXPECT_EQ(profile.writes[1].key, "RecentQueueFile");
      EXPECT_EQ(keysAtPost[1], c.commandLine);
      EXPECT_EQ(keysAtPost[2], c.commandLine);
    }
  }
}

TEST_F(StartupTest, NoPostWithoutANumericWindow) {
  for (const char* stored : {"", "abc", "12ab"}) {
    SCOPED_TRACE(stored);
    instances = {};
    instances.anotherRunning = true;
    profile.Set(kIni, "VAROzoriv", "Current hWnd", stored);
    Main(services, "C:\\Music\\song.spc", roads);
    Main(services, "/assert", roads);
    EXPECT_TRUE(instances.posted.empty());
    EXPECT_FALSE(HasKey("MessagePlay")) << "nothing written when nobody would read it";
  }
}

TEST_F(StartupTest, NumericWindowTextWithFractionOrBlanks) {
  instances.anotherRunning = true;
  profile.Set(kIni, "VAROzoriv", "Current hWnd", " 200.0 ");
  Main(services, "C:\\Music\\song.spc", roads);
  ASSERT_EQ(instances.posted.size(), 1u);
  EXPECT_EQ(instances.posted[0].window, 200u);
}

TEST_F(StartupTest, FirstInstanceWithSongPlaysDirectly) {
  EXPECT_EQ(Main(services, "C:\\Music\\song.spc", roads), StartRoad::DirectPlay);
  EXPECT_EQ(directPlayed, std::vector<std::string>{"C:\\Music\\song.spc"});
  EXPECT_EQ(checks + mainWindows, 0);
  EXPECT_TRUE(instances.posted.empty());
}

TEST_F(StartupTest, FirstInstanceWithPlaylistStoresItAndOpensTheWindow) {
  EXPECT_EQ(Main(services, "C:\\Music\\list.LPL", roads), StartRoad::MainWindow);
  EXPECT_EQ(Key("CurrentQueue"), "C:\\Music\\list.LPL");
  EXPECT_EQ(Key("RecentQueueFile"), "C:\\Music\\list.LPL");
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(mainWindows, 1);
  EXPECT_TRUE(directPlayed.empty());
}

TEST_F(StartupTest, FirstInstanceIgnoresOtherFilesAndMissingPaths) {
  for (const char* line : {"C:\\Music\\notes.txt", "C:\\Music\\missing.spc", "", "/assert"}) {
    SCOPED_TRACE(line);
    checks = mainWindows = 0;
    EXPECT_EQ(Main(services, line, roads), StartRoad::MainWindow);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(mainWindows, 1);
  }
  EXPECT_TRUE(profile.writes.empty());
  EXPECT_TRUE(directPlayed.empty());
}

}  // namespace
}  // namespace lirko
