// The file associations with a registry in memory: the layout, where it is
// written, what the user is told, and a second run.
#include "shell/association.h"

#include <gtest/gtest.h>

#include "fakes/fake_dialogs.h"
#include "fakes/fake_registry.h"

namespace lirko {
namespace {

using testing::FakeDialogs;
using testing::FakeRegistry;

constexpr RegistryRoot kUser = RegistryRoot::CurrentUser;

class AssociationTest : public ::testing::Test {
 protected:
  AssociationTest() {
    services.registry = &registry;
    services.dialogs = &dialogs;
    services.AppPath = "C:\\Program Files\\Lirko Player";
    services.ExeName = "Lirko";
  }
  std::string Value(const std::string& key) const { return registry.Default(kUser, kUserClasses + key); }

  FakeRegistry registry;
  FakeDialogs dialogs;
  Services services;
};

TEST(AssociationLayoutTest, CommandAndIconAreLowerCaseWithOneBackslash) {
  const struct {
    const char* folder;
    const char* exe;
    const char* command;
    const char* icon;
  } cases[] = {
      // Blanks in the path: the program is quoted, %1 is not.
      {"C:\\Program Files\\Lirko Player", "Lirko", "\"c:\\program files\\lirko player\\lirko.exe\" %1",
       "c:\\program files\\lirko player\\lirko.exe,0"},
      // The root of a drive, with and without its backslash.
      {"D:\\", "LIRKO", "\"d:\\lirko.exe\" %1", "d:\\lirko.exe,0"},
      {"D:", "Lirko", "\"d:\\lirko.exe\" %1", "d:\\lirko.exe,0"},
      // A folder given with its backslash gets no second one.
      {"E:\\Apps\\", "SpcFront", "\"e:\\apps\\spcfront.exe\" %1", "e:\\apps\\spcfront.exe,0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OpenCommand(c.folder, c.exe), c.command) << c.folder;
    EXPECT_EQ(IconReference(c.folder, c.exe), c.icon) << c.folder;
  }
}

TEST(AssociationLayoutTest, KeysAndValuesInTheirOrder) {
  const AssociationLayout layout = MakeAssociationLayout("C:\\Lirko", "lirko");
  const std::vector<std::string> keys = {".lpl",
                                         ".spc",
                                         ".sp1",
                                         ".sp2",
                                         ".sp3",
                                         ".sp4",
                                         ".sp5",
                                         ".sp6",
                                         ".sp7",
                                         ".sp8",
                                         ".sp9",
                                         "Lirko.Playlist\\shell\\open\\command",
                                         "Lirko.Playlist\\DefaultIcon",
                                         "Lirko.SPCData\\shell\\open\\command",
                                         "Lirko.SPCData\\DefaultIcon"};
  EXPECT_EQ(layout.keys, keys);
  std::vector<std::string> written;
  for (const AssociationValue& v : layout.values)
    written.push_back(v.key + (v.name.empty() ? "" : ":" + v.name) + "=" + v.data);
  const std::vector<std::string> expected = {
      ".lpl=Lirko.Playlist",
      ".spc=Lirko.SPCData",
      ".sp1=Lirko.SPCData",
      ".sp2=Lirko.SPCData",
      ".sp3=Lirko.SPCData",
      ".sp4=Lirko.SPCData",
      ".sp5=Lirko.SPCData",
      ".sp6=Lirko.SPCData",
      ".sp7=Lirko.SPCData",
      ".sp8=Lirko.SPCData",
      ".sp9=Lirko.SPCData",
      "Lirko.Playlist=Lirk\xE9 - Playlist",
      "Lirko.SPCData=Lirk\xE9 - SPC File",
      "Lirko.Playlist\\shell\\open\\command=\"c:\\lirko\\lirko.exe\" %1",
      "Lirko.Playlist\\DefaultIcon=c:\\lirko\\lirko.exe,0",
      "Lirko.SPCData\\shell\\open\\command=\"c:\\lirko\\lirko.exe\" %1",
      "Lirko.SPCData\\DefaultIcon=c:\\lirko\\lirko.exe,0",
      "Lirko.SPCData\\shell\\open:MultiSelectModel=Player"};
  EXPECT_EQ(written, expected);
}

TEST_F(AssociationTest, WritesTheUsersClassesThenConfirms) {
  EXPECT_TRUE(AssociateFiles(services));
  EXPECT_EQ(Value(".lpl"), "Lirko.Playlist");
  for (const char* e : {".spc", ".sp1", ".sp5", ".sp9"}) EXPECT_EQ(Value(e), "Lirko.SPCData") << e;
  EXPECT_EQ(Value("Lirko.SPCData"), "Lirk\xE9 - SPC File");
  EXPECT_EQ(Value("Lirko.SPCData\\shell\\open\\command"),
            "\"c:\\program files\\lirko player\\lirko.exe\" %1");
  EXPECT_EQ(Value("Lirko.Playlist\\DefaultIcon"), "c:\\program files\\lirko player\\lirko.exe,0");
  const FakeRegistry::KeyName open{kUser, "SOFTWARE\\CLASSES\\LIRKO.SPCDATA\\SHELL\\OPEN"};
  EXPECT_EQ(registry.keys[open]["MULTISELECTMODEL"], "Player");
  // Not associated: .sp0 and the save states; nothing under the machine's classes.
  for (const char* e : {".sp0", ".zst", ".zs1"}) EXPECT_EQ(Value(e), "<none>") << e;
  for (const auto& [name, values] : registry.keys) EXPECT_EQ(name.first, kUser) << name.second;
  // Every key is created before the first value is written.
  ASSERT_EQ(registry.calls.size(), 15u + 18u);
  EXPECT_EQ(registry.calls.front(), "create Software\\Classes\\.lpl");
  EXPECT_EQ(registry.calls[15], "set Software\\Classes\\.lpl=Lirko.Playlist");
  EXPECT_EQ(registry.notifications, 1);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "The file association has been made!");
  EXPECT_EQ(dialogs.shown[0].flags, mb::kOk);
  EXPECT_EQ(dialogs.shown[0].title, "");
}

TEST_F(AssociationTest, RunningTwiceLeavesTheSameState) {
  registry.keys[{kUser, "SOFTWARE\\CLASSES\\.SPC"}]["OTHER"] = "kept";
  registry.keys[{kUser, "SOFTWARE\\CLASSES\\.SPC"}][""] = "Someone.Else";
  AssociateFiles(services);
  const auto once = registry.keys;
  AssociateFiles(services);
  EXPECT_EQ(registry.keys, once);
  // Ours is overwritten, another value of the key is left alone.
  EXPECT_EQ(Value(".spc"), "Lirko.SPCData");
  EXPECT_EQ(once.at({kUser, "SOFTWARE\\CLASSES\\.SPC"}).at("OTHER"), "kept");
  EXPECT_EQ(dialogs.shown.size(), 2u);
}

TEST_F(AssociationTest, AKeyThatFailsIsNamedAndNoConfirmationShown) {
  registry.refuseCreate.insert("SOFTWARE\\CLASSES\\.SP3");
  registry.refuseWrite.insert("SOFTWARE\\CLASSES\\LIRKO.SPCDATA\\DEFAULTICON");
  EXPECT_FALSE(AssociateFiles(services));
  // The rest is still written.
  EXPECT_EQ(Value(".sp4"), "Lirko.SPCData");
  EXPECT_EQ(Value("Lirko.SPCData\\shell\\open\\command"),
            "\"c:\\program files\\lirko player\\lirko.exe\" %1");
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text,
            "The file association could not be made. These keys could not be written:\r\n"
            "HKEY_CURRENT_USER\\Software\\Classes\\.sp3 (error 5)\r\n"
            "HKEY_CURRENT_USER\\Software\\Classes\\Lirko.SPCData\\DefaultIcon (error 5)");
  EXPECT_EQ(dialogs.shown[0].flags, mb::kOk | mb::kIconError);
}

}  // namespace
}  // namespace lirko
