// A first copy without a song runs the start-up checks: the DOS players' PIF
// files come out of piffiles.zip once, and the launcher's plug-in entry is
// written, then found again on the next start.
#include <gtest/gtest.h>

#include "e2e/automation.h"
#include "e2e/run_to_main_window.h"

namespace lirko::e2e {
namespace {

std::string WindowsFolder() {
  char dir[MAX_PATH] = {};
  ::GetWindowsDirectoryA(dir, MAX_PATH);
  return dir;
}

bool IsFile(const std::string& path) {
  const DWORD a = ::GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

TEST(StartupChecksE2E, PifFilesOnceAndThePluginEntryAtEveryStart) {
  const std::string pif = WindowsFolder() + "\\pif\\";
  ::DeleteFileA((pif + "spcplay.pif").c_str());
  ::DeleteFileA((pif + "openspc.pif").c_str());
  ::DeleteFileA(SettingsFile().c_str());
  WriteSetting(SettingsFile(), "Plugin1", "Name", "Other Player");
  WriteSetting(SettingsFile(), "Plugin1", "Enabled", "Enabled");

  // The checks come before the main window; the welcome of a first start follows them.
  WriteSetting(SettingsFile(), "VAROzoriv", "Ran Before", "1");
  WriteSetting(SettingsFile(), "VAROzoriv", "LastCheck", Today());  // no Saturday question
  auto first = RunToMainWindowAndClose("");
  ASSERT_TRUE(first.has_value()) << "lirko.exe did not end";
  EXPECT_TRUE(first->mainWindowSeen);
  const auto& firstBoxes = first->finished.boxes;
  ASSERT_EQ(firstBoxes.size(), 1u);
  EXPECT_EQ(firstBoxes[0].title, "Message!");
  EXPECT_NE(firstBoxes[0].text.find("so i've unzipped some into your pif folder"), std::string::npos)
      << firstBoxes[0].text;
  EXPECT_TRUE(IsFile(pif + "spcplay.pif"));
  EXPECT_TRUE(IsFile(pif + "openspc.pif"));

  EXPECT_EQ(ReadSetting(SettingsFile(), "Plugin1", "Name"), "Other Player");
  EXPECT_EQ(ReadSetting(SettingsFile(), "Plugin2", "Name"), "Lirko");
  EXPECT_EQ(ReadSetting(SettingsFile(), "Plugin2", "Enabled"), "Enabled");
  EXPECT_EQ(ReadSetting(SettingsFile(), "Plugin2", "ParameterType"), "0");
  char shortExe[MAX_PATH] = {};
  const std::string exePath = ReadSetting(SettingsFile(), "Plugin2", "EXEPath");
  EXPECT_TRUE(::GetShortPathNameA(exePath.c_str(), shortExe, MAX_PATH) > 0) << exePath;
  EXPECT_TRUE(IsFile(exePath)) << exePath;

  auto second = RunToMainWindowAndClose("");
  ASSERT_TRUE(second.has_value());
  EXPECT_TRUE(second->finished.boxes.empty())
      << "PIF files are there now: " << second->finished.boxes[0].text;
  EXPECT_EQ(ReadSetting(SettingsFile(), "Plugin2", "Name"), "Lirko");
  EXPECT_EQ(ReadSetting(SettingsFile(), "Plugin3", "Name"), "") << "the entry is found again, not added";
}

}  // namespace
}  // namespace lirko::e2e
