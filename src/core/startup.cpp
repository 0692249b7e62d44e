#include "core/startup.h"

#include "core/first_start.h"
#include "core/helpers.h"
#include "core/settings.h"
#include "core/settings_keys.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/instance.h"

namespace lirko {
namespace {

constexpr std::string_view kSongExtensions =
    "SPC SP1 SP2 SP3 SP4 SP5 SP6 SP7 SP8 SP9 SP0 ZST ZS0 ZS1 ZS2 ZS3 ZS4 ZS5 ZS6 ZS7 ZS8 ZS9";

// The running copy's main window as stored at its load; none when the text
// is not a number.
std::optional<std::uintptr_t> RunningWindow(Settings& settings) {
  const auto handle = settings.ReadLong("Current hWnd");
  if (!handle) return std::nullopt;
  // Stored as a signed 32-bit number; keep the bit pattern.
  return static_cast<std::uintptr_t>(static_cast<std::intptr_t>(*handle));
}

}  // namespace

bool IsSongExtension(std::string_view extension) { return InStr(1, kSongExtensions, extension) != 0; }

bool IsPlaylistExtension(std::string_view extension) {
  return EqualsNoCase(extension, "LPL") || EqualsNoCase(extension, "M3U") || EqualsNoCase(extension, "M3U8");
}

void HandOff(Services& services, const std::string& commandLine) {
  Settings settings(services);
  if (FileExists(*services.files, commandLine)) {
    const auto window = RunningWindow(settings);
    if (!window) return;
    const std::string extension = GetExtension(commandLine);
    if (IsSongExtension(extension)) {
      // Copies started together would each overwrite "MessagePlay" before
      // the running copy read it: the song goes in the message instead.
      const SongSent sent =
          services.instances->SendSong(*window, HandedSong{services.instances->StartedAt(), commandLine});
      if (sent != SongSent::kRefused) return;
      settings.Write("MessagePlay", commandLine);
      services.instances->Post(*window, services.HandoffMessage, kHandoffPlaySong, 0);
    } else if (EqualsNoCase(extension, "ZIP")) {
      // The running copy shows its archive picker: brought forward (which
      // this copy, just started by the user, may still do) so the picker is seen.
      settings.Write("MessagePlay", commandLine);
      services.instances->ActivateWindowTitled(kAppTitle);
      services.instances->Post(*window, services.HandoffMessage, kHandoffPlaySong, 0);
    } else if (IsPlaylistExtension(extension)) {
      settings.Write("CurrentQueue", commandLine);
      settings.Write("RecentQueueFile", commandLine);
      services.instances->Post(*window, services.HandoffMessage, kHandoffLoadPlaylist, 0);
    }
    return;
  }
  services.instances->ActivateWindowTitled(kAppTitle);
  if (InStr(1, commandLine, "/assert") != 0) {
    if (const auto window = RunningWindow(settings)) {
      services.instances->Post(*window, services.HandoffMessage, kHandoffReassertTray, 0);
    }
  }
}

StartRoad Main(Services& services, const std::string& commandLine, const StartRoads& roads) {
  services.Filename = SettingsFilePath(*services.files, services.AppPath);
  services.HandoffMessage = services.instances->RegisterMessage(kHandoffMessageName);

  if (services.instances->AnotherInstanceRunning()) {
    HandOff(services, commandLine);
    return StartRoad::HandedOff;
  }
  NameOwnPlayerWhenNoneIsNamed(services);

  if (FileExists(*services.files, commandLine)) {
    const std::string extension = GetExtension(commandLine);
    if (IsPlaylistExtension(extension)) {
      Settings settings(services);
      settings.Write("CurrentQueue", commandLine);
      settings.Write("RecentQueueFile", commandLine);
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
