#include "core/startup.h"

#include "core/cfg_writer.h"
#include "core/helpers.h"
#include "core/numeric.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/instance.h"

namespace lirko {
namespace {

constexpr std::string_view kSongExtensions =
    "SPC SP1 SP2 SP3 SP4 SP5 SP6 SP7 SP8 SP9 SP0 ZST ZS0 ZS1 ZS2 ZS3 ZS4 ZS5 ZS6 ZS7 ZS8 ZS9";

CfgWriter SettingsStore(Services& services) {
  CfgWriter cfg(services);
  cfg.Filename = services.Filename;
  cfg.Header = kSettingsSection;
  return cfg;
}

void WriteKey(CfgWriter& cfg, const char* key, const std::string& value) {
  cfg.KeyName = key;
  cfg.KeyData = value;
  cfg.WriteData();
}

// The running copy's main window as stored at its load; none when the text
// is not a number.
std::optional<std::uintptr_t> RunningWindow(CfgWriter& cfg) {
  cfg.KeyName = "Current hWnd";
  cfg.GetData();
  const auto number = ParseNumeric(cfg.KeyData);
  if (!number) return std::nullopt;
  // Stored as a signed 32-bit number by 32-bit copies; keep the bit pattern.
  return static_cast<std::uintptr_t>(static_cast<std::intptr_t>(static_cast<std::int64_t>(*number)));
}

}  // namespace

bool IsSongExtension(std::string_view extension) { return InStr(1, kSongExtensions, extension) != 0; }

bool IsPlaylistExtension(std::string_view extension) { return EqualsNoCase(extension, "LPL"); }

void HandOff(Services& services, const std::string& commandLine) {
  CfgWriter cfg = SettingsStore(services);
  if (FileExists(*services.files, commandLine)) {
    const auto window = RunningWindow(cfg);
    if (!window) return;
    const std::string extension = GetExtension(commandLine);
    if (IsSongExtension(extension)) {
      WriteKey(cfg, "MessagePlay", commandLine);
      services.instances->Post(*window, services.HandoffMessage, kHandoffPlaySong, 0);
    } else if (IsPlaylistExtension(extension)) {
      WriteKey(cfg, "CurrentQueue", commandLine);
      WriteKey(cfg, "RecentQueueFile", commandLine);
      services.instances->Post(*window, services.HandoffMessage, kHandoffLoadPlaylist, 0);
    }
    return;
  }
  services.instances->ActivateWindowTitled(kAppTitle);
  if (InStr(1, commandLine, "/assert") != 0) {
    if (const auto window = RunningWindow(cfg)) {
      services.instances->Post(*window, services.HandoffMessage, kHandoffReassertTray, 0);
    }
  }
}

StartRoad Main(Services& services, const std::string& commandLine, const StartRoads& roads) {
  services.Filename = AddBackslash(WindowsDirectory(*services.files)) + kSettingsFileName;
  services.HandoffMessage = services.instances->RegisterMessage(kHandoffMessageName);

  if (services.instances->AnotherInstanceRunning()) {
    HandOff(services, commandLine);
    return StartRoad::HandedOff;
  }

  if (FileExists(*services.files, commandLine)) {
    const std::string extension = GetExtension(commandLine);
    if (IsPlaylistExtension(extension)) {
      CfgWriter cfg = SettingsStore(services);
      WriteKey(cfg, "CurrentQueue", commandLine);
      WriteKey(cfg, "RecentQueueFile", commandLine);
    } else if (IsSongExtension(extension)) {
      if (roads.directPlay) roads.directPlay(commandLine);
      return StartRoad::DirectPlay;
    }
  }

  if (roads.startupChecks) roads.startupChecks();
  if (roads.showMainWindow) roads.showMainWindow();
  return StartRoad::MainWindow;
}

}  // namespace lirko
