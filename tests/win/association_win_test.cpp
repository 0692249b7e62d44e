// The file associations against the real registry: the layout read back
// through the registry functions, a second run, and the shell opening a
// song through the association.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fakes/fake_dialogs.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_shell_open.h"
#include "player/spc_file.h"
#include "shell/association.h"
#include "standin_harness.h"

namespace lirko {
namespace {

using testing::Field;
using testing::StandIn;

// Every value of a key: name -> type and data; "<missing>" when the key is not there.
std::map<std::string, std::string> Values(HKEY root, const std::string& path) {
  std::map<std::string, std::string> values;
  HKEY key = nullptr;
  if (::RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {{"<missing>", ""}};
  for (DWORD i = 0;; ++i) {
    char name[256] = {};
    BYTE data[1024] = {};
    DWORD nameLength = sizeof name, type = 0, size = sizeof data;
    if (::RegEnumValueA(key, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
    values[name] = std::to_string(type) + ":" + std::string(reinterpret_cast<char*>(data), size);
  }
  ::RegCloseKey(key);
  return values;
}

// The default value as REG_SZ text, or "<none>".
std::string Default(HKEY root, const std::string& path) {
  char data[1024] = {};
  DWORD size = sizeof data;
  if (::RegGetValueA(root, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
    return "<none>";
  return data;
}

// Wine 8 keeps HKEY_CLASSES_ROOT as the machine's classes only: it has no
// merged view of the user's classes, which Windows has had since 2000.
bool RunningOnWine() {
  return ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

class AssociationWinTest : public ::testing::Test {
 protected:
  AssociationWinTest() {
    services.registry = &registry;
    services.dialogs = &dialogs;
  }
  ~AssociationWinTest() override {
    for (const char* k : {".lpl", ".spc", ".sp1", ".sp2", ".sp3", ".sp4", ".sp5", ".sp6", ".sp7", ".sp8",
                          ".sp9", "Lirko.Playlist", "Lirko.SPCData"}) {
      ::RegDeleteTreeA(HKEY_CURRENT_USER, (std::string(kUserClasses) + k).c_str());
      if (machineCopy_) ::RegDeleteTreeA(HKEY_CLASSES_ROOT, k);
    }
  }
  // Where the shell cannot see the user's classes, the same layout goes into
  // the machine's, so the open command itself is still tried by the shell.
  void CopyLayoutWhereTheShellLooks(const std::string& folder, const std::string& exe) {
    if (!RunningOnWine()) return;
    machineCopy_ = true;
    const AssociationLayout layout = MakeAssociationLayout(folder, exe);
    for (const std::string& k : layout.keys)
      ASSERT_EQ(registry.CreateKey(RegistryRoot::ClassesRoot, k), 0) << k;
    for (const AssociationValue& v : layout.values)
      ASSERT_EQ(registry.SetText(RegistryRoot::ClassesRoot, v.key, v.name, v.data), 0) << v.key;
    registry.AssociationsChanged();
  }
  std::map<std::string, std::map<std::string, std::string>> State() const {
    std::map<std::string, std::map<std::string, std::string>> state;
    const AssociationLayout layout = MakeAssociationLayout("c:\\x", "x");
    for (const AssociationValue& v : layout.values)
      state[v.key] = Values(HKEY_CURRENT_USER, std::string(kUserClasses) + v.key);
    return state;
  }

  win32::Win32Registry registry;
  testing::FakeDialogs dialogs;
  Services services;
  bool machineCopy_ = false;
};

TEST_F(AssociationWinTest, LayoutReadsBackAndASecondRunChangesNothing) {
  // Upper case and blanks in the folder and the name.
  const std::string folder = "C:\\Program Files\\Lirko Test";
  ASSERT_TRUE(AssociateFiles(services, folder, "LIRKO"));
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "The file association has been made!");

  const std::string classes = kUserClasses;
  EXPECT_EQ(Default(HKEY_CURRENT_USER, classes + ".lpl"), "Lirko.Playlist");
  for (const char* e : {".spc", ".sp1", ".sp9"})
    EXPECT_EQ(Default(HKEY_CURRENT_USER, classes + e), "Lirko.SPCData");
  EXPECT_EQ(Default(HKEY_CURRENT_USER, classes + ".sp0"), "<none>");
  EXPECT_EQ(Default(HKEY_CURRENT_USER, classes + "Lirko.Playlist"), "Lirk\xE9 - Playlist");
  EXPECT_EQ(Default(HKEY_CURRENT_USER, classes + "Lirko.SPCData\\shell\\open\\command"),
            "\"c:\\program files\\lirko test\\lirko.exe\" %1");
  EXPECT_EQ(Default(HKEY_CURRENT_USER, classes + "Lirko.SPCData\\DefaultIcon"),
            "c:\\program files\\lirko test\\lirko.exe,0");
  // Each value is REG_SZ with its NUL counted, and the only value of its key.
  const auto state = State();
  EXPECT_EQ(state.at(".spc"),
            (std::map<std::string, std::string>{{"", "1:Lirko.SPCData" + std::string(1, '\0')}}));
  // A selection of songs is opened as a player takes it, not one document each.
  EXPECT_EQ(state.at("Lirko.SPCData\\shell\\open"),
            (std::map<std::string, std::string>{{"MultiSelectModel", "1:Player" + std::string(1, '\0')}}));
  // The shell's merged classes show the user's entries (not under Wine 8).
  if (!RunningOnWine()) {
    EXPECT_EQ(Default(HKEY_CLASSES_ROOT, ".spc"), "Lirko.SPCData");
    EXPECT_EQ(Default(HKEY_CLASSES_ROOT, "Lirko.Playlist\\shell\\open\\command"),
              "\"c:\\program files\\lirko test\\lirko.exe\" %1");
  }

  ASSERT_TRUE(AssociateFiles(services, folder, "LIRKO"));
  EXPECT_EQ(State(), state);
}

TEST_F(AssociationWinTest, TheShellOpensASongWithTheProgramAndTheNameUnquoted) {
  // The windowed stand-in takes the place of the program: it logs its
  // command line. Its folder has blanks ("lirko winspc ...").
  StandIn program("winspc");
  const std::string home = program.Home().Path();
  ASSERT_TRUE(AssociateFiles(services, home.substr(0, home.size() - 1), "WinSpc"));
  CopyLayoutWhereTheShellLooks(home.substr(0, home.size() - 1), "WinSpc");
  testing::Folder songs("assoc songs");
  const std::string song = songs.Write("My Song.spc", BuildSpcFile(Id666Tag{}));

  // Through our own shell adapter, as the about box opens its links.
  win32::Win32ShellOpener shell;
  const std::intptr_t result = shell.Open("open", song, "", "", SW_SHOWMINNOACTIVE);
  EXPECT_GT(result, 32);
  const auto playing = program.WaitForEvent("playing", testing::kStartBoundMs);
  const auto started = program.WaitForEvent("started", 0);
  HWND window = nullptr;
  testing::WaitFor([&] { return (window = testing::FindPlayerWindow("WinSPC - ", 0, 0, false)) != nullptr; },
                   10000);
  if (window != nullptr) ::PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(program.WaitForEvent("stopped", testing::kStopBoundMs)) << "the program did not end";
  ASSERT_TRUE(started) << "the shell did not start the associated program";
  const std::string cmdline = Field(*started, "cmdline").value_or("");
  // The program in quotes, lower case; the song after one blank, unquoted.
  std::string expectedProgram = "\"" + home + "winspc.exe\"";
  for (char& c : expectedProgram) c = static_cast<char>(::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(cmdline.substr(0, expectedProgram.size()), expectedProgram) << cmdline;
  EXPECT_EQ(cmdline.substr(expectedProgram.size()), " " + song) << cmdline;
  ASSERT_TRUE(playing) << "never played";
}

}  // namespace
}  // namespace lirko
