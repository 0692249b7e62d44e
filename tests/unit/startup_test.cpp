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
    fs.AddFile("C:\\Music\\other.m3u");
    fs.AddFile("C:\\Music\\other.M3U8");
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
  EXPECT_TRUE(IsPlaylistExtension("m3u"));
  EXPECT_TRUE(IsPlaylistExtension("M3U8"));
  EXPECT_FALSE(IsPlaylistExtension("m3u9"));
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
      {"C:\\Music\\other.m3u", "CurrentQueue", 1, false},
      {"C:\\Music\\other.M3U8", "CurrentQueue", 1, false},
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

TEST_F(StartupTest, ASecondCopyHandsItsSongByMessageAndFallsBackForAnOlderCopy) {
  const struct {
    SongSent answer;
    bool oldRoad;  // "MessagePlay" and code 0
  } cases[] = {{SongSent::kAccepted, false}, {SongSent::kNoAnswer, false}, {SongSent::kRefused, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    profile = {};
    instances = {};
    instances.anotherRunning = true;
    instances.sendAnswer = c.answer;
    instances.startedAt = 133'000'000'000'000'000;
    profile.Set(kIni, "VAROzoriv", "Current hWnd", "4660");
    EXPECT_EQ(Main(services, "C:\\Music\\song.spc", roads), StartRoad::HandedOff);
    ASSERT_EQ(instances.sent.size(), 1u);
    EXPECT_EQ(instances.sent[0].window, 4660u);
    EXPECT_EQ(instances.sent[0].song.started, 133'000'000'000'000'000u);
    EXPECT_EQ(instances.sent[0].song.path, "C:\\Music\\song.spc");
    EXPECT_EQ(HasKey("MessagePlay"), c.oldRoad);
    EXPECT_EQ(instances.posted.size(), c.oldRoad ? 1u : 0u);
  }
  // A playlist keeps its road.
  instances = {};
  instances.anotherRunning = true;
  instances.sendAnswer = SongSent::kAccepted;
  Main(services, "C:\\Music\\list.LPL", roads);
  EXPECT_TRUE(instances.sent.empty());
  ASSERT_EQ(instances.posted.size(), 1u);
  EXPECT_EQ(instances.posted[0].wParam, kHandoffLoadPlaylist);
}

TEST_F(StartupTest, FirstInstanceWithSongPlaysDirectly) {
  EXPECT_EQ(Main(services, "C:\\Music\\song.spc", roads), StartRoad::DirectPlay);
  EXPECT_EQ(directPlayed, std::vector<std::string>{"C:\\Music\\song.spc"});
  EXPECT_EQ(checks + mainWindows, 0);
  EXPECT_TRUE(instances.posted.empty());
}

TEST_F(StartupTest, FirstInstanceWithPlaylistStoresItAndOpensTheWindow) {
  for (const char* list : {"C:\\Music\\list.LPL", "C:\\Music\\other.m3u", "C:\\Music\\other.M3U8"}) {
    SCOPED_TRACE(list);
    checks = mainWindows = 0;
    EXPECT_EQ(Main(services, list, roads), StartRoad::MainWindow);
    EXPECT_EQ(Key("CurrentQueue"), list);
    EXPECT_EQ(Key("RecentQueueFile"), list);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(mainWindows, 1);
    EXPECT_TRUE(directPlayed.empty());
  }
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

// The portable ZIP's marker beside lirko.exe moves the settings file there;
// without it the file stays in the Windows folder.
TEST_F(StartupTest, PortableMarkerPutsTheSettingsBesideTheProgram) {
  struct Case {
    const char* appPath;
    const char* marker;  // nullptr: none
    const char* settings;
  };
  const Case cases[] = {
      {"E:\\Lirko", "E:\\Lirko\\portable.txt", "E:\\Lirko\\PemberfoldPlugins.ini"},
      {"E:\\", "E:\\portable.txt", "E:\\PemberfoldPlugins.ini"},  // a drive's root: one backslash
      {"E:\\Lirko", nullptr, "D:\\WIN\\PemberfoldPlugins.ini"},
      {"E:\\Lirko", "E:\\Other\\portable.txt", "D:\\WIN\\PemberfoldPlugins.ini"},  // another folder's
      {"", "portable.txt", "D:\\WIN\\PemberfoldPlugins.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.appPath) + " / " + (c.marker ? c.marker : "no marker"));
    testing::FakeFileSystem files;
    files.windowsDir = "D:\\WIN";
    if (c.marker) files.AddFile(c.marker);
    services.files = &files;
    services.AppPath = c.appPath;
    Main(services, "", roads);
    EXPECT_EQ(services.Filename, c.settings);
  }
}

// A copy the system does not redirect (64-bit) may not write the Windows
// folder without administrator rights: it takes the user's VirtualStore copy,
// which 32-bit copies and the launcher read, and makes it from the Windows
// folder's file when it must, so no setting is lost or kept from the others.
TEST_F(StartupTest, ACopyTheSystemDoesNotRedirectKeepsItsSettingsInTheVirtualStore) {
  const std::string store = "C:\\Users\\u\\AppData\\Local\\VirtualStore";
  const std::string inWindows = "D:\\WIN\\PemberfoldPlugins.ini";
  const std::string inStore = store + "\\WIN\\PemberfoldPlugins.ini";
  struct Case {
    const char* name;
    bool redirected;      // the system keeps the store itself (32-bit)
    bool refused;         // the Windows folder refuses this user
    const char* windows;  // the Windows folder's file; nullptr: none
    const char* copy;     // the store's copy; nullptr: none
    bool portable;
    bool blocked;  // a file stands where the store's folder must go
    std::string settings;
    const char* storeHolds;  // the store's copy afterwards; nullptr: none
  };
  const Case cases[] = {
      {"redirected by the system", true, true, "[a]", nullptr, false, false, inWindows, nullptr},
      {"Windows folder writable", false, false, "[a]", nullptr, false, false, inWindows, nullptr},
      {"refused, no file yet", false, true, nullptr, nullptr, false, false, inStore, nullptr},
      {"refused, file copied", false, true, "[VAROzoriv]\r\nPlayer0=E:\\p.exe\r\n", nullptr, false, false,
       inStore, "[VAROzoriv]\r\nPlayer0=E:\\p.exe\r\n"},
      {"the store's copy wins", false, false, "[old]", "[new]", false, false, inStore, "[new]"},
      {"portable wins", false, true, "[a]", "[b]", true, false, "E:\\Lirko\\PemberfoldPlugins.ini", "[b]"},
      {"no store can be made", false, true, "[a]", nullptr, false, true, inWindows, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeFileSystem files;
    files.windowsDir = "D:\\WIN";
    files.AddFolder("D:\\WIN");
    files.AddFolder("C:\\Users\\u\\AppData\\Local");
    if (!c.redirected) files.virtualStore = store;
    if (c.refused) files.refusedFolders.insert(testing::FakeFileSystem::Key("D:\\WIN"));
    if (c.windows) files.AddFile(inWindows, c.windows);
    if (c.copy) files.AddFile(inStore, c.copy);
    if (c.portable) files.AddFile("E:\\Lirko\\portable.txt");
    if (c.blocked) files.AddFile(store);
    services.files = &files;
    services.AppPath = "E:\\Lirko";
    Main(services, "", roads);
    EXPECT_EQ(services.Filename, c.settings);
    if (c.storeHolds) {
      EXPECT_EQ(files.Contents(inStore), c.storeHolds);
    } else {
      EXPECT_FALSE(files.Exists(inStore));
    }
    if (c.windows) {
      EXPECT_EQ(files.Contents(inWindows), c.windows);  // the Windows folder's file untouched
    }
  }
}

// A start with no player named names our own player beside the program as
// player 0 and chooses it; a player the user named stays as it is.
TEST_F(StartupTest, FirstStartNamesOurOwnPlayerWhenNoneIsNamed) {
  const std::string own = "C:\\Programs\\Lirko\\lirkospc.exe";
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> before;
    bool ownPresent;
    bool otherCopyRunning;
    const char* player0;  // expected afterwards; nullptr: our own
    const char* playerNumber;
  };
  const Case cases[] = {
      {"new user", {}, true, false, nullptr, "0"},
      {"new user, a chosen number kept from before", {{"PlayerNumber", "3"}}, true, false, nullptr, "0"},
      {"empty names count as none", {{"Player0", ""}, {"Player3", ""}}, true, false, nullptr, "0"},
      {"user's player 2",
       {{"Player2", "D:\\WinSpc\\winspc.exe"}, {"PlayerNumber", "2"}},
       true,
       false,
       "",
       "2"},
      {"user's player 0", {{"Player0", "D:\\Spc\\spcplay.exe"}}, true, false, "D:\\Spc\\spcplay.exe", ""},
      {"our player not beside the program", {}, false, false, "", ""},
      {"a second copy hands off and writes no player", {}, true, true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeProfileFiles settings;
    testing::FakeFileSystem files;
    files.windowsDir = "C:\\WINDOWS";
    files.AddFile(kIni);
    if (c.ownPresent) files.AddFile(own);
    services.files = &files;
    services.profiles = &settings;
    services.AppPath = "C:\\Programs\\Lirko";
    instances.anotherRunning = c.otherCopyRunning;
    for (const auto& [k, v] : c.before) settings.Set(kIni, "VAROzoriv", k, v);
    checks = mainWindows = 0;
    Main(services, "", roads);
    EXPECT_EQ(settings.Get(kIni, "VAROzoriv", "Player0"), c.player0 ? std::string(c.player0) : own);
    EXPECT_EQ(settings.Get(kIni, "VAROzoriv", "PlayerNumber"), c.playerNumber);
    EXPECT_EQ(mainWindows, c.otherCopyRunning ? 0 : 1) << "the start goes on as before";
  }
}

}  // namespace
}  // namespace lirko
